#pragma once
// The monthly situation report dialog: year, month and period, the disabled staff's attendance rate
// (computed when it opens), the on-duty rate and the tabulating department; OK builds the report in the
// preview window and shows it there.
#include "MonthPeriod.h"

#include "ui/Forms.h"

#include <QDialog>

class QLabel;
class QLineEdit;

namespace MirtManage {

class frmReportQkyb : public QDialog, public Platform::FormBase, public MonthPeriodControls {
    Q_OBJECT

public:
    frmReportQkyb();

    QLabel* Label3;
    QLabel* Label4;
    QLineEdit* txtCQPecent;
    QLabel* Label6;
    QLabel* Label5;
    QLineEdit* txtSGPecent;
    QLabel* Label7;
    QLabel* Label8;
    QLineEdit* zbbm;

    // Required days of the chosen month (0 without an accounting row; 24 once the rate used it).
    double Ycq() const { return m_ycq; }
    void setYcq(double value) { m_ycq = value; }

protected:
    void formLoad() override;
    bool formCheck() override;

private:
    void fnInitForm();
    void fnSetMonthDate();
    // Actual attendance days of month intMonth summed over the staff on the books with JKCJ intJkcj.
    double fnSumSjcq(const QString& strYear, int intMonth, int intJkcj);
    // Staff on the books in the pickers' period with JKCJ intJkcj.
    int fnCountPeople(const QString& strYear, int intMonth, int intJkcj);
    void fnCalcCqPecent();
    void cmdOK_Click();
    void cmdCancel_Click();

    double m_ycq = 0;
};

} // namespace MirtManage
