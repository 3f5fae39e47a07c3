#include "FileDialogs.h"

#include <QFileDialog>
#include <QFileInfo>

namespace Platform {

namespace {
FileDialogScript* activeScript = nullptr;
}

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

QString fileDialog(bool save, QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                   const QString& suffix) {
    if (activeScript) return activeScript->take({save, caption, dir, filter, suffix});
    return save ? saveDialog(parent, caption, dir, filter, suffix)
                : QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) {
    return fileDialog(false, parent, caption, dir, filter, QString());
}

QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter,
                        const QString& suffix) {
    return fileDialog(true, parent, caption, dir, filter, suffix);
}

} // namespace Platform
