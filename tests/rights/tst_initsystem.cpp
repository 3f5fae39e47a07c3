/*
 * Tests the system initialisation window against each database engine. The test fills sample rows
 * and report files, then snapshots a fixed set of tables so a whole-database "nothing changed"
 * check is one map comparison. It presses the start button through three outcomes: a No answer, a
 * commit blocked by a deferred foreign key, and a successful run. For each it checks which tables
 * are emptied, which code rows and files survive, and that the code-name maps are rebuilt. The
 * other tests reach the window from the system menu and show that it refuses to open or start for
 * any operator but 1, or when operator 1's code was changed from another connection.
 */
#include "RightsFixture.h"
#include "shell/frmInitSystem.h"
#include "shell/frmMain.h"
#include "shell/mdlCodesMap.h"
#include "shell/mdlRule.h"

#include "ui/MsgBox.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

using namespace MirtManage;
using namespace RightsFixture;

namespace {
// The tables compared before and after each press; AUDIT, created later, is deliberately outside
// this list.
const char* const kTables[] = {"MIRTPEOPLE", "PEOPLETURN", "GZKQ",      "BXQK",       "GRIGHT",
                               "USERS",      "USERGROUP",  "CODES",     "MODULES",    "FUNCTIONS",
                               "MONTHDATE",  "MAPFIELD",   "GZ_STRUCT", "COMPANYINFO"};

// Maps each table name to all its rows as rows() returns them, so two snapshots compare equal only
// if every listed table reads the same.
QMap<QString, QStringList> snapshot() {
    QMap<QString, QStringList> all;
    for (const char* t : kTables)
        all.insert(QString::fromLatin1(t),
                   rows(QStringLiteral("SELECT * FROM %1").arg(QString::fromLatin1(t))));
    return all;
}

// Used as a ModalDriver callback: clicks the window's cmdStart control and reports whether that
// control was found and clicked.
bool ModalDriverClickStart(QWidget* w) {
    return Platform::ModalDriver::click(w, QStringLiteral("cmdStart"));
}

// Creates missing parent folders first, since the report paths are nested; QVERIFY inside this
// helper returns from the helper and marks the running test failed.
void writeFile(const QString& path) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}

// Sample data in every table the initialisation empties, and filled forms beside other files.
void fillSampleData(const TestSupport::TempHome& home) {
    addGroup3();
    // Group 3's single grant; the initialisation test expects GRIGHT to lose exactly one row,
    // namely this one.
    grant(3, QStringLiteral("frmChangePassword"), QStringLiteral("cmdOk"));
    exec(QStringLiteral("INSERT INTO MIRTPEOPLE (ID,XM,YXX) VALUES (1,'张三',0),(2,'李四',0)"));
    exec(QStringLiteral("INSERT INTO PEOPLETURN (ID,PEOPLE_ID,DEPARTMENT_ID) VALUES (1,1,2)"));
    exec(QStringLiteral("INSERT INTO GZKQ (PEOPLEID,MONEYYEAR,MONEY1) VALUES (1,2024,1500)"));
    exec(QStringLiteral("INSERT INTO BXQK (ID,RY_ID,CB_YEAR) VALUES (1,1,2024)"));
    // The .cll and .CLL files under reportupload are the filled forms expected to disappear, in
    // either letter case; readme.txt and the file under report must survive.
    for (const char* f : {"reportupload/qyjbqk/2024.cll", "reportupload/jmssyqk/2024/03.CLL",
                          "reportupload/readme.txt", "report/template.cll"})
        writeFile(home.file(QString::fromLatin1(f)));
}
} // namespace

class tst_initsystem : public QObject {
    Q_OBJECT

    static frmInitSystem* open() {
        // Returns null when the window never becomes active, so every caller checks the pointer
        // before pressing anything.
        frmInitSystem* w = Platform::form<frmInitSystem>();
        w->show();
        w->activateWindow();
        return QTest::qWaitForWindowActive(w) ? w : nullptr;
    }

private slots:
    // One data row per available engine; MIRT_FETCH_ENGINE reads it back as kind.
    void initialisation_data() { TestSupport::addEngineRows(); }
    void initialisation() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        fillSampleData(s.home);
        fnSetCodesMap();
        // Precondition for the final check: the department map must hold more than the heading
        // entry, so its shrinking to "0" proves a rebuild.
        QVERIFY(colBM.size() > 1);
        const QMap<QString, QStringList> before = snapshot();

        Platform::MsgBoxRecorder rec;
        frmInitSystem* w = open();
        QVERIFY(w);
        QCOMPARE(rec.count(), 0);

        // No: nothing happens.
        rec.answer(Platform::MsgNo);
        // The recorder answers No to the confirmation, so the button keeps its idle caption and no
        // table changes.
        w->cmdStart->click();
        QCOMPARE(rec.lastText(), QStringLiteral("确定要初始化系统吗？"));
        QCOMPARE(w->cmdStart->text(), QStringLiteral("开始初始化数据....."));
        QCOMPARE(snapshot(), before);

