/*
 * Qt Test cases for the shell's file helpers: INI key lookup through fnReadIni and
 * ReadWriteFile::ReadFromIni, recursive removal of files by suffix with fnDeleteFiles, one-level
 * folder creation with fnMakeDir and fnDirExists, and cutting a string at its first NUL with
 * fnTrimNull. Fixtures are written through writeFile under a QTemporaryDir, either the shared
 * m_tmp or one made inside the test. Each slot ending in _data supplies rows, and QTest runs the
 * slot of the same name once per row.
 */
#include "shell/ReadWriteFile.h"
#include "shell/mdlFile.h"
#include "shell/mdlFileFunction.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace MirtManage;

namespace {
// Parent folders are made first so that nested fixtures such as "sub/deeper/keep.cllx" can be
// written. A failed QVERIFY here returns only from this helper, and the calling test goes on.
void writeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}
} // namespace

class tst_files : public QObject {
    Q_OBJECT

private:
    // Shared by the INI tests. Each readIni row rewrites the same quorvik.ini, and the other tests
    // use their own file names.
    QTemporaryDir m_tmp;

private slots:
    // The rows pin the lookup rules: exact letter case, the whole key, the first match winning, a
    // split at the first '=' only, and the value trimmed of blanks and of the CR.
    void readIni_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("blanks around") << "DateRange"
                                       << "1995";
        QTest::newRow("first of two") << "Dup"
                                      << "1";
        QTest::newRow("two equals signs") << "Expr"
                                          << "a=b = c";
        QTest::newRow("no blanks, CRLF") << "Start"
                                         << "2001";
        QTest::newRow("other letter case") << "DATERANGE"
                                           << "";
        QTest::newRow("longer key only") << "Date"
                                         << "";
        QTest::newRow("missing") << "Nothing"
                                 << "";
    }
    void readIni() {
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const QString path = m_tmp.filePath(QStringLiteral("quorvik.ini"));
        // The lowercase "daterange" and the longer "DateRangeOld" come before the real line. A
        // case-insensitive or prefix match would therefore return 1980 or 7 instead of 1995.
        writeFile(path, "daterange = 1980\nDateRangeOld = 7\n  DateRange = 1995 \nDup=1\nDup=2\n"
                        "Expr = a=b = c \nStart=2001 \r\nFlag\n");
        QCOMPARE(fnReadIni(path, key), expected);
    }

    // ReadFromIni leaves the out value alone for a missing key or a missing file. It overwrites
    // the value only when the key is found.
    void readIniKeepsValueWithoutMatch() {
        const QString path = m_tmp.filePath(QStringLiteral("flags.ini"));
        writeFile(path, "Flag\nOther = 3\n");
        ReadWriteFile reader;
        QString value = QStringLiteral("kept");
        reader.ReadFromIni(path, QStringLiteral("Missing"), value);
        QCOMPARE(value, QStringLiteral("kept"));
        reader.ReadFromIni(m_tmp.filePath(QStringLiteral("nosuch.ini")), QStringLiteral("Flag"), value);
        QCOMPARE(value, QStringLiteral("kept"));
        reader.ReadFromIni(path, QStringLiteral("Flag"), value); // a bare key line has the value ""
        QCOMPARE(value, QString());
    }

    // Whatever sits at the path, reading gives "" and comes back.
    void readIniUnreadable() {
        const QString fifo = m_tmp.filePath(QStringLiteral("fifo.ini"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QCOMPARE(fnReadIni(fifo, QStringLiteral("DateRange")), QString());
        const QString folder = m_tmp.filePath(QStringLiteral("folder.ini"));
        QVERIFY(QDir().mkdir(folder));
        QCOMPARE(fnReadIni(folder, QStringLiteral("DateRange")), QString());
        // Root ignores permission bits, so the locked-file case runs only for other users.
        if (::geteuid() != 0) {
            const QString locked = m_tmp.filePath(QStringLiteral("locked.ini"));
            writeFile(locked, "DateRange = 1995\n");
            // An empty Permissions value clears every read, write and execute bit.
            QFile::setPermissions(locked, QFileDevice::Permissions());
            QCOMPARE(fnReadIni(locked, QStringLiteral("DateRange")), QString());
        }
    }

    void deleteFiles_data() {
        QTest::addColumn<bool>("trailingSlash");
        QTest::newRow("no trailing slash") << false;
        QTest::newRow("trailing slash") << true;
    }
    void deleteFiles() {
        QFETCH(bool, trailingSlash);
        QTemporaryDir tmp;
        const QString root = tmp.filePath(QStringLiteral("reportupload"));
        const QString outside = tmp.filePath(QStringLiteral("outside"));
        writeFile(root + "/a.cll", "12345");
        writeFile(root + "/B.CLL", "123");
        writeFile(root + "/b.txt", "keep");
        writeFile(root + "/sub/c.cll", "1234567");
        writeFile(root + "/sub/deeper/keep.cllx", "x");
        writeFile(outside + "/o.cll", "outside");
        writeFile(outside + "/inner/e.cll", "outside");
        QVERIFY(QFile::link(outside + "/o.cll", root + "/link.cll"));
        QVERIFY(QFile::link(outside + "/inner", root + "/linkdir"));

        int files = 5, folders = 1; // the counters are added to, not reset
        qint64 total =
            fnDeleteFiles(trailingSlash ? root + "/" : root, QStringLiteral(".cll"), files, folders);

        // The total is 15, from a.cll, B.CLL and sub/c.cll. link.cll is counted as a file, but its
        // target's 7 bytes are not added, and the target survives. The suffix match ignores case
        // but must be the whole suffix, so keep.cllx stays.
        QCOMPARE(total, qint64(5 + 3 + 7));
        QCOMPARE(files, 5 + 4);   // a.cll, B.CLL, link.cll, sub/c.cll
        // Only subfolders below the root are counted. linkdir is neither entered nor counted, and
        // the folders themselves are kept.
        QCOMPARE(folders, 1 + 2); // sub, sub/deeper
        for (const char* gone : {"/a.cll", "/B.CLL", "/sub/c.cll"})
            QVERIFY2(!QFile::exists(root + gone), gone);
        QVERIFY(!QFileInfo(root + "/link.cll").isSymLink());
        for (const char* kept : {"/b.txt", "/sub", "/sub/deeper", "/sub/deeper/keep.cllx"})
            QVERIFY2(QFileInfo::exists(root + kept), kept);
        QVERIFY(QFileInfo(root + "/linkdir").isSymLink());
        QVERIFY(QFile::exists(outside + "/o.cll"));
        QVERIFY(QFile::exists(outside + "/inner/e.cll"));

        // Nothing left to match: nothing more counted but the folders.
        files = folders = 0;
        // A second pass still walks and counts sub and sub/deeper, which gives 2.
        QCOMPARE(fnDeleteFiles(root, QStringLiteral(".cll"), files, folders), qint64(0));
        QCOMPARE(files, 0);
        QCOMPARE(folders, 2);
        QCOMPARE(
            fnDeleteFiles(tmp.filePath(QStringLiteral("nosuch")), QStringLiteral(".cll"), files, folders),
            qint64(0));
    }

    void deleteFilesLargeSizes() {
        QTemporaryDir tmp;
        // That is 3221225472 bytes per file. Two files sum to 6442450944, which is past both the
        // signed and the unsigned 32-bit range.
        const qint64 big = qint64(3) << 30; // beyond a 32-bit sum; sparse, so it costs no disk
        for (const char* name : {"/one.cll", "/sub/two.cll"}) {
            writeFile(tmp.path() + name, QByteArray());
            QFile f(tmp.path() + name);
            // QSKIP inside the loop ends the whole test, not just one file.
            if (!f.resize(big)) QSKIP("no sparse files here");
        }
        int files = 0, folders = 0;
        QCOMPARE(fnDeleteFiles(tmp.path(), QStringLiteral(".cll"), files, folders), 2 * big);
        QCOMPARE(files, 2);
    }

    void deleteFilesEmptyPath() {
        QTemporaryDir tmp;
        writeFile(tmp.filePath(QStringLiteral("x.cll")), "x");
        const QString cwd = QDir::currentPath();
        QDir::setCurrent(tmp.path());
        int files = 0, folders = 0;
        fnDeleteFiles(QString(), QStringLiteral(".cll"), files, folders);
        // The working folder is restored before the checks, so a failure below cannot leave it
        // changed for later tests.
        QDir::setCurrent(cwd);
        QVERIFY(QFile::exists(tmp.filePath(QStringLiteral("x.cll"))));
        QCOMPARE(files, 0);
    }

    // fnMakeDir gives nonzero only when it creates the folder. It gives 0 when the folder exists,
    // when the parent is missing, or when a file sits at the path.
    void makeDir() {
        QTemporaryDir tmp;
        const QString dir = tmp.filePath(QStringLiteral("gov"));
        QVERIFY(!fnDirExists(dir));
        QVERIFY(fnMakeDir(dir) != 0);
        QVERIFY(fnDirExists(dir));
        writeFile(dir + "/form.cll", "x");
        QCOMPARE(fnMakeDir(dir), 0);
        QVERIFY(QFile::exists(dir + "/form.cll"));
        QCOMPARE(fnMakeDir(tmp.filePath(QStringLiteral("missing/child"))), 0); // only the last level
        QVERIFY(!fnDirExists(tmp.filePath(QStringLiteral("missing"))));
        QVERIFY(!fnDirExists(dir + "/form.cll"));
        QCOMPARE(fnMakeDir(dir + "/form.cll"), 0);
    }

    // fnTrimNull truncates its argument in place and returns it, so a leading NUL empties the
    // string.
    void trimNull() {
        QString text = QStringLiteral("abc") + QChar(u'\0') + QStringLiteral("def");
        QCOMPARE(fnTrimNull(text), QStringLiteral("abc"));
        QCOMPARE(text, QStringLiteral("abc"));
        QString plain = QStringLiteral("abc");
        QCOMPARE(fnTrimNull(plain), QStringLiteral("abc"));
        QString leading = QString(QChar(u'\0')) + QStringLiteral("x");
        QCOMPARE(fnTrimNull(leading), QString());
    }
};

// QTEST_MAIN builds the application object and runs each private slot. The moc include is required
// because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(tst_files)
#include "tst_files.moc"
