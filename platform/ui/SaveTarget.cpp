#include "SaveTarget.h"
#include "MsgBox.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QSet>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/falloc.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace Platform {

namespace {

QString& lastFailure() {
    thread_local QString text;
    return text;
}

QString systemText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QByteArray nativeName(const QString& path) {
    return QFile::encodeName(path);
}

// The file a path names once every symbolic link on it is followed; empty for a loop, or for a link the
// kernel would not follow either (`refused` then says why). A dangling link gives the missing file it points
// to.
QString resolvedTarget(const QString& path, QString* refused) {
    QString at = QFileInfo(path).absoluteFilePath();
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(nativeName(at).constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
        // In a sticky folder everybody may write (/tmp), a link of a third user may point anywhere: it is
        // followed only when it is the saver's or the folder owner's, as the kernel follows such links.
        struct stat folder;
        const QString where = QFileInfo(at).absolutePath();
        if (::stat(nativeName(where).constData(), &folder) == 0 && (folder.st_mode & S_ISVTX) &&
            (folder.st_mode & S_IWOTH) && st.st_uid != ::geteuid() && st.st_uid != folder.st_uid) {
            *refused = QStringLiteral("共享文件夹中其他用户的符号链接不能跟随：") + at;
            return QString();
        }
        char buffer[4096];
        const ssize_t n = ::readlink(nativeName(at).constData(), buffer, sizeof buffer - 1);
        if (n <= 0) return QString();
        const QString link = QFile::decodeName(QByteArray(buffer, int(n)));
        at = QDir::cleanPath(QDir::isAbsolutePath(link) ? link : where + '/' + link);
    }
    return QString();
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The process's umask, read without changing it (another thread may be creating a file meanwhile).
mode_t creationMask() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = status.readAll().split('\n');
        for (const QByteArray& line : lines) {
            if (!line.startsWith("Umask:")) continue;
            bool ok = false;
            const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
            if (ok) return mode_t(mask & 0777);
        }
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

const QString swappedText = QStringLiteral("文件在保存时被更换");

bool notNewer(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec <= b.tv_nsec);
}

// The names in a folder, "." and ".." left out; empty when it cannot be read.
QList<QByteArray> namesIn(int folder) {
    QList<QByteArray> names;
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd >= 0 ? ::fdopendir(fd) : nullptr;
    if (!dir) {
        if (fd >= 0) ::close(fd);
        return names;
    }
    while (const dirent* entry = ::readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names << QByteArray(entry->d_name);
    ::closedir(dir);
    return names;
}

// A private folder of this saver, 0700, named as a save of the target names it (`prefix` then eight hex
// digits and ".tmp"; ".new" while it is being made, ".del" while a clean-up removes it: a save or clean-up
// killed there leaves those) and not newer than `own`, the folder of the save under way.
bool looksStale(const QByteArray& name, const QByteArray& prefix, const struct stat& st,
                const struct stat& own) {
    if (name.size() != prefix.size() + 12 || !name.startsWith(prefix) ||
        !(name.endsWith(".tmp") || name.endsWith(".new") || name.endsWith(".del")))
        return false;
    for (const char c : name.mid(prefix.size(), 8))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == own.st_uid && (st.st_mode & 07777) == 0700 &&
           notNewer(st.st_mtim, own.st_mtim);
}

// Whether nobody but this saver (and the administrator) can put, rename or remove a folder of the saver's
// in `folder`: a folder of the saver's that only its owner may write, or a sticky one of the saver's or the
// administrator's. An access list, or anything unknown, counts as others being able to.
bool onlyTheSaverRenames(int folder) {
    struct stat st;
    if (::fstat(folder, &st) != 0) return false;
    const uid_t self = ::geteuid();
    errno = 0;
    if (::fgetxattr(folder, "system.posix_acl_access", nullptr, 0) >= 0 ||
        (errno != ENODATA && errno != ENOTSUP))
        return false;
    if (st.st_uid == self && !(st.st_mode & (S_IWGRP | S_IWOTH))) return true;
    return (st.st_mode & S_ISVTX) && (st.st_uid == self || st.st_uid == 0);
}

// A name in `folder` nobody has yet, never of the debris pattern: `stem` then eight hex digits and `suffix`.
QByteArray freshName(const QByteArray& stem, const char* suffix) {
    return stem + QByteArray::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, '0') +
           suffix;
}

// Where no clean-up may run (others may rename in `folder`), the copies killed saves of this target left
// there (a folder that looksStale, locked by no save, holding the temporary file) are named to the clerk,
// each once while the program runs: they are the clerk's data, readable by the clerk alone, and nothing
// else would ever say where they are.
void tellLeftCopies(int folder, const QByteArray& prefix, const QByteArray& temp, const QByteArray& own,
                    const struct stat& ownSt, const QString& folderPath) {
    static QMutex guard;
    static QSet<QPair<dev_t, ino_t>> told;
    const QMutexLocker locked(&guard);
    QStringList found;
    for (const QByteArray& name : namesIn(folder)) {
        struct stat st, file;
        // A folder being made holds nothing yet; only a settled name is looked into.
        if (name == own || name.endsWith(".new") ||
            ::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !looksStale(name, prefix, st, ownSt) || told.contains({st.st_dev, st.st_ino}))
            continue;
        const int dir = ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (dir < 0) continue;
        struct stat opened;
        const bool dead =
            ::fstat(dir, &opened) == 0 && sameFile(opened, st) && ::flock(dir, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(dir, temp.constData(), &file, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(file.st_mode);
        ::close(dir);
        if (!dead) continue;
        told.insert({st.st_dev, st.st_ino});
        found << QDir(folderPath)
                     .filePath(QFile::decodeName(name) + QLatin1Char('/') + QFile::decodeName(temp));
    }
    if (found.isEmpty()) return;
    addNote(
        QStringLiteral("以前中断的保存留下了文件副本（只有您能读取）：\n") + found.join(QLatin1Char('\n')) +
        QStringLiteral("\n该文件夹其他用户也可以写入，程序不能安全地删除它们，请确认不再需要后自行删除。"));
}

// Removes what saves of this target by this user killed half way left in `folder`: each private folder that
// looksStale, holds nothing but the temporary file `temp`, and is locked by no save under way (a save locks
// its folder before giving it the pattern's name). Only where no other user could have put or renamed a
// folder there; and only the folder checked: it is locked, moved to a fresh name of its own, checked to be
// the one locked, and removed under that name. Anything else, or in doubt, stays as it is.
void removeStaleFolders(int folder, const QByteArray& prefix, const QByteArray& temp, const QByteArray& own,
                        const struct stat& ownSt, const QString& folderPath) {
    if (!onlyTheSaverRenames(folder)) {
        tellLeftCopies(folder, prefix, temp, own, ownSt, folderPath);
        return;
    }
    for (const QByteArray& name : namesIn(folder)) {
        struct stat st, locked, moved;
        if (name == own || ::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !looksStale(name, prefix, st, ownSt))
            continue;
        const int dir = ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (dir < 0) continue;
        if (::fstat(dir, &locked) != 0 || !looksStale(name, prefix, locked, ownSt) ||
            ::flock(dir, LOCK_EX | LOCK_NB) != 0) {
            ::close(dir);
            continue;
        }
        QByteArray aside;
        for (int attempt = 0; attempt < 10 && aside.isEmpty(); ++attempt) {
            const QByteArray candidate = freshName(prefix, ".del");
            if (::renameat2(folder, name.constData(), folder, candidate.constData(), RENAME_NOREPLACE) == 0)
                aside = candidate;
            else if (errno != EEXIST)
                break;
        }
        if (aside.isEmpty()) {
            ::close(dir);
            continue;
        }
        // What was moved is what was locked and checked, or it goes back untouched.
        bool removed = false;
        if (::fstatat(folder, aside.constData(), &moved, AT_SYMLINK_NOFOLLOW) == 0 &&
            sameFile(moved, locked)) {
            const QList<QByteArray> inside = namesIn(dir);
            struct stat file;
            bool onlyTemp = inside.isEmpty();
            if (inside == QList<QByteArray>{temp})
                onlyTemp = ::fstatat(dir, temp.constData(), &file, AT_SYMLINK_NOFOLLOW) == 0 &&
                           S_ISREG(file.st_mode) && ::unlinkat(dir, temp.constData(), 0) == 0;
            removed = onlyTemp && ::unlinkat(folder, aside.constData(), AT_REMOVEDIR) == 0;
        }
        if (!removed) ::renameat2(folder, aside.constData(), folder, name.constData(), RENAME_NOREPLACE);
        ::close(dir);
    }
}

// Copies the finished temporary file `from` (`size` bytes) over the regular file `name` of `folder`, keeping
// the file, its names, owner, group and mode. Empty when done; otherwise why, with `changed` telling whether
// the target's content may already differ from the old one.
QString overwrite(int folder, const QByteArray& name, const struct stat& old, int from, off_t size,
                  bool* changed) {
    // Whatever stands there now but the file found before (a link, a FIFO, another file) was put there
    // while saving: never opened through, never waited on.
    struct stat now;
    if (::fstatat(folder, name.constData(), &now, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(now.st_mode) ||
        !sameFile(now, old))
        return swappedText;
    const int to = ::openat(folder, name.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (to < 0)
        return errno == ELOOP || errno == ENXIO || errno == ENOENT || errno == EISDIR ? swappedText
                                                                                      : systemText(errno);
    QString why;
    if (::fstat(to, &now) != 0)
        why = systemText(errno);
    else if (!S_ISREG(now.st_mode) || !sameFile(now, old))
        why = swappedText;
    // The room the new content needs, taken before the first byte changes; a file system that cannot
    // reserve it still gets every write checked.
    else if (size > 0 && ::fallocate(to, FALLOC_FL_KEEP_SIZE, 0, size) != 0 && errno != EOPNOTSUPP &&
             errno != ENOSYS && errno != EINVAL)
        why = systemText(errno);
    if (!why.isEmpty()) {
        ::close(to);
        return why;
    }
    *changed = true;
    char buffer[1 << 16];
    for (off_t at = 0; at < size && why.isEmpty();) {
        const ssize_t n = ::pread(from, buffer, size_t(qMin<off_t>(sizeof buffer, size - at)), at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            why = n < 0 ? systemText(errno) : QStringLiteral("临时文件变短了");
            break;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::pwrite(to, buffer + done, size_t(n - done), at + done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                why = systemText(w < 0 ? errno : ENOSPC);
                break;
            }
            done += w;
        }
        at += n;
    }
    if (why.isEmpty() && ::ftruncate(to, size) != 0) why = systemText(errno);
    if (why.isEmpty() && ::fsync(to) != 0) why = systemText(errno);
    if (::close(to) != 0 && why.isEmpty()) why = systemText(errno);
    return why;
}

} // namespace

QString lastSaveFailure() {
    return lastFailure();
}

void noteSaveFailure(const QString& reason) {
    lastFailure() = reason;
}

QString saveFailureMessage(const QString& text, int code) {
    return withReason(text + QString::number(code), lastFailure());
}

SaveTarget::SaveTarget(const QString& path, Mode mode) : m_mode(mode) {
    lastFailure().clear();
    if (path.isEmpty()) {
        fail(QStringLiteral("没有指定文件名。"), -1);
        return;
    }
    QString refused;
    m_target = resolvedTarget(path, &refused);
    if (m_target.isEmpty()) {
        fail(refused.isEmpty() ? QStringLiteral("符号链接无法解析：") + path : refused, -1);
        return;
    }
    const QString folder = QFileInfo(m_target).absolutePath();
    m_name = nativeName(QFileInfo(m_target).fileName());
    struct stat st;
    if (::stat(nativeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        fail(QStringLiteral("文件夹不存在：") + folder, -1);
        return;
    }
    if (::access(nativeName(folder).constData(), W_OK | X_OK) != 0) {
        fail(QStringLiteral("文件夹不允许写入：") + folder, -1);
        return;
    }
    // Every later step names the target relative to the folder as it is now.
    m_folderFd = ::open(nativeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_folderFd < 0) {
        fail(QStringLiteral("文件夹不存在：") + folder, -1);
        return;
    }
    // Looked at, never opened: opening a FIFO would wait for a reader.
    if (::fstatat(m_folderFd, m_name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        m_startDev = st.st_dev;
        m_startIno = st.st_ino;
        m_hadTarget = true;
        if (m_mode == NewOnly) {
            fail(QStringLiteral("文件已存在：") + m_target, -1);
            return;
        }
        if (S_ISDIR(st.st_mode)) {
            fail(QStringLiteral("已有同名的文件夹：") + m_target, -1);
            return;
        }
        if (!S_ISREG(st.st_mode)) {
            fail(QStringLiteral("不是普通文件，不能写入：") + m_target, -1);
            return;
        }
        // The permission bits count even for an administrator, who may write any file.
        if (!(st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) ||
            ::faccessat(m_folderFd, m_name.constData(), W_OK, 0) != 0) {
            fail(QStringLiteral("文件只读，不能写入：") + m_target, -1);
            return;
        }
    } else if (errno != ENOENT) {
        fail(QStringLiteral("无法访问文件：") + m_target + QStringLiteral("（") + systemText(errno) +
                 QStringLiteral("）"),
             -1);
        return;
    }
    // The temporary file lives in a folder of the saver's own beside the target (one file system, so the
    // rename stays possible), which no other user may enter, create in or rename in: whoever else may
    // write the target's folder cannot put a link or a FIFO where a writer opens the temporary file by name.
    // Short enough beside a target whose own name takes the longest a folder allows.
    const QString name = QFileInfo(m_target).fileName().left(40);
    const uid_t self = ::geteuid();
    int error = 0;
    const QByteArray stem = nativeName(QLatin1Char('.') + name + QLatin1Char('.'));
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Made under a name outside the debris pattern and locked before it takes that name, so that another
        // save of the target never sees it unlocked, however long this one pauses in between.
        const QByteArray making = freshName(stem, ".new");
        if (::mkdirat(m_folderFd, making.constData(), 0700) != 0) {
            if (errno == EEXIST) continue;
            error = errno;
            break;
        }
        // Opened without following a link and checked to be the folder just made: another user may have
        // renamed it away and put something else under its name meanwhile.
        const int dir =
            ::openat(m_folderFd, making.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (dir < 0) continue;
        if (::fstat(dir, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != self || ::fchmod(dir, 0700) != 0 ||
            ::flock(dir, LOCK_EX | LOCK_NB) != 0) {
            ::close(dir);
            continue;
        }
        QByteArray privateName;
        for (int tries = 0; tries < 10 && privateName.isEmpty(); ++tries) {
            const QByteArray named = freshName(stem, ".tmp");
            if (::renameat2(m_folderFd, making.constData(), m_folderFd, named.constData(),
                            RENAME_NOREPLACE) == 0)
                privateName = named;
            else if (errno != EEXIST)
                break;
        }
        struct stat named;
        if (privateName.isEmpty() ||
            ::fstatat(m_folderFd, privateName.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
            !sameFile(named, st)) {
            // Not renamed: removed while its making name still is this folder, else left (never debris).
            if (privateName.isEmpty() &&
                ::fstatat(m_folderFd, making.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                sameFile(named, st))
                ::unlinkat(m_folderFd, making.constData(), AT_REMOVEDIR);
            ::close(dir);
            continue;
        }
        m_privateFd = dir;
        m_privateName = privateName;
        removeStaleFolders(m_folderFd, stem, m_name, privateName, st, folder);
        break;
    }
    if (m_privateFd < 0) {
        fail(QStringLiteral("无法在文件夹中建立临时文件：") + folder +
                 (error ? QStringLiteral("（") + systemText(error) + QStringLiteral("）") : QString()),
             -1);
        return;
    }
    m_keptPath = QDir(folder).filePath(QFile::decodeName(m_privateName) + QLatin1Char('/') +
                                       QFileInfo(m_target).fileName());
    // The owner's alone from the first instant. The final mode comes just before it is placed.
    const int fd =
        ::openat(m_privateFd, m_name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        fail(QStringLiteral("无法在文件夹中建立临时文件：") + folder + QStringLiteral("（") +
                 systemText(errno) + QStringLiteral("）"),
             -1);
        dropPrivateFolder();
        return;
    }
    m_fd = fd;
    // A writer that opens the file itself gets it through the private folder's descriptor, so that the
    // folder's name in the shared folder, whatever is put there, is never followed. Without that path there
    // is none to give.
    const QString byDescriptor =
        QStringLiteral("/proc/self/fd/%1/").arg(m_privateFd) + QFileInfo(m_target).fileName();
    struct stat mine, named;
    if (::fstat(m_fd, &mine) == 0 && ::stat(nativeName(byDescriptor).constData(), &named) == 0 &&
        sameFile(mine, named))
        m_temp = byDescriptor;
    m_status = 1;
}

SaveTarget::~SaveTarget() {
    if (m_file.isOpen()) m_file.close();
    if (!m_done) dropTemp();
    if (!m_kept) dropPrivateFolder();
    if (m_fd >= 0) ::close(m_fd);
    if (m_privateFd >= 0) ::close(m_privateFd);
    if (m_folderFd >= 0) ::close(m_folderFd);
}

void SaveTarget::keepAside() {
    QByteArray kept = m_privateName;
    kept.replace(kept.size() - 4, 4, ".kept");
    struct stat mine, named;
    if (::fstat(m_privateFd, &mine) == 0 &&
        ::fstatat(m_folderFd, m_privateName.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        sameFile(mine, named) &&
        ::renameat2(m_folderFd, m_privateName.constData(), m_folderFd, kept.constData(), RENAME_NOREPLACE) ==
            0) {
        m_privateName = kept;
        m_keptPath =
            QDir(QFileInfo(m_target).absolutePath())
                .filePath(QFile::decodeName(kept) + QLatin1Char('/') + QFileInfo(m_target).fileName());
    } else {
        // Left under its name: no longer 0700, so still never taken for debris.
        ::fchmod(m_privateFd, 0500);
    }
}

void SaveTarget::dropTemp() {
    if (m_privateFd >= 0) ::unlinkat(m_privateFd, m_name.constData(), 0);
}

void SaveTarget::dropPrivateFolder() {
    if (m_privateFd < 0 || m_privateName.isEmpty()) return;
    // Only the folder made for this save, and only when empty: a name another user took over stays.
    struct stat mine, named;
    if (::fstat(m_privateFd, &mine) == 0 &&
        ::fstatat(m_folderFd, m_privateName.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISDIR(named.st_mode) && sameFile(mine, named))
        ::unlinkat(m_folderFd, m_privateName.constData(), AT_REMOVEDIR);
    m_privateName.clear();
}

QString SaveTarget::untouched() const {
    // Only a file that stood there can have stayed as it was.
    return m_hadTarget ? QStringLiteral("原文件保持不变") : QStringLiteral("没有建立文件");
}

int SaveTarget::fail(const QString& reason, int code) {
    m_reason = reason;
    lastFailure() = reason;
    return code;
}

QFile* SaveTarget::file() {
    if (m_status != 1 || m_done) return nullptr;
    if (!m_file.isOpen()) {
        // The file made private above, not whatever the name meets now.
        const int fd = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
        if (fd < 0) return nullptr;
        if (!m_file.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            return nullptr;
        }
    }
    return &m_file;
}

int SaveTarget::refuseByName() {
    return abandon(QStringLiteral("/proc 不可用，无法经由程序自己的文件夹写入临时文件；经由共享文件夹中的"
                                  "名称写入可能被他人改向，因此未保存。") +
                   untouched() + QStringLiteral("。"));
}

int SaveTarget::abandon(const QString& reason) {
    if (m_file.isOpen()) m_file.close();
    if (!m_done) dropTemp();
    m_done = true;
    return fail(reason, -2);
}

// The temporary file as its name in the private folder finds it now, opened without following a link or
// waiting, and only when it is still the file made at the start; -1 otherwise.
int SaveTarget::reopenTemp() const {
    struct stat mine, now;
    const int fd = ::openat(m_privateFd, m_name.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::fstat(m_fd, &mine) != 0 || ::fstat(fd, &now) != 0 || !S_ISREG(now.st_mode) ||
        !sameFile(mine, now)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int SaveTarget::commit(bool written, const std::function<bool(QFile&)>& whole) {
    if (m_status != 1) return -1;
    if (m_done) return -2;
    m_done = true;
    QString why;
    if (m_file.isOpen()) {
        if (!m_file.flush() || m_file.error() != QFileDevice::NoError) why = m_file.errorString();
        m_file.close();
        if (why.isEmpty() && m_file.error() != QFileDevice::NoError) why = m_file.errorString();
    }
    const QString replaced = QStringLiteral("临时文件已被替换，") + untouched() + QStringLiteral("。");
    QString reason;
    struct stat temp, named;
    if (!why.isEmpty()) {
        reason = QStringLiteral("写入文件失败，") + untouched() + QStringLiteral("（") + why +
                 QStringLiteral("）");
    } else if (!written) {
        reason = QStringLiteral("写入的文件不完整，") + untouched() + QStringLiteral("。");
    } else if (whole) {
        // A writer that put another file under the name would publish a file that was never private.
        QFile check;
        const int fd = reopenTemp();
        if (fd < 0 || !check.open(fd, QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
            if (fd >= 0) ::close(fd);
            reason = replaced;
        } else if (!whole(check)) {
            reason = QStringLiteral("写入的文件不完整，") + untouched() + QStringLiteral("。");
        }
    }
    // Synced here, so that what replaces the target is on disk, whoever wrote it.
    if (reason.isEmpty() && ::fsync(m_fd) != 0)
        reason = QStringLiteral("写入文件失败，") + untouched() + QStringLiteral("（") + systemText(errno) +
                 QStringLiteral("）");
    else if (reason.isEmpty() &&
             (::fstat(m_fd, &temp) != 0 ||
              ::fstatat(m_privateFd, m_name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
              !S_ISREG(named.st_mode) || !sameFile(temp, named)))
        reason = replaced;
    if (!reason.isEmpty()) {
        dropTemp();
        return fail(reason, -2);
    }

    struct stat old;
    bool inPlace = false;
    mode_t mode = 0;
    const bool exists = ::fstatat(m_folderFd, m_name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (!exists && errno != ENOENT) {
        dropTemp();
        return fail(QStringLiteral("无法访问文件：") + m_target + QStringLiteral("（") + systemText(errno) +
                        QStringLiteral("）"),
                    -2);
    }
    // The file found at the start is no longer under the name: whatever took its place is never written into.
    const bool swapped = m_hadTarget && (!exists || !S_ISREG(old.st_mode) || old.st_dev != m_startDev ||
                                         old.st_ino != m_startIno);
    const QString swappedRefusal =
        QStringLiteral("不能写入原文件，原文件保持不变（") + swappedText + QStringLiteral("）");
    if (m_mode == NewOnly && exists) {
        dropTemp();
        return fail(QStringLiteral("文件在建立时已由他人建立：") + m_target, -2);
    }
    if (!exists) {
        // A new file gets what the umask gives, as a file the program created directly would.
        mode = 0666 & ~creationMask();
    } else if (!S_ISREG(old.st_mode)) {
        dropTemp();
        return fail(swapped ? swappedRefusal : QStringLiteral("不是普通文件，不能写入：") + m_target, -2);
    } else {
        mode = old.st_mode & 07777;
        // A rename would leave the other names on the old content; a new file whose owner or group this
        // process may not set would take the file from its owner. Both keep the file itself instead.
        inPlace = old.st_nlink > 1 || ((temp.st_uid != old.st_uid || temp.st_gid != old.st_gid) &&
                                       ::fchown(m_fd, old.st_uid, old.st_gid) != 0);
    }
    if (inPlace && swapped) {
        dropTemp();
        return fail(swappedRefusal, -2);
    }
    if (inPlace) {
        bool changed = false;
        why = overwrite(m_folderFd, m_name, old, m_fd, temp.st_size, &changed);
        if (why.isEmpty()) {
            dropTemp();
            lastFailure().clear();
            return 1;
        }
        if (!changed) {
            dropTemp();
            return fail(QStringLiteral("不能写入原文件，原文件保持不变（") + why + QStringLiteral("）"), -2);
        }
        // The only complete copy of the new content: kept for the operator, with its private folder, under a
        // name later saves never take for what a killed save left.
        m_kept = true;
        keepAside();
        return fail(QStringLiteral("写入原文件失败（") + why +
                        QStringLiteral("），原文件可能已不完整；完整的新文件保留在：") + m_keptPath,
                    -2);
    }
    if (::fchmod(m_fd, mode) != 0)
        reason = QStringLiteral("不能设置新文件的权限，") + untouched() + QStringLiteral("（") +
                 systemText(errno) + QStringLiteral("）");
    else if (m_mode == NewOnly && ::renameat2(m_privateFd, m_name.constData(), m_folderFd, m_name.constData(),
                                              RENAME_NOREPLACE) != 0)
        reason = errno == EEXIST
                     ? QStringLiteral("文件在建立时已由他人建立：") + m_target
                     : QStringLiteral("不能建立文件（") + systemText(errno) + QStringLiteral("）");
    else if (m_mode != NewOnly &&
             ::renameat(m_privateFd, m_name.constData(), m_folderFd, m_name.constData()) != 0)
        reason = QStringLiteral("不能替换原文件（") + systemText(errno) + QStringLiteral("）");
    if (!reason.isEmpty()) {
        dropTemp();
        return fail(reason, -2);
    }
    lastFailure().clear();
    return 1;
}

} // namespace Platform
