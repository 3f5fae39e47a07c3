/*
 * Drives the login form and its database connection panel through their named controls, as an
 * operator would, and checks the globals, stored settings and database rows that result. Each test
 * gets a fresh temporary home whose path becomes strAppPath, cleared settings and zeroed operator
 * globals. Cleanup destroys every form and closes cnnMain, so no test sees the previous one's
 * windows or connection. Message boxes are captured by MsgBoxRecorder instead of blocking, and
 * modal dialogs are answered by ModalDriver callbacks. Loading the form is what attempts the
 * connection, so each test arranges the database file or settings before calling load().
 */
#include "RightsFixture.h"
#include "TestSupport.h"
#include "shell/RegistryAccess.h"
#include "shell/frmChangePassword.h"
#include "shell/frmLogin.h"
#include "shell/frmMain.h"
#include "shell/mdlCodesMap.h"
#include "shell/mdlDefineValue.h"
#include "shell/mdlInitApp.h"
#include "shell/mdlLogin.h"

#include "data/DbError.h"
#include "data/PasswordHash.h"
#include "ui/Forms.h"
#include "ui/MsgBox.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

using namespace MirtManage;

namespace {
// Keeps credentials in a hash for the test run, so no platform secret store is touched; write
// always reports success.
class MemoryStore : public CredentialStore {
public:
    std::optional<QString> read(const QString& entry) override { return entries.value(entry); }
    bool write(const QString& entry, const QString& secret) override {
        entries.insert(entry, secret);
        return true;
    }
    QHash<QString, QString> entries;
};

// Finds a descendant by object name and type; qFatal stops the whole run when it is missing, so a
// renamed control fails loudly instead of being dereferenced as null.
template <class T> T* child(QWidget* w, const char* name) {
    T* c = w->findChild<T*>(QLatin1String(name));
    if (!c) qFatal("no control %s", name);
    return c;
}

// The forms react to Return in a box, moving focus or confirming, so tests use it rather than
// setting focus themselves.
void enter(QWidget* w) {
    QTest::keyClick(w, Qt::Key_Return);
}
} // namespace

