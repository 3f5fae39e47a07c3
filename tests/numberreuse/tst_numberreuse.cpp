// Rows are numbered as the largest number plus one, so a number freed by a deletion goes to the next new
// row. A window that still shows the deleted row must not write the new one: every write that finds its
// row by number is refused with the reason, and the new row stays as the other clerk saved it.
#include "PeopleFixture.h"
#include "personnel/frmTurnInfo.h"
#include "personnel/mdlPeopleSaveData.h"
#include "salary/frmBxqk.h"
#include "salary/frmBxqkDetail.h"
#include "salary/frmMoneyStruct.h"
#include "salary/frmMoneyStructDetail.h"
#include "salary/frmMoneyStructSort.h"
#include "settings/frmCodes.h"
#include "settings/frmCodesDetails.h"
#include "shell/frmRight.h"
#include "shell/frmUser.h"
#include "shell/frmUserDetail.h"
#include "shell/frmUserGroup.h"
#include "shell/mdlCodesMap.h"
#include "shell/mdlDbProcess.h"

#include "DisplayGrid/DisplayGrid.h"
#include "RelationLink/cmbRelationLink.h"
#include "ui/Clock.h"
#include "ui/Forms.h"
#include "ui/MsgBox.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>
#include <QtTest>
#include <functional>

using namespace MirtManage;
using Platform::ModalDriver;
using RightsFixture::exec;
using RightsFixture::rows;

