/*
 * Drives the operator-management window, frmUser, and its two modal dialogs, frmUserGroup and
 * frmUserDetail, through toolbar clicks, mouse clicks and keys, then checks the message boxes
 * raised and the USERS, USERGROUP, GRIGHT and FUNCTIONS rows left behind. Each test opens a
 * Session on a database engine, and most run once per engine row. A MsgBoxRecorder captures every
 * message, and answers queued on it go to the following boxes in order. A ModalDriver callback
 * acts inside each modal dialog while the toolbar click that opened it waits. The
 * anonymous-namespace helpers flatten the group tree and member grid into "key|..." strings so
 * whole states compare in one QCOMPARE.
 */
#include "FirmQuestion.h"
#include "RightsFixture.h"
#include "WindowDriving.h"
#include "shell/frmUser.h"
#include "shell/frmUserDetail.h"
#include "shell/frmUserGroup.h"
#include "shell/mdlRule.h"

#include "DisplayGrid/DisplayGrid.h"
#include "ui/KeyedToolBar.h"
#include "ui/MsgBox.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>
#include <functional>

using namespace MirtManage;
using namespace RightsFixture;
using Platform::ModalDriver;
using Platform::MsgBoxRecorder;

namespace {
// Title expected on the delete question and on the check-failure messages; the close question and
// the delete success use other titles.
const QString kTitle = QStringLiteral("提示信息");

// Opens the window as the dispatcher does and lets its first activation run.
frmUser* openWindow() {
    // Platform::form may return null when the rights check refuses the window, as
    // noDataBeforeTheRightsCheck shows.
    frmUser* w = Platform::form<frmUser>();
    Platform::showMdiChild(w);
    // Null when the window never becomes active, so every caller follows with QVERIFY(w) before
    // touching it.
    return QTest::qWaitForWindowActive(w) ? w : nullptr;
}

// Each top-level item as "itemKey|text", with the text exactly as the tree shows it, so a name
// listed untrimmed, such as "key_3|   录入组 ", stays visible.
QStringList groupItems(frmUser* w) {
    QStringList out;
    for (int i = 0; i < w->lvwUserGroup->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = w->lvwUserGroup->topLevelItem(i);
        out << frmUser::itemKey(item) + QLatin1Char('|') + item->text(0);
    }
    return out;
}

void clickGroup(frmUser* w, int id) {
    // Group items are keyed "key_<id>", so id 3 finds "key_3".
    QTreeWidgetItem* item = w->groupItem(QStringLiteral("key_%1").arg(id));
    QVERIFY(item);
    // A real click at the centre of the item's rectangle, so the window's own click handling runs
    // and reloads the member grid and frame title.
    QTest::mouseClick(w->lvwUserGroup->viewport(), Qt::LeftButton, {},
                      w->lvwUserGroup->visualItemRect(item).center());
    QVERIFY(item->isSelected());
}

// The member rows as "key|code|name|password column", in grid order.
QStringList gridRows(frmUser* w) {
    QStringList out;
    MirtDisplayGrid::DisplayGrid* g = w->GridDetail;
    // Scanning starts at row 1, and rows whose key column is empty are skipped, so a group without
    // members gives an empty list instead of blank rows.
    for (int r = 1; r < g->Rows(); ++r) {
        if (g->getCellText(r, 1).isEmpty()) continue;
        out << QStringList{g->getCellText(r, 1), g->getCellText(r, 2), g->getCellText(r, 3),
                           g->getCellText(r, 4)}
                   .join(QLatin1Char('|'));
    }
    return out;
}

// Finds the first non-empty row whose code column equals the code and makes it the grid's current
// row, which EditUser, DelUser and Key() then act on.
void selectUser(frmUser* w, const QString& code) {
    MirtDisplayGrid::DisplayGrid* g = w->GridDetail;
    for (int r = 1; r < g->Rows(); ++r)
        if (!g->getCellText(r, 1).isEmpty() && g->getCellText(r, 2) == code) {
            g->SelectRow(r);
            return;
        }
    // Fails the running test if no row has the code.
    QFAIL(qPrintable(QStringLiteral("no operator ") + code));
}

// The login's check: the trimmed code finds the row, the trimmed password must match its hash.
bool logsIn(const QString& code, const QString& password) {
    // Only the code is trimmed for the lookup, so " clerk " finds "clerk"; exactly one matching
    // row is required.
    const QStringList hash =
        rows(QStringLiteral("SELECT USER_PASS FROM USERS WHERE USER_CODE=?"), {code.trimmed()});
    // The password is trimmed as well, so the entry " pw1 " logs in either typed as is or trimmed.
    return hash.size() == 1 && Platform::verifyPassword(password.trimmed(), hash.first());
}

// Typing into a field: the text goes in where the cursor stands, as an edit.
void type(QWidget* field, const QString& text) {
    // insert and insertPlainText add at the cursor, so text already in the box stays in front of
    // what is typed; any field that is not a QLineEdit is assumed to be a QPlainTextEdit.
    if (auto* line = qobject_cast<QLineEdit*>(field))
        line->insert(text);
    else
        qobject_cast<QPlainTextEdit*>(field)->insertPlainText(text);
}

// Types the four boxes in this order: code, name, password, and the password again.
void fillOperator(frmUserDetail* d, const QString& code, const QString& name, const QString& pass,
                  const QString& again) {
    type(d->txtUserCode, code);
    type(d->txtUserName, name);
    type(d->txtUserPass, pass);
    type(d->txtPassAgain, again);
}

// Replaces the whole content at once, unlike type, which adds at the cursor; lengthLimits uses it
// to put a complete over-long text in one step.
void setField(QWidget* field, const QString& text) {
    if (auto* line = qobject_cast<QLineEdit*>(field))
        line->setText(text);
    else
        qobject_cast<QPlainTextEdit*>(field)->setPlainText(text);
}

// Reads either box kind, with the same two-kind assumption as type.
QString fieldText(QWidget* field) {
    if (auto* line = qobject_cast<QLineEdit*>(field)) return line->text();
    return qobject_cast<QPlainTextEdit*>(field)->toPlainText();
}
} // namespace

using TestSupport::texts;

