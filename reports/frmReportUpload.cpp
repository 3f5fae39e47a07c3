#include "frmReportUpload.h"
#include "mdlReportFile.h"
#include "shell/mdlDefineValue.h"
#include "shell/mdlPublicFunction.h"
#include "shell/mdlRule.h"

#include "data/DbError.h"
#include "sheet/SheetView.h"
#include "ui/Behaviours.h"
#include "ui/KeyedToolBar.h"
#include "ui/MsgBox.h"
#include "ui/WindowKit.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <optional>
#include <utility>

namespace MirtManage {

namespace {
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

    Toolbar1 = Platform::makeCoolBar(
        this, CoolBar1,
        {
            {"Export", " 导出 ", "", QStyle::SP_DialogSaveButton, "document-save-as"},
            {"Save", "保存", "", QStyle::SP_DriveFDIcon, "document-save"},
            {"Preview", " 预览 ", "", QStyle::SP_FileDialogContentsView, "document-print-preview"},
            {"Print", " 打印 ", "", QStyle::SP_ComputerIcon, "document-print"},
            {"Exit", " 退出 ", "", QStyle::SP_DialogCloseButton, "application-exit"},
        });

    Cell1 = fnAddReportSheet(this, CoolBar1);
    Cell1->setPdfFileProposal([] { return path() + fnFileTitle(CurrentModule()) + QStringLiteral(".pdf"); });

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
        inform(QStringLiteral("打开报表失败！错误码=") + QString::number(rc), Platform::MsgExclamation);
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
    fnFileWritten(Cell1->SheetSaveFile(file), QStringLiteral("保存报表失败！错误码="));
}

void frmReportUpload::fnSave() {
    // The sheet library writes a temporary file and replaces the old one only when all was written.
    if (fnFileWritten(Cell1->SheetSaveFile(path() + FileName()), QStringLiteral("保存报表失败！错误码=")))
        inform(QStringLiteral("保存报表成功！"));
}

void frmReportUpload::fnClickToolBar(const QString& strKey) {
    if (strKey == QLatin1String("Export")) {
        fnSaveAs();
    } else if (strKey == QLatin1String("Save")) {
        fnSave();
    } else if (strKey == QLatin1String("Preview")) {
        fnPrintResult(Cell1->SheetPreview(true));
    } else if (strKey == QLatin1String("Print")) {
        fnPrintResult(Cell1->SheetPrint(true));
    } else if (strKey == QLatin1String("Exit")) {
        fnRegisterModule(this, Toolbar1);
        Platform::unloadForm(this);
    }
}

} // namespace MirtManage
