#pragma once
// The report preview window: one sheet (Cell1) under a toolbar to save, export, preview, print and leave.
// Every report is built here by one builder (a public member returning true when the sheet was built);
// its caller sets the properties the builder reads, calls it, then shows the window with showModal,
// calls fnPrint, or previews/prints Cell1 without showing the window.
//
// A builder starts with the shared steps:
//   if (!fnOpenTemplate(QStringLiteral("xxx.cll"))) return false;
//   fnInitCell();
//   Cell1->SheetSetSwitch(4, true);   // or false, as the report wants
//   fnSetCompany();
// and then fills Cell1. Each builder's body lives in its own file beside this one
// (reports/frmPreview_<builder>.cpp).
#include "ui/Forms.h"

#include <QString>
#include <QStringList>
#include <QWidget>

namespace Platform {
class KeyedToolBar;
class SheetView;
} // namespace Platform
namespace MirtDisplayGrid {
class DisplayGrid;
}

namespace MirtManage {

class frmPreview : public QWidget, public Platform::FormBase {
    Q_OBJECT

public:
    // Kept for the whole run, also while the window is unloaded; set before a builder is called.
    struct State {
        QString CurrentModule; // the report's title, proposed as the file name when saving or printing to PDF
        QString CurrentYear;
        QString CurrentMonth;
        QString StartDate; // yyyy-mm-dd
        QString EndDate;
        int DefaultRowHeight = 0;
        int Jkcj = 0; // 1 healthy, 2 disabled, anything else all
    };
    static QString CurrentModule() { return Platform::formState<frmPreview>().CurrentModule; }
    static void setCurrentModule(const QString& v) { Platform::formState<frmPreview>().CurrentModule = v; }
    static QString CurrentYear() { return Platform::formState<frmPreview>().CurrentYear; }
    static void setCurrentYear(const QString& v) { Platform::formState<frmPreview>().CurrentYear = v; }
    static QString CurrentMonth() { return Platform::formState<frmPreview>().CurrentMonth; }
    static void setCurrentMonth(const QString& v) { Platform::formState<frmPreview>().CurrentMonth = v; }
    static QString StartDate() { return Platform::formState<frmPreview>().StartDate; }
    static void setStartDate(const QString& v) { Platform::formState<frmPreview>().StartDate = v; }
    static QString EndDate() { return Platform::formState<frmPreview>().EndDate; }
    static void setEndDate(const QString& v) { Platform::formState<frmPreview>().EndDate = v; }
    static int DefaultRowHeight() { return Platform::formState<frmPreview>().DefaultRowHeight; }
    static void setDefaultRowHeight(int v) { Platform::formState<frmPreview>().DefaultRowHeight = v; }
    static int Jkcj() { return Platform::formState<frmPreview>().Jkcj; }
    static void setJkcj(int v) { Platform::formState<frmPreview>().Jkcj = v; }

    frmPreview();

    QWidget* CoolBar1;
    Platform::KeyedToolBar* Toolbar1;
    Platform::SheetView* Cell1;

    // Prints the sheet at once, without the print dialog.
    void fnPrint();
    // The display state every report starts from.
    void fnInitCell();

    // Shared builder steps. fnOpenTemplate opens report/<name> of the application home into Cell1; on
    // failure it says so, leaves the sheet empty and returns false (the builder then returns false).
    bool fnOpenTemplate(const QString& name);
    // The company name as the sheet's document texts.
    void fnSetCompany();
    // Rows `first` to `last` (a table's column headers) print again at the top of every later page.
    void fnRepeatRows(int first, int last);

    // ---- Report builders: one declaration per line, the body in reports/frmPreview_<name>.cpp. ----
    // Personnel list print: `grid` is the list's grid, `widths` the twips widths of its shown columns.
    bool fnPrintPeopleInfo(MirtDisplayGrid::DisplayGrid& grid, const QStringList& widths);
    // Monthly personnel report of StartDate..EndDate (titled CurrentYear, CurrentMonth). False only when the
    // template cannot be opened; a failed count or list shows its message and leaves the sheet as far as it
    // got.
    bool fnPrintRsReport();
    // Yearly reports of the year CurrentYear: per-month salary and attendance of months A..B (person filter
    // 0 all, 1 healthy, 2 disabled; content 0 both, 1 salary, 2 attendance), headcount changes, salary and
    // attendance summary, insurance policies (filter Jkcj).
    bool fnGzCzFyhz(int intMinMonth, int intMaxMonth, int intJkcj, int intGzKq);
    bool fnYdRsBdhz();
    bool fnYdGzCqHzb();
    bool fnCbQk();
    // Staff roster of the departments chosen in the roster dialog, filtered as the dialog says.
    struct HmcFilter {
        int jkcjPos = 0;
        int jkcj = 2;
        int scFscPos = 0;
        int rylx = 2;
        bool zcry = true;
        bool ylzry = false;
        QList<int> departments;
    };
    bool fnPrintPeopleHmc(const HmcFilter& filter);
    // Monthly situation report of StartDate..EndDate with the dialog's attendance and on-duty rates and
    // tabulating department, as typed. False only when the template cannot be opened.
    bool fnPrintQkPecent(const QString& strCqPecent, const QString& strSgPecent, const QString& strZbbm);
    // Salary and attendance table, payroll table: the open salary sheet's persons (its statement and
    // filters), the month CurrentYear/CurrentMonth; fnGzStruct also sets CurrentModule.
    bool fnFillGzKq();
    bool fnGzStruct();
    // ---- End of report builders. ----

protected:
    bool formCheck() override;

private:
    // Sheet alignment code for a display grid alignment code.
    static int fnGetAlign(int intAlign);
    void fnClickToolBar(const QString& strKey);
    void fnSaveCll();
    void fnSaveExcel();
    // The save dialog with `filter`; the chosen file with `suffix` added when missing, or "" on cancel.
    QString fnAskFile(const QString& filter, const QString& suffix);
};

} // namespace MirtManage
