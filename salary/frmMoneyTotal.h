#pragma once
// The month statistics of the open salary sheet: head counts, attendance and salary totals of healthy
// and disabled staff over the month's period (the sheet's filters do not apply), and the attendance
// rate of the disabled staff.
#include "ui/Forms.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;

namespace MirtManage {

class frmMoneyTotal : public QDialog, public Platform::FormBase {
    Q_OBJECT

public:
    frmMoneyTotal();

    QGroupBox* Frame1;
    QLabel* lbl_month;
    QLabel* lbl_rs;
    QLabel* lbl_jkcqtotal;
    QLabel* lbl_cjcqtotal;
    QLabel* lbl_jkgztotal;
    QLabel* lbl_cjgztotal;
    QLabel* lbl_cql;
    QPushButton* cmdCancel;

    // Over the open sheet's period and year, for JKCJ = intJkcj (1 healthy, 0 disabled); 0 on a failure.
    static int fnCountPeople(int intJkcj);
    static double fnSumAttendance(int intJkcj);
    static double fnSumMoney(int intJkcj);

protected:
    void formLoad() override;
};

} // namespace MirtManage