namespace {
// The other clerk, on a connection of its own, who also hands a freed number to a new row.
struct OtherClerk : RightsFixture::OtherClerk {
    // Removes rows as `removals` say, then adds a row numbered as the program numbers it (the largest
    // number of `table`'s `key`, among the rows `condition` finds, plus one) with `insert`, whose first ?
    // takes the number. Gives the number taken.
    int reuse(const QStringList& removals, const QString& table, const QString& key, const QString& insert,
              QVariantList values, const QString& condition = QString(), const QVariantList& bound = {}) {
        // The removals, the number lookup and the insert run in one transaction on the other
        // clerk's connection, so the number is read after the removals. Example: BXQK holds IDs 1
        // and 2, and removing 2 leaves 1 as the largest, so the new policy takes 2, the number the
        // list case compares it with.
        conn.beginTransaction();
        try {
            for (const QString& sql : removals)
                conn.execute(sql);
            // The lookup uses the same connection as the removals, so it sees the rows just
            // removed; `condition` and `bound` narrow it, for example to one code type.
            const int id = fnGetMaxId(conn, table, key, condition, bound);
            // The number goes first because every insert string takes the row number in its first
            // placeholder, and the caller's values fill the rest in order.
            values.prepend(id);
            conn.execute(insert, values);
            // The commit comes before the number is returned, so the new row is stored before the
            // window under test acts.
            conn.commit();
            return id;
        } catch (...) {
            conn.rollback();
            throw;
        }
    }
};

// Makes the form, shows it as an MDI child and waits for it to become the active window. If it
// never does, the result is nullptr, which each opener passes on so that the case fails.
template <class T> T* openList() {
    T* w = Platform::form<T>();
    Platform::showMdiChild(w);
    return QTest::qWaitForWindowActive(w) ? w : nullptr;
}

// The grid's texts in column `col` of its item rows (those with a key in column 1), sorted.
QStringList gridColumn(MirtDisplayGrid::DisplayGrid* g, int col) {
    QStringList out;
    for (int r = 1; r < g->Rows(); ++r)
        if (!g->getCellText(r, 1).isEmpty()) out << g->getCellText(r, col);
    out.sort();
    return out;
}

// Every item of the list, sorted like the grid texts so the order on screen plays no part in a
// comparison.
QStringList listTexts(QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    out.sort();
    return out;
}

// Picks the first item row whose key column reads `key` exactly, marks it selected and makes it
// the current row. It returns false when no row has that key, and the openers turn that into
// nullptr.
bool selectKey(MirtDisplayGrid::DisplayGrid* g, int key) {
    for (int r = 1; r < g->Rows(); ++r)
        if (g->getCellText(r, 1) == QString::number(key)) {
            g->SelectRow(r);
            g->setRow(r);
            return true;
        }
    return false;
}

// A null item counts as a failed click. The item is scrolled into view first so its rectangle lies
// inside the viewport. A real mouse click is sent so the tree's own click handling runs, and the
// result is whether the item ended up selected.
bool clickTreeItem(QTreeWidget* tree, QTreeWidgetItem* item) {
    if (!item) return false;
    tree->scrollToItem(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    return item->isSelected();
}

// The one value a query returns, as text; "(none)" without a row.
QString valueOf(const QString& sql) {
    const Platform::Recordset rs = cnnMain.query(sql);
    return rs.recordCount() == 0 ? QStringLiteral("(none)") : rs.value(0).toString();
}

// What every case starts from; each row a window acts on holds the largest number of its table (of its
// code type), so that the other clerk's next new row takes it again.
void fixture() {
    // The WHERE parts keep groups 1 and 2, user 1 and code 0 of type 1, and remove everything else
    // in these tables, including the grants of the other groups.
    for (const char* table : {"PEOPLETURN", "BXQK", "GZ_STRUCT", "GRIGHT WHERE GROUP_ID>2",
                              "USERS WHERE USER_ID<>1", "USERGROUP WHERE GROUP_ID>2",
                              "CODES WHERE CODE_TYPE=1 "
                              "AND CODE_ID<>0"})
        exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
    // Person 10 gets two transfers. ID 2 is the larger number, and the transfer case acts on it.
    exec(QStringLiteral("INSERT INTO PEOPLETURN (ID,PEOPLE_ID,DEPARTMENT_ID,WORK_ID,TURN_DATE,CANCELFLAG) "
                        "VALUES (1,10,2,2,?,0),(2,10,2,2,?,0)"),
         {QDate(2003, 5, 1), QDate(2003, 6, 1)});
    // Two 2004 policies, B-10 for person 10 and B-11 for person 11, so ID 2 is the largest number.
    exec(QStringLiteral("INSERT INTO BXQK (ID,RY_ID,BD_BH,CB_ZL,CB_DATE,CB_YEAR,CB_JE,CB_COMPANY) "
                        "VALUES (1,10,'B-10',1,?,2004,500,1),(2,11,'B-11',1,?,2004,300,1)"),
         {QDate(2004, 3, 1), QDate(2004, 3, 1)});
    // Two salary items numbered 91 and 92, with sort numbers equal to their IDs. The cases act on
    // 92.
    exec(QStringLiteral("INSERT INTO GZ_STRUCT (ID,S_NAME,COL_WIDTH,SORT_ID,ADD_SUB,IS_CHANGE,STATE) "
                        "VALUES (91,'基本工资',5,91,1,'2','1'),(92,'奖金',5,92,1,'2','1')"));
    // Groups 3 and 4 go above the kept groups 1 and 2, so 4 is the largest group number.
    exec(QStringLiteral("INSERT INTO USERGROUP (GROUP_ID,GROUP_NAME,GROUP_DECS) VALUES "
                        "(3,'录入组',''),(4,'查询组','')"));
    // Operator 2 in group 3 is the largest operator number, since operator 1 is the only other row
    // kept.
    exec(QStringLiteral("INSERT INTO USERS (USER_ID,GROUP_ID,USER_CODE,USER_NAME,USER_PASS) VALUES "
                        "(2,3,'clerk','录入员','')"));
    // Code 1 is stored with CANCELFLAG 1 and code 2 with CANCELFLAG 0. The restore case acts on
    // code 1 under the deleted tab, and the delete case acts on code 2 under the used tab.
    exec(QStringLiteral("INSERT INTO CODES (CODE_TYPE,CODE_ID,CODE_NAME,CANCELFLAG) VALUES "
                        "(1,1,'甲族',1),(1,2,'乙族',0)"));
}

// The new rows the other clerk makes under a freed number.
const QString kNewPolicy = QStringLiteral(
    "INSERT INTO BXQK (ID,RY_ID,BD_BH,CB_ZL,CB_DATE,CB_YEAR,CB_JE,CB_COMPANY) VALUES (?,?,?,1,?,2004,?,1)");
// The placeholders take the ID, the name and then SORT_ID, so the cases pass 92 as the sort number
// too.
const QString kNewItem = QStringLiteral(
    "INSERT INTO GZ_STRUCT (ID,S_NAME,COL_WIDTH,SORT_ID,ADD_SUB,IS_CHANGE,STATE) VALUES (?,?,5,?,1,'2','1')");
// The placeholders take the group number and then the group name.
const QString kNewGroup =
    QStringLiteral("INSERT INTO USERGROUP (GROUP_ID,GROUP_NAME,GROUP_DECS) VALUES (?,?,'')");
// The placeholders take the user number, the group and then the login code.
const QString kNewUser = QStringLiteral(
    "INSERT INTO USERS (USER_ID,GROUP_ID,USER_CODE,USER_NAME,USER_PASS) VALUES (?,?,?,'新人','')");
// The placeholders take the code number, the name and then CANCELFLAG, always under code type 1.
const QString kNewCode =
    QStringLiteral("INSERT INTO CODES (CODE_TYPE,CODE_ID,CODE_NAME,CANCELFLAG) VALUES (1,?,?,?)");
} // namespace

// Each test function runs once for every engine row that TestSupport::addEngineRows adds.
class tst_numberreuse : public QObject {
    Q_OBJECT

