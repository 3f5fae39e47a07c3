#pragma once
// The salary month dialog: year, month, accounting period, required days and staff filter of the
// salary sheet, which it opens (or refills) once its own modal showing has ended.
#include "ui/Forms.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimer;

namespace Platform {
class MonthPicker;
}

namespace MirtManage {

class frmMoney : public QDialog, public Platform::FormBase {
    Q_OBJECT

public:
    frmMoney();

    QGroupBox* Frame1;
    QComboBox* cmbYear;
    QComboBox* cmbMonth;
    QDateEdit* dtStartDate;
    QDateEdit* dtEndDate;
    QLineEdit* txtYcq;
    QSpinBox* UpDown1;
    QComboBox* cmbJkcj;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QTimer* Timer1;

    // True while the window fills its own boxes.
    bool IsLoad() const { return m_isLoad; }
    void setIsLoad(bool value) { m_isLoad = value; }

protected:
    void formLoad() override;
    bool formCheck() override;

private:
    void fnInitForm();
    void fnLoadMonthDate();
    void cmbYear_Click();
    void cmbMonth_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void Timer1_Timer();

    Platform::MonthPicker* m_months;
    bool m_isLoad = false;
};

} // namespace MirtManage