class tst_login : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSupport::TempHome> m_home;

    // Getting the form constructs it on first use, and construction tries to connect; that is why
    // the database file or settings must be in place first.
    frmLogin* load() { return Platform::form<frmLogin>(); }
    // Empties the program's stored settings and writes that to disk, so DbType and the connection
    // values start absent in each test.
    void setLocalSettings() {
        QSettings s(QStringLiteral("Quorvik"), QStringLiteral("MirtPeople"));
        s.clear();
        s.sync();
    }
    // Forms may be released with deleteLater, so deferred deletes are flushed here; otherwise the
    // next test's isLoaded checks could still see them.
    void unloadAll() {
        Platform::destroyAllForms();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private slots:
    // The end-program hook becomes a no-op so that cancelling or exiting the login does not end
    // the test process.
    void initTestCase() {
        TestSupport::usePrivateSettings();
        objRegistry().setCredentialStore(std::make_unique<MemoryStore>());
        fnSetEndProgram([] {});
    }
    // intUserId of 0 is how the tests tell that nobody has logged in yet.
    void init() {
        m_home = std::make_unique<TestSupport::TempHome>();
        strAppPath = m_home->path();
        setLocalSettings();
        intUserId = intGroupId = 0;
        strUserCode.clear();
    }
    void cleanup() {
        unloadAll();
        cnnMain.close();
    }

    void connectionPanel() {
        // No database file: the panel opens with the connect caption and the login disabled.
        QFile::rename(m_home->databasePath(), m_home->databasePath() + QStringLiteral(".away"));
        // The recorder must exist before load(), because the connection failure is reported while
        // the form is being built.
        Platform::MsgBoxRecorder rec;
        frmLogin* w = load();
        // The message keeps its text; the reason follows on a second line.
        QVERIFY2(rec.lastText().startsWith(QStringLiteral("连接数据库失败!\n")), qPrintable(rec.lastText()));
        QVERIFY(rec.lastText().contains(QStringLiteral("mirtmanage.db")));
        QVERIFY(w->SelectDb());
        QVERIFY(!child<QLineEdit>(w, "txtUseCode")->isEnabled());
        QVERIFY(!child<QLineEdit>(w, "txtPassword")->isEnabled());
        QVERIFY(!child<QPushButton>(w, "cmdOK")->isEnabled());
        auto* link = child<QPushButton>(w, "cmdLink");
        QCOMPARE(link->text(), QStringLiteral("(&S) 连接..."));
        QVERIFY(!link->isHidden());
        QCOMPARE(child<QComboBox>(w, "cmbDataBaseType")->currentText(), QStringLiteral("本地数据库"));
        QVERIFY(!child<QLineEdit>(w, "txtServerName")->isEnabled()); // the local kind needs no server
        // Remembered to show below that a successful connection collapses the window.
        const int expanded = w->height();
        // A failed connection stores nothing in the settings.
        QVERIFY(!QSettings(QStringLiteral("Quorvik"), QStringLiteral("MirtPeople"))
                     .contains(QStringLiteral("DbType")));

        // The file is back: Enter in the last box moves to the button, Enter there connects; the window
        // collapses, hides the button and stores the settings.
        QFile::rename(m_home->databasePath() + QStringLiteral(".away"), m_home->databasePath());
        enter(child<QLineEdit>(w, "txtDbPassword"));
        QCOMPARE(w->focusWidget(), link);
        enter(link);
        // Still one message: the successful connect adds none.
        QCOMPARE(rec.count(), 1);
        QCOMPARE(w->focusWidget(), child<QLineEdit>(w, "txtUseCode")); // not a hidden panel box
        QVERIFY(!w->SelectDb());
        QVERIFY(link->isHidden());
        QVERIFY(child<QLineEdit>(w, "txtUseCode")->isEnabled());
        QVERIFY(w->height() < expanded);
        QCOMPARE(QSettings(QStringLiteral("Quorvik"), QStringLiteral("MirtPeople"))
                     .value(QStringLiteral("DbType"))
                     .toString(),
                 QStringLiteral("0"));
        // Connecting also runs the application set-up, which fills the code-name maps and the
        // start year.
        QVERIFY(!colMZ.isEmpty()); // the code-name maps were built
        QVERIFY(intStartYear >= 1990);
    }

    void postgresFromPanel() {
        MIRT_REQUIRE_ENGINE(Platform::DbPostgres)
        TestSupport::DeliveredDb pg(Platform::DbPostgres);
        // Without the local file the first load fails with exactly one message, which leaves the
        // panel open for the server settings.
        QFile::remove(m_home->databasePath());
        Platform::MsgBoxRecorder rec;
        frmLogin* w = load();
        QCOMPARE(rec.count(), 1);
        // Index 1 is the server kind; the settings and strConnection.kind record it as 1 below.
        child<QComboBox>(w, "cmbDataBaseType")->setCurrentIndex(1);
        child<QLineEdit>(w, "txtServerName")->setText(pg.info().server);
        child<QLineEdit>(w, "txtDbName")->setText(pg.info().database);
        child<QLineEdit>(w, "txtDbUser")->setText(pg.info().user);
        child<QLineEdit>(w, "txtDbPassword")->setText(QStringLiteral("wrong"));
        child<QPushButton>(w, "cmdLink")->click();
        QCOMPARE(rec.count(), 2); // a wrong password fails again
        child<QLineEdit>(w, "txtDbPassword")->setText(pg.info().password);
        // No credential store: the password is not kept, and the operator is told so once.
        objRegistry().setCredentialStore(nullptr);
        child<QPushButton>(w, "cmdLink")->click();
        objRegistry().setCredentialStore(std::make_unique<MemoryStore>());
        QCOMPARE(rec.count(), 3);
        QVERIFY(rec.lastText().contains(QStringLiteral("数据库密码没有保存")));
        QVERIFY(!QSettings(QStringLiteral("Quorvik"), QStringLiteral("MirtPeople"))
                     .contains(QStringLiteral("DbPassword")));
        QCOMPARE(strConnection.kind, 1);
        QCOMPARE(QSettings(QStringLiteral("Quorvik"), QStringLiteral("MirtPeople"))
                     .value(QStringLiteral("DbType"))
                     .toString(),
                 QStringLiteral("1"));

        // The delivered administrator has an empty password, so the code alone logs in through the
        // button.
        child<QLineEdit>(w, "txtUseCode")->setText(QStringLiteral("admin"));
        child<QPushButton>(w, "cmdOK")->click();
        QCOMPARE(intUserId, 1);
        QVERIFY(w->isHidden());
    }

    // The login adds to a database only what the program needs, and only once its own read found the database
    // to be the system's: another database is left as it was, the system's gets the save marks' index it
    // lacks.
    void loginAddsOnlyToItsOwnDatabase() {
        MIRT_REQUIRE_ENGINE(Platform::DbPostgres)
        const auto tables = [](const Platform::ConnectionInfo& info) {
            // Lists every relation in the public schema, indexes included, as one sorted
            // comma-separated string, so a new table or index changes the result.
            Platform::Connection c;
            c.open(info);
            const Platform::Recordset rs =
                c.query(QStringLiteral("SELECT string_agg(relname, ',' ORDER BY relname) FROM pg_class WHERE "
                                       "relnamespace = 'public'::regnamespace"));
            return rs.value(0).toString();
        };
        TestSupport::DeliveredDb own(Platform::DbPostgres);
        TestSupport::ScratchDb foreign(Platform::DbPostgres, QString(), false);
        // The foreign database gets a table of its own and the own database loses its
        // SAVEMARK_MADE index, so the checks below can tell whether the login touched each.
        MIRT_NOTHROW({
            Platform::Connection c;
            c.open(foreign.info());
            c.execute(QStringLiteral("CREATE TABLE MIRTPEOPLE (BM TEXT)"));
            Platform::Connection o;
            o.open(own.info());
            o.execute(QStringLiteral("DROP INDEX SAVEMARK_MADE"));
        });
        const QString before = tables(foreign.info());
        intDbType = Platform::DbPostgres;
        // The foreign database is tried first; fnOpenConnection must refuse it and accept only the
        // own one, closing cnnMain each time.
        for (const Platform::ConnectionInfo& info : {foreign.info(), own.info()}) {
            strServerName = info.server;
            strDbName = info.database;
            strDbUserName = info.user;
            strDbPassword = info.password;
            QString reason;
            QCOMPARE(fnOpenConnection(&reason), info.database == own.info().database);
            cnnMain.close();
        }
        QCOMPARE(tables(foreign.info()), before);
        // PostgreSQL folds the unquoted index name to lower case, hence the lower-case lookup.
        QVERIFY(tables(own.info()).split(QLatin1Char(',')).contains(QStringLiteral("savemark_made")));
    }

    void login() {
        Platform::MsgBoxRecorder rec;
        frmLogin* w = load();
        QCOMPARE(rec.count(), 0);
        auto* code = child<QLineEdit>(w, "txtUseCode");
        auto* pass = child<QLineEdit>(w, "txtPassword");

        code->setText(QStringLiteral("nobody"));
        // An unknown code gives its message on Enter and logs nobody in.
        enter(code);
        QCOMPARE(rec.lastText(), QStringLiteral("输入用户代码不存在!"));
        QCOMPARE(intUserId, 0);

        code->setText(QStringLiteral("  admin "));
        enter(code); // Enter trims the code
        QCOMPARE(child<QLineEdit>(w, "txUserName")->text(), QStringLiteral("系统管理员"));
        QVERIFY(w->HasGetUserName());

        pass->setText(QStringLiteral("x"));
        enter(pass);
        QCOMPARE(rec.lastText(), QStringLiteral("密码输入有误！"));
        QVERIFY(!Platform::isLoaded<frmMain>());

        // The empty password is the administrator's; only now does the main window load.
        pass->setText(QString());
        enter(pass);
        QCOMPARE(intUserId, 1);
        QCOMPARE(intGroupId, 2);
        QCOMPARE(strUserName, QStringLiteral("系统管理员"));
        QVERIFY(w->isHidden());
        QVERIFY(Platform::isLoaded<frmMain>());
    }

    // An operators table that cannot be read is a database fault, not an unknown code or a wrong password.
    void damagedUsersTable_data() { TestSupport::addEngineRows(); }
    void damagedUsersTable() {
        MIRT_FETCH_ENGINE(kind);
        std::unique_ptr<TestSupport::DeliveredDb> pg;
        if (kind == Platform::DbPostgres) {
            pg = std::make_unique<TestSupport::DeliveredDb>(kind);
            QSettings s(QStringLiteral("Quorvik"), QStringLiteral("MirtPeople"));
            s.setValue(QStringLiteral("DbType"), QStringLiteral("1"));
            s.setValue(QStringLiteral("ServerName"), pg->info().server);
            s.setValue(QStringLiteral("DbName"), pg->info().database);
            s.setValue(QStringLiteral("DbUserName"), pg->info().user);
            // The password goes through the registry writer with the protection key, not into the
            // plain settings like the other values.
            objRegistry().WriteValue(QString(), QStringLiteral("DbPassword"), pg->info().password,
                                     fnProtectKey());
        }
        Platform::MsgBoxRecorder rec;
        frmLogin* w = load();
        QCOMPARE(rec.count(), 0);
        QCOMPARE(cnnMain.kind(), kind);
        // USERS is replaced by a table with only USER_CODE, so reading any other operator column
        // fails.
        cnnMain.execute(QStringLiteral("DROP TABLE USERS"));
        cnnMain.execute(QStringLiteral("CREATE TABLE USERS (USER_CODE VARCHAR(20))"));
        auto* code = child<QLineEdit>(w, "txtUseCode");
        code->setText(QStringLiteral("admin"));
        enter(code);
        QVERIFY2(rec.lastText().startsWith(QStringLiteral("读取操作员数据失败！\n")),
                 qPrintable(rec.lastText()));
        // Cleared so that the button's own single message can be counted.
        rec.clear();
        child<QPushButton>(w, "cmdOK")->click();
        QCOMPARE(rec.count(), 1);
        QVERIFY2(rec.lastText().startsWith(QStringLiteral("读取操作员数据失败！\n")),
                 qPrintable(rec.lastText()));
        QVERIFY(!Platform::isLoaded<frmMain>());
    }

    // Only blanks are cut from what is typed: a tab or a full-width space belongs to the code or password.
    void onlyBlanksAreTrimmed_data() {
        // Each row: what is typed as code and password, and the operator id expected to log in.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("user"); // 0: refused
        // Blanks around both are cut, so this row logs in operator 7, while a trailing tab or
        // full-width space stays part of the password and its hash no longer matches.
        QTest::newRow("blanks around") << " clerk "
                                       << " pw " << 7;
        QTest::newRow("tab after password") << "clerk"
                                            << "pw\t" << 0;
        QTest::newRow("full-width space after password") << "clerk" << QStringLiteral("pw\u3000") << 0;
        QTest::newRow("full-width space after code") << QStringLiteral("clerk\u3000") << "pw" << 0;
        QTest::newRow("tab before code") << "\tclerk"
                                         << "pw" << 0;
        // Operator 8 was stored with a tab in the code and a full-width space in the password, so
        // only the exact text logs in.
        QTest::newRow("stored with a tab and a full-width space")
            << "tab\tcode" << QStringLiteral("p\u3000") << 8;
        QTest::newRow("the same without them") << "tab\tcode"
                                               << "p" << 0;
    }
    void onlyBlanksAreTrimmed() {
        QFETCH(QString, code);
        QFETCH(QString, password);
        QFETCH(int, user);
        Platform::MsgBoxRecorder rec;
        frmLogin* w = load();
        // Both operators are added with bound parameters and hashed passwords in the form's own
        // database before anything is typed.
        cnnMain.execute(
            QStringLiteral("INSERT INTO USERS (USER_ID, GROUP_ID, USER_CODE, USER_NAME, USER_PASS) "
                           "VALUES (7, 2, 'clerk', '职员', ?), (8, 2, ?, '制表', ?)"),
            {Platform::hashPassword(QStringLiteral("pw")), QStringLiteral("tab\tcode"),
             Platform::hashPassword(QStringLiteral("p\u3000"))});
        auto* box = child<QLineEdit>(w, "txtUseCode");
        box->setText(code);
        enter(box);
        child<QLineEdit>(w, "txtPassword")->setText(password);
        enter(child<QLineEdit>(w, "txtPassword"));
        // The main window loads exactly when a login is expected, and then the id must match.
        QCOMPARE(Platform::isLoaded<frmMain>(), user != 0);
        if (user != 0) QCOMPARE(intUserId, user);
    }

    // The password change keeps a tab that ends the new password, and Enter on its focused OK confirms it.
    void passwordChangeByEnter() {
        Platform::MsgBoxRecorder rec;
        load();
        RightsFixture::loginAs(1);
        // The callback runs on the dialog shown modally below and answers it; the old password is
        // a single blank, which stands for the empty administrator password once trimmed.
        Platform::ModalDriver driver([](QWidget* w) {
            auto* d = qobject_cast<frmChangePassword*>(w);
            QVERIFY(d);
            d->txtOldPassword->setText(QStringLiteral(" "));
            d->txtNewPassword->setText(QStringLiteral("n1\t"));
            d->txtReEnterPassword->setText(QStringLiteral("n1\t"));
            auto* ok = child<QPushButton>(d, "cmdOk");
            ok->setFocus();
            QTest::keyClick(ok, Qt::Key_Return);
        });
        Platform::showModal(Platform::form<frmChangePassword>());
        QCOMPARE(rec.lastText(), QStringLiteral("修改密码成功！"));
        const QString hash =
            cnnMain.query(QStringLiteral("SELECT USER_PASS FROM USERS WHERE USER_ID=1")).value(0).toString();
        // The stored hash matches the new password only with its tab.
        QVERIFY(Platform::verifyPassword(QStringLiteral("n1\t"), hash));
        QVERIFY(!Platform::verifyPassword(QStringLiteral("n1"), hash));
    }

    // The button does not trim the code the way Enter does: " admin" is refused with the
    // wrong-password message and nobody logs in.
    void buttonLooksUpUntrimmed() {
        Platform::MsgBoxRecorder rec;
        frmLogin* w = load();
        child<QLineEdit>(w, "txtUseCode")->setText(QStringLiteral(" admin"));
        child<QPushButton>(w, "cmdOK")->click();
        QCOMPARE(rec.lastText(), QStringLiteral("密码输入有误！"));
        QCOMPARE(intUserId, 0);
    }

    // Each row puts SQL text in the code, the password or both.
    void injection_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("password");
        QTest::newRow("code") << "' OR '1'='1"
                              << "";
        QTest::newRow("password") << "admin"
                                  << "' OR '1'='1";
        QTest::newRow("both") << "' OR '1'='1"
                              << "' OR '1'='1";
        QTest::newRow("comment") << "admin'--"
                                 << "x";
        QTest::newRow("statement") << "a'; DELETE FROM USERS; --"
                                   << "x";
    }
    void injection() {
        QFETCH(QString, code);
        QFETCH(QString, password);
        Platform::MsgBoxRecorder rec;
        frmLogin* w = load();
        child<QLineEdit>(w, "txtUseCode")->setText(code);
        child<QLineEdit>(w, "txtPassword")->setText(password);
        child<QPushButton>(w, "cmdOK")->click();
        // Every row is refused like an ordinary wrong password; USERS still holds its single
        // delivered row, so no injected statement ran.
        QCOMPARE(rec.lastText(), QStringLiteral("密码输入有误！"));
        QVERIFY(!Platform::isLoaded<frmMain>());
        QCOMPARE(cnnMain.query(QStringLiteral("SELECT * FROM USERS")).recordCount(), 1);
    }

    void identityComesFromTheCheckedRow() {
        Platform::MsgBoxRecorder rec;
        frmLogin* w = load();
        // A second operator with the same code cannot exist.
        QVERIFY_THROWS_EXCEPTION(
            Platform::DbError,
            cnnMain.execute(QStringLiteral("INSERT INTO USERS (USER_ID, GROUP_ID, USER_CODE, "
                                           "USER_NAME, USER_PASS) VALUES (2, 2, 'admin', 'x', 'x')")));
        // A second group and an operator in it whose password is "pw".
        cnnMain.execute(QStringLiteral("INSERT INTO USERGROUP (GROUP_ID, GROUP_NAME) VALUES (5, 'clerks')"));
        cnnMain.execute(
            QStringLiteral("INSERT INTO USERS (USER_ID, GROUP_ID, USER_CODE, USER_NAME, USER_PASS) "
                           "VALUES (7, 5, 'clerk', '职员', ?)"),
            {Platform::hashPassword(QStringLiteral("pw"))});
        auto* code = child<QLineEdit>(w, "txtUseCode");
        auto* pass = child<QPushButton>(w, "cmdOK");
        code->setText(QStringLiteral("clerk"));
        // Enter looks up the clerk; that lookup fixes which operator the button checks.
        enter(code);
        // The button checks the code of the earlier lookup, not the one typed since.
        code->setText(QStringLiteral("admin"));
        child<QLineEdit>(w, "txtPassword")->setText(QString());
        pass->click();
        // The empty password would be the administrator's, but the checked row is the clerk's, so
        // it is refused.
        QCOMPARE(rec.lastText(), QStringLiteral("密码输入有误！"));
        // Blanks around the password are cut, so this matches the clerk's "pw".
        child<QLineEdit>(w, "txtPassword")->setText(QStringLiteral(" pw "));
        pass->click();
        QCOMPARE(intUserId, 7);
        QCOMPARE(intGroupId, 5);
        QCOMPARE(child<QLineEdit>(w, "txtPassword")->text(), QString()); // not kept after the check
    }

    void cancelEndsWithoutMainWindow() {
        Platform::ModalDriver driver(
            [](QWidget* w) { QVERIFY(Platform::ModalDriver::click(w, QStringLiteral("cmdCancel"))); });
        // Main() returns false when the login is cancelled.
        QVERIFY(!Main());
        // Deferred deletes are flushed so the cancelled login form is really gone before isLoaded
        // is asked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!Platform::isLoaded<frmLogin>());
        QVERIFY(!Platform::isLoaded<frmMain>());
    }

    void exitUnloadsEverything() {
        bool ended = false;
        // Records the end of the program instead of quitting, so fnExitSystem can be checked.
        fnSetEndProgram([&ended] { ended = true; });
        Platform::ModalDriver driver([](QWidget* w) {
            w->findChild<QLineEdit*>(QStringLiteral("txtUseCode"))->setText(QStringLiteral("admin"));
            QVERIFY(Platform::ModalDriver::click(w, QStringLiteral("cmdOK")));
        });
        // The driver fills the code and clicks OK in the modal login; with the empty password that
        // logs the administrator in and Main() returns true.
        QVERIFY(Main());
        QVERIFY(cnnMain.isOpen());
        // Exiting must call the end hook, close the connection and unload every form.
        fnExitSystem();
        QVERIFY(ended);
        QVERIFY(!cnnMain.isOpen());
        QVERIFY(Platform::loadedForms().isEmpty());
        // Put back to a no-op because the hook captures a local variable that goes out of scope.
        fnSetEndProgram([] {});
    }
};

QTEST_MAIN(tst_login)
#include "tst_login.moc"
