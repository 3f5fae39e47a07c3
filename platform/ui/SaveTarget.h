#pragma once
// Writing a file the operator chose, so that a failure never costs the file already there. The target is
// resolved (a symbolic link, even a dangling one, to the file it points to, which is replaced while the link
// stays; in a sticky folder everybody may write, only the saver's or the folder owner's links are followed)
// and checked before anything is opened: a folder, a FIFO, a device, a read-only file or a missing or
// unwritable folder is refused. The content goes to a temporary file in a folder of the saver's own, made
// beside the resolved target for this save and removed after it, readable by its owner alone from the moment
// it exists; only a temporary file written, flushed, synced and closed without error takes the target's
// place. A new file gets the mode the umask gives, as a file the clerk makes; a replacing one takes the
// target's mode, owner and group and replaces it by rename; a target with a second hard
// link, or one whose owner or group this process may not give a new file, is instead overwritten in place
// from the finished temporary file, so every name and the owner stay. The folders of earlier saves of the
// same target that were killed half way (".NAME.xxxxxxxx.tmp", or ".new" and ".del" where a save or a
// clean-up was killed while making or removing one; the saver's, 0700, holding at most the temporary file,
// locked by no save under way) are removed as a save begins, and only where no other user could have put or
// renamed a folder there (the target's folder is the saver's and writable by it alone, or sticky and the
// saver's or the administrator's); elsewhere the clerk is told once, through a note, where such a folder
// holds a copy. A save's own folder is locked before it takes the ".tmp" name, and a kept copy (".kept") is
// never removed. Nothing else is, and nothing in doubt. Every writer of the
// program (.cll, .xlsx, PDF, print to a file) goes through it.
#include "platform_export.h"

#include <QFile>
#include <QString>
#include <functional>
#include <sys/types.h>

namespace Platform {

class PLATFORM_EXPORT SaveTarget {
public:
    enum Mode {
        Replace, // the file under the name is replaced, or made
        NewOnly, // only made: a file already there, or put there meanwhile, stays and the save fails
    };
    explicit SaveTarget(const QString& path, Mode mode = Replace);
    ~SaveTarget(); // an uncommitted temporary file is removed
    SaveTarget(const SaveTarget&) = delete;
    SaveTarget& operator=(const SaveTarget&) = delete;

    // 1 when the target may be written (the temporary file then exists, empty); -1 refused.
    int status() const { return m_status; }
    // The file that is replaced: for a symbolic link the file it points to.
    QString target() const { return m_target; }
    // Where the writer writes, by path (a writer that opens the file itself, without replacing it) or
    // through file(). The path reaches the file through a folder only this process may write, opened when
    // the save began (/proc/self/fd): nothing another user puts in the target's folder is on it. Empty where
    // that path cannot be used: such a writer then returns refuseByName() instead of writing by a name.
    QString tempPath() const { return m_temp; }
    // Gives up for a writer that opens the file by name where tempPath() has none: -2, the reason in words.
    int refuseByName();
    // The temporary file opened for writing; null when refused or when it cannot be opened.
    QFile* file();
    // Finishes the temporary file (an open file() is flushed and its error counts), syncs it, asks `whole`
    // whether it is complete, and puts it in the target's place. `whole` gets the temporary file open for
    // reading and writing (it may mend it), reached without following a link and checked to be the file
    // made at the start. `written` is the writer's own verdict.
    // 1, or -2 with the target untouched and the temporary file gone; -1 when refused at the start. Only a
    // write in place that fails part way leaves the target changed: then the reason says so and names the
    // temporary file, which is kept with the complete content. Whatever took the target's name while saving
    // (a link, a FIFO, another file) is never written in place: -2, the reason saying the file was changed.
    int commit(bool written = true, const std::function<bool(QFile&)>& whole = {});
    // Gives up before writing, for `reason`: the temporary file goes, the target stays. -2.
    int abandon(const QString& reason);
    // Why it was refused or failed, in words; empty otherwise.
    QString reason() const { return m_reason; }

private:
    int fail(const QString& reason, int code);
    QString untouched() const;
    void dropTemp();
    void dropPrivateFolder();
    void keepAside();
    int reopenTemp() const;

    int m_status = -1;
    Mode m_mode = Replace;
    bool m_done = false;
    QString m_target;
    QString m_temp;
    QString m_keptPath; // the temporary file by its plain name, for the operator
    QString m_reason;
    QByteArray m_name;        // the target's name in its folder, and the temporary file's in the private one
    QByteArray m_privateName; // the private folder's name in the target's folder
    bool m_kept = false;      // the temporary file stays for the operator
    bool m_hadTarget = false; // a file stood under the name when the save began: m_startDev, m_startIno
    dev_t m_startDev = 0;
    ino_t m_startIno = 0;
    int m_folderFd = -1;  // the target's folder
    int m_privateFd = -1; // the private folder
    int m_fd = -1;        // the temporary file, open from its creation to the end
    QFile m_file;
};

// Why the last file write in this thread failed, in words (empty after a success); what the windows show
// on the second line of their failure message.
PLATFORM_EXPORT QString lastSaveFailure();
// Sets it, for a failure found elsewhere (a printer that does not start); empty clears it.
PLATFORM_EXPORT void noteSaveFailure(const QString& reason);
// `text` and the code, as the windows' failure messages read ("保存报表失败！错误码=-2"), with the
// reason of the last failure on a second line.
PLATFORM_EXPORT QString saveFailureMessage(const QString& text, int code);

} // namespace Platform
