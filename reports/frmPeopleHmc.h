#pragma once
// The staff roster's choices: departments moved from the available list to the chosen one, staff type,
// disabled flag, the period or the staff on the books now, departed staff, and the printed row height.
// OK builds the roster into the preview window and shows it; the dialog stays open for another one.
#include "ui/Forms.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace MirtManage {

class frmPeopleHmc : public QDialog, public Platform::FormBase {
    Q_OBJECT

public:
    frmPeopleHmc();

    // Removes every selected item of the list.
    void fnRemoveItem(QListWidget* list);

    QGroupBox* Frame1;
    QListWidget* lstSourceDepartment;
    QPushButton* select;
    QPushButton* selectall;
    QPushButton* unselect;
    QPushButton* unselectall;
    QGroupBox* Frame2;
    QListWidget* lstDistDepartment;
    QGroupBox* Frame3;
    QLabel* Label1;
    QComboBox* cmbScFsc;
    QLabel* Label2;
    QComboBox* cmbJkcj;
    QComboBox* cmbGroup;
    QCheckBox* Check_zcry;
    QCheckBox* Check_ylzry;
    QLabel* Label3;
    QDateEdit* dtStartDate;
    QLabel* Label4;
    QDateEdit* dtEndDate;
    QLabel* Label5;
    QLineEdit* txtRowHeight;
    QSpinBox* UpDown1;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

protected:
    void formLoad() override;
    bool formCheck() override;

private:
    void fnFillDepartment(QListWidget* list);
    void fnResetList(QListWidget* toEmpty, QListWidget* toFill);
    void fnMoveSelected(QListWidget* source, QListWidget* target);
    void cmdOK_Click();
    void cmdCancel_Click();
};

} // namespace MirtManage
