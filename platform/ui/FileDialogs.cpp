#include "FileDialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace Platform {

namespace {
FileDialogScript* activeScript = nullptr;
const char* const folderKey = "FileDialogs/Folder";
} // namespace

FileDialogScript::FileDialogScript() : m_previous(activeScript) {
    activeScript = this;
}

FileDialogScript::~FileDialogScript() {
    activeScript = m_previous;
}

QString FileDialogScript::take(const FileDialogRequest& request) {
    m_requests << request;
    return m_answers.isEmpty() ? QString() : withFileSuffix(m_answers.takeFirst(), request.suffix);
}

QString withFileSuffix(const QString& path, const QString& suffix) {
    if (path.isEmpty() || suffix.isEmpty() || path.endsWith(QLatin1Char('.') + suffix, Qt::CaseInsensitive))
        return path;
    return path + QLatin1Char('.') + suffix;
}

namespace {

QString saveDialog(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                   const QString& suffix) {
    QString proposed = dir;
    for (;;) {
        // Qt's own dialog adds its default suffix to a name without any before it asks about overwriting; a
        // desktop's native one asks about the name as typed.
        QFileDialog dialog(parent, caption, proposed, filter);
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(suffix);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
        const QString chosen = dialog.selectedFiles().first();
        const QString path = withFileSuffix(chosen, suffix);
        // A name with another suffix ("report.v2") gets ours only now: an existing file of that name is asked
        // about by the dialog once more.
        if (path == chosen || !QFileInfo::exists(path)) return path;
        proposed = path;
    }
}

} // namespace

QString rememberedFolder() {
    const QString folder = QSettings().value(QLatin1String(folderKey)).toString();
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
    // A documents folder that does not exist would leave the dialog in the process's working folder.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void rememberFolder(const QString& chosenFile) {
    if (!chosenFile.isEmpty())
        QSettings().setValue(QLatin1String(folderKey), QFileInfo(chosenFile).absolutePath());
}

QString fileDialog(bool save, QWidget* parent, const QString& caption, const QString& dir,
                   const QString& filter, const QString& suffix) {
    // A full path is where the caller wants to start; a bare file name is proposed in the remembered folder.
    const QString start = QFileInfo(dir).isAbsolute() ? dir
                          : dir.isEmpty()             ? rememberedFolder()
                                                      : QDir(rememberedFolder()).filePath(dir);
    const QString chosen = activeScript ? activeScript->take({save, caption, start, filter, suffix})
                           : save       ? saveDialog(parent, caption, start, filter, suffix)
                                        : QFileDialog::getOpenFileName(parent, caption, start, filter);
    rememberFolder(chosen);
    return chosen;
}

QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) {
    return fileDialog(false, parent, caption, dir, filter, QString());
}

QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                        const QString& suffix) {
    return fileDialog(true, parent, caption, dir, filter, suffix);
}

} // namespace Platform
