/*
 * Runs the report viewer window. Open loads any chosen .cll file into a ReportFile that holds the
 * shown sheet, and save-as, Excel export, preview and print then work on that file. The four file
 * buttons start disabled at load. On each activation the file buttons enabled at that moment are
 * recorded as granted, and they are enabled again only while a file is open. Save-as and export
 * propose names beside the shown file, and each write first passes the ReportFile's mayWrite
 * check.
 */
#include "frmReportView.h"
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

#include <QFileInfo>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace MirtManage {

namespace {
const QString kCllFilter = QStringLiteral("报表文件(*.CLL) (*.cll)");
// The buttons that need an open file; open and exit are left as the rights check sets them.
const char* const kFileButtons[] = {"save", "excel", "printview", "print"};
} // namespace

frmReportView::frmReportView() {
    setObjectName(QStringLiteral("frmReportView"));
    setWindowTitle(QStringLiteral("报表查阅"));

    Toolbar1 = Platform::makeCoolBar(
        this, CoolBar1,
        {
            {"open", " 打开 ", "", QStyle::SP_DialogOpenButton, "document-open"},
            {"save", " 保存 ", "", QStyle::SP_DialogSaveButton, "document-save-as"},
            {"excel", "EXCEL", "存为EXCEL文件", QStyle::SP_FileDialogDetailedView, "x-office-spreadsheet"},
            {"printview", " 预览 ", "", QStyle::SP_FileDialogContentsView, "document-print-preview"},
            {"print", " 打印 ", "", QStyle::SP_ComputerIcon, "document-print"},
            {"Exit", " 退出 ", "", QStyle::SP_DialogCloseButton, "application-exit"},
        });

    rs_Cell = new Platform::SheetView(this);
    rs_Cell->setObjectName(QStringLiteral("rs_Cell"));
    // Printed to PDF beside the report file the save dialog starts at, under its name.
    rs_Cell->setPdfFileProposal([this] {
        const QFileInfo file(m_file.file());
        return file.absolutePath() + QLatin1Char('/') + file.completeBaseName() + QStringLiteral(".pdf");
    });
    rs_Cell->hide(); // shown with the first file

    // Sizes follow the window.
    auto* layout = new QVBoxLayout(this);
    const int gap = Platform::twips(150);
    // No left or top margin, so the tool bar sits against the window edge; the right and bottom
    // keep a 150-twip gap.
    layout->setContentsMargins(0, 0, gap, gap);
    layout->addWidget(CoolBar1);
    layout->addWidget(rs_Cell, 1);
    // While the sheet is hidden before the first file, this spacer takes the spare height and
    // keeps the tool bar at the top. Once the sheet shows, its stretch of 1 takes that height
    // instead.
    layout->addStretch(0);
    resize(Platform::twips(13500), Platform::twips(9000));

    connect(Toolbar1, &Platform::KeyedToolBar::buttonClicked, this,
            [this](const QString& key) { fnClickToolBar(key); });
}

void frmReportView::formLoad() {
    init_cell();
}

void frmReportView::init_cell() {
    for (const char* key : kFileButtons)
        Toolbar1->setButtonEnabled(QString::fromLatin1(key), false);
}

bool frmReportView::formCheck() {
    return fnCheckRight(this, intGroupId);
}

void frmReportView::formActivate() {
    // The list is rebuilt from the buttons' state at this moment, before fnSetFileButtons changes
    // that state. Clearing it first drops any button the rights check has since disabled.
    m_granted.clear();
    for (const char* key : kFileButtons)
        if (Toolbar1->isButtonEnabled(QString::fromLatin1(key))) m_granted << QString::fromLatin1(key);
    fnSetFileButtons();
}

void frmReportView::fnSetFileButtons() {
    for (const char* key : kFileButtons) {
        const QString k = QString::fromLatin1(key);
        // Both conditions must hold: with no file open (file() empty), each file button is off
        // whatever the grant.
        Toolbar1->setButtonEnabled(k, !m_file.file().isEmpty() && m_granted.contains(k));
    }
}

void frmReportView::fnOpenReport() {
    const QString file = Platform::getOpenFileName(this, QString(), QString(), kCllFilter);
    if (file.isEmpty()) return;
    // A file that cannot be opened leaves the one shown, its name and the buttons.
    if (m_file.open(rs_Cell, file, QStringLiteral("打开报表失败！错误码="), true) != 1) return;
    // The sheet is shown only after a successful open, so it is never displayed before a file is
    // loaded.
    rs_Cell->show();
    fnSetFileButtons();
}

void frmReportView::fnSaveReport() {
    if (!m_file.mayWrite(QStringLiteral("保存报表文件失败！错误码="))) return;
    // The save dialog starts at the shown file's own path and name.
    const QString file = fnAskSaveFile(this, m_file.file(), kCllFilter, QStringLiteral("cll"));
    if (file.isEmpty()) return;
    fnFileWritten(rs_Cell->SheetSaveFile(file), QStringLiteral("保存报表文件失败！错误码="));
}

void frmReportView::fnExportExcel() {
    if (!m_file.mayWrite(QStringLiteral("导出EXCEL文件失败！错误码="))) return;
    // Proposed under the report's own name, beside it.
    const QFileInfo shown(m_file.file());
    const QString file =
        fnAskSaveFile(this, shown.absolutePath() + QLatin1Char('/') + shown.completeBaseName(),
                      QStringLiteral("EXCEL格式文件(*.xlsx) (*.xlsx)"), QStringLiteral("xlsx"));
    if (file.isEmpty()) return;
    Platform::WaitCursor wait;
    const int rc = rs_Cell->SheetExportXls(file);
    // The normal cursor comes back before fnFileWritten reports how the export went.
    wait.release();
    fnFileWritten(rc, QStringLiteral("导出EXCEL文件失败！错误码="));
}

void frmReportView::fnClickToolBar(const QString& strKey) {
    if (strKey == QLatin1String("open")) {
        fnOpenReport();
    } else if (strKey == QLatin1String("save")) {
        fnSaveReport();
    } else if (strKey == QLatin1String("excel")) {
        fnExportExcel();
    } else if (strKey == QLatin1String("printview")) {
        m_file.print(rs_Cell, true, true);
    } else if (strKey == QLatin1String("print")) {
        m_file.print(rs_Cell, false, false);
    } else if (strKey == QLatin1String("Exit")) {
        // Exit passes the tool bar to fnRegisterModule, whereas the dialogs' Cancel passes none.
        fnRegisterModule(this, Toolbar1);
        Platform::unloadForm(this);
    }
}

} // namespace MirtManage
