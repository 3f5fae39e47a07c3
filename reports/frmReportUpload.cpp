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
#include "ui/SaveTarget.h"
#include "ui/WindowKit.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <optional>
#include <utility>

namespace MirtManage {

namespace {
// No cell on any sheet: what a save of a form that failed to open left.
bool holdsNothing(const Platform::SheetDocument& d) {
    Platform::SheetDocument each(d);
    for (int i = 0; i < d.sheetCount(); ++i) {
        each.SheetSelect(i);
        bool any = false;
        each.forEachCell([&](int, int, const Platform::SheetCell&) { any = true; });
        if (any) return false;
    }
    return true;
}

// Makes `file` a copy of the template's content as a new file of the clerk's: its mode is what the umask
// gives, never the template's (a read-only template would make every save fail, a template all may write
// would give the form to every local user). A form another clerk made meanwhile stays and is the one opened.
// Empty when there is a form to open, else why not.
QString fnMakeFromTemplate(const QString& templ, const QString& file) {
    QFile from(templ);
    if (!from.open(QIODevice::ReadOnly))
        return QStringLiteral("无法读取报表模板：") + templ + QStringLiteral("（") + from.errorString() +
               QStringLiteral("）");
    const QByteArray content = from.readAll();
    if (from.error() != QFileDevice::NoError)
        return QStringLiteral("无法读取报表模板：") + templ + QStringLiteral("（") + from.errorString() +
               QStringLiteral("）");
    Platform::SaveTarget target(file, Platform::SaveTarget::NewOnly);
    QFile* out = target.file();
    const bool written = out && out->write(content) == content.size();
    if (target.commit(written) == 1) return QString();
    // Another clerk made the form meanwhile: theirs is the form, opened as it is.
    const QFileInfo made(file);
    if (made.exists() || made.isSymLink()) return QString();
    return QStringLiteral("无法建立报表文件：") + file + QStringLiteral("（") + target.reason() +
           QStringLiteral("）");
}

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
    const QString text = QStringLiteral("打开报表失败！错误码=");
    const QString file = path() + FileName();
    const QString folder = QFileInfo(file).absolutePath();
    const QString templ = strAppPath + QStringLiteral("/relationreport/") + TemplateFileName();
    const QFileInfo info(file);
    if (!info.exists() && !info.isSymLink()) {
        // Made from the template only once the template opens: a missing or damaged template leaves no
        // empty or damaged form behind.
        Platform::SheetDocument t;
        const int rc = t.SheetOpenFile(templ);
        if (rc != 1) {
            m_file.refuse(Cell1, file, text, rc, Platform::SheetDocument::openFailure(templ, rc));
            return;
        }
        QString why;
        if (!QFileInfo(folder).isDir())
            why = QStringLiteral("文件夹不存在，也无法建立：") + folder;
        else if (!QFileInfo(folder).isWritable())
            why = QStringLiteral("文件夹不允许写入：") + folder;
        if (why.isEmpty()) why = fnMakeFromTemplate(templ, file);
        if (!why.isEmpty()) {
            m_file.refuse(Cell1, file, text, -1, why);
            return;
        }
    }
    if (m_file.open(Cell1, file, text) != 1) return;
    if (holdsNothing(Cell1->document())) {
        // An empty form (an earlier save of a form that had failed to open) holds nothing to lose: said, and
        // the template shown in its place, to replace it at the next save.
        Platform::SheetDocument t;
        const int rc = t.SheetOpenFile(templ);
        if (rc != 1) {
            m_file.refuse(Cell1, file, text, rc,
                          Platform::SheetDocument::openFailure(templ, rc) +
                              QStringLiteral("；报表文件中也没有内容：") + file);
            return;
        }
        Cell1->document() = t;
        inform(QStringLiteral("报表文件中没有内容：") + file +
                   QStringLiteral("\n已按报表模板重新打开，保存后替换该文件。"),
               Platform::MsgExclamation);
    }
    fnFillCompanyInfo();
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
    if (!m_file.mayWrite(QStringLiteral("保存报表失败！错误码="))) return;
    const QString file = fnAskSaveFile(this, path() + fnFileTitle(CurrentModule()),
                                       QStringLiteral("报表文件(*.CLL) (*.cll)"), QStringLiteral("cll"));
    if (file.isEmpty()) return;
    fnFileWritten(Cell1->SheetSaveFile(file), QStringLiteral("保存报表失败！错误码="));
}

void frmReportUpload::fnSave() {
    if (!m_file.mayWrite(QStringLiteral("保存报表失败！错误码="))) return;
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
        m_file.print(Cell1, true, true);
    } else if (strKey == QLatin1String("Print")) {
        m_file.print(Cell1, false, true);
    } else if (strKey == QLatin1String("Exit")) {
        fnRegisterModule(this, Toolbar1);
        Platform::unloadForm(this);
    }
}

} // namespace MirtManage