// Each private slot is one test; a slot whose name ends in _data supplies rows, and the slot
// without the suffix then runs once per row.
class tst_users : public QObject {
    Q_OBJECT

private slots:
    // Supplies the engine column that MIRT_FETCH_ENGINE reads into kind.
    void groupsAreAddedEditedAndDeleted_data() { TestSupport::addEngineRows(); }
    void groupsAreAddedEditedAndDeleted() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        // Group 2's name is read from the database instead of being written into the test, so
        // every title and list check follows whatever the session seeded.
        const QString admins =
            rows(QStringLiteral("SELECT GROUP_NAME FROM USERGROUP WHERE GROUP_ID=2")).value(0);
        // Created before the window opens, so any message raised while opening would also be
        // counted.
        MsgBoxRecorder rec;
        frmUser* w = openWindow();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("操作员管理"));
        // At the start only group 2 is listed and selected, with one member, operator 1 "admin",
        // whose password column shows a mask.
        QCOMPARE(groupItems(w), QStringList{QStringLiteral("key_2|") + admins});
        QCOMPARE(w->Frame2->title(), QStringLiteral("用户--选择用户组:（%1）").arg(admins));
        QCOMPARE(gridRows(w).size(), 1);
        QVERIFY(gridRows(w).first().startsWith(QStringLiteral("1|admin|")));
        QVERIFY(gridRows(w).first().endsWith(QStringLiteral("|******")));

        // A new group: an empty name is refused first, then the group is stored trimmed and listed as typed.
        bool stayed = false;
        // The first OK, with only blanks in the name, must be refused while the dialog stays
        // loaded; stayed records that.
        ModalDriver add([&](QWidget* dlg) {
            auto* g = qobject_cast<frmUserGroup*>(dlg);
            QVERIFY(g);
            QCOMPARE(g->windowTitle(), QStringLiteral("新增组"));
            type(g->txtGroup, QStringLiteral("   "));
            ModalDriver::click(g, QStringLiteral("cmdOK"));
            stayed = Platform::isLoaded<frmUserGroup>();
            // The refused blanks remain in the box and this text is inserted after them, so the
            // box holds "   录入组 ": the database gets it trimmed and the tree lists it as typed.
            type(g->txtGroup, QStringLiteral("录入组 "));
            // The quotes and semicolon must come back unchanged from the database.
            type(g->txtDescribe, QStringLiteral("O'Brien's; DROP TABLE USERS"));
            ModalDriver::click(g, QStringLiteral("cmdOK"));
        });
        QVERIFY(ModalDriver::click(w, QStringLiteral("NewUserGroup")));
        QVERIFY(stayed);
        // The refusal uses an exclamation icon and the success an information icon.
        QCOMPARE(texts(rec), (QStringList{QStringLiteral("组名不能为空！"), QStringLiteral("新增组成功！")}));
        QCOMPARE(rec.messages().at(0).icon, int(Platform::MsgExclamation));
        QCOMPARE(rec.messages().at(1).icon, int(Platform::MsgInformation));
        // The new group takes id 3, the next number after 2, with the trimmed name.
        QCOMPARE(
            rows(QStringLiteral("SELECT GROUP_ID,GROUP_NAME,GROUP_DECS FROM USERGROUP WHERE GROUP_ID<>2")),
            QStringList{QStringLiteral("3|录入组|O'Brien's; DROP TABLE USERS")});
        QCOMPARE(groupItems(w),
                 (QStringList{QStringLiteral("key_2|") + admins, QStringLiteral("key_3|   录入组 ")}));
        // Adding a group leaves the selection on group 2, so the member frame and grid do not
        // change.
        QCOMPARE(w->Frame2->title(),
                 QStringLiteral("用户--选择用户组:（%1）").arg(admins)); // members unchanged
        QCOMPARE(gridRows(w).size(), 1);

        // Editing shows the name and description as stored, not the list's copy.
        clickGroup(w, 3);
        // Selecting the new group empties the grid, since it has no members.
        QCOMPARE(gridRows(w), QStringList());
        rec.clear();
        ModalDriver edit([&](QWidget* dlg) {
            auto* g = qobject_cast<frmUserGroup*>(dlg);
            QCOMPARE(g->windowTitle(), QStringLiteral("编辑组"));
            // The dialog loads the trimmed name from the database, not the tree's untrimmed " 仓库组
            // "-style copy.
            QCOMPARE(g->txtGroup->text(), QStringLiteral("录入组"));
            QCOMPARE(g->txtDescribe->toPlainText(), QStringLiteral("O'Brien's; DROP TABLE USERS"));
            // setText and clear replace content; the database must end with the trimmed name and
            // an empty description, while the tree keeps the text as entered.
            g->txtGroup->setText(QStringLiteral(" 仓库组 "));
            g->txtDescribe->clear();
            ModalDriver::click(g, QStringLiteral("cmdOK"));
        });
        QVERIFY(ModalDriver::click(w, QStringLiteral("EditUserGroup")));
        QCOMPARE(texts(rec), QStringList{QStringLiteral("编辑组成功！")});
        QCOMPARE(rows(QStringLiteral("SELECT GROUP_NAME,GROUP_DECS FROM USERGROUP WHERE GROUP_ID=3")),
                 QStringList{QStringLiteral("仓库组|")});
        QCOMPARE(w->groupItem(QStringLiteral("key_3"))->text(0), QStringLiteral(" 仓库组 "));

        // Group 2 is asked about, then refused.
        clickGroup(w, 2);
        rec.clear();
        // No answer is queued, so the question passes, and the refusal that follows shows that
        // group 2 is protected even after confirmation.
        QVERIFY(ModalDriver::click(w, QStringLiteral("DelUserGroup")));
        QCOMPARE(texts(rec), (QStringList{QStringLiteral("确定要删除用户组（%1）吗？").arg(admins),
                                          QStringLiteral("此用户组不能被删除!")}));
        QCOMPARE(rec.messages().at(0).buttons, int(Platform::MsgYesNo));
        QCOMPARE(rec.messages().at(0).icon, int(Platform::MsgQuestion));
        QCOMPARE(rec.messages().at(0).title, kTitle);
        // Group 2 is still stored after the refusal.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM USERGROUP WHERE GROUP_ID=2")), 1);

        // Group 3 with a member and a grant: refused, nothing lost. Answering No does nothing at all.
        exec(QStringLiteral("INSERT INTO USERS (USER_ID,GROUP_ID,USER_CODE,USER_NAME,USER_PASS) VALUES "
                            "(2,3,'clerk','',?)"),
             {Platform::hashPassword(QString())});
        grant(3, QStringLiteral("frmUser"), QStringLiteral("NewUser"));
        clickGroup(w, 3);
        rec.clear();
        // Answering No to the question ends the command: the recorder holds one message and
        // nothing else runs.
        rec.answer(Platform::MsgNo);
        QVERIFY(ModalDriver::click(w, QStringLiteral("DelUserGroup")));
        QCOMPARE(rec.count(), 1);
        // With no answer queued the question passes, and the delete is refused because of the
        // member.
        QVERIFY(ModalDriver::click(w, QStringLiteral("DelUserGroup")));
        QCOMPARE(rec.lastText(), QStringLiteral("删除用户组失败,失败原因：请先删除此用户组下的操作员！"));
        QCOMPARE(rec.messages().last().icon, int(Platform::MsgExclamation));
        QVERIFY(w->groupItem(QStringLiteral("key_3")));
        // Neither the group nor its grant row may be lost on that refusal.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM USERGROUP WHERE GROUP_ID=3")), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM GRIGHT WHERE GROUP_ID=3")), 1);

        // Empty now: the group and its grants go together.
        exec(QStringLiteral("DELETE FROM USERS WHERE USER_ID=2"));
        QVERIFY(ModalDriver::click(w, QStringLiteral("DelUserGroup")));
        QCOMPARE(rec.lastText(), QStringLiteral("用户组删除成功！"));
        QVERIFY(!w->groupItem(QStringLiteral("key_3")));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM USERGROUP WHERE GROUP_ID=3")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM GRIGHT WHERE GROUP_ID=3")), 0);

        // A new group takes the freed number and none of the old grants, nor any grant left under the
        // next number by a group removed some other way.
        exec(QStringLiteral("INSERT INTO GRIGHT (GROUP_ID,SYS_CODE,GROUP_CODE,MODULE_ID,FUNC_CODE) VALUES "
                            "(4,1,1,?,'NewUser')"),
             {moduleId(QStringLiteral("frmUser"))});
        // Each pass builds its own driver, so every dialog opened by NewUserGroup gets one name.
        for (const char* name : {"新组", "再一组"}) {
            ModalDriver again([&](QWidget* dlg) {
                type(qobject_cast<frmUserGroup*>(dlg)->txtGroup, QString::fromUtf8(name));
                ModalDriver::click(dlg, QStringLiteral("cmdOK"));
            });
            QVERIFY(ModalDriver::click(w, QStringLiteral("NewUserGroup")));
        }
        // The freed number 3 is taken again, then 4.
        QCOMPARE(rows(QStringLiteral("SELECT GROUP_ID,GROUP_NAME FROM USERGROUP WHERE GROUP_ID<>2")),
                 (QStringList{QStringLiteral("3|新组"), QStringLiteral("4|再一组")}));
        // The count of zero covers both the old grant of group 3 and the planted one under 4, so
        // creating a group must leave no grants under its number.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM GRIGHT WHERE GROUP_ID IN (3,4)")), 0);
        QVERIFY(!fnCheckRight(w, 3));
        // No transaction may stay open after all these commands.
        QVERIFY(!cnnMain.inTransaction());
    }

    // A group delete that fails for a cause other than its operators says that cause on a second line (a
    // lock another client holds names the lock), keeps the group and its item; after a delete the members'
    // frame no longer names the deleted group.
    void groupDeleteNamesItsCause_data() { TestSupport::addEngineRows(); }
    void groupDeleteNamesItsCause() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        // A short busy wait, so the delete gives up quickly on the lock the other client holds.
        strConnection.busyTimeoutMs = 300;
        exec(QStringLiteral("INSERT INTO USERGROUP (GROUP_ID,GROUP_NAME,GROUP_DECS) VALUES (3,'仓库组','')"));
        MsgBoxRecorder rec;
        frmUser* w = openWindow();
        QVERIFY(w);
        clickGroup(w, 3);
        QVERIFY(w->Frame2->title().contains(QStringLiteral("仓库组")));
        {
            // OtherClerk is a second connection; updating the group row inside its open
            // transaction keeps a lock on it until the rollback below.
            OtherClerk other;
            other.conn.beginTransaction();
            other.run(QStringLiteral("UPDATE USERGROUP SET GROUP_DECS=GROUP_DECS WHERE GROUP_ID=3"));
            rec.clear();
            QVERIFY(ModalDriver::click(w, QStringLiteral("DelUserGroup")));
            // The failure message is the fixed prefix on the first line and the database's cause
            // on the second.
            const QStringList lines = rec.lastText().split(QLatin1Char('\n'));
            QCOMPARE(lines.size(), 2);
            QCOMPARE(lines[0], QStringLiteral("删除用户组失败,失败原因："));
            QVERIFY2(lines[1].startsWith(QStringLiteral("数据库忙")), qPrintable(lines[1]));
            QCOMPARE(rec.messages().last().icon, int(Platform::MsgExclamation));
            // The item stays in the tree while the delete fails.
            QVERIFY(w->groupItem(QStringLiteral("key_3")));
            // Releasing the lock lets the next delete succeed.
            other.conn.rollback();
        }
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM USERGROUP WHERE GROUP_ID=3")), 1);

        rec.clear();
        QVERIFY(ModalDriver::click(w, QStringLiteral("DelUserGroup")));
        QCOMPARE(rec.lastText(), QStringLiteral("用户组删除成功！"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM USERGROUP WHERE GROUP_ID=3")), 0);
        QVERIFY(!w->Frame2->title().contains(QStringLiteral("仓库组")));
        // After a successful delete another group becomes current and selected, and the frame
        // title must name that group, not the deleted one.
        QTreeWidgetItem* shown = w->lvwUserGroup->currentItem();
        QVERIFY(shown && shown->isSelected());
        QCOMPARE(w->Frame2->title(), QStringLiteral("用户--选择用户组:（%1）").arg(shown->text(0)));
    }

    void operatorsAreAddedEditedAndDeleted_data() { TestSupport::addEngineRows(); }
    void operatorsAreAddedEditedAndDeleted() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        const QString admins =
            rows(QStringLiteral("SELECT GROUP_NAME FROM USERGROUP WHERE GROUP_ID=2")).value(0);
        const QString adminHash =
            rows(QStringLiteral("SELECT USER_PASS FROM USERS WHERE USER_ID=1")).value(0);
        MsgBoxRecorder rec;
        frmUser* w = openWindow();
        QVERIFY(w);

        // Three in a row: each goes into the grid, the dialog stays open, emptied, with its group.
        struct Entry {
            const char* code;
            const char* name;
            const char* pass;
        };
        // Each entry tests something different: blanks around the code and password, quotes and a
        // comment marker in the code with an empty password, and an empty name with a non-ASCII
        // password.
        const Entry entries[] = {
            {" clerk ", "录入员", " pw1 "}, {"o'b;--", "O'Brien, Jr", ""}, {"ops", "", "秘密"}};
        ModalDriver add([&](QWidget* dlg) {
            auto* d = qobject_cast<frmUserDetail*>(dlg);
            QVERIFY(d);
            QCOMPARE(d->windowTitle(), QStringLiteral("新增用户"));
            for (const Entry& e : entries) {
                fillOperator(d, QString::fromUtf8(e.code), QString::fromUtf8(e.name),
                             QString::fromUtf8(e.pass), QString::fromUtf8(e.pass));
                // After each successful OK the dialog stays open for the next entry, all four
                // boxes are empty, the group box still shows group 2, and isChanged is false.
                QVERIFY(ModalDriver::click(d, QStringLiteral("cmdOK")));
                QVERIFY(Platform::isLoaded<frmUserDetail>());
                for (QLineEdit* box : {d->txtUserCode, d->txtUserName, d->txtUserPass, d->txtPassAgain})
                    QVERIFY(box->text().isEmpty());
                QCOMPARE(d->txtgroup->text(), admins);
                QVERIFY(!d->isChanged());
            }
            // Nothing typed since: closes without a question.
            ModalDriver::click(d, QStringLiteral("cmdCancel"));
        });
        QVERIFY(ModalDriver::click(w, QStringLiteral("NewUser")));
        QVERIFY(!Platform::isLoaded<frmUserDetail>());
        // One success message per entry and no other message.
        QCOMPARE(texts(rec), QStringList(3, QStringLiteral("新增用户成功！")));
        // The entries take ids 2, 3 and 4 in group 2, and codes are stored trimmed, so " clerk "
        // becomes "clerk".
        QCOMPARE(
            rows(QStringLiteral("SELECT USER_ID,GROUP_ID,USER_CODE,USER_NAME FROM USERS WHERE USER_ID<>1")),
            (QStringList{QStringLiteral("2|2|clerk|录入员"), QStringLiteral("3|2|o'b;--|O'Brien, Jr"),
                         QStringLiteral("4|2|ops|")}));
        // mid(1) skips admin's row; new rows are added in order, and each password column shows
        // the mask.
        QCOMPARE(gridRows(w).mid(1), (QStringList{QStringLiteral("2|clerk|录入员|******"),
                                                  QStringLiteral("3|o'b;--|O'Brien, Jr|******"),
                                                  QStringLiteral("4|ops||******")}));
        // The raw entry values are passed; logsIn trims them, so the blanks in " pw1 " do not
        // matter and "o'b;--" logs in with an empty password.
        for (const Entry& e : entries)
            QVERIFY2(logsIn(QString::fromUtf8(e.code), QString::fromUtf8(e.pass)), e.code);
        QVERIFY(!logsIn(QStringLiteral("clerk"), QString()));
        // The stored value is a hash, so the typed password does not appear in it.
        QVERIFY(
            !rows(QStringLiteral("SELECT USER_PASS FROM USERS WHERE USER_ID=2")).value(0).contains("pw1"));

        // A code in use is refused; leaving without saving loses nothing else.
        rec.clear();
        // MsgOk answers the duplicate-code message and MsgNo the close question, so the dialog
        // closes without saving.
        rec.answer(Platform::MsgOk);
        rec.answer(Platform::MsgNo);
        ModalDriver duplicate([&](QWidget* dlg) {
            auto* d = qobject_cast<frmUserDetail*>(dlg);
            // "ops " matches the existing "ops" after trimming, so it counts as a code in use.
            fillOperator(d, QStringLiteral("ops "), QString(), QString(), QString());
            ModalDriver::click(d, QStringLiteral("cmdOK"));
            QVERIFY(Platform::isLoaded<frmUserDetail>());
            ModalDriver::click(d, QStringLiteral("cmdCancel"));
        });
        QVERIFY(ModalDriver::click(w, QStringLiteral("NewUser")));
        QCOMPARE(texts(rec), (QStringList{QStringLiteral("用户代码已存在，请重新输入！"),
                                          QStringLiteral("数据已修改,是否保存退出?")}));
        // Still four operators: admin plus the three added.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM USERS")), 4);

        // Editing the name only: the password boxes start empty and the password stays.
        const QString clerkHash =
            rows(QStringLiteral("SELECT USER_PASS FROM USERS WHERE USER_ID=2")).value(0);
        selectUser(w, QStringLiteral("clerk"));
        rec.clear();
        ModalDriver editName([&](QWidget* dlg) {
            auto* d = qobject_cast<frmUserDetail*>(dlg);
            QCOMPARE(d->windowTitle(), QStringLiteral("编辑用户"));
            QCOMPARE(d->txtUserCode->text(), QStringLiteral("clerk"));
            QCOMPARE(d->txtUserName->text(), QStringLiteral("录入员"));
            // The password boxes start empty when editing, even though the operator has a
            // password.
            QCOMPARE(d->txtUserPass->text(), QString());
            QCOMPARE(d->txtPassAgain->text(), QString());
            QCOMPARE(d->txtgroup->text(), admins);
            d->txtUserName->setText(QStringLiteral(" 张, 三 "));
            ModalDriver::click(d, QStringLiteral("cmdOK"));
        });
        QVERIFY(ModalDriver::click(w, QStringLiteral("EditUser")));
        QCOMPARE(texts(rec), QStringList{QStringLiteral("编辑用户成功！")});
        QVERIFY(!Platform::isLoaded<frmUserDetail>());
        // The name is stored trimmed, and the password column still holds the earlier hash.
        QCOMPARE(rows(QStringLiteral("SELECT USER_CODE,USER_NAME,USER_PASS FROM USERS WHERE USER_ID=2")),
                 QStringList{QStringLiteral("clerk|张, 三|") + clerkHash});
        QVERIFY(gridRows(w).contains(QStringLiteral("2|clerk|张, 三|******")));

        // A double click edits too: a new password, and a code taken by another operator is refused.
        selectUser(w, QStringLiteral("clerk"));
        rec.clear();
        ModalDriver editPass([&](QWidget* dlg) {
            auto* d = qobject_cast<frmUserDetail*>(dlg);
            d->txtUserCode->setText(QStringLiteral("ops"));
            type(d->txtUserPass, QStringLiteral("new"));
            type(d->txtPassAgain, QStringLiteral("new"));
            ModalDriver::click(d, QStringLiteral("cmdOK"));
            QVERIFY(Platform::isLoaded<frmUserDetail>());
            d->txtUserCode->setText(QStringLiteral("clerk2"));
            ModalDriver::click(d, QStringLiteral("cmdOK"));
        });
        // Key() is the current row's key, the same value a double click on the selected row sends.
        emit w->GridDetail->DblClick(w->GridDetail->Key());
        // "ops" belongs to operator 4, so the first OK is refused and the dialog stays; "clerk2"
        // is then accepted together with the new password.
        QCOMPARE(texts(rec), (QStringList{QStringLiteral("用户代码已存在，请重新输入！"),
                                          QStringLiteral("编辑用户成功！")}));
        QVERIFY(logsIn(QStringLiteral("clerk2"), QStringLiteral("new")));
        // The new password replaces the old one instead of being added beside it.
        QVERIFY(!logsIn(QStringLiteral("clerk2"), QStringLiteral("pw1")));
        // This query selects the group id, so the expected 2 means the edit left the operator in
        // group 2.
        QCOMPARE(count(QStringLiteral("SELECT GROUP_ID FROM USERS WHERE USER_ID=2")), 2);

        // Operator 1 is asked about by code, then refused.
        selectUser(w, QStringLiteral("admin"));
        rec.clear();
        QVERIFY(ModalDriver::click(w, QStringLiteral("DelUser")));
        // The question names the operator by its code in parentheses; no answer is queued, so it
        // passes and the refusal follows.
        QCOMPARE(texts(rec), (QStringList{QStringLiteral("确定要删除用户(admin)吗？"),
                                          QStringLiteral("此用户不能被删除！")}));
        // Operator 1's stored password hash is unchanged.
        QCOMPARE(rows(QStringLiteral("SELECT USER_PASS FROM USERS WHERE USER_ID=1")), QStringList{adminHash});

        // No keeps the operator; Yes deletes it and its row.
        selectUser(w, QStringLiteral("o'b;--"));
        rec.clear();
        // No ends the command after its single question; the next click, with nothing queued,
        // deletes.
        rec.answer(Platform::MsgNo);
        QVERIFY(ModalDriver::click(w, QStringLiteral("DelUser")));
        QCOMPARE(rec.count(), 1);
        QVERIFY(ModalDriver::click(w, QStringLiteral("DelUser")));
        QCOMPARE(rec.lastText(), QStringLiteral("删除用户成功！"));
        // The delete success uses a title that differs from kTitle.
        QCOMPARE(rec.messages().last().title, QStringLiteral("系统提示"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM USERS WHERE USER_ID=3")), 0);
        // admin, clerk2 and ops remain, and no row mentions the deleted code.
        QCOMPARE(gridRows(w).size(), 3);
        QVERIFY(!gridRows(w).join(QLatin1Char(' ')).contains(QStringLiteral("o'b")));
    }

    // After a delete the operator that moved up is the current one: Edit without a click edits it and
    // rewrites its row alone.
    void editAfterDeleteEditsTheCurrentOperator_data() { TestSupport::addEngineRows(); }
    void editAfterDeleteEditsTheCurrentOperator() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        // Three more members of group 2: u2, u3 and u4 with ids 2 to 4, names 用户2 to 用户4, and an
        // empty password column.
        for (int id = 2; id <= 4; ++id)
            exec(QStringLiteral("INSERT INTO USERS (USER_ID,GROUP_ID,USER_CODE,USER_NAME,USER_PASS) "
                                "VALUES (?,2,?,?,'')"),
                 {id, QStringLiteral("u%1").arg(id), QStringLiteral("用户%1").arg(id)});
        MsgBoxRecorder rec;
        frmUser* w = openWindow();
        QVERIFY(w);
        QStringList expected = gridRows(w);
        // admin plus the three inserted operators.
        QCOMPARE(expected.size(), 4);
        selectUser(w, QStringLiteral("u2"));
        QVERIFY(ModalDriver::click(w, QStringLiteral("DelUser")));
        QCOMPARE(rec.lastText(), QStringLiteral("删除用户成功！"));
        // Every row except u3's, read before and after the edit so that nothing else changes.
        const QString others = QStringLiteral("SELECT * FROM USERS WHERE USER_ID<>3");
        const QStringList before = rows(others);

        ModalDriver edit([&](QWidget* dlg) {
            auto* d = qobject_cast<frmUserDetail*>(dlg);
            // After u2 is deleted the row below it, u3, is current, so Edit with no new selection
            // opens u3.
            QCOMPARE(d->txtUserCode->text(), QStringLiteral("u3"));
            d->txtUserName->setText(QStringLiteral("改名"));
            ModalDriver::click(d, QStringLiteral("cmdOK"));
        });
        QVERIFY(ModalDriver::click(w, QStringLiteral("EditUser")));
        QCOMPARE(rec.lastText(), QStringLiteral("编辑用户成功！"));
        QCOMPARE(rows(QStringLiteral("SELECT USER_CODE,USER_NAME FROM USERS WHERE USER_ID=3")),
                 QStringList{QStringLiteral("u3|改名")});
        QCOMPARE(rows(others), before);
        // expected was [admin, u2, u3, u4]; removing index 1 leaves [admin, u3, u4], and index 1
        // is then u3's rewritten row, which keeps its position.
        expected.removeAt(1);
        expected[1] = QStringLiteral("3|u3|改名|******");
        QCOMPARE(gridRows(w), expected);
    }

    // Nothing is read before the rights check has passed: a refused operator sees no group and no operator.
    void noDataBeforeTheRightsCheck() {
        // Runs on SQLite only: group 5 has a member but no grants at all.
        Session s(Platform::DbSqlite);
        exec(QStringLiteral("INSERT INTO USERGROUP (GROUP_ID, GROUP_NAME) VALUES (5, 'clerks')"));
        exec(QStringLiteral("INSERT INTO USERS (USER_ID,GROUP_ID,USER_CODE,USER_NAME,USER_PASS) VALUES "
                            "(5,5,'c5','c5','x')"));
        RightsFixture::loginAs(5); // no grants
        MsgBoxRecorder rec;
        // The form helper returns null, the window is never loaded, and the one refusal message is
        // the only message.
        QVERIFY(!Platform::form<frmUser>()); // refused before it loads
        QVERIFY(!Platform::isLoaded<frmUser>());
        QCOMPARE(rec.count(), 1);

        // As operator 1 the same window opens and lists both groups, 2 and 5, with only admin in
        // the grid.
        RightsFixture::loginAs(1);
        frmUser* w = openWindow();
        QVERIFY(w);
        QCOMPARE(w->lvwUserGroup->topLevelItemCount(), 2);
        QCOMPARE(gridRows(w).size(), 1);
    }

    // Two clients adding at once may compute the same new number. The loser is told why, keeps what was
    // typed and can press OK again. A trigger plays the other client, taking the number first.
    void twoClientsAddAtOnce_data() { TestSupport::addEngineRows(); }
    void twoClientsAddAtOnce() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        // The trigger's insert takes the new row's USER_ID under code 'other', so the window's own
        // insert of that number then fails.
        const QString other =
            QStringLiteral("INSERT INTO USERS(USER_ID,GROUP_ID,USER_CODE,USER_NAME,USER_PASS) "
                           "VALUES (NEW.USER_ID, 2, 'other', '别人', '')");
        // SQLite accepts the statement directly in a trigger with a WHEN clause; PostgreSQL needs
        // a plpgsql function that returns NEW and a row trigger that runs it.
        if (kind == Platform::DbSqlite) {
            exec(
                QStringLiteral("CREATE TRIGGER other_client BEFORE INSERT ON USERS WHEN NEW.USER_CODE='race' "
                               "BEGIN %1; END")
                    .arg(other));
        } else {
            exec(QStringLiteral(
                     "CREATE FUNCTION other_client() RETURNS trigger AS $$ BEGIN "
                     "IF NEW.USER_CODE = 'race' THEN %1; END IF; RETURN NEW; END $$ LANGUAGE plpgsql")
                     .arg(other));
            exec(QStringLiteral("CREATE TRIGGER other_client BEFORE INSERT ON USERS FOR EACH ROW "
                                "EXECUTE FUNCTION other_client()"));
        }
        MsgBoxRecorder rec;
        frmUser* w = openWindow();
        QVERIFY(w);
        ModalDriver add([&](QWidget* dlg) {
            auto* d = qobject_cast<frmUserDetail*>(dlg);
            QVERIFY(d);
            fillOperator(d, QStringLiteral("race"), QStringLiteral("赛跑"), QStringLiteral("pw"),
                         QStringLiteral("pw"));
            QVERIFY(ModalDriver::click(d, QStringLiteral("cmdOK")));
            // Exactly one message, the save failure with the database's cause after the newline.
            QCOMPARE(rec.count(), 1);
            QVERIFY2(rec.lastText().startsWith(QStringLiteral("保存数据失败！\n")),
                     qPrintable(rec.lastText()));
            // The dialog stays with all typed values, so the same input can be sent again.
            QVERIFY(Platform::isLoaded<frmUserDetail>());
            QCOMPARE(d->txtUserCode->text(), QStringLiteral("race"));
            QCOMPARE(d->txtUserName->text(), QStringLiteral("赛跑"));
            QCOMPARE(d->txtUserPass->text(), QStringLiteral("pw"));
            // PostgreSQL names a trigger together with its table; SQLite does not.
            exec(QStringLiteral("DROP TRIGGER other_client") +
                 (kind == Platform::DbSqlite ? QString() : QStringLiteral(" ON USERS")));
            // Enter on the focused OK button presses it.
            d->cmdOK->setFocus();
            // With the trigger gone, the same input saves on the second press.
            QTest::keyClick(d->cmdOK, Qt::Key_Return);
            QCOMPARE(rec.lastText(), QStringLiteral("新增用户成功！"));
            ModalDriver::click(d, QStringLiteral("cmdCancel"));
        });
        QVERIFY(ModalDriver::click(w, QStringLiteral("NewUser")));
        // Only race remains beside admin, under number 2: the trigger's row failed together with
        // the first insert, so it left nothing behind.
        QCOMPARE(rows(QStringLiteral("SELECT USER_ID,USER_CODE FROM USERS WHERE USER_ID<>1")),
                 QStringList{QStringLiteral("2|race")});
        QVERIFY(logsIn(QStringLiteral("race"), QStringLiteral("pw")));
    }

    void commandsNeedASelection() {
        Session s(Platform::DbSqlite);
        MsgBoxRecorder rec;
        frmUser* w = openWindow();
        QVERIFY(w);
        exec(QStringLiteral("INSERT INTO USERGROUP (GROUP_ID,GROUP_NAME,GROUP_DECS) VALUES (3,'空组','')"));
        // The group is inserted after the window has loaded, so the tree is refreshed by hand
        // before it can be clicked.
        w->fnRefreshGroup(QStringLiteral("3"), QStringLiteral("空组"), true);
        clickGroup(w, 3);
        // A driver with no callback only records the dialogs shown, so any dialog that opened
        // would show up in shown().
        ModalDriver none;
        // The empty group has no current operator, so both operator commands stop at an
        // information message.
        for (const char* key : {"EditUser", "DelUser"}) {
            QVERIFY(ModalDriver::click(w, QString::fromLatin1(key)));
            QCOMPARE(rec.lastText(), QStringLiteral("请先选择用户!"));
            QCOMPARE(rec.messages().last().icon, int(Platform::MsgInformation));
        }
        // A double click with a blank key opens nothing and raises no message; the total of 5
        // below counts 2 messages here plus 3 for the group commands.
        emit w->GridDetail->DblClick(QStringLiteral(" "));
        w->lvwUserGroup->clearSelection();
        // With no group selected, the group commands and NewUser all stop at the missing-group
        // message.
        for (const char* key : {"EditUserGroup", "DelUserGroup", "NewUser"}) {
            QVERIFY(ModalDriver::click(w, QString::fromLatin1(key)));
            QCOMPARE(rec.lastText(), QStringLiteral("请先选择用户组!"));
        }
        QCOMPARE(rec.count(), 5);
        QVERIFY(none.shown().isEmpty());
    }

    // The group dialog cuts a text too long with its message; the operator dialog's boxes refuse it
    // (tst_passwords).
    void lengthLimits_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("limit");
        // Limits are counted in characters: 40 for the group name and 200 for the description.
        QTest::addRow("group name") << "txtGroup" << 40;
        QTest::addRow("group description") << "txtDescribe" << 200;
    }
    void lengthLimits() {
        QFETCH(QString, field);
        QFETCH(int, limit);
        Session s(Platform::DbSqlite);
        // The add-group text is set as the edit mode before the dialog is created directly,
        // without going through frmUser.
        strEditMode = QStringLiteral("新增组");
        QWidget* dlg = Platform::form<frmUserGroup>();
        QWidget* box = dlg->findChild<QWidget*>(field);
        QVERIFY(box);
        MsgBoxRecorder rec;

        // At the limit: kept as typed, blanks included. Characters count, not bytes.
        const QString full = QString(limit - 1, QChar(0x7ec4)) + QLatin1Char('x');
        // Raw length is limit+3, such as 43, but trimmed it is exactly limit, so no message is
        // raised and the blanks are kept.
        setField(box, QStringLiteral("  ") + full + QStringLiteral(" "));
        QCOMPARE(rec.count(), 0);
        QCOMPARE(fieldText(box), QStringLiteral("  ") + full + QStringLiteral(" "));

        // One more: the message, and the trimmed text cut to the limit.
        setField(box, QStringLiteral(" ") + full + QStringLiteral("yz "));
        QCOMPARE(rec.count(), 1);
        QCOMPARE(rec.lastText(), QStringLiteral("长度超出!"));
        QCOMPARE(rec.messages().at(0).buttons, int(Platform::MsgOkOnly));
        QCOMPARE(rec.messages().at(0).icon, int(Platform::MsgNoIcon));
        // This message uses the title with a trailing colon, not kTitle.
        QCOMPARE(rec.messages().at(0).title, QStringLiteral("提示信息:"));
        QCOMPARE(fieldText(box), full);
    }

    void checksAndTheCloseQuestion_data() { TestSupport::addEngineRows(); }
    void checksAndTheCloseQuestion() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        MsgBoxRecorder rec;
        frmUser* w = openWindow();
        QVERIFY(w);
        // Every stored operator row, used to show that failed checks store nothing.
        const QStringList users = rows(QStringLiteral("SELECT * FROM USERS"));

        // The password comparison comes first; an empty code next. Each keeps the dialog and stores nothing.
        QStringList afterClose;
        bool stayed = true;
        ModalDriver add([&](QWidget* dlg) {
            auto* d = qobject_cast<frmUserDetail*>(dlg);
            // "a" and "a " differ, so the confirmation compares the passwords as typed, before any
            // trimming; that check fires before the blank code is reported.
            fillOperator(d, QStringLiteral("  "), QString(), QStringLiteral("a"), QStringLiteral("a "));
            ModalDriver::click(d, QStringLiteral("cmdOK"));
            // Once the passwords match, the code of only blanks is refused as empty.
            d->txtPassAgain->setText(QStringLiteral("a"));
            ModalDriver::click(d, QStringLiteral("cmdOK"));
            stayed = stayed && Platform::isLoaded<frmUserDetail>();
            QCOMPARE(rows(QStringLiteral("SELECT * FROM USERS")), users);

            // "Yes" to the close question runs the same checks and keeps the dialog when they fail.
            type(d->txtUserCode, QStringLiteral("typist"));
            d->txtPassAgain->setText(QStringLiteral("b"));
            // Yes to the close question runs the same checks; the mismatch with "b" is refused and
            // the dialog stays.
            rec.answer(Platform::MsgYes);
            ModalDriver::click(d, QStringLiteral("cmdCancel"));
            stayed = stayed && Platform::isLoaded<frmUserDetail>();
            QCOMPARE(rows(QStringLiteral("SELECT * FROM USERS")), users);
            d->txtPassAgain->setText(QStringLiteral("a"));
            // With the passwords matching again, Yes saves and the dialog closes.
            rec.answer(Platform::MsgYes);
            ModalDriver::click(d, QStringLiteral("cmdCancel"));
        });
        QVERIFY(ModalDriver::click(w, QStringLiteral("NewUser")));
        QVERIFY(stayed);
        QVERIFY(!Platform::isLoaded<frmUserDetail>());
        // Six messages in order: mismatch, empty code, the question, mismatch again, the question,
        // success.
        QCOMPARE(texts(rec),
                 (QStringList{
                     QStringLiteral("密码确认有误,请重新输入！"), QStringLiteral("用户代码不能为空！"),
                     QStringLiteral("数据已修改,是否保存退出?"), QStringLiteral("密码确认有误,请重新输入！"),
                     QStringLiteral("数据已修改,是否保存退出?"), QStringLiteral("新增用户成功！")}));
        QCOMPARE(rec.messages().at(0).icon, int(Platform::MsgExclamation));
        QCOMPARE(rec.messages().at(0).title, kTitle);
        // The close question has Yes and No, no icon, and the title with a trailing colon.
        QCOMPARE(rec.messages().at(2).buttons, int(Platform::MsgYesNo));
        QCOMPARE(rec.messages().at(2).icon, int(Platform::MsgNoIcon));
        QCOMPARE(rec.messages().at(2).title, QStringLiteral("提示信息:"));
        QVERIFY(logsIn(QStringLiteral("typist"), QStringLiteral("a")));
        // The new operator is the last grid row, with number 2.
        QVERIFY(gridRows(w).last().startsWith(QStringLiteral("2|typist|")));

        // Editing and answering No to the close box's question: nothing changes.
        const QStringList before = rows(QStringLiteral("SELECT * FROM USERS"));
        selectUser(w, QStringLiteral("typist"));
        rec.clear();
        rec.answer(Platform::MsgNo);
        ModalDriver editNo([&](QWidget* dlg) {
            qobject_cast<frmUserDetail*>(dlg)->txtUserName->setText(QStringLiteral("改了"));
            // The window's own close raises the same question as Cancel, and No closes without
            // saving.
            dlg->close();
        });
        QVERIFY(ModalDriver::click(w, QStringLiteral("EditUser")));
        QVERIFY(!Platform::isLoaded<frmUserDetail>());
        QCOMPARE(texts(rec), QStringList{QStringLiteral("数据已修改,是否保存退出?")});
        QCOMPARE(rows(QStringLiteral("SELECT * FROM USERS")), before);

        // The group dialog: nothing typed closes at once; an empty name is refused on the way out too.
        const QStringList groups = rows(QStringLiteral("SELECT * FROM USERGROUP"));
        rec.clear();
        // An untouched group dialog closes on Cancel with no message at all.
        ModalDriver untouched([](QWidget* dlg) { ModalDriver::click(dlg, QStringLiteral("cmdCancel")); });
        QVERIFY(ModalDriver::click(w, QStringLiteral("NewUserGroup")));
        QCOMPARE(rec.count(), 0);
        QVERIFY(!Platform::isLoaded<frmUserGroup>());
        bool groupStayed = false;
        // Answers in order: Yes to the first question, Ok to the empty-name refusal, No to the
        // second question.
        rec.answer(Platform::MsgYes);
        rec.answer(Platform::MsgOk);
        rec.answer(Platform::MsgNo);
        ModalDriver typed([&](QWidget* dlg) {
            auto* g = qobject_cast<frmUserGroup*>(dlg);
            type(g->txtGroup, QStringLiteral("x"));
            // Typing and then clearing still counts as a change, so Cancel asks the question; Yes
            // then tries to save and meets the empty-name check, which keeps the dialog.
            g->txtGroup->clear();
            ModalDriver::click(g, QStringLiteral("cmdCancel"));
            groupStayed = Platform::isLoaded<frmUserGroup>();
            g->close();
        });
        QVERIFY(ModalDriver::click(w, QStringLiteral("NewUserGroup")));
        QVERIFY(groupStayed);
        QVERIFY(!Platform::isLoaded<frmUserGroup>());
        QCOMPARE(texts(rec),
                 (QStringList{QStringLiteral("数据已修改,是否保存退出?"), QStringLiteral("组名不能为空！"),
                              QStringLiteral("数据已修改,是否保存退出?")}));
        QCOMPARE(rows(QStringLiteral("SELECT * FROM USERGROUP")), groups);
        // The change flag is cleared once the dialog is gone.
        QVERIFY(!blnDataChanged);
    }

    void rightsAndRegistration_data() { TestSupport::addEngineRows(); }
    void rightsAndRegistration() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        addGroup3();
        // Group 3 is granted only NewUser on frmUser.
        grant(3, QStringLiteral("frmUser"), QStringLiteral("NewUser"));
        MsgBoxRecorder rec;

        // Only the granted command is usable; the double click needs the edit grant too.
        RightsFixture::loginAs(2);
        frmUser* w = openWindow();
        QVERIFY(w);
        QCOMPARE(rec.count(), 0);
        for (const char* key : {"NewUserGroup", "EditUserGroup", "DelUserGroup", "EditUser", "DelUser"})
            QVERIFY2(!w->Toolbar1->isButtonEnabled(QString::fromLatin1(key)), key);
        QVERIFY(w->Toolbar1->isButtonEnabled(QStringLiteral("NewUser")));
        QVERIFY(w->Toolbar1->isButtonEnabled(QStringLiteral("Exit")));
        selectUser(w, QStringLiteral("admin"));
        ModalDriver none;
        // The double click is also stopped without the edit grant: no dialog opens.
        emit w->GridDetail->DblClick(w->GridDetail->Key());
        QVERIFY(none.shown().isEmpty());

        // Exit records the window with its toolbar, then unloads it.
        exec(QStringLiteral("DELETE FROM FUNCTIONS WHERE MODULE_CODE='frmUser'"));
        QVERIFY(ModalDriver::click(w, QStringLiteral("Exit")));
        QVERIFY(!Platform::isLoaded<frmUser>());
        // One TOOLBAR row per command key, with none for Exit.
        QCOMPARE(
            rows(QStringLiteral("SELECT FUNC_TYPE,FUNC_CODE FROM FUNCTIONS WHERE MODULE_CODE='frmUser'")),
            (QStringList{"TOOLBAR|DelUser", "TOOLBAR|DelUserGroup", "TOOLBAR|EditUser",
                         "TOOLBAR|EditUserGroup", "TOOLBAR|NewUser", "TOOLBAR|NewUserGroup"}));
        QCOMPARE(rec.count(), 0);

        // A group without a grant is refused and the window unloads itself.
        exec(QStringLiteral("DELETE FROM GRIGHT WHERE GROUP_ID=3"));
        // Runs pending deferred deletes so the window unloaded by Exit is gone before a new one is
        // requested.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        frmUser* refused = Platform::form<frmUser>();
        Platform::showMdiChild(refused);
        // This window is created and shown, then unloads itself; QTRY_VERIFY waits for that.
        QTRY_VERIFY(!Platform::isLoaded<frmUser>());
        QCOMPARE(rec.lastText(), QStringLiteral("对不起，你没有使用该窗口的权限!"));
    }

    // Esc on the question that guards the typed input, and the box's close button, answer nothing: the
    // dialog and its input stay until the clerk clicks 否.
    void escTwiceKeepsInput_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("box");
        // One row per dialog: the toolbar command that opens it and the name of a text box inside
        // it.
        QTest::addRow("operator") << "NewUser"
                                  << "txtUserName";
        QTest::addRow("group") << "NewUserGroup"
                               << "txtGroup";
    }
    void escTwiceKeepsInput() {
        QFETCH(QString, action);
        QFETCH(QString, box);
        Session s(Platform::DbSqlite);
        frmUser* w = openWindow();
        QVERIFY(w);
        const QStringList users = rows(QStringLiteral("SELECT * FROM USERS"));
        const QStringList groups = rows(QStringLiteral("SELECT * FROM USERGROUP"));
        // Records what the helper sees: the question text, whether the dialog stayed after Esc and
        // after the box's close button, whether that button existed, and the input left
        // afterwards.
        TestSupport::FirmQuestion seen;
        ModalDriver driver([&](QWidget* dlg) {
            QVERIFY(QTest::qWaitForWindowActive(dlg));
            auto* line = dlg->findChild<QLineEdit*>(box);
            QVERIFY(line);
            // The typed text makes the dialog changed, so leaving it raises the question.
            TestSupport::typeInto(line, QStringLiteral("Typed 7"));
            TestSupport::escThenCloseThenAnswer(
                seen, dlg, [line] { return line->text(); }, QMessageBox::No);
            QTest::keyClick(line, Qt::Key_Escape);
        });
        QVERIFY(ModalDriver::click(w, action));
        // Esc and the close button left the question open and the input intact until No was
        // clicked.
        QCOMPARE(seen.text, QStringLiteral("数据已修改,是否保存退出?"));
        QVERIFY(seen.stayedOnEsc);
        QVERIFY(!seen.closeButton);
        QVERIFY(seen.stayedOnClose);
        QVERIFY(seen.windowStayed);
        QCOMPARE(seen.input, QStringLiteral("Typed 7"));
        // 否 still closes without saving.
        QVERIFY(!Platform::isLoaded<frmUserDetail>() && !Platform::isLoaded<frmUserGroup>());
        QCOMPARE(rows(QStringLiteral("SELECT * FROM USERS")), users);
        QCOMPARE(rows(QStringLiteral("SELECT * FROM USERGROUP")), groups);
    }
};

QTEST_MAIN(tst_users)
#include "tst_users.moc"
