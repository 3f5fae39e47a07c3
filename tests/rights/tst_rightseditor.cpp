/*
 * Drives the rights editor through its widgets on each database engine the fixture offers. It
 * checks that the marks in its tree match the GRIGHT rows, that marking enables Save, and that a
 * save replaces a group's rows only while nothing changed elsewhere. Each test opens a Session and
 * seeds group 3. It then opens the form with openEditor, picks a group with clickGroup, marks
 * nodes with toggle, and compares granted() marks with grantsOf() rows. A MsgBoxRecorder records
 * every message box and feeds scripted answers, so it is created before the form opens. Other
 * clerks are played by a second Platform::Connection or a thread.
 */
#include "RightsFixture.h"
#include "shell/frmRight.h"
#include "shell/mdlRule.h"

#include "ui/KeyedToolBar.h"
#include "ui/MsgBox.h"

#include <QSemaphore>
#include <QThread>
#include <QTreeWidget>
#include <QtTest>

using namespace MirtManage;
using namespace RightsFixture;

namespace {
// The refusals name the group as the list shows it, and what changed.
const QString kChanged = QStringLiteral(
    "用户组（录入组）的“权限”在打开之后已被其他操作员修改，您所做的更改未保存，请关闭窗口后重新打开！");
// A save expects this text when the group is gone and kChanged when its grants changed; a rename
// expects a third text, checked in renamedGroupIsChangedNotDeleted.
const QString kDeleted = QStringLiteral("用户组（录入组）已被其他操作员删除，您所做的更改未保存！");
} // namespace

// The helpers are static and work through the form's public widgets: lvRole lists the groups,
// TreeView1 holds the rights and Toolbar2 holds the buttons.
class tst_rightseditor : public QObject {
    Q_OBJECT

    // Opens the editor as the dispatcher does (without a main window) and lets its first activation run.
    static frmRight* openEditor() {
        frmRight* w = Platform::form<frmRight>();
        Platform::showMdiChild(w);
        // Returns nullptr when the window never becomes active, so every caller checks the pointer
        // with QVERIFY before using it.
        if (!QTest::qWaitForWindowActive(w)) return nullptr;
        return w;
    }
    static void clickGroup(frmRight* w, int groupId) {
        // Only top-level items are searched, matched by node key, so the UserGroup_<id> format
        // here must match the form's keys.
        for (int i = 0; i < w->lvRole->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = w->lvRole->topLevelItem(i);
            if (frmRight::nodeKey(item) == QStringLiteral("UserGroup_%1").arg(groupId)) {
                // Clicking at the item's centre sends the change through the form's own mouse
                // handling, so a pending save-or-discard question is raised just as for a clerk.
                QTest::mouseClick(w->lvRole->viewport(), Qt::LeftButton, {},
                                  w->lvRole->visualItemRect(item).center());
                return;
            }
        }
        // QFAIL returns from this helper only; the calling test goes on, and the wrong group then
        // fails its later comparisons too.
        QFAIL("no such group");
    }
    // Selects the node and releases the right mouse button over the tree.
    static void toggle(frmRight* w, const QString& key) {
        QTreeWidgetItem* item = w->node(key);
        // Fails with the key as its message when the form has no node for it.
        QVERIFY2(item, qPrintable(key));
        w->TreeView1->setCurrentItem(item);
        // The node is made current and the release lands at a fixed corner point; the toggled node
        // is the current one, not the one under the pointer, as rightClickMarksTheSelectedNode
        // checks.
        QTest::mouseRelease(w->TreeView1->viewport(), Qt::RightButton, {}, QPoint(1, 1));
    }
    // Keys of every node whose picture is picGranted, sorted so comparisons do not depend on tree
    // order.
    static QStringList granted(frmRight* w) {
        QStringList keys;
        for (QTreeWidgetItem* n : w->nodes())
            if (frmRight::nodePicture(n) == frmRight::picGranted) keys << frmRight::nodeKey(n);
        keys.sort();
        return keys;
    }
    // The rows come back as strings like 3|1|1|<module>|<code> in the column order of this select,
    // which the expected lists are built to match.
    static QStringList grantsOf(int group) {
        return rows(
            QStringLiteral(
                "SELECT GROUP_ID,SYS_CODE,GROUP_CODE,MODULE_ID,FUNC_CODE FROM GRIGHT WHERE GROUP_ID=?"),
            {group});
    }

private slots:
    // Adds one data row per engine, so the test runs once on each; MIRT_FETCH_ENGINE reads the
    // engine back.
    void grantsAreShownToggledAndSaved_data() { TestSupport::addEngineRows(); }
    void grantsAreShownToggledAndSaved() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        addGroup3();
        const int people = moduleId(QStringLiteral("frmPeople"));
        const int password = moduleId(QStringLiteral("frmChangePassword"));
        // A catalogued button whose code itself holds an underscore, to check that a key like
        // Function_<module>_Exchange_JKCJ yields the whole code on save and load.
        exec(QStringLiteral(
                 "INSERT INTO FUNCTIONS (MODULE_ID,MODULE_CODE,FUNC_TYPE,FUNC_CODE,FUNC_NAME,FUNC_DESC) "
                 "VALUES (?,'frmPeople','TOOLBAR','Exchange_JKCJ','健康残疾转换','')"),
             {people});
        grant(3, QStringLiteral("frmChangePassword"), QStringLiteral("cmdOk"));
        grant(3, QStringLiteral("frmChangePassword"), QStringLiteral("cmdGone")); // no longer catalogued
        // Group 2's rows are kept to prove later that answering Yes saves group 3 alone.
        const QStringList group2 = grantsOf(2);

