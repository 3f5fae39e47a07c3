#include "FileDialogs.h"

#include <QFileDialog>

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
    return m_answers.isEmpty() ? QString() : m_answers.takeFirst();
}

QString fileDialog(bool save, QWidget* parent, const QString& caption, const QString& dir,
                   const QString& filter) {
    if (activeScript) return activeScript->take({save, caption, dir, filter});
    return save ? QFileDialog::getSaveFileName(parent, caption, dir, filter)
                : QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) {
    return fileDialog(false, parent, caption, dir, filter);
}

QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter) {
    return fileDialog(true, parent, caption, dir, filter);
}

} // namespace Platform