        // The commit fails (a deferred reference to operator 2): no table and no file changes.
        exec(QStringLiteral(
            "CREATE TABLE AUDIT (USER_ID INTEGER REFERENCES USERS (USER_ID) DEFERRABLE INITIALLY "
            "DEFERRED)"));
        // The deferred reference to operator 2 is checked only at commit, once the initialisation
        // has deleted that operator, so the whole transaction fails at the end.
        exec(QStringLiteral("INSERT INTO AUDIT (USER_ID) VALUES (2)"));
        const QMap<QString, QStringList> blocked = snapshot();
        w->cmdStart->click();
        QVERIFY(rec.lastText().startsWith(QStringLiteral("初始化数据失败：失败原因:")));
        QCOMPARE(rec.messages().last().icon, int(Platform::MsgExclamation));
        QCOMPARE(snapshot(), blocked);
        // A failed commit must also leave the report files in place, so the files are removed only
        // after the database work succeeds.
        QVERIFY(QFile::exists(s.home.file(QStringLiteral("reportupload/qyjbqk/2024.cll"))));
        QVERIFY(Platform::isLoaded<frmInitSystem>());
        // After the failure the window stays loaded, its caption stays on the busy text and the
        // wait cursor is restored.
        QCOMPARE(w->cmdStart->text(), QStringLiteral("正在初始化数据，请稍等...."));
        QVERIFY(!QGuiApplication::overrideCursor());

        // Pressed again once the cause is gone.
        exec(QStringLiteral("DROP TABLE AUDIT"));
        // The same window is pressed again without reopening; success unloads it.
        w->cmdStart->click();
        QCOMPARE(rec.lastText(), QStringLiteral("初始化数据完成！"));
        QVERIFY(!Platform::isLoaded<frmInitSystem>());
        QVERIFY(!QGuiApplication::overrideCursor());

        const QMap<QString, QStringList> after = snapshot();
        for (const char* t : {"MIRTPEOPLE", "PEOPLETURN", "GZKQ", "BXQK"})
            QVERIFY2(after.value(QString::fromLatin1(t)).isEmpty(), t);
        QCOMPARE(rows(QStringLiteral("SELECT USER_ID FROM USERS")), QStringList{"1"});
        QCOMPARE(rows(QStringLiteral("SELECT GROUP_ID FROM USERGROUP")), QStringList{"2"});
        QCOMPARE(after.value("GRIGHT"), rows(QStringLiteral("SELECT * FROM GRIGHT WHERE GROUP_ID=2")));
        // Only group 2's grants remain, and their number is the old count minus group 3's one
        // grant from fillSampleData.
        QCOMPARE(after.value("GRIGHT").size(), before.value("GRIGHT").size() - 1);
        // For each of these code types only the row with code id 0 must remain.
        for (int type : {8, 9, 10, 11, 12, 13, 16, 17})
            QCOMPARE(rows(QStringLiteral("SELECT CODE_ID FROM CODES WHERE CODE_TYPE=?"), {type}),
                     QStringList{"0"});
        for (const char* t : {"MODULES", "FUNCTIONS", "MONTHDATE", "MAPFIELD", "GZ_STRUCT", "COMPANYINFO"})
            QCOMPARE(after.value(QString::fromLatin1(t)), before.value(QString::fromLatin1(t)));
        // Rebuilds the expected CODES table from the old rows: a row is kept when its second field
        // is "0" or its first field, the type, is outside the emptied list. For example "8|0|…"
        // and "3|5|…" are kept, while "8|5|…" is dropped.
        QStringList keptCodes;
        for (const QString& row : before.value("CODES")) {
            const int type = row.section(QLatin1Char('|'), 0, 0).toInt();
            if (row.section(QLatin1Char('|'), 1, 1) == QLatin1String("0") ||
                !QList<int>{8, 9, 10, 11, 12, 13, 16, 17}.contains(type))
                keptCodes << row;
        }
        QCOMPARE(after.value("CODES"), keptCodes);

        // The filled forms are gone; their folders, other files and everything outside stay.
        QVERIFY(!QFile::exists(s.home.file(QStringLiteral("reportupload/qyjbqk/2024.cll"))));
        QVERIFY(!QFile::exists(s.home.file(QStringLiteral("reportupload/jmssyqk/2024/03.CLL"))));
        // Files inside the year folder are removed, but the folder itself is left in place.
        QVERIFY(QDir(s.home.file(QStringLiteral("reportupload/jmssyqk/2024"))).exists());
        QVERIFY(QFile::exists(s.home.file(QStringLiteral("reportupload/readme.txt"))));
        QVERIFY(QFile::exists(s.home.file(QStringLiteral("report/template.cll"))));

