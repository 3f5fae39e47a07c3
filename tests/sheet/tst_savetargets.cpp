// Every file writer against the targets that go wrong: a failure keeps the old file and leaves no temporary
// file, a symbolic link has the file it points to replaced, and nothing that is not a regular file is opened.
// And against the targets whose owner, group, mode and names must outlive the save.

// The test watches every file opening of the process (below); a fortified build would inline its own.
#undef _FORTIFY_SOURCE
#include "OtherUser.h"
#include "sheet/SheetDocument.h"
#include "sheet/SheetExport.h"
#include "sheet/SheetPrint.h"
#include "ui/SaveTarget.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <memory>
#include <mutex>
#include <poll.h>
#include <pwd.h>
#include <sched.h>
#include <set>
#include <string>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Every opening that may create a file, by the program or by a library, passes here: a file created in the
// watched folder has its mode taken the instant the open returns, before anyone could change it.
namespace creation {
std::mutex lock;
std::string folder; // with a trailing '/'; empty when nobody watches
std::vector<std::pair<std::string, unsigned>> seen;

void note(int fd, int flags) {
    if (fd < 0 || !(flags & O_CREAT)) return;
    std::lock_guard<std::mutex> guard(lock);
    if (folder.empty()) return;
    char path[4096];
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path - 1);
    struct stat st;
    if (n <= 0 || ::fstat(fd, &st) != 0) return;
    const std::string name(path, size_t(n));
    // In the folder, or in a folder made in it for the save.
    const size_t slash = name.find('/', folder.size());
    if (name.compare(0, folder.size(), folder) == 0 &&
        (slash == std::string::npos || name.find('/', slash + 1) == std::string::npos))
        seen.emplace_back(name.substr(folder.size()), unsigned(st.st_mode & 07777));
}

// A folder made in the watched one, with its mode the instant it exists.
void noteFolder(int dir, const char* path, int rc) {
    if (rc != 0) return;
    const int fd = ::openat(dir, path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    note(fd, O_CREAT);
    ::close(fd);
}

template <typename F> F next(const char* name) {
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}
} // namespace creation

