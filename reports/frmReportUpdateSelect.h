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
class MonthPicker;
} // namespace Platform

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

    // True while the dialog fills its own boxes.
    bool IsLoad() const { return m_isLoad; }
    void setIsLoad(bool value) { m_isLoad = value; }

protected:
    void formLoad() override;
    bool formCheck() override;

private:
    void fnInitDate();
    void fnSetPeriodDates();
    void cmdOk_Click();
    void cmdCancel_Click();

    Platform::MonthPicker* m_picker;
    bool m_isLoad = false;
};

} // namespace MirtManage
