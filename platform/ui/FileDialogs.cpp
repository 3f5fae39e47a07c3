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
}

FileDialogScript::FileDialogScript() : m_previous(activeScript) {
    activeScript = this;
}

FileDialogScript::~FileDialogScript() {
    activeScript = m_previous;
}

QString FileDialogScript::take(const FileDialogRequest& request) {
    m_requests << request;
    return m_answers.isEmpty() ? QString() : m_answers.takeFirst();
}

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
                   const QString& filter) {
    // A full path is where the caller wants to start; a bare file name is proposed in the remembered folder.
    const QString start = QFileInfo(dir).isAbsolute() ? dir
                          : dir.isEmpty()             ? rememberedFolder()
                                                      : QDir(rememberedFolder()).filePath(dir);
    const QString chosen = activeScript ? activeScript->take({save, caption, start, filter})
                           : save       ? QFileDialog::getSaveFileName(parent, caption, start, filter)
                                        : QFileDialog::getOpenFileName(parent, caption, start, filter);
    rememberFolder(chosen);
    return chosen;
}

QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) {
    return fileDialog(false, parent, caption, dir, filter);
}

QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) {
    return fileDialog(true, parent, caption, dir, filter);
}

} // namespace Platform