#define MIRT_WATCH_OPEN(fn)                                                                                  \
    extern "C" int fn(const char* path, int flags, ...) {                                                    \
        static const auto real = creation::next<int (*)(const char*, int, ...)>(#fn);                        \
        va_list args;                                                                                        \
        va_start(args, flags);                                                                               \
        const int mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(args, int) : 0;                            \
        va_end(args);                                                                                        \
        const int fd = real(path, flags, mode);                                                              \
        creation::note(fd, flags);                                                                           \
        return fd;                                                                                           \
    }
#define MIRT_WATCH_OPENAT(fn)                                                                                \
    extern "C" int fn(int dir, const char* path, int flags, ...) {                                           \
        static const auto real = creation::next<int (*)(int, const char*, int, ...)>(#fn);                   \
        va_list args;                                                                                        \
        va_start(args, flags);                                                                               \
        const int mode = (flags & (O_CREAT | O_TMPFILE)) ? va_arg(args, int) : 0;                            \
        va_end(args);                                                                                        \
        const int fd = real(dir, path, flags, mode);                                                         \
        creation::note(fd, flags);                                                                           \
        return fd;                                                                                           \
    }
extern "C" int mkdir(const char* path, mode_t mode) {
    static const auto real = creation::next<int (*)(const char*, mode_t)>("mkdir");
    const int rc = real(path, mode);
    creation::noteFolder(AT_FDCWD, path, rc);
    return rc;
}
extern "C" int mkdirat(int dir, const char* path, mode_t mode) {
    static const auto real = creation::next<int (*)(int, const char*, mode_t)>("mkdirat");
    const int rc = real(dir, path, mode);
    creation::noteFolder(dir, path, rc);
    return rc;
}
MIRT_WATCH_OPEN(open)
MIRT_WATCH_OPEN(open64)
MIRT_WATCH_OPENAT(openat)
MIRT_WATCH_OPENAT(openat64)

using Platform::SheetDocument;

namespace {

using Writer = std::function<int(const SheetDocument&, const QString&)>;

struct WriterKind {
    const char* name;
    const char* suffix;
    QByteArray magic; // how a written file starts
    Writer write;
};

const QList<WriterKind>& writers() {
    static const QList<WriterKind> all{
        {"cll", "cll", "{", [](const SheetDocument& d, const QString& p) { return d.SheetSaveFile(p); }},
        {"xlsx", "xlsx", "PK", [](const SheetDocument& d, const QString& p) { return sheetExportXls(d, p); }},
        {"pdf", "pdf", "%PDF-",
         [](const SheetDocument& d, const QString& p) { return sheetExportPdf(d, p); }},
        {"print to file", "pdf", "%PDF-",
         [](const SheetDocument& d, const QString& p) {
             QTemporaryDir spool;
             Platform::SheetPrintRecorder printer(spool.path());
             printer.setPrinterInstalled(false);
             printer.setPrintToFile(p);
             return sheetPrint(d, true);
         }},
    };
    return all;
}

// Some 40 pages, a file of a few hundred KB in each format.
const SheetDocument& document() {
    static const SheetDocument doc = [] {
        SheetDocument d;
        d.setSheetColCount(9);
        d.setSheetRowCount(1499);
        for (int r = 0; r <= 1499; ++r)
            for (int c = 0; c <= 9; ++c)
                d.SheetSetText(c, r, QStringLiteral("职工%1-%2").arg(r).arg(c));
        return d;
    }();
    return doc;
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
}

mode_t typeOf(const QString& path) {
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & S_IFMT : 0;
}

// The entries of a folder, hidden ones included: a temporary file left behind shows here.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// A writer that opened the FIFO would wait for a reader for ever: after a few seconds a reader comes and
// drains it, so the test fails instead of hanging.
class FifoRescue {
public:
    explicit FifoRescue(const QString& fifo) : m_path(QFile::encodeName(fifo)) {
        m_thread = std::thread([this] {
            using namespace std::chrono_literals;
            for (int i = 0; i < 50 && !m_done; ++i)
                std::this_thread::sleep_for(100ms);
            if (m_done) return;
            m_rescued = true;
            const int fd = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK);
            char buffer[1 << 16];
            while (!m_done)
                if (fd < 0 || ::read(fd, buffer, sizeof buffer) <= 0) std::this_thread::sleep_for(10ms);
            if (fd >= 0) ::close(fd);
        });
    }
    ~FifoRescue() { finish(); }
    bool finish() {
        m_done = true;
        if (m_thread.joinable()) m_thread.join();
        return m_rescued;
    }

private:
    QByteArray m_path;
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_rescued{false};
    std::thread m_thread;
};

// The files a save creates in a folder, each with its mode at creation; inotify names every file that came to
// be there, so one made past the watched openings shows as unseen.
class CreationWatch {
public:
    explicit CreationWatch(const QString& folder) {
        m_inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ::inotify_add_watch(m_inotify, QFile::encodeName(folder).constData(), IN_CREATE);
        std::lock_guard<std::mutex> guard(creation::lock);
        creation::folder = QFile::encodeName(QFileInfo(folder).canonicalFilePath()).toStdString() + '/';
        creation::seen.clear();
    }
    ~CreationWatch() { finish(); }
    // "name mode" for each creation, in order, and "unseen name" for each file nobody saw created.
    QStringList finish() {
        if (m_inotify < 0) return m_result;
        QStringList seen;
        {
            std::lock_guard<std::mutex> guard(creation::lock);
            creation::folder.clear();
            for (const auto& [name, mode] : creation::seen) {
                seen << QFile::decodeName(name.c_str());
                m_result << QStringLiteral("%1 %2").arg(seen.last()).arg(mode, 4, 8, QLatin1Char('0'));
            }
        }
        alignas(struct inotify_event) char buffer[1 << 14];
        ssize_t n;
        while ((n = ::read(m_inotify, buffer, sizeof buffer)) > 0)
            for (char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const struct inotify_event*>(at);
                const QString name = QFile::decodeName(event->len ? event->name : "");
                if (!seen.contains(name)) m_result << QStringLiteral("unseen ") + name;
                at += sizeof(struct inotify_event) + event->len;
            }
        ::close(m_inotify);
        m_inotify = -1;
        return m_result;
    }

private:
    int m_inotify = -1;
    QStringList m_result;
};

// A save done by another user: this program run again as that user (see main), from a copy that user can
// reach, with the writer and the target in its environment, answers with the code, the reason and what it
// created.
struct OtherUserSave {
    bool ran = false;
    QString failure; // why it did not run
    int code = 0;
    QString reason;
    QStringList created;
};

OtherUserSave saveIn(const std::function<void()>& setUp, std::optional<OtherUser::Account> as, int writer,
                     const QString& path, const QString& home) {
    OtherUserSave result;
    const OtherUser::ProgramCopy& program = OtherUser::ProgramCopy::get();
    if (!program.failure().isEmpty()) {
        result.failure = program.failure();
        return result;
    }
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TST_SAVE_WRITER"), QString::number(writer));
    env.insert(QStringLiteral("TST_SAVE_PATH"), path);
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    program.start(child, env, as, setUp);
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0) {
        result.failure = QStringLiteral("exit %1: %2 %3")
                             .arg(child.exitCode())
                             .arg(child.errorString(), QString::fromLocal8Bit(child.readAllStandardError()));
        return result;
    }
    QStringList lines = QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'));
    if (lines.size() < 2) {
        result.failure = QStringLiteral("no answer");
        return result;
    }
    result.ran = true;
    result.code = lines.takeFirst().toInt();
    result.reason = lines.takeFirst();
    lines.removeAll(QString());
    result.created = lines;
    return result;
}

OtherUserSave saveAs(const OtherUser::Account& as, int writer, const QString& path, const QString& home) {
    return saveIn({}, as, writer, path, home);
}

// A save where the descriptor paths of /proc cannot be used: a mount namespace of its own with an empty
// folder over the process's /proc/self/fd (exit 125 where none can be made). The rest of /proc stays, for
// the loader and the sanitizers.
OtherUserSave saveWithoutDescriptorPaths(int writer, const QString& path, const QString& home) {
    return saveIn(
        [] {
            if (::unshare(CLONE_NEWNS) != 0 ||
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("none", "/proc/self/fd", "tmpfs", 0, nullptr) != 0)
                ::_exit(125);
        },
        std::nullopt, writer, path, home);
}

// A save killed half way: the report partly written into its temporary file, then SIGKILL.
int killedSaveChild() {
    Platform::SaveTarget target(qEnvironmentVariable("TST_KILLED_SAVE"));
    QFile* file = target.file();
    if (!file || file->write(QByteArray(256 << 10, 'x')) <= 0 || !file->flush()) return 2;
    ::raise(SIGKILL);
    return 3;
}

// The other side of saveAs.
int saveAsChild() {
    const int writer = qEnvironmentVariableIntValue("TST_SAVE_WRITER");
    const QString path = qEnvironmentVariable("TST_SAVE_PATH");
    QStandardPaths::setTestModeEnabled(true);
    CreationWatch watch(QFileInfo(path).absolutePath());
    const int code = writers().at(writer).write(document(), path);
    const QStringList created = watch.finish();
    QTextStream out(stdout);
    out << code << '\n' << Platform::lastSaveFailure().replace(QLatin1Char('\n'), QLatin1Char(' ')) << '\n';
    for (const QString& line : created)
        out << line << '\n';
    return 0;
}

// A few pages: a save that takes a moment, not many.
const SheetDocument& smallDocument() {
    static const SheetDocument doc = [] {
        SheetDocument d;
        d.setSheetColCount(5);
        d.setSheetRowCount(199);
        for (int r = 0; r <= 199; ++r)
            for (int c = 0; c <= 5; ++c)
                d.SheetSetText(c, r, QStringLiteral("职工%1-%2").arg(r).arg(c));
        return d;
    }();
    return doc;
}

// Another user who may write the target's folder too (see main): every hidden name that comes to be there,
// made or renamed to (a save's private folder takes its name by a rename), is renamed away at once and
// replaced by a link to a file outside the folder, or by a FIFO. Each FIFO still unopened by a reader after
// 20 s is opened by the attacker itself, so that a writer waiting on it is released and the test fails
// instead of hanging. Says "ready", then "planted NAME" for each name and "rescued" when it had to release
// one; ends when told "done" (or after two minutes).
int attackerChild() {
    const QByteArray folder = QFile::encodeName(qEnvironmentVariable("TST_ATTACK_FOLDER"));
    const bool fifo = qEnvironmentVariable("TST_ATTACK_MODE") == QLatin1String("fifo");
    const QByteArray outside = QFile::encodeName(qEnvironmentVariable("TST_ATTACK_OUTSIDE"));
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (watch < 0 || ::inotify_add_watch(watch, folder.constData(), IN_CREATE | IN_MOVED_TO) < 0) return 2;
    std::printf("ready\n");
    std::fflush(stdout);
    std::set<std::string> planted;
    QElapsedTimer since, total, rescue;
    total.start();
    bool rescued = false;
    while (total.elapsed() < 120000) {
        struct pollfd fds[2] = {{watch, POLLIN, 0}, {0, POLLIN, 0}};
        ::poll(fds, 2, 50);
        if (fds[1].revents) break; // told "done", or the test has gone
        alignas(struct inotify_event) char buffer[1 << 14];
        ssize_t n;
        while ((n = ::read(watch, buffer, sizeof buffer)) > 0)
            for (char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const struct inotify_event*>(at);
                at += sizeof(struct inotify_event) + event->len;
                const std::string name = event->len ? event->name : "";
                if (name.empty() || name[0] != '.' || planted.count(name) ||
                    name.size() > 7 && name.compare(name.size() - 7, 7, ".stolen") == 0)
                    continue;
                const std::string path = folder.toStdString() + '/' + name;
                if (::rename(path.c_str(), (path + ".stolen").c_str()) != 0) continue;
                const int rc =
                    fifo ? ::mkfifo(path.c_str(), 0666) : ::symlink(outside.constData(), path.c_str());
                if (rc != 0) continue;
                planted.insert(name);
                if (!since.isValid()) since.start();
                std::printf("planted %s\n", name.c_str());
                std::fflush(stdout);
            }
        // Every two seconds from then on: an opening wakes who waits to open, reading frees who waits to
        // write, and closing again ends a read.
        if (fifo && since.isValid() && since.elapsed() > 20000 && (!rescued || rescue.elapsed() > 2000)) {
            if (!rescued) {
                std::printf("rescued\n");
                std::fflush(stdout);
            }
            rescued = true;
            rescue.start();
            for (const std::string& name : planted) {
                const int fd = ::open((folder.toStdString() + '/' + name).c_str(), O_RDWR | O_NONBLOCK);
                char sink[1 << 16];
                while (fd >= 0 && ::read(fd, sink, sizeof sink) > 0) {
                }
                if (fd >= 0) ::close(fd);
            }
        }
    }
    return 0;
}

} // namespace

