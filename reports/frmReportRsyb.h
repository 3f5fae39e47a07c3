#pragma once
// The monthly personnel report dialog: year, month and period of the report, which OK builds in the
// preview window and shows there.
#include "ui/Forms.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

namespace MirtManage {

class frmReportRsyb : public QDialog, public Platform::FormBase {
    Q_OBJECT

public:
    frmReportRsyb();

    QLabel* Label9;
    QComboBox* cmbYear;
    QLabel* Label1;
    QComboBox* cmbMonth;
    QLabel* Label10;
    QDateEdit* dtStartDate;
    QLabel* Label2;
    QDateEdit* dtEndDate;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    bool IsLoad() const { return m_isLoad; }
    void setIsLoad(bool value) { m_isLoad = value; }

protected:
    void formLoad() override;
    bool formCheck() override;

private:
    void fnInitForm();
    void fnSetMonthDate();
    void cmbYear_Click();
    void cmbMonth_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

    bool m_isLoad = false;
};

} // namespace MirtManage