    static void forget() {
        // The deferred deletes are delivered at once, so the destroyed windows are really gone
        // before the next case makes forms again.
        Platform::destroyAllForms();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private slots:
    // The fixed clock (15 March 2004) keeps the dates the forms use stable, and it matches the
    // year 2004 of the policies.
    void initTestCase() {
        TestSupport::usePrivateSettings();
        Platform::setFixedNow(QDateTime(QDate(2004, 3, 15), QTime(9, 0)));
    }
    // Runs after each test function, so windows left open by a failed check do not reach the next
    // one.
    void cleanup() { forget(); }

    // The list windows' deletes and restores, and the salary item order: the row the clerk acts on was
    // deleted elsewhere and its number given to a new row. Nothing is written, the message gives the
    // reason, and the list shows what is stored.
    void listWrites_data() { TestSupport::addEngineRows(); }
    // Each case opens a window on its row before the other clerk frees and reuses that number. The
    // window's write must then fail: the table stays as it was, and the list shows the stored
    // rows.
    void listWrites() {
        MIRT_FETCH_ENGINE(kind);
        // The session opens on the engine the data row names.
        RightsFixture::Session s(kind);
        fnSetCodesMap();
        // People 10 to 12 share the same BM and GZ values of 2. Person 12 owns the other clerk's
        // new policy.
        for (int id : {10, 11, 12})
            MIRT_NOTHROW(
                PeopleFixture::addPerson(id, {{QStringLiteral("BM"), 2}, {QStringLiteral("GZ"), 2}}));
        MIRT_NOTHROW(fixture());

        using Grid = MirtDisplayGrid::DisplayGrid;
        // Opens the policy list and selects policy 2, the row the two policy cases act on.
        const auto policies = [] {
            auto* w = openList<frmBxqk>();
            return w && selectKey(w->Grid_Bxqk, 2) ? static_cast<QWidget*>(w) : nullptr;
        };
        const auto items = [] {
            auto* w = openList<frmMoneyStruct>();
            return w && selectKey(w->gridContent, 92) ? static_cast<QWidget*>(w) : nullptr;
        };
        // The order dialog is made without being shown. Row 1 is the second item, the one moved
        // up.
        const auto order = []() -> QWidget* {
            auto* d = Platform::form<frmMoneyStructSort>();
            d->list_struct->setCurrentRow(1); // 奖金, moved up
            return d;
        };
        // Clicks the group whose tree key is key_<group>. A user of 0 means the case acts on the
        // group itself, so no operator row is selected.
        const auto operators = [](int group, int user) {
            return [group, user]() -> QWidget* {
                auto* w = openList<frmUser>();
                if (!w || !clickTreeItem(w->lvwUserGroup, w->groupItem(QStringLiteral("key_%1").arg(group))))
                    return nullptr;
                return user == 0 || selectKey(w->GridDetail, user) ? w : nullptr;
            };
        };
        // Chooses code type 1, then switches Tab1 to the tab whose data equals `tab`. If no tab
        // matches, the current tab stays as it was.
        const auto codes = [](const char* tab, int code) {
            return [tab, code]() -> QWidget* {
                auto* w = openList<frmCodes>();
                if (!w || !clickTreeItem(w->lvwCodeSort, w->typeItem(QStringLiteral("key_1"))))
                    return nullptr;
                for (int i = 0; i < w->Tab1->count(); ++i)
                    if (w->Tab1->tabData(i).toString() == QLatin1String(tab)) w->Tab1->setCurrentIndex(i);
                return selectKey(w->gridCode, code) ? w : nullptr;
            };
        };
        // The person number is set before the form is made, and transfer 2 of that person is
        // selected.
        const auto turns = []() -> QWidget* {
            frmTurnInfo::setPeopleId(10);
            auto* w = Platform::form<frmTurnInfo>();
            return selectKey(w->Grid, 2) ? w : nullptr;
        };
        // Presses the named button through ModalDriver, which the test expects to answer the
        // message boxes that follow.
        const auto press = [](const char* key) {
            return [key](QWidget* w) { QVERIFY(ModalDriver::click(w, QLatin1String(key))); };
        };
        // Turns a grid getter and a column into the `shown` check for a case.
        const auto grid = [](Grid* (*of)(QWidget*), int col) {
            return [of, col](QWidget* w) { return gridColumn(of(w), col); };
        };
        // The group names as the tree shows them at top level, sorted for the comparison.
        const auto groups = [](QWidget* w) {
            QStringList out;
            auto* u = static_cast<frmUser*>(w);
            for (int i = 0; i < u->lvwUserGroup->topLevelItemCount(); ++i)
                out << u->lvwUserGroup->topLevelItem(i)->text(0);
            out.sort();
            return out;
        };
        const auto policyGrid = [](QWidget* w) { return static_cast<frmBxqk*>(w)->Grid_Bxqk; };
        const auto itemGrid = [](QWidget* w) { return static_cast<frmMoneyStruct*>(w)->gridContent; };
        const auto userGrid = [](QWidget* w) { return static_cast<frmUser*>(w)->GridDetail; };
        const auto codeGrid = [](QWidget* w) { return static_cast<frmCodes*>(w)->gridCode; };
        const auto turnGrid = [](QWidget* w) { return static_cast<frmTurnInfo*>(w)->Grid; };

        struct Case {
            const char* what;
            // Returns the window with its row chosen, or nullptr if it could not be opened or the
            // row was not found.
            std::function<QWidget*()> open;
            int number;                            // of the row the window acts on
            std::function<int(OtherClerk&)> reuse; // deletes it and gives its number to a new row
            // The clerk's write, done in the window that still shows the old row.
            std::function<void(QWidget*)> act;
            QString failure;                            // how the message begins; empty: not checked
            QString table;                              // every row the write could touch
            std::function<QStringList(QWidget*)> shown; // what the list shows afterwards
            QString stored;                             // what it must show: the stored rows
        };
        // The date of the other clerk's new transfer.
        const QString D = QStringLiteral("2003-07-01");
        const Case cases[] = {
            {"policy delete, number given to another person's policy", policies, 2,
             [](OtherClerk& o) {
                 // Policy 2 is removed, and its number goes to person 12's new policy B-12.
                 // Afterwards column 4 must match the stored policy numbers.
                 return o.reuse({QStringLiteral("DELETE FROM BXQK WHERE ID=2")}, QStringLiteral("BXQK"),
                                QStringLiteral("ID"), kNewPolicy,
                                {12, QStringLiteral("B-12"), QDate(2004, 3, 1), 300});
             },
             press("strDelete"), QStringLiteral("删除保单失败!"), QStringLiteral("SELECT * FROM BXQK"),
             grid(policyGrid, 4), QStringLiteral("SELECT BD_BH FROM BXQK WHERE CB_YEAR=2004")},
            {"policy delete, same policy number for another person", policies, 2,
             [](OtherClerk& o) {
                 // The new policy keeps the number B-11 and only the person differs, so neither
                 // the ID nor the policy number can tell the rows apart. The names in column 2 are
                 // compared with the people joined to each stored policy.
                 return o.reuse({QStringLiteral("DELETE FROM BXQK WHERE ID=2")}, QStringLiteral("BXQK"),
                                QStringLiteral("ID"), kNewPolicy,
                                {12, QStringLiteral("B-11"), QDate(2004, 3, 1), 300});
             },
             press("strDelete"), QStringLiteral("删除保单失败!"), QStringLiteral("SELECT * FROM BXQK"),
             grid(policyGrid, 2), QStringLiteral("SELECT XM FROM BXQK,MIRTPEOPLE WHERE RY_ID=MIRTPEOPLE.ID")},
            {"salary item delete", items, 92,
             [](OtherClerk& o) {
                 // The new item 岗位工资 takes ID 92 and also sort number 92.
                 return o.reuse({QStringLiteral("DELETE FROM GZ_STRUCT WHERE ID=92")},
                                QStringLiteral("GZ_STRUCT"), QStringLiteral("ID"), kNewItem,
                                {QStringLiteral("岗位工资"), 92});
             },
             press("Deleted"), QStringLiteral("删除记录失败！"), QStringLiteral("SELECT * FROM GZ_STRUCT"),
             grid(itemGrid, 2), QStringLiteral("SELECT S_NAME FROM GZ_STRUCT")},
            {"salary item order", order, 92,
             [](OtherClerk& o) {
                 // The same reuse as the item delete, but here it is met by the order dialog's
                 // save.
                 return o.reuse({QStringLiteral("DELETE FROM GZ_STRUCT WHERE ID=92")},
                                QStringLiteral("GZ_STRUCT"), QStringLiteral("ID"), kNewItem,
                                {QStringLiteral("岗位工资"), 92});
             },
             [](QWidget* w) {
                 // Moving 奖金 up and pressing OK tries to store the new order. After the refusal
                 // the dialog must still be loaded, so its list can be checked against the stored
                 // names.
                 auto* d = static_cast<frmMoneyStructSort*>(w);
                 d->bt_up->click();
                 d->cmdOK->click();
                 QVERIFY(Platform::loadedForms().contains(w));
             },
             // By its number the item is still there, under another name: a change, named as one.
             QStringLiteral("工资项（奖金）的“名称”在打开之后已被其他操作员修改，您所做的更改未保存，"
                            "请关闭窗口后重新打开！"),
             QStringLiteral("SELECT * FROM GZ_STRUCT"),
             [](QWidget* w) { return listTexts(static_cast<frmMoneyStructSort*>(w)->list_struct); },
             QStringLiteral("SELECT S_NAME FROM GZ_STRUCT")},
            {"operator delete", operators(3, 2), 2,
             [](OtherClerk& o) {
                 // Operator 2 is removed, and its number goes to a new operator, newbie, in the
                 // same group 3.
                 return o.reuse({QStringLiteral("DELETE FROM USERS WHERE USER_ID=2")},
                                QStringLiteral("USERS"), QStringLiteral("USER_ID"), kNewUser,
                                {3, QStringLiteral("newbie")});
             },
             press("DelUser"), QStringLiteral("删除用户失败！"), QStringLiteral("SELECT * FROM USERS"),
             grid(userGrid, 2), QStringLiteral("SELECT USER_CODE FROM USERS WHERE GROUP_ID=3")},
            {"group delete, the new group has an operator", operators(4, 0), 4,
             [](OtherClerk& o) {
                 // Group 4 is removed, and its number goes to the new group 统计组.
                 const int id = o.reuse({QStringLiteral("DELETE FROM USERGROUP WHERE GROUP_ID=4")},
                                        QStringLiteral("USERGROUP"), QStringLiteral("GROUP_ID"), kNewGroup,
                                        {QStringLiteral("统计组")});
                 // An operator is put into the new group 4, so a delete that goes by number alone
                 // would hit a group with a member.
                 o.conn.execute(
                     QStringLiteral("INSERT INTO USERS (USER_ID,GROUP_ID,USER_CODE,USER_NAME,USER_PASS) "
                                    "VALUES (3,4,'stat','统计员','')"));
                 return id;
             },
             press("DelUserGroup"), QStringLiteral("删除用户组失败,失败原因："),
             QStringLiteral("SELECT G.GROUP_ID,GROUP_NAME,USER_ID FROM USERGROUP G LEFT JOIN USERS U ON "
                            "U.GROUP_ID=G.GROUP_ID"),
             groups, QStringLiteral("SELECT GROUP_NAME FROM USERGROUP")},
            {"code delete", codes("strUsed", 2), 2,
             [](OtherClerk& o) {
                 // The lookup is bound to code type 1. After code 2 is removed, code 1 is the
                 // largest, so the new active code 丙族 takes 2.
                 return o.reuse({QStringLiteral("DELETE FROM CODES WHERE CODE_TYPE=1 AND CODE_ID=2")},
                                QStringLiteral("CODES"), QStringLiteral("CODE_ID"), kNewCode,
                                {QStringLiteral("丙族"), 0}, QStringLiteral("CODE_TYPE=?"), {1});
             },
             press("DelCode"), QStringLiteral("删除代码失败！"),
             QStringLiteral("SELECT * FROM CODES WHERE CODE_TYPE=1"), grid(codeGrid, 3),
             QStringLiteral("SELECT CODE_NAME FROM CODES WHERE CODE_TYPE=1 AND CODE_ID<>0 AND "
                            "CANCELFLAG=0")},
            {"code restore", codes("strDeleted", 1), 1,
             [](OtherClerk& o) {
                 // Both codes of type 1 above 0 are removed, and the new code is stored with
                 // CANCELFLAG 1, so it stands where the deleted code 1 stood. The test expects it
                 // to take number 1.
                 return o.reuse({QStringLiteral("DELETE FROM CODES WHERE CODE_TYPE=1 AND CODE_ID>0")},
                                QStringLiteral("CODES"), QStringLiteral("CODE_ID"), kNewCode,
                                {QStringLiteral("丁族"), 1}, QStringLiteral("CODE_TYPE=?"), {1});
             },
             press("Reset"), QStringLiteral("恢复代码失败！"),
             QStringLiteral("SELECT * FROM CODES WHERE CODE_TYPE=1"), grid(codeGrid, 3),
             QStringLiteral("SELECT CODE_NAME FROM CODES WHERE CODE_TYPE=1 AND CODE_ID<>0 AND "
                            "CANCELFLAG=1")},
            {"transfer record cancel, number given to another person's transfer", turns, 2,
             [D](OtherClerk& o) {
                 // This case does not use reuse. Transfer 2 is removed on the other connection,
                 // and the program's own transfer routine then makes a new one for person 11.
                 o.conn.execute(QStringLiteral("DELETE FROM PEOPLETURN WHERE ID=2"));
                 QString reason;
                 // A failed transfer only logs its reason, and the number check that follows then
                 // fails the case.
                 if (fnPeopleTurn(11, D, 3, 3, 2, 2, &reason) != 0) qWarning() << reason;
                 // The new number is read back through the main connection. It must be 2 for the
                 // case to test reuse.
                 return valueOf(QStringLiteral("SELECT ID FROM PEOPLETURN WHERE PEOPLE_ID=11")).toInt();
             },
             [](QWidget* w) { static_cast<frmTurnInfo*>(w)->cmdDelete->click(); }, QString(),
             QStringLiteral("SELECT * FROM PEOPLETURN"), grid(turnGrid, 1),
             QStringLiteral("SELECT ID FROM PEOPLETURN WHERE PEOPLE_ID=10 AND CANCELFLAG=0")},
        };
        // The fixture is set up again after every case, so each one starts from the same numbers.
        for (const Case& c : cases) {
            const QString what = QString::fromUtf8(c.what);
            // Records every message box shown while this case runs.
            Platform::MsgBoxRecorder msgs;
            QWidget* w = c.open();
            QVERIFY2(w, c.what);
            // Opening the window must show no message, so any later message comes from the write.
            QVERIFY2(msgs.count() == 0, qPrintable(what + QStringLiteral(": ") + msgs.lastText()));
            // Each case uses a fresh connection for the other clerk.
            OtherClerk other;
            int taken = 0;
            MIRT_NOTHROW(taken = c.reuse(other));
            // The new row must hold the number the window acts on. Otherwise the write would not
            // meet a reused number.
            QVERIFY2(taken == c.number, qPrintable(what + QStringLiteral(": took %1").arg(taken)));
            // The snapshot is taken after the other clerk's change, so the comparison below covers
            // only the window's own write.
            const QStringList before = rows(c.table);
            c.act(w);
            QVERIFY2(msgs.count() >= 1, c.what);
            // No message may report success.
            for (const Platform::MsgRecord& m : msgs.messages())
                QVERIFY2(!m.text.contains(QStringLiteral("成功")),
                         qPrintable(what + QStringLiteral(": ") + m.text));
            // The window's failure text with the list's message, or the refusal itself, whole.
            QVERIFY2(msgs.lastText() == c.failure ||
                         (msgs.lastText().startsWith(c.failure) && msgs.lastText().endsWith(kListRowChanged)),
                     qPrintable(what + QStringLiteral(": ") + msgs.lastText()));
            // The window wrote nothing to any row of the table.
            QVERIFY2(rows(c.table) == before, c.what);
            // The list was reloaded, so it shows exactly what is stored now.
            QVERIFY2(c.shown(w) == rows(c.stored),
                     qPrintable(what + QStringLiteral(": ") + c.shown(w).join(',') + QStringLiteral(" / ") +
                                rows(c.stored).join(',')));
            forget();
            MIRT_NOTHROW(fixture());
        }
    }

    // The entry dialogs: the row the dialog loaded was deleted elsewhere and its number given to a new row
    // (here with the same values wherever the table allows it). The save is refused with the message and
    // the input kept; the new row stays as it was made.
    void dialogWrites_data() { TestSupport::addEngineRows(); }
    // Each dialog is opened on its row, and new input is typed into it. The other clerk then
    // deletes that row and reuses its number. The save must be refused, the dialog must stay open
    // with its input, and the table must not change.
    void dialogWrites() {
        MIRT_FETCH_ENGINE(kind);
        RightsFixture::Session s(kind);
        fnSetCodesMap();
        for (int id : {10, 11})
            MIRT_NOTHROW(
                PeopleFixture::addPerson(id, {{QStringLiteral("BM"), 2}, {QStringLiteral("GZ"), 2}}));
        MIRT_NOTHROW(fixture());
        // Removing policy 2 makes policy 1 the largest, so the policy case reuses number 1.
        MIRT_NOTHROW(exec(QStringLiteral("DELETE FROM BXQK WHERE ID=2")));

        struct Case {
            const char* what;
            std::function<QWidget*()> open; // opens the dialog on its row and types the input
            int number;
            std::function<int(OtherClerk&)> reuse;
            QString button;
            QString table;
            std::function<QString(QWidget*)> box; // the input as the dialog holds it
            QString input;
        };
        const Case cases[] = {
            {"policy, the same policy for another person",
             []() -> QWidget* {
                 // The year is set before the form is made, and it matches the policies' CB_YEAR.
                 frmBxqkDetail::setCurrentYear(2004);
                 auto* d = Platform::form<frmBxqkDetail>();
                 // The first department is chosen, then person 10 is picked from its people.
                 d->cmbDepartment->SelectItem(0);
                 for (int i = 0; i < d->lstPeople->count(); ++i)
                     if (d->lstPeople->item(i)->text().startsWith(QStringLiteral("人员10")))
                         d->lstPeople->setCurrentRow(i);
                 // The policy number is typed by the clerk, and the dialog must keep it after the
                 // refusal.
                 d->txtBdbh->setText(QStringLiteral("B-99"));
                 return d;
             },
             1,
             [](OtherClerk& o) {
                 // With policy 1 gone the table is empty, and the test expects the new policy to
                 // take 1. It goes to person 11 under B-10, the old policy number.
                 return o.reuse({QStringLiteral("DELETE FROM BXQK WHERE ID=1")}, QStringLiteral("BXQK"),
                                QStringLiteral("ID"), kNewPolicy,
                                {11, QStringLiteral("B-10"), QDate(2004, 3, 1), 500});
             },
             QStringLiteral("cmbSave"), QStringLiteral("SELECT * FROM BXQK"),
             [](QWidget* w) { return static_cast<frmBxqkDetail*>(w)->txtBdbh->text(); },
             QStringLiteral("B-99")},
            {"group",
             []() -> QWidget* {
                 // These shared edit values are set before the form is made. Here they name group
                 // 4 for editing.
                 strEditMode = QStringLiteral("编辑组");
                 strEditKey = QStringLiteral("4");
                 strEditName = QStringLiteral("查询组");
                 auto* d = Platform::form<frmUserGroup>();
                 d->txtDescribe->setPlainText(QStringLiteral("新说明"));
                 return d;
             },
             4,
             [](OtherClerk& o) {
                 // The new group takes number 4 under another name.
                 return o.reuse({QStringLiteral("DELETE FROM USERGROUP WHERE GROUP_ID=4")},
                                QStringLiteral("USERGROUP"), QStringLiteral("GROUP_ID"), kNewGroup,
                                {QStringLiteral("统计组")});
             },
             QStringLiteral("cmdOK"), QStringLiteral("SELECT * FROM USERGROUP"),
             [](QWidget* w) { return static_cast<frmUserGroup*>(w)->txtDescribe->toPlainText(); },
             QStringLiteral("新说明")},
            {"operator, the new one in another group",
             []() -> QWidget* {
                 // The edit values name operator 2 of group 3.
                 strEditMode = QStringLiteral("编辑用户");
                 strEditKey = QStringLiteral("3");
                 strEditId = QStringLiteral("2");
                 strEditName = QStringLiteral("录入组");
                 auto* d = Platform::form<frmUserDetail>();
                 d->txtUserName->setText(QStringLiteral("新名"));
                 return d;
             },
             2,
             [](OtherClerk& o) {
                 // The new operator 2 is put in group 4, not in the group the dialog was opened
                 // for.
                 return o.reuse({QStringLiteral("DELETE FROM USERS WHERE USER_ID=2")},
                                QStringLiteral("USERS"), QStringLiteral("USER_ID"), kNewUser,
                                {4, QStringLiteral("newbie")});
             },
             QStringLiteral("cmdOK"), QStringLiteral("SELECT * FROM USERS"),
             [](QWidget* w) { return static_cast<frmUserDetail*>(w)->txtUserName->text(); },
             QStringLiteral("新名")},
            {"salary item",
             []() -> QWidget* {
                 // The item's values are set on the class before the dialog is made, and
                 // fnInitFrom then loads them into the dialog.
                 frmMoneyStructDetail::setIsNew(false);
                 frmMoneyStructDetail::setStructId(92);
                 frmMoneyStructDetail::setStructName(QStringLiteral("奖金"));
                 frmMoneyStructDetail::setColWidth(5);
                 auto* d = Platform::form<frmMoneyStructDetail>();
                 d->fnInitFrom();
                 d->txtName->setText(QStringLiteral("绩效奖金"));
                 return d;
             },
             92,
             [](OtherClerk& o) {
                 // The same reuse of item 92 as in the list cases.
                 return o.reuse({QStringLiteral("DELETE FROM GZ_STRUCT WHERE ID=92")},
                                QStringLiteral("GZ_STRUCT"), QStringLiteral("ID"), kNewItem,
                                {QStringLiteral("岗位工资"), 92});
             },
             QStringLiteral("cmdOK"), QStringLiteral("SELECT * FROM GZ_STRUCT"),
             [](QWidget* w) { return static_cast<frmMoneyStructDetail*>(w)->txtName->text(); },
             QStringLiteral("绩效奖金")},
            {"code",
             []() -> QWidget* {
                 // The edit values name code 2 of type 1.
                 strEditMode = QStringLiteral("编辑");
                 strEditKey = QStringLiteral("1");
                 strEditId = QStringLiteral("2");
                 strEditName = QStringLiteral("民族");
                 auto* d = Platform::form<frmCodesDetails>();
                 d->txtOtherCode->setText(QStringLiteral("X"));
                 return d;
             },
             2,
             [](OtherClerk& o) {
                 // The same reuse of code 2 as in the list code delete.
                 return o.reuse({QStringLiteral("DELETE FROM CODES WHERE CODE_TYPE=1 AND CODE_ID=2")},
                                QStringLiteral("CODES"), QStringLiteral("CODE_ID"), kNewCode,
                                {QStringLiteral("丙族"), 0}, QStringLiteral("CODE_TYPE=?"), {1});
             },
             QStringLiteral("cmdOK"), QStringLiteral("SELECT * FROM CODES WHERE CODE_TYPE=1"),
             [](QWidget* w) { return static_cast<frmCodesDetails*>(w)->txtOtherCode->text(); },
             QStringLiteral("X")},
        };
        // Each dialog case repeats the list cases' steps up to the write, and then presses its
        // save button.
        for (const Case& c : cases) {
            const QString what = QString::fromUtf8(c.what);
            Platform::MsgBoxRecorder msgs;
            QWidget* w = c.open();
            QVERIFY2(msgs.count() == 0, qPrintable(what + QStringLiteral(": ") + msgs.lastText()));
            OtherClerk other;
            int taken = 0;
            MIRT_NOTHROW(taken = c.reuse(other));
            QVERIFY2(taken == c.number, qPrintable(what + QStringLiteral(": took %1").arg(taken)));
            const QStringList before = rows(c.table);
            // The button is found by name, and ModalDriver answers any message box that opens.
            QVERIFY2(ModalDriver::click(w, c.button), c.what);
            // The last message must be a refusal as TestSupport defines one.
            QVERIFY2(TestSupport::isRefusal(msgs.lastText()),
                     qPrintable(what + QStringLiteral(": ") + msgs.lastText()));
            QVERIFY2(rows(c.table) == before, c.what);
            // The refusal leaves the dialog loaded, so the clerk keeps what was typed.
            QVERIFY2(Platform::loadedForms().contains(w), c.what);
            QCOMPARE(c.box(w), c.input);
            forget();
            MIRT_NOTHROW(fixture());
            // Policy 2 is removed again, so the next case starts with policy 1 as the largest.
            MIRT_NOTHROW(exec(QStringLiteral("DELETE FROM BXQK WHERE ID=2")));
        }

        // The operator dialog opened from a list read before the number went to another group's operator
        // finds no such operator of the group shown, and a save writes nothing.
        OtherClerk other;
        // The reuse happens before the dialog is made, so it loads after operator 2 already
        // belongs to group 4.
        MIRT_NOTHROW(other.reuse({QStringLiteral("DELETE FROM USERS WHERE USER_ID=2")},
                                 QStringLiteral("USERS"), QStringLiteral("USER_ID"), kNewUser,
                                 {4, QStringLiteral("newbie")}));
        const QStringList before = rows(QStringLiteral("SELECT * FROM USERS"));
        Platform::MsgBoxRecorder msgs;
        // The dialog is told to edit operator 2 of group 3, which no longer exists.
        strEditMode = QStringLiteral("编辑用户");
        strEditKey = QStringLiteral("3");
        strEditId = QStringLiteral("2");
        strEditName = QStringLiteral("录入组");
        auto* d = Platform::form<frmUserDetail>();
        // Making the dialog reports that the record was not found, and its login field stays
        // empty.
        QCOMPARE(msgs.lastText(), QStringLiteral("记录未找到！"));
        QVERIFY(d->txtUserCode->text().isEmpty());
        // The new operator's own login is typed, and the save must still change no row.
        d->txtUserCode->setText(QStringLiteral("newbie"));
        d->txtUserName->setText(QStringLiteral("新名"));
        QVERIFY(ModalDriver::click(d, QStringLiteral("cmdOK")));
        QCOMPARE(rows(QStringLiteral("SELECT * FROM USERS")), before);
        forget();
    }

    // The rights editor marks the rights of the group its list shows, by number and name: a group deleted
    // elsewhere whose number went to a new group (both without grants) is refused, whether the number
    // changed hands before or after the clerk chose the group.
    void rightsEditorGroupReplaced_data() { TestSupport::addEngineRows(); }
    // Group 3 is recreated in each pass, so both passes start from a group without grants.
    void rightsEditorGroupReplaced() {
        MIRT_FETCH_ENGINE(kind);
        RightsFixture::Session s(kind);
        // The node key of the frmWarning module in the rights tree.
        const QString warning =
            QStringLiteral("Module_%1").arg(RightsFixture::moduleId(QStringLiteral("frmWarning")));
        const QString grants = QStringLiteral("SELECT * FROM GRIGHT WHERE GROUP_ID=3");
        for (const bool chosenFirst : {true, false}) {
            const QString what = chosenFirst ? QStringLiteral("replaced after the click")
                                             : QStringLiteral("replaced before the click");
            // The grants of group 3 are cleared and every group above 2 is removed. Then group 3
            // is made again, so it holds the largest number.
            MIRT_NOTHROW(exec(QStringLiteral("DELETE FROM GRIGHT WHERE GROUP_ID=3")));
            MIRT_NOTHROW(exec(QStringLiteral("DELETE FROM USERGROUP WHERE GROUP_ID>2")));
            MIRT_NOTHROW(exec(kNewGroup, {3, QStringLiteral("录入组")}));
            Platform::MsgBoxRecorder msgs;
            auto* w = openList<frmRight>();
            QVERIFY(w);
            QTreeWidgetItem* group = nullptr;
            // The tree item whose node key names group 3, found from the list as it was read.
            for (int i = 0; i < w->lvRole->topLevelItemCount(); ++i)
                if (frmRight::nodeKey(w->lvRole->topLevelItem(i)) == QStringLiteral("UserGroup_3"))
                    group = w->lvRole->topLevelItem(i);
            QVERIFY(group);
            // In the first pass the group is chosen before its number changes hands.
            if (chosenFirst) QVERIFY(clickTreeItem(w->lvRole, group));
            OtherClerk other;
            int taken = 0;
            // The new group 统计组 takes 3 once group 3 is removed.
            MIRT_NOTHROW(taken = other.reuse({QStringLiteral("DELETE FROM USERGROUP WHERE GROUP_ID=3")},
                                             QStringLiteral("USERGROUP"), QStringLiteral("GROUP_ID"),
                                             kNewGroup, {QStringLiteral("统计组")}));
            QCOMPARE(taken, 3);
            // In the second pass the tree item is clicked only after the replacement.
            if (!chosenFirst) QVERIFY(clickTreeItem(w->lvRole, group));
            // Either way the editor shows group number 3, so the number alone matches the new
            // group.
            QCOMPARE(w->shownGroup(), 3);
            QTreeWidgetItem* node = w->node(warning);
            QVERIFY(node);
            // The warning module is made the current node, then a right-button release on the tree
            // is sent. The editor must then report a change.
            w->TreeView1->setCurrentItem(node);
            QTest::mouseRelease(w->TreeView1->viewport(), Qt::RightButton, {}, QPoint(1, 1));
            QVERIFY(w->isChanged());
            // Save must be refused, and it must write no grant for group 3.
            QVERIFY(ModalDriver::click(w, QStringLiteral("Save")));
            QVERIFY2(TestSupport::isRefusal(msgs.lastText()),
                     qPrintable(what + QStringLiteral(": ") + msgs.lastText()));
            QVERIFY2(rows(grants).isEmpty(), qPrintable(what));
            // The marks are still pending after the refusal, and no transaction is left open on
            // the main connection.
            QVERIFY(w->isChanged());
            QVERIFY(!cnnMain.inTransaction());
            forget();
        }
    }
};

// Creates the application object Qt Test needs and runs every private slot in turn.
QTEST_MAIN(tst_numberreuse)
#include "tst_numberreuse.moc"