class tst_savetargets : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // A print to a file remembers its folder: kept out of the user's settings.
        QCoreApplication::setOrganizationName(QStringLiteral("tst_savetargets"));
        QStandardPaths::setTestModeEnabled(true);
    }
    void targets_data();
    void targets();
    void ownerModeAndNames_data();
    void ownerModeAndNames();
    void inPlaceRefused();
    void inPlaceSwapped_data();
    void inPlaceSwapped();
    void anotherUserAtTheTemporaryName_data();
    void anotherUserAtTheTemporaryName();
    void stickyFolderLinks_data();
    void stickyFolderLinks();
    void reasonInWords();
    void killedSavesLeaveNoFolder();
    void othersRenamedFoldersStay_data();
    void othersRenamedFoldersStay();
    void exchangedNamesNeverLoseAFolder();
    void withoutProcNoNameIsOpened_data();
    void withoutProcNoNameIsOpened();
    void workbookRepeatsHeaderRows();
};

void tst_savetargets::targets_data() {
    QTest::addColumn<int>("writer");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("code");
    const QList<std::pair<const char*, int>> targets{
        {"size limit", -2},
        {"read-only file", -1},
        {"missing folder", -1},
        {"folder of that name", -1},
        {"link to a file elsewhere", 1},
        {"dangling link", 1},
        {"dangling link into a missing folder", -1},
        {"fifo", -1},
        {"device", -1},
    };
    for (int w = 0; w < writers().size(); ++w)
        for (const auto& [target, code] : targets)
            QTest::addRow("%s, %s", writers().at(w).name, target) << w << QString::fromLatin1(target) << code;
}

void tst_savetargets::targets() {
    QFETCH(int, writer);
    QFETCH(QString, target);
    QFETCH(int, code);
    const WriterKind& kind = writers().at(writer);
    QTemporaryDir dir, elsewhere;
    const QString name = QStringLiteral("out.") + QLatin1String(kind.suffix);
    const QString path = dir.filePath(name);
    const QByteArray old("old content");
    QString replaced; // the file a successful write must fill
    QStringList left{name}, leftElsewhere;

    int rc = 0;
    if (target == QLatin1String("size limit")) {
        put(path, old);
        constexpr rlim_t limit = 16 << 10;
        struct rlimit saved;
        ::getrlimit(RLIMIT_FSIZE, &saved);
        struct rlimit tight = saved;
        tight.rlim_cur = limit;
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        ::setrlimit(RLIMIT_FSIZE, &tight);
        rc = kind.write(document(), path);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        QCOMPARE(rc, code);
        QVERIFY(!Platform::lastSaveFailure().isEmpty());
        QCOMPARE(bytesOf(path), old);
        // The limit was a real one: without it the file outgrows it.
        QCOMPARE(kind.write(document(), dir.filePath(QStringLiteral("free"))), 1);
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("free"))).size() > qint64(limit));
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("free"))));
    } else if (target == QLatin1String("read-only file")) {
        put(path, old);
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
        rc = kind.write(document(), path);
        QCOMPARE(bytesOf(path), old);
    } else if (target == QLatin1String("missing folder")) {
        rc = kind.write(document(), dir.filePath(QStringLiteral("missing/") + name));
        left.clear();
    } else if (target == QLatin1String("folder of that name")) {
        QVERIFY(QDir(dir.path()).mkdir(name));
        rc = kind.write(document(), path);
        QCOMPARE(typeOf(path), mode_t(S_IFDIR));
        QCOMPARE(entries(path), QStringList());
    } else if (target == QLatin1String("link to a file elsewhere")) {
        replaced = elsewhere.filePath(QStringLiteral("real"));
        put(replaced, old);
        QVERIFY(QFile::link(replaced, path));
        rc = kind.write(document(), path);
        leftElsewhere << QStringLiteral("real");
    } else if (target == QLatin1String("dangling link")) {
        replaced = elsewhere.filePath(QStringLiteral("new"));
        QVERIFY(QFile::link(replaced, path));
        rc = kind.write(document(), path);
        leftElsewhere << QStringLiteral("new");
    } else if (target == QLatin1String("dangling link into a missing folder")) {
        QVERIFY(QFile::link(elsewhere.filePath(QStringLiteral("none/new")), path));
        rc = kind.write(document(), path);
        QCOMPARE(typeOf(path), mode_t(S_IFLNK));
    } else if (target == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        FifoRescue rescue(path);
        rc = kind.write(document(), path);
        QVERIFY2(!rescue.finish(), "the writer opened the FIFO");
        QCOMPARE(typeOf(path), mode_t(S_IFIFO));
    } else if (target == QLatin1String("device")) {
        // A null device of our own: replacing it would harm nothing.
        if (::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            QSKIP("no device node can be made here");
        rc = kind.write(document(), path);
        QCOMPARE(typeOf(path), mode_t(S_IFCHR));
    }
    QCOMPARE(rc, code);
    if (code == -1) QVERIFY(!Platform::lastSaveFailure().isEmpty()); // the reason in words
    if (!replaced.isEmpty()) {
        // The link stays a link to the same file, which now holds the new content.
        QCOMPARE(typeOf(path), mode_t(S_IFLNK));
        QCOMPARE(QFileInfo(path).symLinkTarget(), replaced);
        QCOMPARE(typeOf(replaced), mode_t(S_IFREG));
        QVERIFY(bytesOf(replaced).startsWith(kind.magic));
    }
    QCOMPARE(entries(dir.path()), left);
    QCOMPARE(entries(elsewhere.path()), leftElsewhere);
}

