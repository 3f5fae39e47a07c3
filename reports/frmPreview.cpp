/*
 * Implements the report preview window. The constructor builds the toolbar and the sheet, and
 * routes every toolbar key to fnClickToolBar, which saves, exports, previews, prints or closes.
 * The shared builder steps also live here: fnOpenTemplate loads a template from the application's
 * report folder, fnInitCell sets the display switches, fnSetCompany writes the document texts and
 * fnRepeatRows sets the page repeats. Both file saves ask for a name through fnAskFile, which
 * proposes the current module's title, and report how the write went through fnFileWritten.
 */
#include "frmPreview.h"
#include "mdlReportFile.h"
#include "shell/mdlDefineValue.h"
#include "shell/mdlPublicFunction.h"
#include "shell/mdlRule.h"

#include "sheet/SheetView.h"
#include "ui/Behaviours.h"
#include "ui/FileDialogs.h"
#include "ui/KeyedToolBar.h"
#include "ui/MsgBox.h"
#include "ui/WindowKit.h"

#include <QStyle>

namespace MirtManage {

namespace {
// Where the save dialog starts, and print to PDF (the preview's print too) proposes its file.
QString proposedFile() {
    // CurrentModule is read from the shared State at each call, not once here. A builder that
    // changes it, as fnGzStruct does, therefore changes the name proposed for the next save.
    return fnProposedFile(frmPreview::CurrentModule());
}
} // namespace

frmPreview::frmPreview() {
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(QStringLiteral("打印预览"));

    Toolbar1 = Platform::makeCoolBar(
        this, CoolBar1,
        {
            {"Save", " 导出 ", "", QStyle::SP_DialogSaveButton, "document-save-as"},
            {"Excel", "EXCEL", "存为EXCEL文件", QStyle::SP_FileDialogDetailedView, "x-office-spreadsheet"},
            {"Preview", " 预览 ", "", QStyle::SP_FileDialogContentsView, "document-print-preview"},
            {"Print", " 打印 ", "", QStyle::SP_ComputerIcon, "document-print"},
            {"Exit", " 退出 ", "", QStyle::SP_DialogCloseButton, "application-exit"},
        });

    Cell1 = fnAddReportSheet(this, CoolBar1);
    // The lambda runs when printing to PDF, not now, so the proposed name follows the
    // CurrentModule of the latest report built.
    Cell1->setPdfFileProposal([] { return proposedFile() + QStringLiteral(".pdf"); });

    // The keys are the first field of each toolbar entry above. fnClickToolBar compares against
    // the same strings, so renaming a key means changing both places.
    connect(Toolbar1, &Platform::KeyedToolBar::buttonClicked, this,
            [this](const QString& key) { fnClickToolBar(key); });
}

bool frmPreview::formCheck() {
    return fnCheckRight(this, intGroupId);
}

void frmPreview::fnClickToolBar(const QString& strKey) {
    if (strKey == QLatin1String("Save")) {
        fnSaveCll();
    } else if (strKey == QLatin1String("Excel")) {
        fnSaveExcel();
    } else if (strKey == QLatin1String("Preview")) {
        // The toolbar passes true here, while fnPrint passes false to print at once without the
        // print dialog.
        fnPrintResult(Cell1->SheetPreview(true));
    } else if (strKey == QLatin1String("Print")) {
        fnPrintResult(Cell1->SheetPrint(true));
    } else if (strKey == QLatin1String("Exit")) {
        // The module is registered with the toolbar before the window is unloaded. State outlives
        // the window, so the next report still finds the properties set for this one.
        fnRegisterModule(this, Toolbar1);
        Platform::unloadForm(this);
    }
}

void frmPreview::fnPrint() {
    fnPrintResult(Cell1->SheetPrint(false));
}

void frmPreview::fnInitCell() {
    using Doc = Platform::SheetDocument;
    Cell1->SheetSetSwitch(Doc::SwitchHeadings, true);
    Cell1->SheetSetSwitch(Doc::SwitchGridLines, false);
    Cell1->SheetSetSwitch(Doc::SwitchSheetTabs, false);
    Cell1->SheetSetSwitch(Doc::SwitchResizable, false);
    Cell1->SheetSetNumber(Doc::NumberSetting, 4);
}

// Every result is vertically middle; only the horizontal part varies. For example, 4 gives
// centre+middle and 2, an unknown code, falls to left+middle.
int frmPreview::fnGetAlign(int intAlign) {
    // Grid codes: 1 left, 4 centre, 7 right.
    switch (intAlign) {
    case 4:
        return Platform::SheetAlignCenter | Platform::SheetAlignMiddle;
    case 7:
        return Platform::SheetAlignRight | Platform::SheetAlignMiddle;
    default:
        return Platform::SheetAlignLeft | Platform::SheetAlignMiddle; // 1 (left) and anything unknown
    }
}

// For name "bxqk.cll" the file is strAppPath + "/report/bxqk.cll". Only return code 1 counts as
// success; any other code is shown in the message.
bool frmPreview::fnOpenTemplate(const QString& name) {
    const QString file = strAppPath + QStringLiteral("/report/") + name;
    const int rc = Cell1->SheetOpenFile(file);
    if (rc == 1) return true;
    // A failed open has left the sheet empty: nothing stale can be shown or printed.
    inform(Platform::withReason(QStringLiteral("打开报表模板") + name + QStringLiteral("失败！错误码=") +
                                    QString::number(rc),
                                Platform::SheetDocument::openFailure(file, rc)),
           Platform::MsgExclamation);
    return false;
}

void frmPreview::fnSetCompany() {
    Cell1->SheetSetTexts(Platform::SheetDocument::DocumentTexts, strCompanyName, QString(), QString());
}

// Reads the whole page setup, changes only the repeat rows and writes it back, so the template's
// other page settings survive.
void frmPreview::fnRepeatRows(int first, int last) {
    Platform::SheetPage page = Cell1->pageSetup();
    page.repeatFirstRow = first;
    page.repeatLastRow = last;
    Cell1->setPageSetup(page);
}

QString frmPreview::fnAskFile(const QString& filter, const QString& suffix) {
    return fnAskSaveFile(this, proposedFile(), filter, suffix);
}

void frmPreview::fnSaveCll() {
    const QString path = fnAskFile(QStringLiteral("报表文件(*.CLL) (*.cll)"), QStringLiteral("cll"));
    // An empty path means the dialog was cancelled; nothing is written and nothing is reported.
    if (path.isEmpty()) return;
    fnFileWritten(Cell1->SheetSaveFile(path), QStringLiteral("保存报表文件失败！错误码="));
}

void frmPreview::fnSaveExcel() {
    const QString path = fnAskFile(QStringLiteral("EXCEL格式文件(*.xlsx) (*.xlsx)"), QStringLiteral("xlsx"));
    if (path.isEmpty()) return;
    Platform::WaitCursor wait;
    const int rc = Cell1->SheetExportXls(path);
    // The wait cursor is released before fnFileWritten, so any result message appears with the
    // normal cursor.
    wait.release();
    fnFileWritten(rc, QStringLiteral("导出EXCEL文件失败！错误码="));
}

} // namespace MirtManage
