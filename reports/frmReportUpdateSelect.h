#pragma once
// The government form selection: the year (and for the monthly form the month) of the form to open; works
// out the form's folder, file, template and title, makes the folders and opens the form window.
#include "ui/Forms.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;

namespace Platform {
class DateField;
}

namespace MirtManage {

class frmReportUpdateSelect : public QDialog, public Platform::FormBase {
    Q_OBJECT

public:
    struct State {
        int SetReportType = 1; // 1..5, set by the dispatcher
    };
    static int SetReportType() { return Platform::formState<frmReportUpdateSelect>().SetReportType; }
    static void setSetReportType(int v) { Platform::formState<frmReportUpdateSelect>().SetReportType = v; }

    frmReportUpdateSelect();

    bool IsLoad() const { return m_isLoad; }
    void setIsLoad(bool v) { m_isLoad = v; }

    QLabel* Label9;
    QComboBox* cmbYear;
    QLabel* Label1;
    QComboBox* cmbMonth;
    QLabel* Label10;
    Platform::DateField* dtStartDate;
    QLabel* Label2;
    Platform::DateField* dtEndDate;
    QPushButton* cmdOk;
    QPushButton* cmdCancel;

protected:
    void formLoad() override;
    bool formCheck() override;

private:
    void fnInitDate();
    void fnSetPeriodDates();
    void cmdOk_Click();
    void cmdCancel_Click();

    bool m_isLoad = false;
};

} // namespace MirtManage