// Who owns the file a save leaves, its mode and its names: the temporary file is the saver's alone from its
// creation; the old file's mode, owner and group stay; every name of it shows the new content.
void tst_savetargets::ownerModeAndNames_data() {
    QTest::addColumn<int>("writer");
    QTest::addColumn<QString>("target");
    const char* const targets[] = {
        "own file 0600",
        "own file 0640",
        "new file",
        "two hard links",
        "another user's file",                        // saved by the administrator
        "another user's file, writable by its group", // saved by a member of the group
        "own file of a group not the saver's",
    };
    for (int w = 0; w < writers().size(); ++w)
        for (const char* target : targets)
            QTest::addRow("%s, %s", writers().at(w).name, target) << w << QString::fromLatin1(target);
}

void tst_savetargets::ownerModeAndNames() {
    QFETCH(int, writer);
    QFETCH(QString, target);
    const WriterKind& kind = writers().at(writer);
    const bool asRoot = ::geteuid() == 0;
    const std::optional<OtherUser::Account> nobody = OtherUser::nobody();
    const uid_t otherUid = nobody ? nobody->uid : 65534;
    const gid_t otherGid = nobody ? nobody->gid : 65534;
    const bool byOther =
        target.contains(QLatin1String("its group")) || target.contains(QLatin1String("not the"));
    if ((target.startsWith(QLatin1String("another")) || byOther) && !asRoot)
        QSKIP("only the administrator can give a file to another user or save as one");

    QTemporaryDir dir, elsewhere, home;
    const QString name = QStringLiteral("out.") + QLatin1String(kind.suffix);
    const QString path = dir.filePath(name);
    const QString second = elsewhere.filePath(QStringLiteral("second name"));
    const QByteArray encoded = QFile::encodeName(path);
    const QByteArray old("old content");
    mode_t mode = 0640;
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
    if (target != QLatin1String("new file")) {
        put(path, old);
        if (target == QLatin1String("own file 0600")) mode = 0600;
        if (target == QLatin1String("another user's file, writable by its group")) {
            mode = 0660;
            gid = otherGid;
        } else if (target.startsWith(QLatin1String("another"))) {
            uid = otherUid;
            gid = otherGid;
        } else if (byOther) {
            uid = otherUid;
            gid = 0; // the administrator's group: the saver is not in it
        }
        QCOMPARE(::chmod(encoded.constData(), mode), 0);
        QCOMPARE(::chown(encoded.constData(), uid, gid), 0);
        if (target == QLatin1String("two hard links"))
            QCOMPARE(::link(encoded.constData(), QFile::encodeName(second).constData()), 0);
    }

    int code = 0;
    QString reason;
    QStringList created;
    if (byOther) {
        for (const QTemporaryDir* folder : {&dir, &home})
            QCOMPARE(::chown(QFile::encodeName(folder->path()).constData(), otherUid, otherGid), 0);
        const OtherUserSave save = saveAs({otherUid, otherGid}, writer, path, home.path());
        if (!save.ran && save.failure.startsWith(QStringLiteral("exit %1:").arg(OtherUser::kCannotBecome)))
            QSKIP(qPrintable(QStringLiteral("this system lets no program become another user: ") +
                             save.failure));
        QVERIFY2(save.ran,
                 qPrintable(QStringLiteral("the save as another user did not run: ") + save.failure));
        code = save.code;
        reason = save.reason;
        created = save.created;
    } else {
        // A new file gets what the umask gives: one that differs from the temporary file's 0600.
        const mode_t umask = ::umask(027);
        CreationWatch watch(dir.path());
        code = kind.write(document(), path);
        created = watch.finish();
        ::umask(umask);
        reason = Platform::lastSaveFailure();
    }

    QCOMPARE(code, 1);
    QCOMPARE(reason, QString());
    // The temporary file came to be, under the watched openings, readable by its owner alone, in a folder
    // of the saver's own that nobody else may enter.
    QVERIFY2(created.size() >= 2, qPrintable(created.join(QLatin1String(", "))));
    for (const QString& line : created)
        QVERIFY2(
            line.endsWith(line.contains(QLatin1Char('/')) ? QLatin1String(" 0600") : QLatin1String(" 0700")),
            qPrintable(created.join(QLatin1String(", "))));

    struct stat st;
    QCOMPARE(::lstat(encoded.constData(), &st), 0);
    QVERIFY(S_ISREG(st.st_mode));
    QCOMPARE(st.st_mode & 07777, mode);
    QCOMPARE(st.st_uid, uid);
    QCOMPARE(st.st_gid, gid);
    QVERIFY(bytesOf(path).startsWith(kind.magic));
    if (target == QLatin1String("two hard links")) {
        struct stat other;
        QCOMPARE(::lstat(QFile::encodeName(second).constData(), &other), 0);
        QCOMPARE(other.st_ino, st.st_ino);
        QCOMPARE(st.st_nlink, nlink_t(2));
        QCOMPARE(bytesOf(second), bytesOf(path));
    }
    QCOMPARE(entries(dir.path()), QStringList{name});
}

