#pragma once
// The open and save dialogs of the program. Both return the chosen file, or an empty text when the
// operator cancelled. A FileDialogScript (tests) answers them instead of showing anything.
// A save dialog given a suffix adds it to a name that lacks it (any letter case) before the dialog's own
// overwrite question, so the question is about the file that will be written.
#include "platform_export.h"

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace Platform {

PLATFORM_EXPORT QString getOpenFileName(QWidget* parent, const QString& caption,
                                        const QString& dir = QString(), const QString& filter = QString());
PLATFORM_EXPORT QString getSaveFileName(QWidget* parent, const QString& caption,
                                        const QString& dir = QString(), const QString& filter = QString(),
                                        const QString& suffix = QString());
// `path` with ".suffix" added unless it ends so already (any letter case); unchanged for an empty suffix.
PLATFORM_EXPORT QString withFileSuffix(const QString& path, const QString& suffix);

// One folder for every open, save, export and print-to-file dialog: the last one a file was chosen in
// (kept in the settings), at first the user's documents folder. A dialog given no folder, or only a file
// name, starts there; an accepted dialog moves it.
PLATFORM_EXPORT QString rememberedFolder();
PLATFORM_EXPORT void rememberFolder(const QString& chosenFile);

struct FileDialogRequest {
    bool save;
    QString caption;
    QString dir; // where the dialog starts (the remembered folder filled in)
    QString filter;
    QString suffix; // save: added to an answer without it, as the dialog does
};

// While alive, the dialogs are recorded and take the scripted answers in order (a save dialog's answer
// gets its suffix, as typed into the real one); an empty answer, or none left, is a cancel.
class PLATFORM_EXPORT FileDialogScript {
public:
    FileDialogScript();
    ~FileDialogScript();
    FileDialogScript(const FileDialogScript&) = delete;
    FileDialogScript& operator=(const FileDialogScript&) = delete;

    void answer(const QString& path) { m_answers << path; }
    const QList<FileDialogRequest>& requests() const { return m_requests; }

private:
    friend QString fileDialog(bool, QWidget*, const QString&, const QString&, const QString&, const QString&);
    QString take(const FileDialogRequest& request);
    QList<FileDialogRequest> m_requests;
    QStringList m_answers;
    FileDialogScript* m_previous;
};

} // namespace Platform
