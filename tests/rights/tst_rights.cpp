/*
 * Tests the rights layer against each database engine. fnCheckRight enables exactly the granted
 * command buttons and toolbar keys of one window, and fnRegisterModule writes a window's controls
 * into MODULES and FUNCTIONS in one transaction that is undone whole on failure. fnRegisterList
 * must match the delivered catalogue for every guarded window. The probe windows declared here
 * supply each kind of control these functions look at: captioned, uncaptioned and hidden keys,
 * exit keys in three spellings, nested and hidden buttons, a button with no name, and a hosted
 * window with its own controls. Further tests show that a session re-checks its operator and
 * grants on every press, and they exercise the password change dialog.
 */
#include "DisplayGrid/DisplayGrid.h"
#include "PeopleFixture.h"
#include "RightsFixture.h"
#include "personnel/frmPeople.h"
#include "personnel/frmPeopleModify.h"
#include "reports/frmPeopleHmc.h"
#include "reports/frmPreview.h"
#include "reports/frmReportQkyb.h"
#include "reports/frmReportRsyb.h"
#include "reports/frmReportUpdateSelect.h"
#include "reports/frmReportUpload.h"
#include "reports/frmReportView.h"
#include "reports/frmReportYearSelect.h"
#include "reports/frmTotalChart.h"
#include "salary/frmBxqk.h"
#include "salary/frmMoney.h"
#include "salary/frmMoneyDetail.h"
#include "salary/frmMoneyStruct.h"
#include "settings/frmCodes.h"
#include "settings/frmCompanyInfo.h"
#include "settings/frmMapFieldSturcture.h"
#include "settings/frmRetireAge.h"
#include "settings/frmWarning.h"
#include "shell/frmChangePassword.h"
#include "shell/frmMain.h"
#include "shell/frmUser.h"
#include "shell/mdlCodesMap.h"
#include "shell/mdlRule.h"

#include "ui/KeyedToolBar.h"
#include "ui/MsgBox.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>
#include <functional>

using namespace MirtManage;
using namespace RightsFixture;
using Platform::KeyedToolBar;

// A window hosted inside another one: its controls belong to it alone.
class frmRightsGuest : public QWidget, public Platform::FormBase {
    Q_OBJECT
public:
    // Its single button has the same name as the probe's, so a check on the probe that reached
    // into this hosted window would be visible.
    frmRightsGuest() {
        auto* ok = new QPushButton(QStringLiteral("确定"), this);
        ok->setObjectName(QStringLiteral("cmdOK"));
    }
};

// A guarded window with every kind of control the check and the registration look at.
class frmRightsProbe : public QDialog, public Platform::FormBase {
    Q_OBJECT
public:
    // The window's tag "probe" is what registration stores as the module description, and the
    // title becomes the module name.
    frmRightsProbe() {
        setWindowTitle(QStringLiteral("探针窗口"));
        Platform::setTag(this, QStringLiteral("probe"));
        auto* layout = new QVBoxLayout(this);
        Toolbar1 = new KeyedToolBar(this);
        Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
        // "New" carries the tag tagNew, which registration stores as the function's fourth field.
        Toolbar1->addButton(QStringLiteral("New"), QStringLiteral("新增"), {}, {}, QStringLiteral("tagNew"));
        // Of the keys that follow, only Exchange_JKCJ is registered; the separator, the
        // uncaptioned key, the hidden key and all three exit spellings stay out of the catalogue.
        Toolbar1->addSeparatorButton();
        Toolbar1->addButton(QStringLiteral("Exchange_JKCJ"), QStringLiteral("转换"));
        Toolbar1->addButton(QStringLiteral("NoCaption"), QString());
        Toolbar1->addButton(QStringLiteral("Hidden"), QStringLiteral("隐藏"));
        Toolbar1->setButtonVisible(QStringLiteral("Hidden"), false);
        Toolbar1->addButton(QStringLiteral("exit"), QStringLiteral("小写退出"));
        Toolbar1->addButton(QStringLiteral("EXIT"), QStringLiteral("大写退出"));
        Toolbar1->addButton(QStringLiteral("Exit"), QStringLiteral("退出"));
        layout->addWidget(Toolbar1);
        // cmdInner sits inside a plain container rather than directly on the window, yet it is
        // still both registered and checked.
        auto* frame = new QWidget(this);
        auto* inner = new QPushButton(QStringLiteral("内部"), frame);
        inner->setObjectName(QStringLiteral("cmdInner"));
        layout->addWidget(frame);
        // cmdHidden is hidden below: first registration omits it and a later one adds it once
        // shown, while the rights check handles it either way.
        for (const char* name : {"cmdOK", "cmdCancel", "cmdHidden"}) {
            auto* b = new QPushButton(QString::fromLatin1(name), this);
            b->setObjectName(QString::fromLatin1(name));
            layout->addWidget(b);
        }
        // The caption with its accelerator marker and the tag tagOK are stored unchanged in the
        // catalogue row of cmdOK.
        findChild<QPushButton*>(QStringLiteral("cmdOK"))->setText(QStringLiteral("确定(&O)"));
        Platform::setTag(findChild<QPushButton*>(QStringLiteral("cmdOK")), QStringLiteral("tagOK"));
        findChild<QPushButton*>(QStringLiteral("cmdHidden"))->hide();
        layout->addWidget(new QPushButton(QStringLiteral("无名"), this)); // not a command button of ours
        // The guest is obtained as a form of its own and then reparented into the probe, so its
        // cmdOK is a descendant here but belongs to another window.
        guest = Platform::form<frmRightsGuest>();
        guest->setParent(this);
        layout->addWidget(guest);
    }
    // Passed to fnRegisterModule and fnCheckRight tests as the probe's toolbar; its keys are
    // addressed by string.
    KeyedToolBar* Toolbar1;
    frmRightsGuest* guest;
    // findChild searches all descendants, so this also finds cmdInner inside its container.
    QPushButton* button(const char* name) { return findChild<QPushButton*>(QString::fromLatin1(name)); }
};