// A file with two names that can no longer be written in place when its content is ready (made read-only
// meanwhile): refused with the reason, both names keep the old content, no temporary file stays.
void tst_savetargets::inPlaceRefused() {
    QTemporaryDir dir;
    // The administrator writes a read-only file all the same: the test saves as nobody instead.
    struct Identity {
        bool dropped = false;
        ~Identity() {
            if (dropped && (::seteuid(0) != 0 || ::setegid(0) != 0)) std::abort();
        }
    } identity;
    if (::geteuid() == 0) {
        const struct passwd* nobody = ::getpwnam("nobody");
        if (!nobody) QSKIP("no user nobody to save as");
        QCOMPARE(::chown(QFile::encodeName(dir.path()).constData(), nobody->pw_uid, nobody->pw_gid), 0);
        QCOMPARE(::setegid(nobody->pw_gid), 0);
        QCOMPARE(::seteuid(nobody->pw_uid), 0);
        identity.dropped = true;
    }
    const QString path = dir.filePath(QStringLiteral("a.cll"));
    const QString second = dir.filePath(QStringLiteral("b.cll"));
    put(path, "old content");
    QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(second).constData()), 0);
    int code = 0;
    {
        Platform::SaveTarget target(path);
        QCOMPARE(target.status(), 1);
        QFile* file = target.file();
        QVERIFY(file && file->write("new content") == 11);
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0440), 0);
        code = target.commit();
    }
    QCOMPARE(code, -2);
    const QString message = Platform::saveFailureMessage(QStringLiteral("保存报表文件失败！错误码="), code);
    QVERIFY2(
        message.startsWith(QStringLiteral("保存报表文件失败！错误码=-2\n不能写入原文件，原文件保持不变（")),
        qPrintable(message));
    QCOMPARE(bytesOf(path), QByteArray("old content"));
    QCOMPARE(bytesOf(second), QByteArray("old content"));
    QCOMPARE(entries(dir.path()), (QStringList{QStringLiteral("a.cll"), QStringLiteral("b.cll")}));
}

// A file with two names (written in place) whose name is given to something else while the save runs: the
// save is refused saying the file was changed while saving, and nothing put there is opened or written.
void tst_savetargets::inPlaceSwapped_data() {
    QTest::addColumn<QString>("swap");
    QTest::newRow("link to a file outside") << QStringLiteral("link");
    QTest::newRow("fifo") << QStringLiteral("fifo");
    QTest::newRow("another file of two names") << QStringLiteral("file");
}

void tst_savetargets::inPlaceSwapped() {
    QFETCH(QString, swap);
    QTemporaryDir dir, elsewhere;
    const QString path = dir.filePath(QStringLiteral("a.cll"));
    const QString second = dir.filePath(QStringLiteral("b.cll"));
    const QString outside = elsewhere.filePath(QStringLiteral("outside"));
    const QByteArray old("old content"), untouched("not a report");
    put(path, old);
    put(outside, untouched);
    QCOMPARE(::link(QFile::encodeName(path).constData(), QFile::encodeName(second).constData()), 0);
    std::unique_ptr<FifoRescue> rescue;
    int code = 0;
    {
        Platform::SaveTarget target(path);
        QCOMPARE(target.status(), 1);
        QFile* file = target.file();
        QVERIFY(file && file->write("new content") == 11);
        QVERIFY(QFile::remove(path));
        if (swap == QLatin1String("link")) {
            QVERIFY(QFile::link(outside, path));
        } else if (swap == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            rescue = std::make_unique<FifoRescue>(path);
        } else {
            QCOMPARE(::link(QFile::encodeName(outside).constData(), QFile::encodeName(path).constData()), 0);
        }
        code = target.commit();
    }
    if (rescue) QVERIFY2(!rescue->finish(), "the save opened the FIFO");
    QCOMPARE(code, -2);
    const QString message = Platform::saveFailureMessage(QStringLiteral("保存报表文件失败！错误码="), code);
    QVERIFY2(message.contains(QStringLiteral("文件在保存时被更换")), qPrintable(message));
    QCOMPARE(bytesOf(outside), untouched);
    QCOMPARE(bytesOf(second), old);
    QCOMPARE(entries(dir.path()), (QStringList{QStringLiteral("a.cll"), QStringLiteral("b.cll")}));
}

// Another user who may write the target's folder swaps every new name there for a link to a file outside
// the folder, or plants a FIFO at it, while the administrator saves: the outside file stays as it was byte
// for byte, nothing waits on the FIFO, and the save either succeeds with the report in its place or is
// refused with the reason.
void tst_savetargets::anotherUserAtTheTemporaryName_data() {
    QTest::addColumn<int>("writer");
    QTest::addColumn<bool>("fifo");
    for (int w = 0; w < writers().size(); ++w) {
        QTest::addRow("%s, link", writers().at(w).name) << w << false;
        QTest::addRow("%s, fifo", writers().at(w).name) << w << true;
    }
}

void tst_savetargets::anotherUserAtTheTemporaryName() {
    QFETCH(int, writer);
    QFETCH(bool, fifo);
    const WriterKind& kind = writers().at(writer);
    const struct passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || !nobody) QSKIP("the other user is nobody: only the administrator can act as one");
    QTemporaryDir shared, elsewhere, home;
    // A folder both may write, not sticky: the other user may rename whatever is in it.
    QCOMPARE(::chmod(QFile::encodeName(shared.path()).constData(), 0777), 0);
    QCOMPARE(::chown(QFile::encodeName(home.path()).constData(), nobody->pw_uid, nobody->pw_gid), 0);
    const QString outside = elsewhere.filePath(QStringLiteral("outside"));
    const QByteArray untouched("the administrator's own file, not a report\n");
    put(outside, untouched);
    const QString name = QStringLiteral("out.") + QLatin1String(kind.suffix);
    const QString path = shared.filePath(name);
    const QByteArray old("old content");
    put(path, old);

    QProcess attacker;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TST_ATTACK_FOLDER"), shared.path());
    env.insert(QStringLiteral("TST_ATTACK_MODE"), fifo ? QStringLiteral("fifo") : QStringLiteral("link"));
    env.insert(QStringLiteral("TST_ATTACK_OUTSIDE"), outside);
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    const OtherUser::ProgramCopy& program = OtherUser::ProgramCopy::get();
    QVERIFY2(program.failure().isEmpty(), qPrintable(program.failure()));
    program.start(attacker, env, OtherUser::Account{nobody->pw_uid, nobody->pw_gid});
    QVERIFY2(attacker.waitForStarted(30000), qPrintable(attacker.errorString()));
    QByteArray said;
    QElapsedTimer clock;
    clock.start();
    while (!said.contains("ready\n") && clock.elapsed() < 30000 && attacker.state() == QProcess::Running) {
        attacker.waitForReadyRead(1000);
        said += attacker.readAllStandardOutput();
    }
    if (!said.contains("ready\n")) {
        attacker.waitForFinished(30000);
        const QString why = QString::fromLocal8Bit(attacker.readAllStandardError());
        if (attacker.exitStatus() == QProcess::NormalExit && attacker.exitCode() == OtherUser::kCannotBecome)
            QSKIP(qPrintable(QStringLiteral("this system lets no program become another user: ") + why));
        QFAIL(qPrintable(QStringLiteral("the other user's program did not get ready: ") + why));
    }

    // On a busy machine a save may be over before the other user has seen its names: saved again, each
    // save checked alike, until the other user has swapped one (20 saves at most).
    for (int save = 0; save < 20 && !said.contains("planted "); ++save) {
        const QByteArray before = bytesOf(path);
        const int rc = kind.write(smallDocument(), path);
        const QString reason = Platform::lastSaveFailure();
        attacker.waitForReadyRead(500);
        said += attacker.readAllStandardOutput();
        qInfo("save %d: %d, %s", save + 1, rc, qPrintable(reason));
        QCOMPARE(typeOf(outside), mode_t(S_IFREG));
        QCOMPARE(bytesOf(outside), untouched);
        if (rc == 1) {
            QCOMPARE(reason, QString());
            QCOMPARE(typeOf(path), mode_t(S_IFREG));
            QVERIFY(bytesOf(path).startsWith(kind.magic));
        } else {
            QVERIFY2(rc == -1 || rc == -2, qPrintable(QString::number(rc)));
            QVERIFY(!reason.isEmpty());
            QCOMPARE(bytesOf(path), before);
        }
    }
    attacker.write("done\n");
    attacker.closeWriteChannel();
    QVERIFY(attacker.waitForFinished(60000));
    said += attacker.readAllStandardOutput();

    qInfo("the other user: %s", said.simplified().constData());
    QVERIFY2(said.contains("planted "), "the other user found nothing to swap");
    QVERIFY2(!said.contains("rescued"), "the save waited on a FIFO the other user planted");
    QCOMPARE(typeOf(outside), mode_t(S_IFREG));
    QCOMPARE(bytesOf(outside), untouched);
}

