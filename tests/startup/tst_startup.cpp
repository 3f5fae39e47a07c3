/*
 * Tests the start-up path of the program: reading the start year and search fields through
 * fnInitApp, loading the company row, building the code translation maps, saving and loading
 * database settings, opening the main connection, and preparing a home directory from delivered
 * files. The functions under test read and write shared globals such as cnnMain, intDbType and
 * strDbPassword. So init resets them, clears the application's QSettings and installs a fresh
 * in-memory credential store before every test, and cleanup closes cnnMain after each one. Tests
 * fed by TestSupport::addEngineRows run once per database engine against a scratch database of
 * that kind.
 */
#include "TestSupport.h"
#include "shell/RegistryAccess.h"
#include "shell/mdlCodesMap.h"
#include "shell/mdlDefineValue.h"
#include "shell/mdlInitApp.h"
#include "shell/mdlLogin.h"

#include "data/DbError.h"
#include "ui/Clock.h"
#include "ui/MsgBox.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QtTest>
#include <sys/stat.h>

using namespace MirtManage;

namespace {
// A credential store kept in memory, or one that cannot be reached.
class MemoryStore : public CredentialStore {
public:
    // The store borrows the map and does not own it. A null map stands for a store that cannot be
    // reached: read yields no value and write reports failure, which the first round of
    // settingsAndConnection relies on.
    explicit MemoryStore(QHash<QString, QString>* entries) : m_entries(entries) {}
    std::optional<QString> read(const QString& entry) override {
        if (!m_entries) return std::nullopt;
        // An entry never written reads as an empty QString, not as nullopt, because QHash::value
        // returns a default-constructed value for a missing key.
        return m_entries->value(entry);
    }
    bool write(const QString& entry, const QString& secret) override {
        if (!m_entries) return false;
        m_entries->insert(entry, secret);
        return true;
    }

private:
    QHash<QString, QString>* m_entries;
};

// QVERIFY returns only from this void helper, so a failed open is recorded as a failure but the
// calling test keeps running.
void writeFile(const QString& path, const QByteArray& text) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}
} // namespace

class tst_startup : public QObject {
    Q_OBJECT

    QHash<QString, QString> m_secrets;

private slots:
    // Settings go to a private location and the clock is pinned to a fixed moment, so the "this
    // year" row of startYear expects 2026 whenever the test is run.
    void initTestCase() {
        TestSupport::usePrivateSettings();
        Platform::setFixedNow(QDateTime(QDate(2026, 6, 1), QTime(9, 0)));
    }
    // Runs before every test, so no test sees the settings, secrets or globals an earlier test
    // saved or changed.
    void init() {
        QSettings(QStringLiteral("Quorvik"), QStringLiteral("MirtPeople")).clear();
        m_secrets.clear();
        objRegistry().setCredentialStore(std::make_unique<MemoryStore>(&m_secrets));
        intDbType = 0;
        strServerName = strDbName = strDbUserName = strDbPassword = QString();
        strCompanyName.clear();
        intFscRybl = intCjRybl = 0;
    }
    // Every test that opens cnnMain relies on this to leave it closed for the next one.
    void cleanup() { cnnMain.close(); }