// Never registered before; used to show that a failed first registration adds no window.
class frmRightsFresh : public QDialog, public Platform::FormBase {
    Q_OBJECT
public:
    // The command button and the toolbar key share the name cmdOK; with a unique index on module
    // and function code, the second FUNCTIONS insert fails.
    frmRightsFresh() {
        auto* b = new QPushButton(QStringLiteral("确定"), this);
        b->setObjectName(QStringLiteral("cmdOK"));
        Toolbar1 = new KeyedToolBar(this);
        Toolbar1->addButton(QStringLiteral("cmdOK"), QStringLiteral("同名"));
    }
    KeyedToolBar* Toolbar1;
};

// The guarded windows that exist, each with the toolbar it passes when it registers. A new guarded window
// adds its line here, so its buttons and the delivered catalogue cannot drift apart.
struct GuardedWindow {
    // The module code expected both from fnFormName of the opened window and in the delivered
    // FUNCTIONS rows.
    const char* code;
    // Builds the window and returns it with the toolbar handed to registration; null means the
    // window registers only its command buttons.
    std::function<std::pair<QWidget*, KeyedToolBar*>()> open;
};
// Built once on first use and shared by later calls.
static const QList<GuardedWindow>& guardedWindows() {
    static const QList<GuardedWindow> windows = {
        {"frmChangePassword",
         [] { return std::pair<QWidget*, KeyedToolBar*>(Platform::form<frmChangePassword>(), nullptr); }},
        {"frmUser",
         [] {
             return std::pair<QWidget*, KeyedToolBar*>(Platform::form<frmUser>(),
                                                       Platform::form<frmUser>()->Toolbar1);
         }},
        {"frmTotalChart",
         [] {
             return std::pair<QWidget*, KeyedToolBar*>(Platform::form<frmTotalChart>(),
                                                       Platform::form<frmTotalChart>()->Toolbar1);
         }},
        {"frmMoneyStruct",
         [] {
             return std::pair<QWidget*, KeyedToolBar*>(Platform::form<frmMoneyStruct>(),
                                                       Platform::form<frmMoneyStruct>()->Toolbar1);
         }},
        {"frmBxqk",
         [] {
             return std::pair<QWidget*, KeyedToolBar*>(Platform::form<frmBxqk>(),
                                                       Platform::form<frmBxqk>()->Toolbar1);
         }},
        {"frmCodes",
         [] {
             return std::pair<QWidget*, KeyedToolBar*>(Platform::form<frmCodes>(),
                                                       Platform::form<frmCodes>()->Toolbar1);
         }},
        {"frmPeopleModify",
         [] {
             return std::pair<QWidget*, KeyedToolBar*>(Platform::form<frmPeopleModify>(),
                                                       Platform::form<frmPeopleModify>()->Toolbar1);
         }},
        {"frmMoney",
         [] {
             // The recorder stays alive while the form is built, so the message shown during
             // loading is captured instead of blocking.
             Platform::MsgBoxRecorder quiet; // loading tells about a month without a period
             return std::pair<QWidget*, KeyedToolBar*>(Platform::form<frmMoney>(), nullptr);
         }},
        {"frmMoneyDetail",
         [] {
             return std::pair<QWidget*, KeyedToolBar*>(Platform::form<frmMoneyDetail>(),
                                                       Platform::form<frmMoneyDetail>()->Toolbar1);
         }},
        {"frmCompanyInfo",
         [] { return std::pair<QWidget*, KeyedToolBar*>(Platform::form<frmCompanyInfo>(), nullptr); }},
        {"frmWarning",
         [] { return std::pair<QWidget*, KeyedToolBar*>(Platform::form<frmWarning>(), nullptr); }},
        {"frmRetireAge",
         [] { return std::pair<QWidget*, KeyedToolBar*>(Platform::form<frmRetireAge>(), nullptr); }},
        {"frmPreview",
         [] {
             return std::pair<QWidget*, KeyedToolBar*>(Platform::form<frmPreview>(),
                                                       Platform::form<frmPreview>()->Toolbar1);
         }},
        {"frmMapFieldSturcture",
         [] { return std::pair<QWidget*, KeyedToolBar*>(Platform::form<frmMapFieldSturcture>(), nullptr); }},
        {"frmReportRsyb",
         [] { return std::pair<QWidget*, KeyedToolBar*>(Platform::form<frmReportRsyb>(), nullptr); }},
        {"frmReportYearSelect",
         [] { return std::pair<QWidget*, KeyedToolBar*>(Platform::form<frmReportYearSelect>(), nullptr); }},
        {"frmPeopleHmc",
         [] { return std::pair<QWidget*, KeyedToolBar*>(Platform::form<frmPeopleHmc>(), nullptr); }},
        {"frmReportUpdateSelect",
         [] { return std::pair<QWidget*, KeyedToolBar*>(Platform::form<frmReportUpdateSelect>(), nullptr); }},
        {"frmReportUpload",
         [] {
             return std::pair<QWidget*, KeyedToolBar*>(Platform::form<frmReportUpload>(),
                                                       Platform::form<frmReportUpload>()->Toolbar1);
         }},
        {"frmReportView",
         [] {
             return std::pair<QWidget*, KeyedToolBar*>(Platform::form<frmReportView>(),
                                                       Platform::form<frmReportView>()->Toolbar1);
         }},
        {"frmPeople",
         [] {
             // The personnel list registers the main window's toolbar, not one of its own.
             return std::pair<QWidget*, KeyedToolBar*>(Platform::form<frmPeople>(),
                                                       Platform::form<frmMain>()->Toolbar1());
         }},
        {"frmReportQkyb",
         [] { return std::pair<QWidget*, KeyedToolBar*>(Platform::form<frmReportQkyb>(), nullptr); }},
    };
    return windows;
}