// In a sticky folder everybody may write (like /tmp) a link is followed only when it is the saver's or the
// folder owner's, as the kernel follows such links; elsewhere every link is followed as before.
void tst_savetargets::stickyFolderLinks_data() {
    QTest::addColumn<bool>("sticky");
    QTest::addColumn<QString>("linkOwner");
    QTest::addColumn<QString>("folderOwner");
    QTest::addColumn<int>("code");
    QTest::newRow("sticky, the saver's own link") << true << "saver"
                                                  << "saver" << 1;
    QTest::newRow("sticky, the folder owner's link") << true << "other"
                                                     << "other" << 1;
    QTest::newRow("sticky, a third user's link") << true << "other"
                                                 << "saver" << -1;
    QTest::newRow("not sticky, another user's link") << false << "other"
                                                     << "saver" << 1;
}

void tst_savetargets::stickyFolderLinks() {
    QFETCH(bool, sticky);
    QFETCH(QString, linkOwner);
    QFETCH(QString, folderOwner);
    QFETCH(int, code);
    const struct passwd* nobody = ::getpwnam("nobody");
    const bool other = linkOwner == QLatin1String("other") || folderOwner == QLatin1String("other");
    if (other && (::geteuid() != 0 || !nobody))
        QSKIP("only the administrator can give a link or a folder to another user");
    QTemporaryDir shared, elsewhere;
    const QByteArray folder = QFile::encodeName(shared.path());
    QCOMPARE(::chmod(folder.constData(), sticky ? 01777 : 0777), 0);
    if (folderOwner == QLatin1String("other"))
        QCOMPARE(::chown(folder.constData(), nobody->pw_uid, nobody->pw_gid), 0);
    const QString outside = elsewhere.filePath(QStringLiteral("outside.cll"));
    const QByteArray untouched("old content");
    put(outside, untouched);
    const QString path = shared.filePath(QStringLiteral("report.cll"));
    QVERIFY(QFile::link(outside, path));
    if (linkOwner == QLatin1String("other"))
        QCOMPARE(::lchown(QFile::encodeName(path).constData(), nobody->pw_uid, nobody->pw_gid), 0);

    QCOMPARE(smallDocument().SheetSaveFile(path), code);
    QCOMPARE(typeOf(path), mode_t(S_IFLNK));
    if (code == 1) {
        QVERIFY(bytesOf(outside).startsWith("{"));
    } else {
        QCOMPARE(bytesOf(outside), untouched);
        const QString message =
            Platform::saveFailureMessage(QStringLiteral("保存报表文件失败！错误码="), code);
        QVERIFY2(message.contains(QStringLiteral("符号链接")) && message.contains(path), qPrintable(message));
    }
    QCOMPARE(entries(shared.path()), QStringList{QStringLiteral("report.cll")});
    QCOMPARE(entries(elsewhere.path()), QStringList{QStringLiteral("outside.cll")});
}

// The windows' second line says why, in words.
void tst_savetargets::reasonInWords() {
    QTemporaryDir dir;
    SheetDocument doc;
    doc.SheetSetText(0, 0, QStringLiteral("x"));
    const QList<std::pair<QString, QString>> cases{
        {dir.filePath(QStringLiteral("missing/a.cll")), QStringLiteral("文件夹不存在")},
        {dir.path(), QStringLiteral("已有同名的文件夹")},
    };
    for (const auto& [path, words] : cases) {
        QCOMPARE(doc.SheetSaveFile(path), -1);
        const QString message = Platform::saveFailureMessage(QStringLiteral("保存报表文件失败！错误码="), -1);
        QVERIFY2(message.startsWith(QStringLiteral("保存报表文件失败！错误码=-1\n") + words),
                 qPrintable(message));
    }
    QCOMPARE(doc.SheetSaveFile(dir.filePath(QStringLiteral("a.cll"))), 1);
    QCOMPARE(Platform::lastSaveFailure(), QString());
    QCOMPARE(Platform::saveFailureMessage(QStringLiteral("x="), -2), QStringLiteral("x=-2"));
    // A name as long as a folder allows still has room for its temporary file.
    const QString longest = dir.filePath(QString(251, QLatin1Char('n')) + QStringLiteral(".cll"));
    QCOMPARE(doc.SheetSaveFile(longest), 1);
    QCOMPARE(entries(dir.path()), (QStringList{QStringLiteral("a.cll"), QFileInfo(longest).fileName()}));
}

// The rows a sheet prints on every page are the workbook's print titles, so its printout repeats them too.
void tst_savetargets::workbookRepeatsHeaderRows() {
    QTemporaryDir dir;
    SheetDocument doc = document();
    Platform::SheetPage page = doc.pageSetup();
    page.repeatFirstRow = 1;
    page.repeatLastRow = 2;
    doc.setPageSetup(page);
    const QString path = dir.filePath(QStringLiteral("titles.xlsx"));
    QCOMPARE(sheetExportXls(doc, path), 1);
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QStringLiteral("xl/workbook.xml")});
    QVERIFY2(unzip.waitForFinished(60000) && unzip.exitCode() == 0, "unzip is needed");
    const QByteArray workbook = unzip.readAllStandardOutput();
    QVERIFY2(workbook.contains("name=\"_xlnm.Print_Titles\" localSheetId=\"0\">Sheet1!$2:$3<"),
             workbook.constData());
}