    // The rows show the accepted values: 1995, 2001 and 2026 are kept. 1980, 2999, 70000, text, a
    // missing file, a missing key and a lower-case key all give the default 2000. The key is
    // case-sensitive, while blanks around '=' and after the value are allowed.
    void startYear_data() {
        QTest::addColumn<QByteArray>("ini"); // empty: no file at all
        QTest::addColumn<int>("year");
        QTest::newRow("no file") << QByteArray() << 2000;
        QTest::newRow("no key") << QByteArray("Other=1995\n") << 2000;
        QTest::newRow("1980") << QByteArray("DateRange = 1980\n") << 2000;
        QTest::newRow("2999") << QByteArray("DateRange = 2999\n") << 2000;
        QTest::newRow("70000") << QByteArray("DateRange = 70000\n") << 2000;
        QTest::newRow("abc") << QByteArray("DateRange = abc\n") << 2000;
        QTest::newRow("1995") << QByteArray("DateRange = 1995\n") << 1995;
        QTest::newRow("tight, blank after") << QByteArray("DateRange=2001 \n") << 2001;
        QTest::newRow("this year") << QByteArray("DateRange=2026\n") << 2026;
        QTest::newRow("lower-case key") << QByteArray("daterange=1995\n") << 2000;
        // A huge damaged line is passed over, not held whole; the setting after it still counts.
        QTest::newRow("huge line first") << QByteArray(8 * 1024 * 1024, 'x') + "\nDateRange=1995\n" << 1995;
        // The three leading bytes are a UTF-8 byte-order mark; the year is still read, so the mark
        // does not become part of the key name.
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF"
                                                       "DateRange=1995\n")
                                         << 1995;
    }
    // fnInitApp reads COMPANYINFO, so an empty table is created first. MIRT_NOTHROW requires that
    // no row makes start-up throw. The ini path must be quorvik.ini under strAppPath, and the
    // search fields are fixed whatever the ini holds.
    void startYear() {
        QFETCH(QByteArray, ini);
        QFETCH(int, year);
        TestSupport::TempHome home(false);
        strAppPath = home.path();
        // An empty row writes no file at all, which is how the "no file" case is made.
        if (!ini.isEmpty()) writeFile(home.file(QStringLiteral("quorvik.ini")), ini);
        TestSupport::ScratchDb db(Platform::DbSqlite);
        cnnMain.open(db.info());
        cnnMain.execute(QStringLiteral(
            "CREATE TABLE COMPANYINFO (ID INTEGER, GSMC VARCHAR(100), FSCRYBL INTEGER, CJRYBL INTEGER)"));
        MIRT_NOTHROW(fnInitApp());
        QCOMPARE(intStartYear, year);
        QCOMPARE(strSearchFields[0], QStringLiteral("XM"));
        QCOMPARE(strSearchFields[4], QStringLiteral("CJZH"));
        QCOMPARE(strIniFile, home.file(QStringLiteral("quorvik.ini")));
    }

    void companyInfo_data() { TestSupport::addEngineRows(); }
    // Walks one COMPANYINFO table through its states: no row, a row of Nulls, real values and
    // out-of-range rates.
    void companyInfo() {
        MIRT_FETCH_ENGINE(kind);
        TestSupport::ScratchDb db(kind);
        cnnMain.open(db.info());
        cnnMain.execute(QStringLiteral(
            "CREATE TABLE COMPANYINFO (ID INTEGER, GSMC VARCHAR(100), FSCRYBL INTEGER, CJRYBL INTEGER)"));
        // An empty table leaves the values as they were.
        strCompanyName = QStringLiteral("old");
        fnReadCompanyInfo();
        QCOMPARE(strCompanyName, QStringLiteral("old"));

        // A row whose columns are Null apart from ID clears the name to an empty string and the
        // rates to 0, instead of keeping the earlier "old".
        cnnMain.execute(QStringLiteral("INSERT INTO COMPANYINFO (ID) VALUES (1)"));
        fnReadCompanyInfo();
        QCOMPARE(strCompanyName, QString());
        QCOMPARE(intFscRybl, 0);

        cnnMain.execute(QStringLiteral("UPDATE COMPANYINFO SET GSMC='福利厂', FSCRYBL=25, CJRYBL=35"));
        fnReadCompanyInfo();
        QCOMPARE(strCompanyName, QStringLiteral("福利厂"));
        QCOMPARE(intFscRybl, 25);
        QCOMPARE(intCjRybl, 35);

        // What cannot be a percentage never blocks the login: it reads as 0.
        cnnMain.execute(QStringLiteral("UPDATE COMPANYINFO SET FSCRYBL=70000, CJRYBL=-5"));
        // Both 70000 and -5 read as 0, and reading them must not throw.
        MIRT_NOTHROW(fnReadCompanyInfo());
        QCOMPARE(intFscRybl, 0);
        QCOMPARE(intCjRybl, 0);
    }

    void codesMap_data() { TestSupport::addEngineRows(); }
    // Checks that fnSetCodesMap fills per-type maps from CODES, keeps the fixed maps filled even
    // when the table is empty, and reports failures through a message box.
    void codesMap() {
        MIRT_FETCH_ENGINE(kind);
        TestSupport::ScratchDb db(kind);
        cnnMain.open(db.info());
        cnnMain.execute(
            QStringLiteral("CREATE TABLE CODES (CODE_TYPE INTEGER NOT NULL, CODE_ID INTEGER NOT NULL, "
                           "CODE_NAME VARCHAR(40), CANCELFLAG INTEGER, PRIMARY KEY (CODE_TYPE, CODE_ID))"));
        // The recorder captures message boxes, so its count shows whether a rebuild reported an
        // error.
        Platform::MsgBoxRecorder rec;
        fnSetCodesMap(); // empty table: empty per-type maps, the fixed maps
        QCOMPARE(rec.count(), 0);
        QVERIFY(colBM.isEmpty());
        QCOMPARE(colXB.value(QStringLiteral("1")), QStringLiteral("女"));
        QCOMPARE(colRYLX.value(QStringLiteral("0")), QStringLiteral("生产人员"));
        QCOMPARE(colJKCJ.value(QStringLiteral("1")), QStringLiteral("健康"));

        // Type 8 rows fill colBM, type 14 fills colRYZT and type 17 fills colBXGS. Types 15 and 2
        // have no map of their own, which fnCodesMapOf is checked against below.
        for (const char* row : {"8,0,'部门'", "8,1,'生产车间'", "8,12,'已撤销'", "14,1,'在职'", "15,1,'一年'",
                                "2,1,'其他'", "17,3,'保险公司'"})
            cnnMain.execute(QStringLiteral("INSERT INTO CODES (CODE_TYPE, CODE_ID, CODE_NAME) VALUES (%1)")
                                .arg(QString::fromUtf8(row)));
        // Only code 8/12 is marked cancelled, yet the check below shows it is still translated.
        cnnMain.execute(QStringLiteral("UPDATE CODES SET CANCELFLAG=1 WHERE CODE_ID=12"));
        fnSetCodesMap();
        QCOMPARE(rec.count(), 0);
        QCOMPARE(colBM.value(QStringLiteral("0")), QStringLiteral("部门"));
        QCOMPARE(colBM.value(QStringLiteral("12")),
                 QStringLiteral("已撤销")); // cancelled codes still translate
        QCOMPARE(colRYZT.value(QStringLiteral("1")), QStringLiteral("在职"));
        QCOMPARE(colBXGS.value(QStringLiteral("3")), QStringLiteral("保险公司"));
        QVERIFY(fnCodesMapOf(15).isEmpty()); // types without a map: asking must not fail
        QVERIFY(fnCodesMapOf(2).isEmpty());
        // fnCodesMapOf hands back the global map itself, not a copy, as the address comparison
        // proves.
        QCOMPARE(&fnCodesMapOf(8), &colBM);

        // A Null name stops the rebuild with the message; what was read before stays.
        cnnMain.execute(
            QStringLiteral("INSERT INTO CODES (CODE_TYPE, CODE_ID, CODE_NAME) VALUES (9, 1, NULL)"));
        fnSetCodesMap();
        // Exactly one message is shown, with "无效使用 Null" as its reason. colBM keeps the three
        // type-8 entries read before the failing row, and colYGFS stays empty.
        QCOMPARE(rec.count(), 1);
        QCOMPARE(rec.lastText(), QStringLiteral("设置代码表链表错误，错误原因：\n无效使用 Null"));
        QCOMPARE(colBM.size(), 3);
        QVERIFY(colYGFS.isEmpty());

        // With the table gone, the message carries only its header, with an empty reason.
        cnnMain.execute(QStringLiteral("DROP TABLE CODES"));
        fnSetCodesMap();
        QCOMPARE(rec.lastText(), QStringLiteral("设置代码表链表错误，错误原因："));
    }

    // Follows one home through its steps: no database, then a real database file, a save/load
    // round trip, the two ways the password cannot be kept, and an unsupported engine type.
    void settingsAndConnection() {
        TestSupport::TempHome home(false);
        strAppPath = home.path();
        QDir(home.path()).mkpath(QStringLiteral("mdb"));
        // No stored settings: the local file of the home.
        fnLoadDbSetting();
        QCOMPARE(intDbType, 0);
        // Opening fails when the file is missing, and the failure does not write DbType into the
        // settings.
        QVERIFY(!fnOpenConnection()); // no database file yet
        QVERIFY(!QSettings(QStringLiteral("Quorvik"), QStringLiteral("MirtPeople"))
                     .contains(QStringLiteral("DbType")));

        {
            // Wrapping this in a block ends maker before fnOpenConnection opens the same file.
            Platform::Connection maker;
            Platform::ConnectionInfo info;
            info.filePath = home.databasePath();
            QFile(info.filePath).open(QIODevice::WriteOnly);
            maker.open(info);
            maker.execute(QStringLiteral(
                "CREATE TABLE COMPANYINFO (ID INTEGER, GSMC VARCHAR(100), FSCRYBL INTEGER, CJRYBL INTEGER)"));
            maker.execute(QStringLiteral(
                "CREATE TABLE CODES (CODE_TYPE INTEGER, CODE_ID INTEGER, CODE_NAME VARCHAR(40))"));
        }
        // With both tables present the open succeeds, and both strConnection.filePath and
        // strMdbPath point at home.databasePath().
        QVERIFY(fnOpenConnection());
        QCOMPARE(strConnection.filePath, home.databasePath());
        QCOMPARE(strMdbPath, home.databasePath());

        // Saved values come back; the password only through the credential store.
        intDbType = 1;
        // Values holding ';' and quotes check that each field travels as its own value in
        // ConnectionInfo, with nothing split or cut at those characters.
        strServerName = QStringLiteral("db.example;port=1");
        strDbName = QStringLiteral("hr'db");
        strDbUserName = QStringLiteral("clerk");
        strDbPassword = QStringLiteral("s3cret;'x");
        fnSaveDbSetting();
        strServerName = strDbName = strDbUserName = strDbPassword = QString();
        intDbType = 0;
        fnLoadDbSetting();
        QCOMPARE(intDbType, 1);
        QCOMPARE(strServerName, QStringLiteral("db.example;port=1"));
        QCOMPARE(strDbName, QStringLiteral("hr'db"));
        QCOMPARE(strDbPassword, QStringLiteral("s3cret;'x"));
        Platform::ConnectionInfo pg = fnGetConnectString();
        QCOMPARE(pg.kind, 1);
        QCOMPARE(pg.database, QStringLiteral("hr'db")); // a ';' or quote stays part of its value
        QCOMPARE(pg.password, QStringLiteral("s3cret;'x"));

        const QString settingsFile =
            QSettings(QStringLiteral("Quorvik"), QStringLiteral("MirtPeople")).fileName();
        auto settingsText = [&] {
            QFile file(settingsFile);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        // The raw text of the settings file is searched, so a clear password stored under any key
        // would be found.
        QVERIFY(!settingsText().contains("s3cret")); // never in clear

        // Without a credential store, or with an empty protect key, the password is not kept at all; a clear
        // copy an older settings file held goes too.
        for (int round = 0; round < 2; ++round) {
            {
                // Each round first plants a clear password from an older file. Round 0 makes the
                // store unreachable; round 1 keeps a working store but sets an empty protect key.
                // In both rounds the save returns false, the planted text is removed and loading
                // gives an empty password.
                QSettings settings(QStringLiteral("Quorvik"), QStringLiteral("MirtPeople"));
                settings.setValue(QStringLiteral("DbPassword"), QStringLiteral("old-s3cret"));
                if (round == 0)
                    objRegistry().setCredentialStore(std::make_unique<MemoryStore>(nullptr));
                else
                    settings.setValue(QStringLiteral("Security/ProtectKey"), QString());
            }
            // Round 0 installs the unreachable store; round 1 reinstalls one over m_secrets.
            objRegistry().setCredentialStore(
                std::make_unique<MemoryStore>(round == 0 ? nullptr : &m_secrets));
            strDbPassword = QStringLiteral("s3cret;'x");
            QVERIFY(!fnSaveDbSetting());
            QVERIFY2(!settingsText().contains("s3cret"), settingsText().constData());
            fnLoadDbSetting();
            QCOMPARE(strDbPassword, QString());
        }
        strDbPassword.clear();
        // With an empty password there is nothing to protect, so the save reports success.
        QVERIFY(fnSaveDbSetting()); // nothing to keep is no failure

        // Type 2 cannot be opened here: the call returns false and leaves cnnMain closed.
        intDbType = 2;
        QVERIFY(!fnOpenConnection());
        QVERIFY(!cnnMain.isOpen());
    }

    // An empty file opens as a database but has no COMPANYINFO table, so fnOpenConnection returns
    // false while cnnMain stays open. Once the file is removed, the retry returns false and
    // cnnMain ends up closed.
    void initFailureFailsConnection() {
        // Connected, but the start-up cannot read the company row: reported as failed; the retry
        // closes that connection first.
        TestSupport::TempHome home(false);
        strAppPath = home.path();
        QFile(home.databasePath()).open(QIODevice::WriteOnly);
        intDbType = 0;
        QVERIFY(!fnOpenConnection());
        QVERIFY(cnnMain.isOpen());
        QFile::remove(home.databasePath());
        QVERIFY(!fnOpenConnection());
        QVERIFY(!cnnMain.isOpen());
    }

    // Checks that fnPrepareHome copies delivered files without overwriting the operator's own
    // files, and that fnResolveHome finds the home from the arguments or the environment.
    void homePreparation() {
        QTemporaryDir delivered, target;
        QDir(delivered.path()).mkpath(QStringLiteral("mdb"));
        QDir(delivered.path()).mkpath(QStringLiteral("report"));
        writeFile(delivered.filePath(QStringLiteral("mdb/mirtmanage.db")), "db");
        writeFile(delivered.filePath(QStringLiteral("report/a.cll")), "template");
        writeFile(delivered.filePath(QStringLiteral("quorvik.ini")), "DateRange=2000\n");
        QString home = target.filePath(QStringLiteral("home"));
        QDir(home).mkpath(QStringLiteral("."));
        writeFile(home + QStringLiteral("/quorvik.ini"), "DateRange=1995\n"); // the operator's own file stays
        // A read-only delivered template becomes the clerk's own file, with the mode the umask gives.
        QVERIFY(QFile::setPermissions(delivered.filePath(QStringLiteral("report/a.cll")),
                                      QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        // With umask 022, a template delivered as 0444 must arrive as 0644: writable by the clerk
        // and shaped by the mask. The old mask is restored straight after.
        const mode_t mask = ::umask(022);
        QVERIFY(fnPrepareHome(home, delivered.path()));
        ::umask(mask);
        struct stat copied {};
        QCOMPARE(::stat(QFile::encodeName(home + QStringLiteral("/report/a.cll")).constData(), &copied), 0);
        QCOMPARE(int(copied.st_mode & 07777), 0644);
        QFile ini(home + QStringLiteral("/quorvik.ini"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QCOMPARE(ini.readAll(), QByteArray("DateRange=1995\n"));
        QVERIFY(QFile::exists(home + QStringLiteral("/report/a.cll")));
        // The copied database must carry no group or other read bits, whatever the umask allows.
        QCOMPARE(QFile::permissions(home + QStringLiteral("/mdb/mirtmanage.db")) &
                     (QFile::ReadOther | QFile::ReadGroup),
                 QFile::Permissions());
        // These two directories must exist afterwards, even though the delivered tree has neither
        // of them.
        for (const char* sub : {"relationreport", "reportupload"})
            QVERIFY(QDir(home).exists(QLatin1String(sub)));

        // A home filled before that lost its database is reported, not filled with a fresh one.
        QVERIFY(QFile::remove(home + QStringLiteral("/mdb/mirtmanage.db")));
        // On the second pass the call still returns true. The warning names the missing database,
        // no fresh copy is made, and the removed template is copied again.
        QFile::remove(home + QStringLiteral("/report/a.cll"));
        QString error, warning;
        QVERIFY(fnPrepareHome(home, delivered.path(), &error, &warning));
        QVERIFY2(warning.contains(QStringLiteral("mirtmanage.db")), qPrintable(warning));
        QVERIFY(!QFile::exists(home + QStringLiteral("/mdb/mirtmanage.db")));
        QVERIFY(QFile::exists(home + QStringLiteral("/report/a.cll"))); // the rest is still filled

        // Takes the value after --home. An empty value, "--home=" or a bare --home all return an
        // empty path with an error naming --home.
        QCOMPARE(fnResolveHome({QStringLiteral("prog"), QStringLiteral("--home"), home}), home);
        for (const QStringList& args :
             {QStringList{QStringLiteral("prog"), QStringLiteral("--home"), QString()},
              QStringList{QStringLiteral("prog"), QStringLiteral("--home=")},
              QStringList{QStringLiteral("prog"), QStringLiteral("--home")}}) {
            error.clear();
            QCOMPARE(fnResolveHome(args, &error), QString());
            QVERIFY(error.contains(QStringLiteral("--home")));
        }
        // Without --home, MIRT_HOME gives the home. It is unset afterwards so that no later code
        // sees it.
        qputenv("MIRT_HOME", home.toUtf8());
        QCOMPARE(fnResolveHome({QStringLiteral("prog")}), home);
        qunsetenv("MIRT_HOME");
    }
};

// QTEST_MAIN supplies main, which runs every private slot of tst_startup together with init and
// cleanup around each test.
QTEST_MAIN(tst_startup)
#include "tst_startup.moc"
