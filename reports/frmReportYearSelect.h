#pragma once
// The choices of the four yearly reports: the year, and for some the person filter, the content and the
// month range. OK builds the report into the preview window and shows it.
#include "ui/Forms.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace MirtManage {

class frmReportYearSelect : public QDialog, public Platform::FormBase {
    Q_OBJECT

public:
    // 1 per-month salary and attendance, 2 yearly salary and attendance, 3 insurance, 4 headcount changes.
    struct State {
        int PrintReportType = 0;
    };
    static int PrintReportType() { return Platform::formState<frmReportYearSelect>().PrintReportType; }
    static void setPrintReportType(int v) { Platform::formState<frmReportYearSelect>().PrintReportType = v; }

    frmReportYearSelect();

    // Lays the dialog out for the report type set before.
    void fnInitForm();

    QLabel* Label1;
    QLineEdit* txtYear;
    QSpinBox* UpDown1;
    QLabel* Label6;
    QComboBox* cmbJkcj;
    QLabel* Label2;
    QComboBox* cmbGzKq;
    QGroupBox* Frame1;
    QLabel* Label3;
    QComboBox* cmbMinMonth;
    QLabel* Label4;
    QComboBox* cmbMaxMonth;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

protected:
    bool formCheck() override;

private:
    void cmdOK_Click();
    void cmdCancel_Click();
};

} // namespace MirtManage