// Saves killed half way leave their private folders; the next save of the target removes them, and only
// them: a folder of another name, another owner or mode, a link, one holding more than the temporary file,
// one newer than the save and the one of a save still under way all stay.
void tst_savetargets::killedSavesLeaveNoFolder() {
    QTemporaryDir dir, elsewhere;
    const QString name = QStringLiteral("report.cll");
    const QString path = dir.filePath(name);
    put(path, "old content");
    for (int kill = 0; kill < 3; ++kill) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TST_KILLED_SAVE"), path);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    }
    // Each killed save began by removing what the one before it left.
    QStringList debris = entries(dir.path());
    debris.removeOne(name);
    QCOMPARE(debris.size(), 1);
    for (const QString& folder : debris) {
        QVERIFY2(QRegularExpression(QStringLiteral("^\\.report\\.cll\\.[0-9a-f]{8}\\.tmp$"))
                     .match(folder)
                     .hasMatch(),
                 qPrintable(folder));
        struct stat st;
        QCOMPARE(::lstat(QFile::encodeName(dir.filePath(folder)).constData(), &st), 0);
        QVERIFY(S_ISDIR(st.st_mode) && (st.st_mode & 07777) == 0700 && st.st_uid == ::geteuid());
        QCOMPARE(QFileInfo(dir.filePath(folder + QLatin1Char('/') + name)).size(), qint64(256 << 10));
    }

    // What must stay, each with a file of the target's name inside.
    const auto folder = [&](const QString& folderName, mode_t mode, const QStringList& files) {
        const QString at = dir.filePath(folderName);
        QVERIFY(QDir().mkdir(at));
        for (const QString& file : files)
            put(at + QLatin1Char('/') + file, "kept");
        QCOMPARE(::chmod(QFile::encodeName(at).constData(), mode), 0);
    };
    folder(QStringLiteral(".report.cll.0000000g.tmp"), 0700, {name});
    folder(QStringLiteral(".report.cll.00000001.tmp"), 0755, {name});
    folder(QStringLiteral(".report.cll.00000002.tmp"), 0700, {name, QStringLiteral("other")});
    folder(QStringLiteral(".other.cll.00000003.tmp"), 0700, {QStringLiteral("other.cll")});
    folder(QStringLiteral(".report.cll.00000004.tmp"), 0700, {name});
    const struct passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() == 0 && nobody)
        QCOMPARE(
            ::chown(QFile::encodeName(dir.filePath(QStringLiteral(".report.cll.00000004.tmp"))).constData(),
                    nobody->pw_uid, nobody->pw_gid),
            0);
    else
        QCOMPARE(
            ::chmod(QFile::encodeName(dir.filePath(QStringLiteral(".report.cll.00000004.tmp"))).constData(),
                    0500),
            0);
    folder(QStringLiteral(".report.cll.00000005.tmp"), 0700, {name});
    const struct timespec later[2] = {{::time(nullptr) + 3600, 0}, {::time(nullptr) + 3600, 0}};
    QCOMPARE(
        ::utimensat(AT_FDCWD,
                    QFile::encodeName(dir.filePath(QStringLiteral(".report.cll.00000005.tmp"))).constData(),
                    later, AT_SYMLINK_NOFOLLOW),
        0);
    const QString linked = elsewhere.filePath(QStringLiteral("linked"));
    QVERIFY(QDir().mkdir(linked));
    put(linked + QLatin1Char('/') + name, "kept");
    QCOMPARE(::chmod(QFile::encodeName(linked).constData(), 0700), 0);
    QVERIFY(QFile::link(linked, dir.filePath(QStringLiteral(".report.cll.00000006.tmp"))));
    QStringList staying = entries(dir.path());
    for (const QString& killed : debris)
        staying.removeOne(killed);

    // The next save removes the killed one's folder as it begins; a second save while it is under way
    // leaves its folder alone, and both complete.
    {
        Platform::SaveTarget running(path);
        QCOMPARE(running.status(), 1);
        QVERIFY(running.file() && running.file()->write("{}") == 2);
        const QStringList withRunning = entries(dir.path());
        QCOMPARE(withRunning.size(), staying.size() + 1);
        for (const QString& killed : debris)
            QVERIFY(!withRunning.contains(killed));
        QCOMPARE(document().SheetSaveFile(path), 1);
        QCOMPARE(entries(dir.path()), withRunning);
        QCOMPARE(running.commit(), 1);
    }
    QCOMPARE(entries(dir.path()), staying);
    QCOMPARE(bytesOf(path), QByteArray("{}"));
    QCOMPARE(entries(linked), QStringList{name});
    for (const QString& kept : staying)
        if (kept != name && !kept.endsWith(QLatin1String("6.tmp")))
            QVERIFY2(
                entries(dir.filePath(kept))
                    .contains(kept.startsWith(QLatin1String(".other")) ? QStringLiteral("other.cll") : name),
                qPrintable(kept));
}

void tst_savetargets::othersRenamedFoldersStay_data() {
    QTest::addColumn<int>("writer");
    for (int w = 0; w < writers().size(); ++w)
        QTest::addRow("%s", writers().at(w).name) << w;
}

