// Every file writer against the targets that go wrong: a failure keeps the old file and leaves no temporary
// file, a symbolic link has the file it points to replaced, and nothing that is not a regular file is opened.
#include "sheet/SheetDocument.h"
#include "sheet/SheetExport.h"
#include "sheet/SheetPrint.h"
#include "ui/SaveTarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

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
    void reasonInWords();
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

QTEST_MAIN(tst_savetargets)
#include "tst_savetargets.moc"
