#include "frmPreview.h"
#include "shell/mdlDefineValue.h"
#include "shell/mdlRule.h"

#include "sheet/SheetRenderer.h"
#include "sheet/SheetView.h"
#include "ui/Behaviours.h"
#include "ui/FileDialogs.h"
#include "ui/KeyedToolBar.h"
#include "ui/MsgBox.h"

#include <QApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QIcon>
#include <QImage>
#include <QStyle>
#include <QVBoxLayout>
#include <QtMath>

namespace MirtManage {

namespace {
const QString kTitle = QStringLiteral("提示信息");

// A title as a file name: characters no file name may hold become "_".
QString fileTitle(QString title) {
    for (const QChar c : QStringLiteral("/\\:*?\"<>|"))
        title.replace(c, QLatin1Char('_'));
    return title;
}

// Where the save dialog starts, and print to PDF proposes its file: the report's title in that folder.
QString proposedFile() {
    return QDir(Platform::rememberedFolder()).filePath(fileTitle(frmPreview::CurrentModule()));
}
} // namespace

frmPreview::frmPreview() {
    setObjectName(QStringLiteral("frmPreview"));
    setWindowTitle(QStringLiteral("打印预览"));

    CoolBar1 = new QWidget(this);
    CoolBar1->setObjectName(QStringLiteral("CoolBar1"));
    Toolbar1 = new Platform::KeyedToolBar(CoolBar1);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    struct Button {
        const char* key;
        const char* caption;
        const char* tip;
        const char* theme; // the desktop's icon where it has one
        QStyle::StandardPixmap icon;
    };
    const Button buttons[] = {
        {"Save", " 导出 ", "", "document-save-as", QStyle::SP_DialogSaveButton},
        {"Excel", "EXCEL", "存为EXCEL文件", "x-office-spreadsheet", QStyle::SP_FileDialogDetailedView},
        {"Preview", " 预览 ", "", "document-print-preview", QStyle::SP_FileDialogContentsView},
        {"Print", " 打印 ", "", "document-print", QStyle::SP_ComputerIcon},
        {"Exit", " 退出 ", "", "application-exit", QStyle::SP_DialogCloseButton},
    };
    for (const Button& b : buttons)
        Toolbar1->addButton(QString::fromLatin1(b.key), QString::fromUtf8(b.caption),
                            QIcon::fromTheme(QString::fromLatin1(b.theme), style()->standardIcon(b.icon)),
                            QString::fromUtf8(b.tip));
    auto* barLayout = new QHBoxLayout(CoolBar1);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->addWidget(Toolbar1);

    Cell1 = new Platform::SheetView(this);
    Cell1->setObjectName(QStringLiteral("Cell1"));
    Cell1->setPdfFileProposal([] { return proposedFile() + QStringLiteral(".pdf"); });

    // The sheet sits a little below the bar and clear of the right and bottom edges.
    auto* layout = new QVBoxLayout(this);
    const int gap = Platform::twips(50);
    layout->setContentsMargins(0, 0, gap, gap);
    layout->setSpacing(gap);
    layout->addWidget(CoolBar1);
    layout->addWidget(Cell1, 1);
    resize(Platform::twips(13500), Platform::twips(9000));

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
        Cell1->SheetPreview(true);
    } else if (strKey == QLatin1String("Print")) {
        Cell1->SheetPrint(true);
    } else if (strKey == QLatin1String("Exit")) {
        fnRegisterModule(this, Toolbar1);
        Platform::unloadForm(this);
    }
}

void frmPreview::fnPrint() {
    Cell1->SheetPrint(false);
}

void frmPreview::fnInitCell() {
    using Doc = Platform::SheetDocument;
    Cell1->SheetSetSwitch(Doc::SwitchHeadings, true);
    Cell1->SheetSetSwitch(Doc::SwitchGridLines, false);
    Cell1->SheetSetSwitch(Doc::SwitchSheetTabs, false);
    Cell1->SheetSetSwitch(Doc::SwitchResizable, false);
    Cell1->SheetSetNumber(Doc::NumberSetting, 4);
}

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

bool frmPreview::fnOpenTemplate(const QString& name) {
    const int rc = Cell1->SheetOpenFile(strAppPath + QStringLiteral("/report/") + name);
    if (rc == 1) return true;
    // A failed open has left the sheet empty: nothing stale can be shown or printed.
    Platform::msgBox(QStringLiteral("打开报表模板") + name + QStringLiteral("失败！错误码=") +
                         QString::number(rc),
                     Platform::MsgOkOnly, Platform::MsgExclamation, kTitle);
    return false;
}

void frmPreview::fnSetCompany() {
    Cell1->SheetSetTexts(Platform::SheetDocument::DocumentTexts, strCompanyName, QString(), QString());
}

void frmPreview::fnFitHeader(int col, int row) {
    const int width = Cell1->colWidth(col);
    if (width <= 0) return; // hidden
    // Measured in sheet units (1/96 inch), as the renderer draws.
    const QImage device(1, 1, QImage::Format_RGB32);
    const Platform::SheetRenderer renderer(Cell1->document());
    const QFontMetricsF metrics(renderer.fontFor(Cell1->document().cellFont(col, row), device.logicalDpiY()),
                                &device);
    const int needed = qCeil(metrics.horizontalAdvance(Cell1->SheetGetText(col, row))) + 8;
    if (needed > width) Cell1->SheetSetColWidth(col, needed);
}

void frmPreview::fnRepeatRows(int first, int last) {
    Platform::SheetPage page = Cell1->pageSetup();
    page.repeatFirstRow = first;
    page.repeatLastRow = last;
    Cell1->setPageSetup(page);
}

QString frmPreview::fnAskFile(const QString& filter, const QString& suffix) {
    const QString path = Platform::getSaveFileName(this, QString(), proposedFile(), filter, suffix);
    if (path.isEmpty()) return QString();
    return path;
}

void frmPreview::fnSaveCll() {
    const QString path = fnAskFile(QStringLiteral("报表文件(*.CLL) (*.cll)"), QStringLiteral("cll"));
    if (path.isEmpty()) return;
    const int rc = Cell1->SheetSaveFile(path);
    if (rc < 1)
        Platform::msgBox(QStringLiteral("保存报表文件失败！错误码=") + QString::number(rc),
                         Platform::MsgOkOnly, Platform::MsgExclamation, kTitle);
}

void frmPreview::fnSaveExcel() {
    const QString path = fnAskFile(QStringLiteral("EXCEL格式文件(*.xlsx) (*.xlsx)"), QStringLiteral("xlsx"));
    if (path.isEmpty()) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int rc = Cell1->SheetExportXls(path);
    QApplication::restoreOverrideCursor();
    if (rc < 1)
        Platform::msgBox(QStringLiteral("导出EXCEL文件失败！错误码=") + QString::number(rc),
                         Platform::MsgOkOnly, Platform::MsgExclamation, kTitle);
}

} // namespace MirtManage