        // The code-name maps were rebuilt: only the heading row of a department is left.
        QCOMPARE(colBM.keys(), QList<QString>{"0"});
        QVERIFY(colMZ.size() > 1);
    }

    // The system menu's last item leads operator 1 there; any other operator neither sees nor reaches it.
    void menuRoute() {
        Session s(Platform::DbSqlite);
        // The same route is walked for operator 1 and operator 2; intUserId is set before the main
        // window is built so its menu reflects that operator.
        for (int user : {1, 2}) {
            intUserId = user;
            frmMain* main = Platform::form<frmMain>();
            const QList<QAction*> items = main->findChild<QMenu*>(QStringLiteral("mnuSystem"))->actions();
            QAction* item = items.last();
            QCOMPARE(item->objectName(), QStringLiteral("mnuXtcsh"));
            QCOMPARE(item->text(), QStringLiteral("系统初始化"));
            QCOMPARE(item->isVisible(), user == 1);
            Platform::MsgBoxRecorder rec;
            rec.answer(Platform::MsgNo);
            // The callback clicks start in whatever modal window appears; shown() then lists the
            // windows that actually appeared, and that list is empty for operator 2.
            Platform::ModalDriver driver([](QWidget* w) { QVERIFY(ModalDriverClickStart(w)); });
            item->trigger();
            QCOMPARE(driver.shown(),
                     user == 1 ? QStringList{QStringLiteral("MirtManage::frmInitSystem")} : QStringList());
            // Behind the window's own question: No leaves everything as it was.
            QCOMPARE(rec.count(), user == 1 ? 1 : 0);
            if (user == 1) QCOMPARE(rec.lastText(), QStringLiteral("确定要初始化系统吗？"));
            // With No answered, code type 8 still has more than one row, so nothing was emptied.
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CODES WHERE CODE_TYPE=8")) > 1, true);
            // Windows are destroyed and their deferred deletions flushed so the next operator's
            // pass does not reuse this pass's main window.
            Platform::destroyAllForms();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // Operator 1 whose code another clerk changed since the login: the window refuses to open, and a
    // window already open refuses the start, with the operator message; nothing is emptied.
    void operatorChangedElsewhere_data() { TestSupport::addEngineRows(); }
    void operatorChangedElsewhere() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        fillSampleData(s.home);
        // A second connection stands for another clerk and changes operator 1's USERS row outside
        // the session.
        Platform::Connection other;
        MIRT_NOTHROW(other.open(strConnection));
        const auto setCode = [&](const QString& code) {
            MIRT_NOTHROW(
                other.execute(QStringLiteral("UPDATE USERS SET USER_CODE=? WHERE USER_ID=1"), {code}));
        };
        // The login's code is remembered so the second half can restore it and let the window
        // open.
        const QString code = strUserCode;
        setCode(QStringLiteral("boss"));
        const QMap<QString, QStringList> before = snapshot();
        Platform::MsgBoxRecorder rec;
        frmInitSystem* refused = Platform::form<frmInitSystem>();
        refused->show();
        refused->activateWindow();
        // The window refuses while it is being shown and unloads itself; QTRY_VERIFY polls until
        // it is gone.
        QTRY_VERIFY(!Platform::isLoaded<frmInitSystem>());
        QCOMPARE(rec.count(), 1);
        QCOMPARE(rec.lastText(), kOperatorChanged);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // With the code restored the window opens silently, and it is changed again only
        // afterwards, so the refusal must come from the start press itself.
        setCode(code);
        rec.clear();
        frmInitSystem* w = open();
        QVERIFY(w);
        QCOMPARE(rec.count(), 0);
        setCode(QStringLiteral("boss"));
        w->cmdStart->click();
        QCOMPARE(rec.count(), 1);
        QCOMPARE(rec.lastText(), kOperatorChanged);
        QCOMPARE(snapshot(), before);
        QVERIFY(QFile::exists(s.home.file(QStringLiteral("reportupload/qyjbqk/2024.cll"))));
    }

    void onlyOperatorOne() {
        Session s(Platform::DbSqlite);
        fillSampleData(s.home);
        // Operator 2 is set directly without a login; the window alone must refuse, before
        // anything is emptied.
        intUserId = 2;
        const QMap<QString, QStringList> before = snapshot();
        Platform::MsgBoxRecorder rec;
        frmInitSystem* w = Platform::form<frmInitSystem>();
        w->show();
        w->activateWindow();
        QTRY_VERIFY(!Platform::isLoaded<frmInitSystem>());
        QCOMPARE(rec.count(), 1);
        QCOMPARE(rec.lastText(), QStringLiteral("你没有权限设置此功能!"));
        QCOMPARE(snapshot(), before);
        QVERIFY(QFile::exists(s.home.file(QStringLiteral("reportupload/qyjbqk/2024.cll"))));
    }
};

QTEST_MAIN(tst_initsystem)
#include "tst_initsystem.moc"
