/*
 * Shared helpers for report windows: the sheet layout, the save dialog, ReportFile and the
 * file-name and result messages. ReportFile records either the file the sheet shows (m_file) or
 * the one that last failed to open (m_failed). open and refuse set that state, mayWrite, mayPrint
 * and print check it before acting, and forget clears both.
 */
#include "mdlReportFile.h"

#include "shell/mdlPublicFunction.h"

#include "sheet/SheetView.h"
#include "ui/Behaviours.h"
#include "ui/FileDialogs.h"
#include "ui/MsgBox.h"
#include "ui/SaveTarget.h"

#include <QDir>
#include <QFileInfo>
#include <QVBoxLayout>
#include <QWidget>

namespace MirtManage {

Platform::SheetView* fnAddReportSheet(QWidget* window, QWidget* coolBar) {
    auto* sheet = new Platform::SheetView(window);
    sheet->setObjectName(QStringLiteral("Cell1"));
    auto* layout = new QVBoxLayout(window);
    // One 50-twip gap serves as the right and bottom margin and as the space between the bar and
    // the sheet.
    const int gap = Platform::twips(50);
    layout->setContentsMargins(0, 0, gap, gap);
    layout->setSpacing(gap);
    layout->addWidget(coolBar);
    layout->addWidget(sheet, 1);
    window->resize(Platform::twips(13500), Platform::twips(9000));
    return sheet;
}

QString fnAskSaveFile(QWidget* parent, const QString& proposed, const QString& filter,
                      const QString& suffix) {
    return Platform::getSaveFileName(parent, QString(), proposed, filter, suffix);
}

// The file is read into a separate document first, so a failed open never touches the sheet. Only
// code 1 counts as opened; every other value, including one above 1, is a failure.
int ReportFile::open(Platform::SheetView* sheet, const QString& file, const QString& text, bool keepShown) {
    Platform::SheetDocument doc;
    const int rc = doc.SheetOpenFile(file);
    if (rc == 1) {
        sheet->document() = doc;
        m_file = file;
        m_failed.clear();
        return rc;
    }
    // With keepShown, the sheet, m_file and m_failed all stay as they were, so a save still goes
    // to the earlier file.
    if (!keepShown) {
        sheet->clear();
        m_file.clear();
        m_failed = file;
    }
    inform(Platform::withReason(text + QString::number(rc), Platform::SheetDocument::openFailure(file, rc)),
           Platform::MsgExclamation);
    return rc;
}

void ReportFile::refuse(Platform::SheetView* sheet, const QString& file, const QString& text, int code,
                        const QString& reason) {
    sheet->clear();
    m_file.clear();
    m_failed = file;
    inform(Platform::withReason(text + QString::number(code), reason), Platform::MsgExclamation);
}

// If no file has ever been tried, `nothing` is the reason. After a failed open, the message also
// names the failed file as unchanged when that file still stands. isSymLink also counts a dangling
// link, which exists() would miss because it follows links.
bool ReportFile::mayUse(const QString& text, const QString& nothing, const QString& blank) const {
    if (!m_file.isEmpty()) return true;
    // Its own reason, never the last save's: nothing was tried. The file that failed is named as kept only
    // where one stands.
    QString why = nothing;
    if (!m_failed.isEmpty()) {
        const QFileInfo failed(m_failed);
        why = failed.exists() || failed.isSymLink()
                  ? QStringLiteral("报表没有打开，") + blank + QStringLiteral("，原文件保持不变：") + m_failed
                  : QStringLiteral("报表没有打开，") + blank + QStringLiteral("。");
    }
    inform(Platform::withReason(text + QStringLiteral("-1"), why), Platform::MsgExclamation);
    return false;
}

bool ReportFile::mayWrite(const QString& text) const {
    return mayUse(text, QStringLiteral("没有打开的报表，没有可保存的内容。"),
                  QStringLiteral("空白的表不能保存"));
}

bool ReportFile::mayPrint(const QString& text) const {
    return mayUse(text, QStringLiteral("没有打开的报表，没有可打印的内容。"),
                  QStringLiteral("空白的表不能打印或预览"));
}

void ReportFile::print(Platform::SheetView* sheet, bool preview, bool chooser) const {
    // The text is chosen before the check so that a refusal says preview or print.
    const QString text = preview ? QStringLiteral("预览失败！错误码=") : QStringLiteral("打印失败！错误码=");
    if (!mayPrint(text)) return;
    fnPrintResult(preview ? sheet->SheetPreview(chooser) : sheet->SheetPrint(chooser));
}

// Codes of 1 and above mean written; 0 and negatives fail.
bool fnFileWritten(int rc, const QString& text) {
    if (rc >= 1) return true;
    inform(Platform::saveFailureMessage(text, rc), Platform::MsgExclamation);
    return false;
}

void fnPrintResult(int rc) {
    // Only negative codes are reported, so 0 and positive results show nothing; the result of
    // fnFileWritten is used only for its message.
    if (rc < 0) fnFileWritten(rc, QStringLiteral("打印失败！错误码="));
}

QString fnFileTitle(QString title) {
    // Each of the nine characters is replaced, so "A/B:C" becomes "A_B_C".
    for (const QChar c : QStringLiteral("/\\:*?\"<>|"))
        title.replace(c, QLatin1Char('_'));
    return title;
}

QString fnProposedFile(const QString& title) {
    // Trimming comes after replacement; a title that ends up empty becomes "报表", so the path never
    // names the folder alone.
    const QString name = fnFileTitle(title).trimmed();
    return QDir(Platform::rememberedFolder()).filePath(name.isEmpty() ? QStringLiteral("报表") : name);
}

} // namespace MirtManage