        // Created before the form opens so messages raised during activation are recorded too.
        Platform::MsgBoxRecorder rec;
        frmRight* w = openEditor();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("权限设置"));
        QCOMPARE(w->shownGroup(), 2); // the first group is shown at once
        QVERIFY(w->TreeView1->isVisible());
        // One root plus one node per MODULES row and one per FUNCTIONS row, so any change to the
        // catalogue moves this count.
        QCOMPARE(w->nodes().size(), 1 + count(QStringLiteral("SELECT COUNT(*) FROM MODULES")) +
                                        count(QStringLiteral("SELECT COUNT(*) FROM FUNCTIONS")));
        QCOMPARE(frmRight::nodePicture(w->nodes().first()), int(frmRight::picRoot));
        // Function nodes hang under their window's node; the frmPeople function keyed New is used
        // to check this.
        QVERIFY(w->node(QStringLiteral("Function_%1_New").arg(people))->parent() ==
                w->node(QStringLiteral("Module_%1").arg(people)));

        clickGroup(w, 3);
        QCOMPARE(w->shownGroup(), 3);
        // Group 3 holds cmdOk and the uncatalogued cmdGone; only cmdOk has a node, and its window
        // shows as granted along with it.
        QCOMPARE(granted(w), (QStringList{QStringLiteral("Function_%1_cmdOk").arg(password),
                                          QStringLiteral("Module_%1").arg(password)}));

        // The root does nothing; a window node takes all its buttons along.
        toggle(w, QStringLiteral("Root_system"));
        QVERIFY(!w->isChanged());
        QVERIFY(!w->Toolbar2->isButtonEnabled(QStringLiteral("Save")));
        toggle(w, QStringLiteral("Module_%1").arg(people));
        // Unmarks cmdOk of the password window, so after the save group 3 keeps rights under
        // frmPeople only.
        toggle(w, QStringLiteral("Function_%1_cmdOk").arg(password));
        QVERIFY(w->isChanged());
        QVERIFY(Platform::ModalDriver::click(w, QStringLiteral("Save")));
        // After Save the changed flag is cleared and the Save button is disabled again.
        QVERIFY(!w->isChanged());
        QVERIFY(!w->Toolbar2->isButtonEnabled(QStringLiteral("Save")));

        // One expected row per frmPeople button, with SYS_CODE and GROUP_CODE 1; for module 7 and
        // code Exchange_JKCJ that is 3|1|1|7|Exchange_JKCJ.
        QStringList expected;
        for (const QString& code :
             rows(QStringLiteral("SELECT FUNC_CODE FROM FUNCTIONS WHERE MODULE_ID=?"), {people}))
            expected << QStringLiteral("3|1|1|%1|%2").arg(people).arg(code);
        expected.sort();
        QCOMPARE(grantsOf(3), expected); // one per button, none for the window, the stale one gone
        QVERIFY(expected.contains(QStringLiteral("3|1|1|%1|Exchange_JKCJ").arg(people)));

        // Mark in group 3, switch to group 2 and answer Yes: the marks are group 3's.
        toggle(w, QStringLiteral("Function_%1_cmdCancel").arg(password));
        // The answer is queued before the click that raises the question.
        rec.answer(Platform::MsgYes);
        clickGroup(w, 2);
        QCOMPARE(rec.messages().last().text, QStringLiteral("数据已改动是否保存？"));
        QCOMPARE(rec.messages().last().buttons, int(Platform::MsgYesNo));
        QCOMPARE(rec.messages().last().icon, int(Platform::MsgQuestion));
        // One more row than the earlier save, the cmdCancel marked before the switch; window nodes
        // add no row.
        QCOMPARE(grantsOf(3).size(), expected.size() + 1);
        QCOMPARE(grantsOf(2), group2);
        QCOMPARE(w->shownGroup(), 2);

        // Back to group 3: what was saved is shown, the underscore key included.
        clickGroup(w, 3);
        // Reads the picture straight from item data role UserRole + 1 rather than through
        // nodePicture.
        QVERIFY(w->node(QStringLiteral("Function_%1_Exchange_JKCJ").arg(people))->data(0, Qt::UserRole + 1) ==
                int(frmRight::picGranted));
        QVERIFY(granted(w).contains(QStringLiteral("Function_%1_cmdCancel").arg(password)));

        // No keeps the flag: the next switch and the closing ask again; closing cannot be refused.
        toggle(w, QStringLiteral("Function_%1_cmdCancel").arg(password));
        // Messages so far; the switch and the Exit below each add one question.
        const int asked = rec.count();
        rec.answer(Platform::MsgNo);
        clickGroup(w, 2);
        // Answering No writes nothing and leaves the flag set.
        QVERIFY(w->isChanged());
        QCOMPARE(grantsOf(3).size(), expected.size() + 1);
        rec.answer(Platform::MsgNo);
        QVERIFY(Platform::ModalDriver::click(w, QStringLiteral("Exit")));
        QCOMPARE(rec.count(), asked + 2);
        QVERIFY(!Platform::isLoaded<frmRight>());
        QCOMPARE(grantsOf(3).size(), expected.size() + 1);
    }

    // SQLite only, relying on the first group shown having frmUser and frmChangePassword granted.
    void rightClickMarksTheSelectedNode() {
        Session s(Platform::DbSqlite);
        Platform::MsgBoxRecorder rec;
        frmRight* w = openEditor();
        QVERIFY(w);
        QTreeWidget* tree = w->TreeView1;
        // Expanded so the module nodes have visible rectangles to click.
        tree->expandItem(w->node(QStringLiteral("Root_system")));
        QTreeWidgetItem* under =
            w->node(QStringLiteral("Module_%1").arg(moduleId(QStringLiteral("frmUser"))));
        QTreeWidgetItem* chosen =
            w->node(QStringLiteral("Module_%1").arg(moduleId(QStringLiteral("frmChangePassword"))));
        QCOMPARE(frmRight::nodePicture(under), int(frmRight::picGranted));
        QCOMPARE(frmRight::nodePicture(chosen), int(frmRight::picGranted));
        const auto click = [tree](Qt::MouseButton button, QTreeWidgetItem* item) {
            QTest::mouseClick(tree->viewport(), button, {}, tree->visualItemRect(item).center());
        };

        // Nothing selected: a right click over a node neither selects nor marks it.
        click(Qt::RightButton, under);
        // With no current item the right click finds nothing to toggle, and the selection stays
        // empty.
        QVERIFY(tree->selectedItems().isEmpty());
        QCOMPARE(frmRight::nodePicture(under), int(frmRight::picGranted));
        QVERIFY(!w->isChanged());
        QVERIFY(!w->Toolbar2->isButtonEnabled(QStringLiteral("Save")));

        // The node chosen with the left button is the one toggled, wherever the pointer is.
        click(Qt::LeftButton, chosen);
        // The right button over another node still toggles the node chosen with the left button.
        click(Qt::RightButton, under);
        QCOMPARE(tree->selectedItems(), QList<QTreeWidgetItem*>{chosen});
        QCOMPARE(frmRight::nodePicture(chosen), int(frmRight::picNotGranted));
        QCOMPARE(frmRight::nodePicture(under), int(frmRight::picGranted));
        QVERIFY(w->isChanged());
        // Marking raises no message box.
        QCOMPARE(rec.count(), 0);
    }

    void failedSaveKeepsTheGrants_data() { TestSupport::addEngineRows(); }
    void failedSaveKeepsTheGrants() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        addGroup3();
        grant(3, QStringLiteral("frmChangePassword"), QStringLiteral("cmdOk"));
        // Two windows with a "cmdOK" each now make the second insert of group 3 fail, after its delete.
        exec(QStringLiteral(
            "CREATE UNIQUE INDEX GRIGHT_ONCE ON GRIGHT (GROUP_ID, FUNC_CODE) WHERE GROUP_ID = 3"));
        // Rows before the save, to show that the failed save leaves none of its delete behind.
        const QStringList before = grantsOf(3);

        Platform::MsgBoxRecorder rec;
        frmRight* w = openEditor();
        QVERIFY(w);
        clickGroup(w, 3);
        // Marking these two windows takes their buttons along, and the duplicate codes they bring
        // make an insert break the index.
        toggle(w, QStringLiteral("Module_%1").arg(moduleId(QStringLiteral("frmWarning"))));
        toggle(w, QStringLiteral("Module_%1").arg(moduleId(QStringLiteral("frmCompanyInfo"))));
        // Marks before Save, to check the failure leaves the tree as it was.
        const QStringList marks = granted(w);
        QVERIFY(Platform::ModalDriver::click(w, QStringLiteral("Save")));

        QCOMPARE(rec.count(), 1);
        // The reason from the database follows the prefix and its newline and must not be empty.
        QVERIFY(rec.lastText().startsWith(QStringLiteral("保存权限失败，失败原因：\n")));
        QVERIFY(rec.lastText().size() > QStringLiteral("保存权限失败，失败原因：\n").size());
        QCOMPARE(rec.messages().last().icon, int(Platform::MsgExclamation));
        QCOMPARE(rec.messages().last().title, QStringLiteral("系统提示"));
        // The delete ran before the failing insert, yet the rows equal those before: the whole
        // replacement was undone.
        QCOMPARE(grantsOf(3), before);
        QVERIFY(w->isChanged());
        QVERIFY(w->Toolbar2->isButtonEnabled(QStringLiteral("Save")));
        QCOMPARE(granted(w), marks);
        // No transaction is left open on the main connection after the failure.
        QVERIFY(!cnnMain.inTransaction());
    }

    // A save replaces the group's grants only while they and the group are those shown: another clerk's
    // change to them, the group's deletion or rename, refuses it with the message and keeps the marks; a
    // change elsewhere does not.
    void saveMeetsAnotherClerk_data() { TestSupport::addEngineRows(); }
    void saveMeetsAnotherClerk() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        const int password = moduleId(QStringLiteral("frmChangePassword"));
        const QString warning = QStringLiteral("Module_%1").arg(moduleId(QStringLiteral("frmWarning")));
        // what labels a failing case, elsewhere is the SQL the other clerk runs between the mark
        // and the save, refused says whether the save is turned down, and deleted picks kDeleted
        // over kChanged.
        struct Case {
            const char* what;
            QStringList elsewhere;
            bool refused;
            bool deleted = false;
        };
        const Case cases[] = {
            {"grant added",
             {QStringLiteral("INSERT INTO GRIGHT (GROUP_ID,SYS_CODE,GROUP_CODE,MODULE_ID,FUNC_CODE) "
                             "VALUES (3,1,1,%1,'cmdCancel')")
                  .arg(password)},
             true},
            {"grant revoked", {QStringLiteral("DELETE FROM GRIGHT WHERE GROUP_ID=3")}, true},
            {"group deleted",
             {QStringLiteral("DELETE FROM GRIGHT WHERE GROUP_ID=3"),
              QStringLiteral("DELETE FROM USERS WHERE GROUP_ID=3"),
              QStringLiteral("DELETE FROM USERGROUP WHERE GROUP_ID=3")},
             true,
             true},
            {"other group's grants", {QStringLiteral("DELETE FROM GRIGHT WHERE GROUP_ID=2")}, false},
        };
        // Each case rebuilds group 3 with a single cmdOk grant, so one case leaves nothing for the
        // next.
        for (const Case& c : cases) {
            exec(QStringLiteral("DELETE FROM GRIGHT WHERE GROUP_ID=3"));
            exec(QStringLiteral("DELETE FROM USERS WHERE GROUP_ID=3"));
            exec(QStringLiteral("DELETE FROM USERGROUP WHERE GROUP_ID=3"));
            addGroup3();
            grant(3, QStringLiteral("frmChangePassword"), QStringLiteral("cmdOk"));
            Platform::MsgBoxRecorder rec;
            frmRight* w = openEditor();
            QVERIFY(w);
            clickGroup(w, 3);
            toggle(w, warning);
            const QStringList marks = granted(w);
            // A separate connection stands for the other clerk; its statements run outside the
            // editor's own.
            Platform::Connection other;
            other.open(strConnection);
            for (const QString& sql : c.elsewhere)
                MIRT_NOTHROW(other.execute(sql));
            // Rows as the other clerk left them, which a refused save must not touch.
            const QStringList left = grantsOf(3);
            QVERIFY(Platform::ModalDriver::click(w, QStringLiteral("Save")));
            // Whether refused or saved, no transaction stays open on the main connection.
            QVERIFY(!cnnMain.inTransaction());
            QCOMPARE(granted(w), marks);
            if (c.refused) {
                QCOMPARE(rec.count(), 1);
                QCOMPARE(rec.lastText(), c.deleted ? kDeleted : kChanged);
                QCOMPARE(rec.messages().last().title, QStringLiteral("提示信息"));
                QVERIFY2(grantsOf(3) == left, c.what);
                QVERIFY(w->isChanged());
                QVERIFY(w->Toolbar2->isButtonEnabled(QStringLiteral("Save")));
            } else {
                QVERIFY2(rec.count() == 0, qPrintable(QString::fromUtf8(c.what) + rec.lastText()));
                // More than the single cmdOk row: the warning window's buttons were written.
                QVERIFY(grantsOf(3).size() > 1);
                QVERIFY(!w->isChanged());
                // The editor now knows what it wrote: the next save goes in as well.
                toggle(w, warning);
                QVERIFY(Platform::ModalDriver::click(w, QStringLiteral("Save")));
                QCOMPARE(rec.count(), 0);
                // Back to the seeded cmdOk row only.
                QCOMPARE(grantsOf(3), QStringList{QStringLiteral("3|1|1|%1|cmdOk").arg(password)});
            }
            // Destroys the form and flushes deferred deletes, so the next case's openEditor builds
            // a new form.
            Platform::destroyAllForms();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // A group renamed, or deleted and its number given to a new group, is refused as changed, naming the
    // group's name, never as deleted: a group of that number exists. Before the click on the group or
    // after it, the marks go to no group but the one the list shows.
    void renamedGroupIsChangedNotDeleted_data() { TestSupport::addEngineRows(); }
    void renamedGroupIsChangedNotDeleted() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        const QString warning = QStringLiteral("Module_%1").arg(moduleId(QStringLiteral("frmWarning")));
        const QString renamed = QStringLiteral("用户组（录入组）的“用户组名”在打开之后已被其他操作员修改，"
                                               "您所做的更改未保存，请关闭窗口后重新打开！");
        // beforeTheClick runs the other clerk's SQL after the form has loaded its list but before
        // group 3 is clicked; otherwise it runs after the mark.
        struct Case {
            const char* what;
            QStringList elsewhere;
            bool beforeTheClick;
        };
        const Case cases[] = {
            {"renamed after the click",
             {QStringLiteral("UPDATE USERGROUP SET GROUP_NAME='统计组' WHERE GROUP_ID=3")},
             false},
            {"renamed before the click",
             {QStringLiteral("UPDATE USERGROUP SET GROUP_NAME='统计组' WHERE GROUP_ID=3")},
             true},
            {"number taken by a new group",
             {QStringLiteral("DELETE FROM USERS WHERE GROUP_ID=3"),
              QStringLiteral("DELETE FROM USERGROUP WHERE GROUP_ID=3"),
              QStringLiteral("INSERT INTO USERGROUP (GROUP_ID,GROUP_NAME,GROUP_DECS) VALUES (3,'新组','')")},
             true},
        };
        for (const Case& c : cases) {
            exec(QStringLiteral("DELETE FROM GRIGHT WHERE GROUP_ID=3"));
            exec(QStringLiteral("DELETE FROM USERS WHERE GROUP_ID=3"));
            exec(QStringLiteral("DELETE FROM USERGROUP WHERE GROUP_ID=3"));
            addGroup3();
            Platform::MsgBoxRecorder rec;
            frmRight* w = openEditor();
            QVERIFY(w);
            Platform::Connection other;
            other.open(strConnection);
            const auto elsewhere = [&] {
                for (const QString& sql : c.elsewhere)
                    MIRT_NOTHROW(other.execute(sql));
            };
            if (c.beforeTheClick) elsewhere();
            clickGroup(w, 3);
            toggle(w, warning);
            if (!c.beforeTheClick) elsewhere();
            QVERIFY(Platform::ModalDriver::click(w, QStringLiteral("Save")));
            // Every case expects the name-changed text, even when a new group took number 3,
            // because a group of that number still exists.
            QVERIFY2(rec.count() == 1 && rec.lastText() == renamed,
                     qPrintable(QString::fromUtf8(c.what) + QStringLiteral(": ") + rec.lastText()));
            QCOMPARE(rec.messages().last().icon, int(Platform::MsgExclamation));
            // Group 3 had no grants, and the refused save must leave it with none.
            QVERIFY2(grantsOf(3).isEmpty(), c.what);
            QVERIFY(w->isChanged());
            Platform::destroyAllForms();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // Another clerk's save of the same group, still running when this one saves: this one waits for it and
    // is refused, and the other clerk's grants stay as they were saved, not merged with these.
    void saveWhileAnotherSaves_data() { TestSupport::addEngineRows(); }
    void saveWhileAnotherSaves() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        addGroup3();
        grant(3, QStringLiteral("frmChangePassword"), QStringLiteral("cmdOk"));
        const int password = moduleId(QStringLiteral("frmChangePassword"));
        Platform::MsgBoxRecorder rec;
        frmRight* w = openEditor();
        QVERIFY(w);
        clickGroup(w, 3);
        toggle(w, QStringLiteral("Module_%1").arg(moduleId(QStringLiteral("frmWarning"))));

        // held is released once the other thread holds its uncommitted delete and insert, or when
        // it failed, so acquire cannot wait forever.
        QSemaphore held;
        bool committed = false;
        std::unique_ptr<QThread> other(QThread::create([&] {
            try {
                Platform::Connection c;
                c.open(strConnection);
                c.beginTransaction();
                c.execute(QStringLiteral("DELETE FROM GRIGHT WHERE GROUP_ID=3"));
                c.execute(
                    QStringLiteral("INSERT INTO GRIGHT (GROUP_ID,SYS_CODE,GROUP_CODE,MODULE_ID,FUNC_CODE) "
                                   "VALUES (3,1,1,?,'cmdCancel')"),
                    {password});
                held.release();
                // Keeps the other transaction open for half a second after the release, so the
                // editor's save starts while it still holds group 3's rows.
                QThread::msleep(500);
                c.commit();
                committed = true;
            } catch (const Platform::DbError&) {
                held.release();
            }
        }));
        other->start();
        // Save is clicked only after the other thread holds its transaction open.
        held.acquire();
        QVERIFY(Platform::ModalDriver::click(w, QStringLiteral("Save")));
        // Waits up to twenty seconds for the thread; committed then shows its transaction went in.
        QVERIFY(other->wait(QDeadlineTimer(20000)));
        QVERIFY(committed);
        QCOMPARE(rec.count(), 1);
        QCOMPARE(rec.lastText(), kChanged);
        // Only the other clerk's cmdCancel row: none of this editor's marks were merged in.
        QCOMPARE(grantsOf(3), QStringList{QStringLiteral("3|1|1|%1|cmdCancel").arg(password)});
        QVERIFY(w->isChanged());
    }

    // Operator 1 whose code another clerk changed since the login: the editor refuses to open, and an
    // editor already open refuses to save, with the operator message; no grant changes.
    void operatorChangedElsewhere_data() { TestSupport::addEngineRows(); }
    void operatorChangedElsewhere() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        addGroup3();
        const int password = moduleId(QStringLiteral("frmChangePassword"));
        // Every GRIGHT row before either attempt, compared at the end to show no grant changed.
        const QStringList grants = rows(QStringLiteral("SELECT * FROM GRIGHT"));
        Platform::Connection other;
        MIRT_NOTHROW(other.open(strConnection));
        const auto setCode = [&](const char* code) {
            MIRT_NOTHROW(other.execute(QStringLiteral("UPDATE USERS SET USER_CODE=? WHERE USER_ID=1"),
                                       {QString::fromLatin1(code)}));
        };
        // The login's code, restored between the two halves so the second opening succeeds.
        const QString code = strUserCode;
        Platform::MsgBoxRecorder rec;

        setCode("boss");
        frmRight* refused = Platform::form<frmRight>();
        Platform::showMdiChild(refused);
        // The form unloads itself without a main window; QTRY_VERIFY polls until it has.
        QTRY_VERIFY(!Platform::isLoaded<frmRight>());
        QCOMPARE(rec.count(), 1);
        QCOMPARE(rec.lastText(), kOperatorChanged);
        // Flushes the refused form's deletion so openEditor builds a new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        setCode(qPrintable(code));
        rec.clear();
        frmRight* w = openEditor();
        QVERIFY(w);
        QCOMPARE(rec.count(), 0);
        clickGroup(w, 3);
        toggle(w, QStringLiteral("Function_%1_cmdCancel").arg(password));
        // Changed after the editor opened, so the refusal must come from the check at save time.
        setCode("boss");
        QVERIFY(Platform::ModalDriver::click(w, QStringLiteral("Save")));
        QCOMPARE(rec.lastText(), kOperatorChanged);
        QVERIFY(w->isChanged());
        QCOMPARE(rows(QStringLiteral("SELECT * FROM GRIGHT")), grants);
    }

    void onlyOperatorOne() {
        Session s(Platform::DbSqlite);
        addGroup3();
        // Makes the current operator 2, whom the form turns away at opening.
        intUserId = 2;
        const QStringList grants = rows(QStringLiteral("SELECT * FROM GRIGHT"));
        Platform::MsgBoxRecorder rec;
        frmRight* w = Platform::form<frmRight>();
        Platform::showMdiChild(w);
        QTRY_VERIFY(!Platform::isLoaded<frmRight>());
        // A short wait so a late second message would be recorded before the count is checked.
        QTest::qWait(50);
        QCOMPARE(rec.count(), 1);
        QCOMPARE(rec.lastText(), QStringLiteral("你没有权限设置此功能!"));
        QCOMPARE(rec.messages().last().icon, int(Platform::MsgInformation));
        QCOMPARE(rec.messages().last().title, QStringLiteral("提示信息"));
        QCOMPARE(rows(QStringLiteral("SELECT * FROM GRIGHT")), grants);
    }
};

// Generates main for this test class; the moc include below is needed because the Q_OBJECT class
// is declared in this source file.
QTEST_MAIN(tst_rightseditor)
#include "tst_rightseditor.moc"
