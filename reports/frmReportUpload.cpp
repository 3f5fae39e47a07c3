#include "frmReportUpload.h"
#include "mdlReportFile.h"
#include "shell/mdlDefineValue.h"
#include "shell/mdlRule.h"

#include "data/DbError.h"
#include "sheet/SheetView.h"
#include "ui/Behaviours.h"
#include "ui/KeyedToolBar.h"
#include "ui/MsgBox.h"

#include <QDate>
#include <optional>
#include <utility>
#include <QDateTime>
#include <QFile>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace MirtManage {

namespace {
const QString kTitle = QStringLiteral("提示信息");

QString cellText(const QVariant& v) {
    if (v.isNull()) return QString();
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    return v.toString();
}
} // namespace

frmReportUpload::frmReportUpload() {
    setObjectName(QStringLiteral("frmReportUpload"));
    setWindowTitle(QStringLiteral("报表管理"));

    CoolBar1 = new QWidget(this);
    CoolBar1->setObjectName(QStringLiteral("CoolBar1"));
    Toolbar1 = new Platform::KeyedToolBar(CoolBar1);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    fnAddReportButtons(
        Toolbar1, {
                      {"Export", " 导出 ", "", "document-save-as", QStyle::SP_DialogSaveButton},
                      {"Save", "保存", "", "document-save", QStyle::SP_DriveFDIcon},
                      {"Preview", " 预览 ", "", "document-print-preview", QStyle::SP_FileDialogContentsView},
                      {"Print", " 打印 ", "", "document-print", QStyle::SP_ComputerIcon},
                      {"Exit", " 退出 ", "", "application-exit", QStyle::SP_DialogCloseButton},
                  });
    auto* barLayout = new QHBoxLayout(CoolBar1);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->addWidget(Toolbar1);

    Cell1 = new Platform::SheetView(this);
    Cell1->setObjectName(QStringLiteral("Cell1"));
    Cell1->setPdfFileProposal([] { return path() + fnFileTitle(CurrentModule()) + QStringLiteral(".pdf"); });

    // The sheet a little below the bar and clear of the right and bottom edges, following the window.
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

bool frmReportUpload::formCheck() {
    return fnCheckRight(this, intGroupId);
}

void frmReportUpload::fnOpen() {
    const QString file = path() + FileName();
    // QFile::copy never overwrites; a failing copy shows itself in the open below.
    if (!QFile::exists(file))
        QFile::copy(strAppPath + QStringLiteral("/relationreport/") + TemplateFileName(), file);
    const int rc = Cell1->SheetOpenFile(file);
    if (rc >= 0)
        fnFillCompanyInfo();
    else
        Platform::msgBox(QStringLiteral("打开报表失败！错误码=") + QString::number(rc), Platform::MsgOkOnly,
                         Platform::MsgExclamation, kTitle);
}

void frmReportUpload::fnFillCompanyInfo() {
    Platform::Recordset rs;
    try {
        rs = cnnMain.query(QStringLiteral("SELECT * FROM COMPANYINFO"));
    } catch (const Platform::DbError&) {
        return;
    }
    if (rs.recordCount() == 0) return;
    rs.moveFirst();
    for (int i = 1; i < rs.fieldCount(); ++i) {
        if (!fnFindRelationCell(QStringLiteral("COMPANYINFO.") + rs.fieldName(i))) continue;
        const int c = CurrentCol(), r = CurrentRow();
        Cell1->SheetSetText(c, r, cellText(rs.value(i)));
        Cell1->SheetSetCellColor(c, r, QColor(0, 0, 0), QColor(255, 255, 255));
        Cell1->SheetSetCellLock(c, r, false);
    }
}

bool frmReportUpload::fnFindRelationCell(const QString& strKey) {
    // The first keyed cell row by row, over the stored cells only: a form may declare a far larger sheet.
    const QString wanted = strKey.toUpper();
    const int lastCol = Cell1->SheetColCount(), lastRow = Cell1->SheetRowCount();
    std::optional<QPoint> found;
    std::as_const(*Cell1).document().forEachCell([&](int c, int r, const Platform::SheetCell& cell) {
        if (!found && c >= 1 && r >= 1 && c < lastCol && r < lastRow && cell.key.toUpper() == wanted)
            found = QPoint(c, r);
    });
    if (!found) return false;
    Platform::formState<frmReportUpload>().CurrentCol = found->x();
    Platform::formState<frmReportUpload>().CurrentRow = found->y();
    return true;
}

void frmReportUpload::fnSaveAs() {
    const QString file = fnAskSaveFile(this, path() + fnFileTitle(CurrentModule()),
                                       QStringLiteral("报表文件(*.CLL) (*.cll)"), QStringLiteral("cll"));
    if (file.isEmpty()) return;
    const int rc = Cell1->SheetSaveFile(file);
    if (rc < 1)
        Platform::msgBox(QStringLiteral("保存报表失败！错误码=") + QString::number(rc), Platform::MsgOkOnly,
                         Platform::MsgExclamation, kTitle);
}

void frmReportUpload::fnSave() {
    // The sheet library writes a temporary file and replaces the old one only when all was written.
    const int rc = Cell1->SheetSaveFile(path() + FileName());
    if (rc < 1)
        Platform::msgBox(QStringLiteral("保存报表失败！错误码=") + QString::number(rc), Platform::MsgOkOnly,
                         Platform::MsgExclamation, kTitle);
    else
        Platform::msgBox(QStringLiteral("保存报表成功！"), Platform::MsgOkOnly, Platform::MsgInformation,
                         kTitle);
}

void frmReportUpload::fnClickToolBar(const QString& strKey) {
    if (strKey == QLatin1String("Export")) {
        fnSaveAs();
    } else if (strKey == QLatin1String("Save")) {
        fnSave();
    } else if (strKey == QLatin1String("Preview")) {
        Cell1->SheetPreview(true);
    } else if (strKey == QLatin1String("Print")) {
        Cell1->SheetPrint(true);
    } else if (strKey == QLatin1String("Exit")) {
        fnRegisterModule(this, Toolbar1);
        Platform::unloadForm(this);
    }
}

} // namespace MirtManage
