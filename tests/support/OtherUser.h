#pragma once
// Another local user for the tests that act as one, and this test program where that user can reach it.
// The build may sit in a folder only its owner can enter (a clone in the administrator's home), so the
// program runs as the other user from a copy in a fresh folder under the temporary folder, together with
// the build's libraries it loads from beside itself (they find each other there through $ORIGIN).
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace OtherUser {

struct Account {
    uid_t uid = 0;
    gid_t gid = 0;
};

// nobody, the other user every system has; none where it is missing.
inline std::optional<Account> nobody() {
    const struct passwd* p = ::getpwnam("nobody");
    if (!p || p->pw_uid == 0) return std::nullopt;
    return Account{p->pw_uid, p->pw_gid};
}

// How a child that could not take the other user's identity ends (a system that does not allow it).
inline constexpr int kCannotBecome = 125;

// In a child before it runs the program: every identity dropped to the account's.
inline void become(const Account& account) {
    if (::setgroups(0, nullptr) != 0 || ::setresgid(account.gid, account.gid, account.gid) != 0 ||
        ::setresuid(account.uid, account.uid, account.uid) != 0)
        ::_exit(kCannotBecome);
}

// The copy, made once per test program when first asked for, removed at its end.
class ProgramCopy {
public:
    static const ProgramCopy& get() {
        static const ProgramCopy copy;
        return copy;
    }
    QString path() const { return m_path; }
    QString folder() const { return m_dir.path(); }
    QString failure() const { return m_failure; } // why there is no copy; empty when there is

    // Starts the copy with the environment, as the account when one is given; the copy's folder is its
    // working directory, as the caller's may be one the account cannot enter.
    void start(QProcess& process, const QProcessEnvironment& env, std::optional<Account> as,
               const std::function<void()>& setUp = {}) const {
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(folder());
        process.setChildProcessModifier([as, setUp] {
            if (setUp) setUp();
            if (as) become(*as);
        });
        process.start(m_path, {});
    }

private:
    ProgramCopy() : m_dir(QDir::tempPath() + QStringLiteral("/mirt-program-XXXXXX")) {
        if (!m_dir.isValid()) {
            m_failure = QStringLiteral("no folder for a copy of the program: ") + m_dir.errorString();
            return;
        }
        const QString program = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
        const QString beside = QFileInfo(program).path();
        QStringList files{program};
        QFile maps(QStringLiteral("/proc/self/maps"));
        if (!maps.open(QIODevice::ReadOnly)) {
            m_failure = QStringLiteral("/proc/self/maps cannot be read");
            return;
        }
        // Each mapping's file is its line's sixth field.
        for (const QByteArray& line : maps.readAll().split('\n')) {
            const qsizetype at = line.indexOf(" /");
            if (at < 0) continue;
            const QString mapped =
                QFileInfo(QFile::decodeName(line.mid(at + 1).trimmed())).canonicalFilePath();
            if (!mapped.isEmpty() && QFileInfo(mapped).path() == beside && !files.contains(mapped))
                files << mapped;
        }
        for (const QString& file : files) {
            const QString to = m_dir.filePath(QFileInfo(file).fileName());
            if (!QFile::copy(file, to) || ::chmod(QFile::encodeName(to).constData(), 0755) != 0) {
                m_failure = QStringLiteral("%1 cannot be copied to %2").arg(file, to);
                return;
            }
        }
        if (::chmod(QFile::encodeName(m_dir.path()).constData(), 0755) != 0) {
            m_failure = QStringLiteral("%1 cannot be opened to every user").arg(m_dir.path());
            return;
        }
        m_path = m_dir.filePath(QFileInfo(program).fileName());
    }

    QTemporaryDir m_dir;
    QString m_path;
    QString m_failure;
};

} // namespace OtherUser