class tst_rights : public QObject {
    Q_OBJECT

    static QStringList catalogue(const QString& code) {
        // Each row holds type, code, caption and tag for one function of the module.
        return rows(QStringLiteral(
                        "SELECT FUNC_TYPE,FUNC_CODE,FUNC_NAME,FUNC_DESC FROM FUNCTIONS WHERE MODULE_CODE=?"),
                    {code});
    }
    // Formats each listed function as type|code|caption|tag and sorts the list, so comparisons do
    // not depend on control order.
    static QStringList listed(QWidget* w, KeyedToolBar* tlb) {
        QStringList out;
        for (const RightFunction& f : fnRegisterList(w, tlb))
            out << QStringList{f.type, f.code, f.caption, f.tag}.join(QLatin1Char('|'));
        out.sort();
        return out;
    }
    // The probe gets MODULE_ID 90 directly, and the session test's replacement rows grant module
    // 90 by that number.
    static void registerProbe(int group, const QStringList& funcs) {
        exec(QStringLiteral("INSERT INTO MODULES (MODULE_ID,MODULE_CODE,MODULE_NAME,MODULE_DESC,DLL_VALUE) "
                            "VALUES (90,'frmRightsProbe','探针窗口','','')"));
        for (const QString& f : funcs)
            grant(group, QStringLiteral("frmRightsProbe"), f);
    }

private slots:
    void checkEnablesExactlyTheGrantedButtons_data() { TestSupport::addEngineRows(); }
    void checkEnablesExactlyTheGrantedButtons() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        addGroup3();
        // cmdCancel, New and the exit keys are left ungranted, so the check must disable them.
        registerProbe(3, {"cmdOK", "cmdInner", "cmdHidden", "Exchange_JKCJ"});
        loginAs(2);
        auto* w = Platform::form<frmRightsProbe>();
        // Exit and the guest's cmdOK are disabled beforehand to show the check leaves them as they
        // were.
        w->Toolbar1->setButtonEnabled(QStringLiteral("Exit"), false);
        w->guest->findChild<QPushButton*>(QStringLiteral("cmdOK"))->setEnabled(false);

        Platform::MsgBoxRecorder rec;
        QVERIFY(fnCheckRight(w, 3));
        QCOMPARE(rec.count(), 0);
        QVERIFY(w->button("cmdOK")->isEnabled());
        QVERIFY(!w->button("cmdCancel")->isEnabled());
        QVERIFY(w->button("cmdInner")->isEnabled());  // inside a container
        QVERIFY(w->button("cmdHidden")->isEnabled()); // invisible, still handled
        QVERIFY(!w->Toolbar1->isButtonEnabled(QStringLiteral("New")));
        QVERIFY(w->Toolbar1->isButtonEnabled(QStringLiteral("Exchange_JKCJ")));
        QVERIFY(!w->Toolbar1->isButtonEnabled(QStringLiteral("exit"))); // "exit" is not "Exit"
        QVERIFY(!w->Toolbar1->isButtonEnabled(QStringLiteral("EXIT")));
        QVERIFY(!w->Toolbar1->isButtonEnabled(QStringLiteral("Exit"))); // untouched: stays as it was
        QVERIFY(!w->guest->findChild<QPushButton*>(QStringLiteral("cmdOK"))->isEnabled()); // another window's

        // Granting the lower-case "exit" enables only that exact spelling, because key matching is
        // case sensitive.
        grant(3, QStringLiteral("frmRightsProbe"), QStringLiteral("exit"));
        QVERIFY(fnCheckRight(w, 3));
        QVERIFY(w->Toolbar1->isButtonEnabled(QStringLiteral("exit")));
        QVERIFY(!w->Toolbar1->isButtonEnabled(QStringLiteral("EXIT")));

