#include "SaveTarget.h"
#include "MsgBox.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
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

// The file a path names once every symbolic link on it is followed; empty for a loop. A dangling link
// gives the missing file it points to.
QString resolvedTarget(const QString& path) {
    QString at = QFileInfo(path).absoluteFilePath();
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(nativeName(at).constData(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
        char buffer[4096];
        const ssize_t n = ::readlink(nativeName(at).constData(), buffer, sizeof buffer - 1);
        if (n <= 0) return QString();
        const QString link = QFile::decodeName(QByteArray(buffer, int(n)));
        at = QDir::cleanPath(QDir::isAbsolutePath(link) ? link : QFileInfo(at).absolutePath() + '/' + link);
    }
    return QString();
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

SaveTarget::SaveTarget(const QString& path) {
    lastFailure().clear();
    if (path.isEmpty()) {
        fail(QStringLiteral("没有指定文件名。"), -1);
        return;
    }
    m_target = resolvedTarget(path);
    if (m_target.isEmpty()) {
        fail(QStringLiteral("符号链接无法解析：") + path, -1);
        return;
    }
    const QString folder = QFileInfo(m_target).absolutePath();
    struct stat st;
    if (::stat(nativeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        fail(QStringLiteral("文件夹不存在：") + folder, -1);
        return;
    }
    if (::access(nativeName(folder).constData(), W_OK | X_OK) != 0) {
        fail(QStringLiteral("文件夹不允许写入：") + folder, -1);
        return;
    }
    // Looked at, never opened: opening a FIFO would wait for a reader.
    mode_t mode = 0666;
    if (::lstat(nativeName(m_target).constData(), &st) == 0) {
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
            ::access(nativeName(m_target).constData(), W_OK) != 0) {
            fail(QStringLiteral("文件只读，不能写入：") + m_target, -1);
            return;
        }
        mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        fail(QStringLiteral("无法访问文件：") + m_target + QStringLiteral("（") + systemText(errno) +
                 QStringLiteral("）"),
             -1);
        return;
    }
    // Short enough beside a target whose own name takes the longest a folder allows.
    const QString name = QFileInfo(m_target).fileName().left(40);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString temp =
            QDir(folder).filePath(QStringLiteral(".%1.%2.tmp")
                                      .arg(name)
                                      .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        const int fd = ::open(nativeName(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            fail(QStringLiteral("无法在文件夹中建立临时文件：") + folder + QStringLiteral("（") +
                     systemText(errno) + QStringLiteral("）"),
                 -1);
            return;
        }
        // The new file keeps the old one's permissions.
        if (mode != 0666) ::fchmod(fd, mode);
        ::close(fd);
        m_temp = temp;
        m_status = 1;
        return;
    }
    fail(QStringLiteral("无法在文件夹中建立临时文件：") + folder, -1);
}

SaveTarget::~SaveTarget() {
    if (m_file.isOpen()) m_file.close();
    if (!m_done && !m_temp.isEmpty()) ::unlink(nativeName(m_temp).constData());
}

int SaveTarget::fail(const QString& reason, int code) {
    m_reason = reason;
    lastFailure() = reason;
    return code;
}

QFile* SaveTarget::file() {
    if (m_status != 1 || m_done) return nullptr;
    if (!m_file.isOpen()) {
        m_file.setFileName(m_temp);
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return nullptr;
    }
    return &m_file;
}

int SaveTarget::abandon(const QString& reason) {
    if (m_file.isOpen()) m_file.close();
    if (!m_done && !m_temp.isEmpty()) ::unlink(nativeName(m_temp).constData());
    m_done = true;
    return fail(reason, -2);
}

int SaveTarget::commit(bool written, const std::function<bool(const QString&)>& whole) {
    if (m_status != 1) return -1;
    if (m_done) return -2;
    QString why;
    if (m_file.isOpen()) {
        if (!m_file.flush() || m_file.error() != QFileDevice::NoError)
            why = m_file.errorString();
        else if (::fsync(m_file.handle()) != 0)
            why = systemText(errno);
        m_file.close();
        if (why.isEmpty() && m_file.error() != QFileDevice::NoError) why = m_file.errorString();
    } else if (written) {
        // Written by path: synced here, so a rename never publishes data still on its way to disk.
        const int fd = ::open(nativeName(m_temp).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::fsync(fd) != 0) why = systemText(errno);
        if (fd >= 0) ::close(fd);
    }
    QString reason;
    if (!why.isEmpty())
        reason = QStringLiteral("写入文件失败，原文件保持不变（") + why + QStringLiteral("）");
    else if (!written || (whole && !whole(m_temp)))
        reason = QStringLiteral("写入的文件不完整，原文件保持不变。");
    else if (std::rename(nativeName(m_temp).constData(), nativeName(m_target).constData()) != 0)
        reason = QStringLiteral("不能替换原文件（") + systemText(errno) + QStringLiteral("）");
    if (!reason.isEmpty()) {
        ::unlink(nativeName(m_temp).constData());
        m_done = true;
        return fail(reason, -2);
    }
    m_done = true;
    lastFailure().clear();
    return 1;
}

} // namespace Platform