// In a folder others may write, without the sticky bit, another user may rename the saver's folders (no
// right on the folders themselves is needed): the saver's kept copy and another 0700 folder of its own
// holding a file of the target's name, renamed to look like what a killed save leaves, survive the saver's
// next save with their files.
void tst_savetargets::othersRenamedFoldersStay() {
    QFETCH(int, writer);
    const struct passwd* nobody = ::getpwnam("nobody");
    if (::geteuid() != 0 || !nobody) QSKIP("the other user is nobody: only the administrator can act as one");
    const WriterKind& kind = writers().at(writer);
    QTemporaryDir dir;
    const QString name = QStringLiteral("out.") + QLatin1String(kind.suffix);
    const QString path = dir.filePath(name);
    put(path, "old content");
    const QString prefix = QLatin1Char('.') + name + QLatin1Char('.');
    const QStringList own{prefix + QStringLiteral("0000000a.kept"), QStringLiteral("mine")};
    const QStringList disguised{prefix + QStringLiteral("0000000b.tmp"),
                                prefix + QStringLiteral("0000000c.tmp")};
    const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    for (const QString& folder : own) {
        QVERIFY(QDir().mkdir(dir.filePath(folder)));
        put(dir.filePath(folder + QLatin1Char('/') + name), "kept");
        const QByteArray at = QFile::encodeName(dir.filePath(folder));
        QCOMPARE(::chmod(at.constData(), 0700), 0);
        QCOMPARE(::utimensat(AT_FDCWD, at.constData(), old, AT_SYMLINK_NOFOLLOW), 0);
    }
    QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    const QByteArray from0 = QFile::encodeName(dir.filePath(own[0])),
                     to0 = QFile::encodeName(dir.filePath(disguised[0]));
    const QByteArray from1 = QFile::encodeName(dir.filePath(own[1])),
                     to1 = QFile::encodeName(dir.filePath(disguised[1]));
    const pid_t child = ::fork();
    if (child == 0) {
        const bool renamed = ::setgroups(0, nullptr) == 0 &&
                             ::setresgid(nobody->pw_gid, nobody->pw_gid, nobody->pw_gid) == 0 &&
                             ::setresuid(nobody->pw_uid, nobody->pw_uid, nobody->pw_uid) == 0 &&
                             ::rename(from0.constData(), to0.constData()) == 0 &&
                             ::rename(from1.constData(), to1.constData()) == 0;
        ::_exit(renamed ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    QCOMPARE(kind.write(document(), path), 1);
    QVERIFY(bytesOf(path).startsWith(kind.magic));
    QStringList expected = disguised;
    expected << name;
    expected.sort();
    QCOMPARE(entries(dir.path()), expected);
    for (const QString& folder : disguised)
        QCOMPARE(bytesOf(dir.filePath(folder + QLatin1Char('/') + name)), QByteArray("kept"));
}

// Names exchanged in a loop while saving: a save removes only the folder it checked, so a folder that is not
// debris (0755 here) is never removed, whichever of the two names it has when the save looks. Once nobody
// exchanges, the debris goes and the other folder stays.
void tst_savetargets::exchangedNamesNeverLoseAFolder() {
    QTemporaryDir dir;
    const QString name = QStringLiteral("report.cll");
    const QString path = dir.filePath(name);
    put(path, "old content");
    const QByteArray debris = QFile::encodeName(dir.filePath(QStringLiteral(".report.cll.0000000d.tmp")));
    const QByteArray other = QFile::encodeName(dir.filePath(QStringLiteral("other")));
    const auto present = [](const QByteArray& at) {
        struct stat st;
        return ::lstat(at.constData(), &st) == 0;
    };
    // Made whole under another name first: the exchange must never meet it half made.
    const QByteArray making = QFile::encodeName(dir.filePath(QStringLiteral("making")));
    const auto makeDebris = [&] {
        const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
        QCOMPARE(::mkdir(making.constData(), 0700), 0);
        QCOMPARE(::chmod(making.constData(), 0700), 0);
        QCOMPARE(::utimensat(AT_FDCWD, making.constData(), old, AT_SYMLINK_NOFOLLOW), 0);
        QCOMPARE(::rename(making.constData(), debris.constData()), 0);
    };
    makeDebris();
    QCOMPARE(::mkdir(other.constData(), 0755), 0);
    QCOMPARE(::chmod(other.constData(), 0755), 0);
    const int held = ::open(other.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(held >= 0);
    std::atomic<bool> stop{false};
    std::atomic<int> exchanges{0};
    std::thread swapper([&] {
        while (!stop)
            if (::renameat2(AT_FDCWD, debris.constData(), AT_FDCWD, other.constData(), RENAME_EXCHANGE) == 0)
                ++exchanges;
    });
    SheetDocument small;
    small.SheetSetText(1, 1, QStringLiteral("x"));
    int removed = 0;
    for (int save = 0; save < 80; ++save) {
        QCOMPARE(small.SheetSaveFile(path), 1);
        struct stat st;
        QCOMPARE(::fstat(held, &st), 0);
        QVERIFY2(st.st_nlink >= 2, qPrintable(QStringLiteral("removed at save %1").arg(save)));
        // The debris taken: made again while the exchange cannot run (it needs both names).
        if (!present(debris)) {
            ++removed;
            makeDebris();
        }
    }
    stop = true;
    swapper.join();
    QVERIFY(exchanges > 0);
    struct stat mine, atOther;
    QCOMPARE(::fstat(held, &mine), 0);
    if (::lstat(other.constData(), &atOther) != 0 || atOther.st_ino != mine.st_ino)
        QCOMPARE(::renameat2(AT_FDCWD, debris.constData(), AT_FDCWD, other.constData(), RENAME_EXCHANGE), 0);
    QCOMPARE(small.SheetSaveFile(path), 1);
    QCOMPARE(entries(dir.path()), (QStringList{QStringLiteral("other"), name}));
    QCOMPARE(::lstat(other.constData(), &atOther), 0);
    QCOMPARE(atOther.st_ino, mine.st_ino);
    QCOMPARE(atOther.st_mode & 07777, mode_t(0755));
    ::close(held);
    qInfo("%d of 80 saves took the debris while names were exchanged", removed);
}

// Where /proc cannot be used, the writers that open the temporary file by name refuse, saying why, and
// write nothing; the writers given the open file save as ever.
void tst_savetargets::withoutProcNoNameIsOpened_data() {
    QTest::addColumn<int>("writer");
    QTest::addColumn<bool>("byName");
    for (int w = 0; w < writers().size(); ++w) {
        const QByteArray name = writers().at(w).name;
        QTest::newRow(name.constData()) << w << (name == "xlsx" || name == "print to file");
    }
}

void tst_savetargets::withoutProcNoNameIsOpened() {
    QFETCH(int, writer);
    QFETCH(bool, byName);
    QTemporaryDir dir, home;
    const QString path = dir.filePath(QStringLiteral("out.") + QLatin1String(writers().at(writer).suffix));
    put(path, "old content");
    const OtherUserSave save = saveWithoutDescriptorPaths(writer, path, home.path());
    if (!save.ran && save.failure.startsWith(QLatin1String("exit 125")))
        QSKIP("no mount namespace can be made here");
    QVERIFY2(save.ran, qPrintable(save.failure));
    if (byName) {
        QCOMPARE(save.code, -2);
        QVERIFY2(save.reason.contains(QStringLiteral("/proc 不可用")), qPrintable(save.reason));
        QCOMPARE(bytesOf(path), QByteArray("old content"));
    } else {
        QCOMPARE(save.code, 1);
        QVERIFY(bytesOf(path).startsWith(writers().at(writer).magic));
    }
    QCOMPARE(entries(dir.path()), QStringList{QFileInfo(path).fileName()});
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("TST_SAVE_WRITER")) return saveAsChild();
    if (qEnvironmentVariableIsSet("TST_ATTACK_FOLDER")) return attackerChild();
    if (qEnvironmentVariableIsSet("TST_KILLED_SAVE")) return killedSaveChild();
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tst_savetargets test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_savetargets.moc"