        // A group with grants for other windows only, or a window outside the catalogue: refused, untouched.
        grant(3, QStringLiteral("frmUser"), QStringLiteral("NewUser"));
        loginAs(1);
        QVERIFY(!fnCheckRight(w, 2));
        QCOMPARE(rec.count(), 1);
        QCOMPARE(rec.messages().at(0).text, QStringLiteral("对不起，你没有使用该窗口的权限!"));
        QCOMPARE(rec.messages().at(0).icon, int(Platform::MsgInformation));
        QCOMPARE(rec.messages().at(0).title, QStringLiteral("系统提示"));
        // The refused check changes no control: cmdOK keeps the state the earlier check gave it.
        QVERIFY(w->button("cmdOK")->isEnabled());
        // A window with no MODULES row is refused as well, adding the second message.
        QVERIFY(!fnCheckRight(Platform::form<frmRightsFresh>(), 2));
        QCOMPARE(rec.count(), 2);
    }

    void checkUnderAnotherName_data() { TestSupport::addEngineRows(); }
    // A bare QWidget has no module under its own name, so only the explicit name frmPeople finds
    // grants. Exit was never granted yet stays enabled, because the check leaves Exit alone.
    void checkUnderAnotherName() {
        // The personnel list checks the main window's toolbar under its own name.
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        addGroup3();
        grant(3, QStringLiteral("frmPeople"), QStringLiteral("Edit"));
        QWidget main;
        auto* bar = new KeyedToolBar(&main);
        for (const char* key : {"New", "Edit", "Exchange", "Exit"})
            bar->addButton(QString::fromLatin1(key), QString::fromLatin1(key));
        Platform::MsgBoxRecorder rec;
        loginAs(2);
        QVERIFY(!fnCheckRight(&main, 3)); // under its own name it is no guarded window
        QVERIFY(fnCheckRight(&main, 3, QStringLiteral("frmPeople")));
        QVERIFY(bar->isButtonEnabled(QStringLiteral("Edit")));
        QVERIFY(!bar->isButtonEnabled(QStringLiteral("New")));
        QVERIFY(!bar->isButtonEnabled(QStringLiteral("Exchange")));
        QVERIFY(bar->isButtonEnabled(QStringLiteral("Exit")));
        loginAs(1);
        // Group 2's delivered grants for frmPeople include New and Exchange, which group 3 lacks.
        QVERIFY(fnCheckRight(&main, 2, QStringLiteral("frmPeople"))); // the delivered grants of group 2
        QVERIFY(bar->isButtonEnabled(QStringLiteral("New")));
        QVERIFY(bar->isButtonEnabled(QStringLiteral("Exchange")));
    }

    void registration_data() { TestSupport::addEngineRows(); }
    void registration() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        const QStringList grantsBefore = rows(QStringLiteral("SELECT * FROM GRIGHT"));
        const int modulesBefore = count(QStringLiteral("SELECT COUNT(*) FROM MODULES"));
        auto* w = Platform::form<frmRightsProbe>();
        Platform::MsgBoxRecorder rec;

        // cmdCancel's caption equals its name because the button was created with its name as
        // text; the unnamed button, the guest's button and the excluded toolbar keys do not
        // appear.
        QVERIFY(fnRegisterModule(w, w->Toolbar1));
        const QStringList expected = {"BUTTON|cmdCancel|cmdCancel|", "BUTTON|cmdInner|内部|",
                                      "BUTTON|cmdOK|确定(&O)|tagOK", "TOOLBAR|Exchange_JKCJ|转换|",
                                      "TOOLBAR|New|新增|tagNew"};
        QCOMPARE(catalogue(QStringLiteral("frmRightsProbe")), expected);
        // A new module gets an id one past the count of existing rows: with 20 modules the probe
        // becomes 21.
        QCOMPARE(rows(QStringLiteral("SELECT MODULE_ID,MODULE_NAME,MODULE_DESC,DLL_VALUE FROM MODULES WHERE "
                                     "MODULE_CODE='frmRightsProbe'")),
                 QStringList{QStringLiteral("%1|探针窗口|probe|").arg(modulesBefore + 1)});

        // Again, with a caption changed at run time and a button shown: still one window, the current
        // buttons, the window's first caption.
        w->setWindowTitle(QStringLiteral("改名"));
        w->button("cmdOK")->setText(QStringLiteral("保存(&S)"));
        w->button("cmdHidden")->show();
        QVERIFY(fnRegisterModule(w, w->Toolbar1));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM MODULES WHERE MODULE_CODE='frmRightsProbe'")), 1);
        QCOMPARE(catalogue(QStringLiteral("frmRightsProbe")),
                 (QStringList{"BUTTON|cmdCancel|cmdCancel|", "BUTTON|cmdHidden|cmdHidden|",
                              "BUTTON|cmdInner|内部|", "BUTTON|cmdOK|保存(&S)|tagOK",
                              "TOOLBAR|Exchange_JKCJ|转换|", "TOOLBAR|New|新增|tagNew"}));
        QCOMPARE(rows(QStringLiteral("SELECT MODULE_NAME FROM MODULES WHERE MODULE_CODE='frmRightsProbe'")),
                 QStringList{QStringLiteral("探针窗口")});
        // With no toolbar, every TOOLBAR row of the module is removed.
        QVERIFY(fnRegisterModule(w)); // without a toolbar only the command buttons
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM FUNCTIONS WHERE MODULE_CODE='frmRightsProbe' AND "
                                      "FUNC_TYPE='TOOLBAR'")),
                 0);
        QCOMPARE(rec.count(), 0);
        QCOMPARE(rows(QStringLiteral("SELECT * FROM GRIGHT")), grantsBefore); // grants are never touched
        // Registration must close its transaction in every case, leaving the shared connection
        // outside any transaction.
        QVERIFY(!cnnMain.inTransaction());
    }

    void failedRegistrationKeepsTheCatalogue_data() { TestSupport::addEngineRows(); }
    void failedRegistrationKeepsTheCatalogue() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        auto* w = Platform::form<frmRightsProbe>();
        QVERIFY(fnRegisterModule(w, w->Toolbar1));
        const QStringList before = catalogue(QStringLiteral("frmRightsProbe"));
        const QStringList modules = rows(QStringLiteral("SELECT * FROM MODULES"));
        // A button and a toolbar key of one name now make the second FUNCTIONS row fail.
        exec(QStringLiteral("CREATE UNIQUE INDEX FUNCTIONS_ONCE ON FUNCTIONS (MODULE_ID, FUNC_CODE)"));
        w->Toolbar1->addButton(QStringLiteral("cmdOK"), QStringLiteral("同名"));

        Platform::MsgBoxRecorder rec;
        // The third argument asks for the failure message; the catalogue must read as before, so
        // the deletion of old rows was rolled back too.
        QVERIFY(!fnRegisterModule(w, w->Toolbar1, true));
        QCOMPARE(catalogue(QStringLiteral("frmRightsProbe")), before);
        // A first registration that fails leaves no MODULES row and no function rows behind.
        QVERIFY(!fnRegisterModule(Platform::form<frmRightsFresh>(),
                                  Platform::form<frmRightsFresh>()->Toolbar1, true));
        QCOMPARE(rows(QStringLiteral("SELECT * FROM MODULES")), modules); // no half-registered window
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM FUNCTIONS WHERE MODULE_CODE='frmRightsFresh'")),
                 0);
        QCOMPARE(rec.count(), 2);
        for (const Platform::MsgRecord& m : rec.messages()) {
            // Only the first line of each message is fixed; the following lines are not compared.
            QCOMPARE(m.text.section(QLatin1Char('\n'), 0, 0),
                     QStringLiteral("数据保存失败，请检验数据并重试"));
            QCOMPARE(m.icon, int(Platform::MsgExclamation));
            QCOMPARE(m.title, QStringLiteral("系统提示"));
        }
        QVERIFY(!cnnMain.inTransaction());
        // As a window is left: the same failure, no message.
        QVERIFY(!fnRegisterModule(w, w->Toolbar1));
        QCOMPARE(rec.count(), 2);
        QCOMPARE(catalogue(QStringLiteral("frmRightsProbe")), before);
        exec(QStringLiteral("DROP INDEX FUNCTIONS_ONCE"));
        // Once the index is dropped, registration succeeds, showing the connection was left usable
        // after the rollbacks.
        QVERIFY(fnRegisterModule(w, w->Toolbar1)); // the connection is usable again
    }

    void guardedWindowsMatchTheDeliveredCatalogue() {
        Session s(Platform::DbSqlite);
        for (const GuardedWindow& g : guardedWindows()) {
            const QString code = QString::fromLatin1(g.code);
            // open() returns the window and its toolbar; both are registered and checked exactly
            // as the window would do itself.
            auto [window, toolbar] = g.open();
            QCOMPARE(fnFormName(window), code);
            QStringList mine, delivered;
            for (const RightFunction& f : fnRegisterList(window, toolbar))
                mine << f.type + QLatin1Char('|') + f.code;
            mine.sort();
            delivered =
                rows(QStringLiteral("SELECT FUNC_TYPE,FUNC_CODE FROM FUNCTIONS WHERE MODULE_CODE=?"), {code});
            // An empty delivered list would make the comparison pass trivially, so each window
            // must have delivered rows.
            QVERIFY2(!delivered.isEmpty(), qPrintable(code));
            QCOMPARE(mine, delivered);
            // Group 2 can open it and use every button.
            Platform::MsgBoxRecorder rec;
            QVERIFY2(fnCheckRight(window, 2), qPrintable(code));
            // Only named buttons are required to be enabled, since unnamed ones are never
            // registered or granted.
            for (QPushButton* b : Platform::formControls<QPushButton>(window))
                if (!b->objectName().isEmpty()) QVERIFY2(b->isEnabled(), qPrintable(code + b->objectName()));
        }
    }

    // --- the session follows its operator ---

    // Another clerk changes the logged-in operator or their group: the open window's next press and the
    // next window are refused with the message, and no command runs, whatever the new rows grant.
    void sessionFollowsItsOperator_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("change");
        // Moves operator 2 away and rebuilds a group under the number 3, with all of group 2's
        // grants plus the probe's two functions; the session must still refuse, because the group
        // is no longer the one it logged in with.
        const QStringList newGroup3 = {
            "UPDATE USERS SET GROUP_ID=2 WHERE USER_ID=2",
            "DELETE FROM GRIGHT WHERE GROUP_ID=3",
            "DELETE FROM USERGROUP WHERE GROUP_ID=3",
            "INSERT INTO USERGROUP (GROUP_ID,GROUP_NAME,GROUP_DECS) VALUES (3,'新组','')",
            "INSERT INTO GRIGHT (GROUP_ID,SYS_CODE,GROUP_CODE,MODULE_ID,FUNC_CODE) SELECT 3,1,1,MODULE_ID,"
            "FUNC_CODE FROM GRIGHT WHERE GROUP_ID=2",
            "INSERT INTO GRIGHT (GROUP_ID,SYS_CODE,GROUP_CODE,MODULE_ID,FUNC_CODE) VALUES (3,1,1,90,'cmdOK')",
            "INSERT INTO GRIGHT (GROUP_ID,SYS_CODE,GROUP_CODE,MODULE_ID,FUNC_CODE) VALUES (3,1,1,90,'New')"};
        for (int kind : {int(Platform::DbSqlite), int(Platform::DbPostgres)}) {
            const char* e = kind == Platform::DbSqlite ? "sqlite" : "postgres";
            QTest::addRow("%s operator deleted", e)
                << kind << QStringList{"DELETE FROM USERS WHERE USER_ID=2"};
            QTest::addRow("%s code changed", e)
                << kind << QStringList{"UPDATE USERS SET USER_CODE='clerk2' WHERE USER_ID=2"};
            QTest::addRow("%s moved to another group", e)
                << kind << QStringList{"UPDATE USERS SET GROUP_ID=2 WHERE USER_ID=2"};
            QTest::addRow("%s group number reused", e) << kind << newGroup3;
            QTest::addRow("%s operator number reused", e)
                << kind
                << QStringList{"DELETE FROM USERS WHERE USER_ID=2",
                               "INSERT INTO USERS (USER_ID,GROUP_ID,USER_CODE,USER_NAME,USER_PASS) VALUES "
                               "(2,3,'newbie','新人','x')"};
        }
    }
    // Each data row applies one change from another connection between two rounds of presses on
    // the same open probe.
    void sessionFollowsItsOperator() {
        QFETCH(int, kind);
        QFETCH(QStringList, change);
        MIRT_REQUIRE_ENGINE(kind)
        Session s(kind);
        addGroup3();
        registerProbe(3, {"cmdOK", "New"});
        grant(3, QStringLiteral("frmUser"), QStringLiteral("NewUser"));
        loginAs(2);
        auto* w = Platform::form<frmRightsProbe>();
        // Counts commands that actually ran: the button's clicked handler and any toolbar key
        // press.
        int runs = 0;
        connect(w->button("cmdOK"), &QPushButton::clicked, w, [&] { ++runs; });
        connect(w->Toolbar1, &KeyedToolBar::buttonClicked, w, [&] { ++runs; });
        Platform::MsgBoxRecorder rec;
        QVERIFY(fnCheckRight(w, intGroupId));
        w->button("cmdOK")->click();
        w->Toolbar1->button(QStringLiteral("New"))->trigger();
        QCOMPARE(runs, 2);
        QCOMPARE(rec.count(), 0);

        {
            // The other connection lives only inside this block, so its changes are committed and
            // it is closed before the next presses.
            Platform::Connection other;
            other.open(strConnection);
            for (const QString& sql : change)
                other.execute(sql);
        }
        // Four refusals follow, one each for the click, the key press, the explicit check and the
        // attempt to open frmUser, which gives the expected message count of 4 and no further
        // runs.
        w->button("cmdOK")->click();
        w->Toolbar1->button(QStringLiteral("New"))->trigger();
        QCOMPARE(runs, 2);
        QVERIFY(!w->button("cmdOK")->isEnabled());
        QVERIFY(!w->Toolbar1->isButtonEnabled(QStringLiteral("New")));
        QVERIFY(!fnCheckRight(w, intGroupId));
        // form<frmUser> returns null because the new window's own check refuses it.
        QVERIFY(!Platform::form<frmUser>());
        QCOMPARE(rec.count(), 4);
        for (const Platform::MsgRecord& m : rec.messages()) {
            QCOMPARE(m.text, kOperatorChanged);
            QCOMPARE(m.title, QStringLiteral("系统提示"));
        }
    }

    // A grant removed while the window is open: its next press is refused with the button message and
    // runs nothing; granted again, the next check enables the button and the press runs.
    void revokedGrantRefusesThePress_data() { TestSupport::addEngineRows(); }
    void revokedGrantRefusesThePress() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        addGroup3();
        registerProbe(3, {"cmdOK", "New"});
        loginAs(2);
        auto* w = Platform::form<frmRightsProbe>();
        QStringList ran;
        connect(w->button("cmdOK"), &QPushButton::clicked, w, [&] { ran << QStringLiteral("cmdOK"); });
        connect(w->Toolbar1, &KeyedToolBar::buttonClicked, w, [&](const QString& key) { ran << key; });
        Platform::MsgBoxRecorder rec;
        QVERIFY(fnCheckRight(w, intGroupId));
        {
            Platform::Connection other;
            other.open(strConnection);
            other.execute(QStringLiteral("DELETE FROM GRIGHT WHERE GROUP_ID=3"));
        }
        // mayPress asks without pressing and shows nothing, so it adds no message.
        QVERIFY(!w->Toolbar1->mayPress(QStringLiteral("New"))); // the edit double click asks this way
        w->Toolbar1->button(QStringLiteral("New"))->trigger();
        // Every road of a press: a shortcut's delayed click, the mouse, and click(); the window's own code
        // may enable the button again in between.
        QPushButton* ok = w->button("cmdOK");
        // animateClick releases after a delay, so the wait lets its refused click happen before
        // the loop starts.
        ok->animateClick();
        QTest::qWait(250);
        // Road 0 is a mouse click and road 1 is click(); each refused press disables the button
        // again, so it is re-enabled first to stand for window code doing so.
        for (int road = 0; road < 2; ++road) {
            QVERIFY(!ok->isEnabled());
            ok->setEnabled(true);
            if (road == 0)
                QTest::mouseClick(ok, Qt::LeftButton);
            else
                ok->click();
        }
        QCOMPARE(ran, QStringList());
        // Four refusals: the toolbar key, the delayed click, the mouse click and click(), each
        // with the button message.
        QCOMPARE(rec.count(), 4);
        for (const Platform::MsgRecord& m : rec.messages()) {
            QCOMPARE(m.text, QStringLiteral("对不起，你没有权限使用此项功能！"));
            QCOMPARE(m.title, QStringLiteral("提示信息"));
        }
        QVERIFY(!w->button("cmdOK")->isEnabled());

        grant(3, QStringLiteral("frmRightsProbe"), QStringLiteral("cmdOK"));
        grant(3, QStringLiteral("frmRightsProbe"), QStringLiteral("New"));
        // After granting again, one check enables both, the presses run in order and no further
        // message appears.
        QVERIFY(fnCheckRight(w, intGroupId));
        w->button("cmdOK")->click();
        w->Toolbar1->button(QStringLiteral("New"))->trigger();
        QCOMPARE(ran, (QStringList{"cmdOK", "New"}));
        QCOMPARE(rec.count(), 4);
    }

    // The personnel list's Delete, revoked while the list is open: nothing asked, nobody deleted.
    void revokedDeleteDeletesNobody_data() { TestSupport::addEngineRows(); }
    void revokedDeleteDeletesNobody() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        fnSetCodesMap();
        PeopleFixture::addPerson(1);
        addGroup3();
        for (const char* key : {"New", "Edit", "Deleted"})
            grant(3, QStringLiteral("frmPeople"), QString::fromLatin1(key));
        loginAs(2);
        Platform::MsgBoxRecorder rec;
        frmMain* main = Platform::form<frmMain>();
        main->show();
        main->CoolBar1()->show();
        QPointer<frmPeople> w = Platform::form<frmPeople>();
        Platform::showMdiChild(w);
        QVERIFY(QTest::qWaitForWindowActive(main));
        // Waits up to three seconds for the list to load its query, since the grid is filled only
        // after the child window is shown.
        QVERIFY(QTest::qWaitFor([&] { return w && !w->sql().isEmpty(); }, 3000));
        // Row 0 is skipped; the row whose column 1 reads "1" is selected, and Key() confirms that
        // person 1 is selected.
        for (int r = 1; r < w->GridDetail->Rows(); ++r)
            if (w->GridDetail->getCellText(r, 1) == QStringLiteral("1")) w->GridDetail->setRow(r);
        QCOMPARE(w->GridDetail->Key(), QStringLiteral("1"));
        KeyedToolBar* bar = main->Toolbar1();
        QVERIFY(bar->isButtonEnabled(QStringLiteral("Deleted")));
        {
            Platform::Connection other;
            other.open(strConnection);
            other.execute(QStringLiteral("DELETE FROM GRIGHT WHERE GROUP_ID=3 AND FUNC_CODE='Deleted'"));
        }
        rec.clear();
        // The refused key shows one message and never reaches the delete confirmation; YXX of
        // person 1 still reads 0 and the key ends disabled.
        bar->button(QStringLiteral("Deleted"))->trigger();
        QCOMPARE(rec.count(), 1);
        QCOMPARE(rec.lastText(), QStringLiteral("对不起，你没有权限使用此项功能！"));
        QCOMPARE(count(QStringLiteral("SELECT YXX FROM MIRTPEOPLE WHERE ID=1")), 0);
        QVERIFY(!bar->isButtonEnabled(QStringLiteral("Deleted")));
    }

    // --- the password change ---

    void passwordChange_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("oldPass");
        QTest::addColumn<QString>("newPass");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("changed");
        // Empty when no change is expected; otherwise the stored hash must verify this text.
        QTest::addColumn<QString>("loginWith"); // what the login, which trims, now accepts
        const QString ok = QStringLiteral("修改密码成功！");
        const QString wrongOld = QStringLiteral("原密码输入不正确！\r\n");
        const QString differ = QStringLiteral("两次密码输入不一致!");
        for (int kind : {int(Platform::DbSqlite), int(Platform::DbPostgres)}) {
            const char* e = kind == Platform::DbSqlite ? "sqlite" : "postgres";
            auto row = [&](const char* name, const char* oldPass, const char* newPass, const char* again,
                           const QString& message, bool changed, const char* loginWith) {
                QTest::addRow("%s %s", e, name)
                    << kind << QString::fromUtf8(oldPass) << QString::fromUtf8(newPass)
                    << QString::fromUtf8(again) << message << changed << QString::fromUtf8(loginWith);
            };
            // Both messages are joined; the wrong-old text ends in a line break, so the second
            // starts on a new line.
            row("both checks fail", "x", "a", "b", wrongOld + differ, false, "");
            row("old wrong", "x", "a", "a", wrongOld, false, "");
            row("repeat differs", "", "a", "A", differ, false, "");
            row("empty new", "", "", "", ok, true, "");
            // The old box holding only blanks is accepted and the new password is stored trimmed,
            // so "pw" verifies afterwards.
            row("blanks like the login", "  ", " pw ", " pw ", ok, true, "pw");
            // Quote characters are stored as typed and verify literally.
            row("injection", "", "x' OR 1=1", "x' OR 1=1", ok, true, "x' OR 1=1");
        }
    }
    void passwordChange() {
        QFETCH(int, kind);
        QFETCH(QString, oldPass);
        QFETCH(QString, newPass);
        QFETCH(QString, again);
        QFETCH(QString, message);
        QFETCH(bool, changed);
        QFETCH(QString, loginWith);
        MIRT_REQUIRE_ENGINE(kind)
        Session s(kind);
        addGroup3();
        const QStringList others = rows(QStringLiteral("SELECT * FROM USERS WHERE USER_ID<>1"));
        const QString stored = rows(QStringLiteral("SELECT USER_PASS FROM USERS WHERE USER_ID=1")).value(0);

        Platform::MsgBoxRecorder rec;
        bool stillLoaded = false;
        // Runs while the dialog is modal: fills the three boxes, presses OK and records whether
        // the dialog stayed loaded.
        Platform::ModalDriver driver([&](QWidget* w) {
            auto* f = qobject_cast<frmChangePassword*>(w);
            QVERIFY(f && f->cmdOk->isEnabled());
            f->txtOldPassword->setText(oldPass);
            f->txtNewPassword->setText(newPass);
            f->txtReEnterPassword->setText(again);
            QVERIFY(Platform::ModalDriver::click(f, QStringLiteral("cmdOk")));
            stillLoaded = Platform::isLoaded<frmChangePassword>();
        });
        Platform::showModal(Platform::form<frmChangePassword>());

        QCOMPARE(rec.count(), 1);
        QCOMPARE(rec.lastText(), message);
        QCOMPARE(rec.messages().at(0).icon, int(Platform::MsgInformation));
        QCOMPARE(rec.messages().at(0).title, QStringLiteral("提示信息"));
        const QString hash = rows(QStringLiteral("SELECT USER_PASS FROM USERS WHERE USER_ID=1")).value(0);
        if (!changed) {
            QVERIFY(stillLoaded);
            QCOMPARE(hash, stored);
        } else {
            QVERIFY(!stillLoaded);
            // Each successful change stores a fresh hash, even for a password that was stored
            // before.
            QVERIFY(hash != stored); // a new salt even for the same password
            QVERIFY(Platform::verifyPassword(loginWith, hash));
        }
        // Only operator 1's row may change, and the session's group stays 2.
        QCOMPARE(rows(QStringLiteral("SELECT * FROM USERS WHERE USER_ID<>1")), others);
        QCOMPARE(intGroupId, 2);
    }

    void passwordChangeEdges() {
        Session s(Platform::DbSqlite);
        exec(QStringLiteral("UPDATE USERS SET USER_PASS=? WHERE USER_ID=1"), {Platform::hashPassword("abc")});
        Platform::MsgBoxRecorder rec;

        // A change of letter case is a change; a box takes twenty characters at most, as the operator
        // dialog does.
        Platform::ModalDriver driver([&](QWidget* w) {
            auto* f = static_cast<frmChangePassword*>(w);
            // Twenty-one characters are typed, and the box keeps only the first twenty.
            QTest::keyClicks(f->txtNewPassword, QStringLiteral("Abcdefghijklmnopqrstu"));
            QCOMPARE(f->txtNewPassword->text(), QStringLiteral("Abcdefghijklmnopqrst"));
            // The new password differs from the old one only in letter case, and it must still be
            // accepted.
            f->txtNewPassword->setText(QStringLiteral("ABC"));
            f->txtReEnterPassword->setText(QStringLiteral("ABC"));
            f->txtOldPassword->setText(QStringLiteral("abc"));
            Platform::ModalDriver::click(f, QStringLiteral("cmdOk"));
        });
        Platform::showModal(Platform::form<frmChangePassword>());
        QCOMPARE(rec.lastText(), QStringLiteral("修改密码成功！"));
        const QString hash = rows(QStringLiteral("SELECT USER_PASS FROM USERS WHERE USER_ID=1")).value(0);
        QVERIFY(Platform::verifyPassword(QStringLiteral("ABC"), hash));
        QVERIFY(!Platform::verifyPassword(QStringLiteral("abc"), hash));
    }

    // The operator's number taken by a new operator while the dialog is open: nothing is written and the
    // clerk is told, whether the press sees the change or only the write does; the dialog then cannot be
    // opened again.
    void passwordChangeAfterTheNumberWasReused_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("afterThePress");
        for (int kind : {int(Platform::DbSqlite), int(Platform::DbPostgres)})
            for (bool after : {false, true})
                QTest::addRow("%s %s", kind == Platform::DbSqlite ? "sqlite" : "postgres",
                              after ? "after the press" : "before the press")
                    << kind << after;
    }
    void passwordChangeAfterTheNumberWasReused() {
        QFETCH(int, kind);
        QFETCH(bool, afterThePress);
        MIRT_REQUIRE_ENGINE(kind)
        Session s(kind);
        addGroup3();
        grant(3, QStringLiteral("frmChangePassword"), QStringLiteral("cmdOk"));
        grant(3, QStringLiteral("frmChangePassword"), QStringLiteral("cmdCancel"));
        loginAs(2);
        // Deletes operator 2 and inserts a new operator under the same number, group and password,
        // so only the identity check can tell them apart.
        auto reuseNumber = [] {
            Platform::Connection other;
            other.open(strConnection);
            other.execute(QStringLiteral("DELETE FROM USERS WHERE USER_ID=2"));
            other.execute(QStringLiteral("INSERT INTO USERS (USER_ID,GROUP_ID,USER_CODE,USER_NAME,USER_PASS) "
                                         "VALUES (2,3,'newbie','新人',?)"),
                          {Platform::hashPassword(QStringLiteral("clerk"))});
        };
        Platform::MsgBoxRecorder rec;
        bool stayed = false;
        Platform::ModalDriver driver([&](QWidget* w) {
            auto* f = static_cast<frmChangePassword*>(w);
            f->txtOldPassword->setText(QStringLiteral("clerk"));
            f->txtNewPassword->setText(QStringLiteral("mine"));
            f->txtReEnterPassword->setText(QStringLiteral("mine"));
            // pressed fires before clicked, so the change lands after the press's own check and is
            // seen only by the write, whose failure message carries the operator reason.
            if (afterThePress) // heard after the press's own check
                connect(f->cmdOk, &QPushButton::pressed, f, reuseNumber);
            else
                reuseNumber();
            Platform::ModalDriver::click(f, QStringLiteral("cmdOk"));
            stayed = Platform::isLoaded<frmChangePassword>();
        });
        Platform::showModal(Platform::form<frmChangePassword>());
        QVERIFY(stayed);
        QCOMPARE(rec.lastText(),
                 afterThePress ? Platform::withReason(QStringLiteral("修改密码失败！"), kOperatorChanged)
                               : kOperatorChanged);
        const QString hash = rows(QStringLiteral("SELECT USER_PASS FROM USERS WHERE USER_ID=2")).value(0);
        QVERIFY(Platform::verifyPassword(QStringLiteral("clerk"), hash));
        // After destroying the windows, asking for the dialog again is refused with the operator
        // message, which is the second recorded message.
        Platform::destroyAllForms();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!Platform::form<frmChangePassword>());
        QCOMPARE(rec.count(), 2);
        QCOMPARE(rec.lastText(), kOperatorChanged);
    }

    void passwordChangeRightsAndCancel_data() { TestSupport::addEngineRows(); }
    void passwordChangeRightsAndCancel() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        addGroup3();
        const QStringList users = rows(QStringLiteral("SELECT * FROM USERS"));
        Platform::MsgBoxRecorder rec;
        Platform::ModalDriver driver([](QWidget*) {});

        // No grant: the refusal once, and the dialog unloads itself.
        RightsFixture::loginAs(2);
        // With no grant, the dialog refuses once while being shown and unloads itself.
        Platform::showModal(Platform::form<frmChangePassword>());
        QVERIFY(!Platform::isLoaded<frmChangePassword>());
        QCOMPARE(rec.count(), 1);
        QCOMPARE(rec.lastText(), QStringLiteral("对不起，你没有使用该窗口的权限!"));

        // Only Cancel granted: OK is disabled; Cancel records the dialog and closes it.
        grant(3, QStringLiteral("frmChangePassword"), QStringLiteral("cmdCancel"));
        const QStringList catalogueBefore = catalogue(QStringLiteral("frmChangePassword"));
        // The dialog's function rows are deleted, so pressing Cancel must write them back,
        // restoring the same catalogue and a single module row.
        exec(QStringLiteral("DELETE FROM FUNCTIONS WHERE MODULE_CODE='frmChangePassword'"));
        bool okEnabled = true;
        Platform::ModalDriver cancel([&](QWidget* w) {
            okEnabled = static_cast<frmChangePassword*>(w)->cmdOk->isEnabled();
            Platform::ModalDriver::click(w, QStringLiteral("cmdCancel"));
        });
        Platform::showModal(Platform::form<frmChangePassword>());
        QVERIFY(!okEnabled);
        QVERIFY(!Platform::isLoaded<frmChangePassword>());
        QCOMPARE(rec.count(), 1);
        QCOMPARE(catalogue(QStringLiteral("frmChangePassword")), catalogueBefore);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM MODULES WHERE MODULE_CODE='frmChangePassword'")),
                 1);
        QCOMPARE(rows(QStringLiteral("SELECT * FROM USERS")), users);
    }
};

QTEST_MAIN(tst_rights)
#include "tst_rights.moc"
