/*
 * Checks, against every database engine row that addEngineRows supplies, how the program's
 * dialogs, list windows, grids and helpers behave when a second clerk changes, locks, deletes or
 * adds rows while a window still shows an older copy. Each test opens a RightsFixture::Session for
 * its engine, seeds rows with exec, and then either makes the other clerk's change through an
 * OtherClerk connection or runs it on a thread through whileAnotherCommits. The program's own code
 * then writes through cnnMain. Input reaches dialogs through shared globals and static setters, so
 * these must be set before openForm builds the dialog. Most tests run a table of Case structs
 * through one loop, and each pass ends with destroyAllForms plus a flush of deferred deletes so
 * that the next pass starts with no windows.
 */
#include "PeopleFixture.h"
#include "SalaryFixture.h"
#include "personnel/frmExchangeJKCJ.h"
#include "personnel/frmExchangeRylx.h"
#include "personnel/frmPeople.h"
#include "personnel/frmPeopleModify.h"
#include "personnel/frmRetire.h"
#include "personnel/frmTurn.h"
#include "personnel/frmTurnInfo.h"
#include "personnel/mdlPeopleSaveData.h"
#include "salary/frmBxqk.h"
#include "salary/frmBxqkDetail.h"
#include "salary/frmMoneyDetail.h"
#include "salary/frmMoneyStruct.h"
#include "salary/frmMoneyStructDetail.h"
#include "salary/mdlGzkq.h"
#include "settings/frmCodes.h"
#include "settings/frmCodesDetails.h"
#include "settings/frmCompanyInfo.h"
#include "settings/frmMonthDate.h"
#include "settings/frmRetireAge.h"
#include "settings/frmWarning.h"
#include "settings/mdlCompanyInfo.h"
#include "shell/frmMain.h"
#include "shell/frmUser.h"
#include "shell/frmUserDetail.h"
#include "shell/frmUserGroup.h"
#include "shell/mdlCodesMap.h"
#include "shell/mdlDbProcess.h"
#include "shell/mdlRule.h"

#include "DisplayGrid/CellEditor.h"
#include "DisplayGrid/DisplayGrid.h"
#include "NumberText/NumericText.h"
#include "RelationLink/cmbRelationLink.h"
#include "data/LoadedRow.h"
#include "ui/Clock.h"
#include "ui/DateField.h"
#include "ui/KeyedToolBar.h"
#include "ui/MsgBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QSpinBox>
#include <QTabBar>
#include <QTableView>
#include <QThread>
#include <QTreeWidget>
#include <QtTest>
#include <functional>

using namespace MirtManage;
using namespace PeopleFixture;
using Platform::ModalDriver;
using RightsFixture::count;
using RightsFixture::exec;
using RightsFixture::OtherClerk;
using RightsFixture::rows;
using SalaryFixture::texts;

namespace {
// A person the record editor saves without complaint.
void addValidPerson(int id) {
    // Adds BM and GZ of 2 on top of addPerson's row. concurrentAdds calls addPerson without them
    // for its conversion persons and with them for its transfer persons.
    addPerson(id, {{QStringLiteral("BM"), 2}, {QStringLiteral("GZ"), 2}});
}

// Runs `action` while another clerk's transaction holds `statements` uncommitted, committing them half a
// second later: the action meets the other clerk's rows as they go in. False when the other clerk failed.
bool whileAnotherCommits(const QStringList& statements, const std::function<void()>& action) {
    // Starts at zero, so acquire blocks the main thread until the other thread has run every
    // statement or has failed.
    QSemaphore held;
    // Written only by the other thread, and only after its commit has returned. It is read after
    // wait, so false means the thread failed or never reached the commit.
    bool done = false;
    // The lambda captures held, done and statements by reference. All three are locals of this
    // function, and the function waits on the thread before returning.
    std::unique_ptr<QThread> other(QThread::create([&] {
        try {
            Platform::Connection c;
            // A connection of its own opened from strConnection, so the statements sit in a
            // session apart from cnnMain until the commit.
            c.open(strConnection);
            c.beginTransaction();
            for (const QString& sql : statements)
                c.execute(sql);
            // Released after the statements and before the sleep. The action therefore starts
            // while the rows exist only in this uncommitted transaction.
            held.release();
            // Keeps the transaction open for half a second, long enough for the action to reach
            // the rows and, on an engine that locks them, to wait on them.
            QThread::msleep(500);
            c.commit();
            done = true;
        } catch (const Platform::DbError&) {
            // Also released on failure, otherwise acquire would block forever. done stays false,
            // so the function reports the failure.
            held.release();
        }
    }));
    // The thread only runs from here on. Before this call nothing has touched the database.
    other->start();
    // Returns once the statements are in or have failed. The action never starts before the other
    // clerk's rows exist.
    held.acquire();
    // Runs on the calling thread, where the widgets live, while the other thread sleeps with its
    // transaction open.
    action();
    // Allows up to 20 s for the commit. True only when the thread ended in time and its commit
    // succeeded.
    return other->wait(QDeadlineTimer(20000)) && done;
}

// The one value a query returns, as text; "(none)" without a row.
QString valueOf(const QString& sql, const QVariantList& params = {},
                const Platform::Connection* conn = nullptr) {
    // Defaults to cnnMain. salaryCells passes the other clerk's connection, because a case there
    // may have ended cnnMain's session.
    const Platform::Recordset rs = (conn ? *conn : cnnMain).query(sql, params);
    // Only the first column of the first row is read. "(none)" keeps a missing row apart from an
    // empty value: after the row-gone case deletes person 10's GZKQ row, the salary query yields
    // "(none)", not "".
    return rs.recordCount() == 0 ? QStringLiteral("(none)") : rs.value(0).toString();
}

// The salary sheet of March 2004 (period 2004-02-26 to 2004-03-25), shown, with its editor on the first
// row's salary.
frmMoneyDetail* openMarch2004Sheet() {
    // The year, month and period bounds go to SalaryFixture::openSalarySheet. A null result is
    // passed back so callers can QVERIFY it.
    frmMoneyDetail* d =
        SalaryFixture::openSalarySheet(2004, 3, QStringLiteral("2004-02-26"), QStringLiteral("2004-03-25"));
    // Returns before touching the grid, whose inner view would not exist.
    if (!d) return nullptr;
    // The table view inside the display grid, found by its object name "grid".
    auto* view = d->grid_Money->findChild<QTableView*>(QStringLiteral("grid"));
    // Model index (0, 7) is the cell getCellText addresses as row 1, column 8, the same 1-based
    // mapping monthCells' click helper uses. Clicking it puts the cell editor on person 10's
    // salary, which salaryCells later compares as getCellText(1, 8).
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualRect(view->model()->index(0, 7)).center());
    // The sheet stays shown with its editor active. salaryCells reads the editor's box at once and
    // expects "1000".
    return d;
}

// Returns the form without showing it. The dialogs in this file act through their fields and
// ModalDriver, not through a visible window.
template <class T> T* openForm() {
    // Global statics such as strEditKey and the dialogs' static setters must already hold their
    // values here, since the form is built by this call.
    return Platform::form<T>();
}

// A modeless list window, shown and active.
template <class T> T* openList() {
    // List windows need to be active for their clicks and selections, unlike the dialogs openForm
    // returns.
    T* w = Platform::form<T>();
    // Placed in the main window's MDI area.
    Platform::showMdiChild(w);
    // Null when the window does not become active within qWaitForWindowActive's default time.
    // listWritesMeetAnotherClerk verifies the pointer before acting.
    return QTest::qWaitForWindowActive(w) ? w : nullptr;
}

// The grid's texts in column `col` of its item rows (those with a key in column 1), sorted.
QStringList gridColumn(MirtDisplayGrid::DisplayGrid* g, int col = 1) {
    // Collects the texts of column col, then sorts them so the comparison ignores the grid's row
    // order.
    QStringList out;
    // Row 0 is skipped. For example, a grid listing keys 12, 10, 11 returns {"10","11","12"} for
    // col 1.
    for (int r = 1; r < g->Rows(); ++r)
        if (!g->getCellText(r, 1).isEmpty()) out << g->getCellText(r, col);
    // A plain string sort, so "1500" comes before "600" and "900", as copyKeepsAnotherClerksCells
    // expects.
    out.sort();
    return out;
}

// Both calls are made: SelectRow marks the row and setRow makes it the grid's current row, which
// the list windows' delete and restore commands then act on.
void selectKey(MirtDisplayGrid::DisplayGrid* g, const QString& key) {
    // Searches from row 1, the same item rows gridColumn reads, and stops at the first row whose
    // column 1 equals key.
    for (int r = 1; r < g->Rows(); ++r)
        if (g->getCellText(r, 1) == key) {
            g->SelectRow(r);
            g->setRow(r);
            return;
        }
    // QFAIL records the test as failed and returns from this helper. The key is named in the
    // failure text.
    QFAIL(qPrintable(QStringLiteral("no row ") + key));
}

// Selects a tree item the way a clerk would, so the window's own click handling fills its detail
// grid.
void clickTreeItem(QTreeWidget* tree, QTreeWidgetItem* item) {
    // A null item, such as a group or type key the tree lacks, fails here before any pointer use.
    QVERIFY(item);
    // Scrolls first, so visualItemRect gives an on-screen rectangle to click.
    tree->scrollToItem(item);
    // The click goes to the viewport, the widget that receives mouse events in a QTreeWidget.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    // Confirms the click landed on the item rather than on its neighbours.
    QVERIFY(item->isSelected());
}

// Finds tabs by the key stored as tab data, not by caption.
void selectTab(QTabBar* tabs, const QString& key) {
    // The loop does not stop at a match. Each tab whose data equals key is acted on.
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabData(i).toString() == key) {
            // setCurrentIndex on the already current tab emits no change, so tabBarClicked is
            // emitted to make the window react as to a click.
            if (tabs->currentIndex() == i)
                emit tabs->tabBarClicked(i);
            else
                tabs->setCurrentIndex(i);
        }
}

// Shows the personnel list inside the main window, on the given tab, with the row of person
// selected.
frmPeople* openPeople(const QString& tab, int person) {
    // Fills the code map before the list is built, as salaryCells and copyKeepsAnotherClerksCells
    // also do before opening their sheets.
    fnSetCodesMap();
    // The main window is shown first so the list has its MDI parent.
    frmMain* main = Platform::form<frmMain>();
    main->show();
    // A QPointer, because the list may be destroyed while the code waits; it then reads as null.
    QPointer<frmPeople> w = Platform::form<frmPeople>();
    Platform::showMdiChild(w);
    // Waits for the main window, which holds the MDI child, to become active.
    QTest::qWaitForWindowActive(main);
    // Waits up to 3 s until the list has a query text, which shows it has loaded, or until it is
    // gone.
    QTest::qWaitFor([&] { return !w || !w->sql().isEmpty(); }, 3000);
    // A window destroyed while loading gives null, which the caller's QVERIFY2 catches.
    if (!w) return nullptr;
    // The tab is chosen before the row, since the tab decides which rows the detail grid lists.
    selectTab(w->Tab1, tab);
    // Selects by the key text in column 1, for example "11" for person 11.
    selectKey(w->GridDetail, QString::number(person));
    return w;
}

// One clerk's adds on a thread of its own, as a second running copy makes them: every kind of add that
// takes a MAX+1 key, round after round. Persons base+i (conversions) and base+500+i (transfers) exist.
struct Adder {
    // Person ids are base+i for conversions and base+500+i for transfers. concurrentAdds creates
    // these before the threads start.
    int base = 0;
    // Rounds of five adds each: a conversion, a transfer, a new person, a code and a policy.
    int rounds = 0;
    // Gathered as text on the worker thread and compared with an empty list on the main thread
    // after both threads have been joined.
    QStringList failures;

    // Any DbError or nonzero result is recorded and the loop carries on, so one failure does not
    // hide those of later rounds.
    void run() {
        // Each add runs in a Transaction of its own. work gets its connection, so the key lookup
        // and the insert share that transaction.
        auto add = [this](const char* what, const std::function<void(Platform::Connection&)>& work) {
            // commit is reached only when work returned normally. A throw skips it.
            try {
                // Built from strConnection, so each add opens a session separate from cnnMain and
                // from the other Adder's.
                Platform::Transaction t(strConnection);
                work(t.connection());
                t.commit();
            } catch (const Platform::DbError& e) {
                // The failing add is named ahead of the database's description, for example "code:
                // " followed by the error text.
                failures << QString::fromUtf8(what) + QStringLiteral(": ") + e.description();
            }
        };
        // A date inside the March 2004 period, fixed for every round.
        const QString D = QStringLiteral("2004-03-01");
        for (int i = 0; i < rounds; ++i) {
            QString reason;
            // A nonzero return is a failure, and the program's reason comes back through reason.
            if (fnExchangeRylx(base + i, D, QStringLiteral("SCTOFSC"), &reason) != 0)
                failures << QStringLiteral("conversion: ") + reason;
            // Transfers person base+500+i with the arguments 3, 3, 2, 2. The check at the end
            // counts these persons with BM=3.
            if (fnPeopleTurn(base + 500 + i, D, 3, 3, 2, 2, &reason) != 0)
                failures << QStringLiteral("transfer: ") + reason;
            // The new person's key comes from fnGetMaxId inside the same transaction as its
            // insert.
            add("new person", [&](Platform::Connection& c) {
                // Both threads ask for MAX+1 on MIRTPEOPLE at about the same time. The test
                // requires each insert to succeed with a key no other row holds.
                const qint32 id = fnGetMaxId(c, QStringLiteral("MIRTPEOPLE"), QStringLiteral("ID"));
                c.execute(
                    QStringLiteral(
                        "INSERT INTO MIRTPEOPLE (ID,XM,BM,GZ,RYLX,JKCJ,YXX,RYZT) VALUES (?,?,2,2,0,1,0,1)"),
                    {id, QStringLiteral("新%1-%2").arg(base).arg(i)});
            });
            // A code of type 91, the type concurrentAdds counts afterwards.
            add("code", [&](Platform::Connection& c) {
                // MAX+1 is limited by the condition CODE_TYPE=? with 91 bound, so codes of other
                // types do not affect the key.
                const qint32 id = fnGetMaxId(c, QStringLiteral("CODES"), QStringLiteral("CODE_ID"),
                                             QStringLiteral("CODE_TYPE=?"), {91});
                c.execute(QStringLiteral(
                              "INSERT INTO CODES (CODE_TYPE,CODE_ID,CODE_NAME,CANCELFLAG) VALUES (91,?,?,0)"),
                          {id, QStringLiteral("码%1-%2").arg(base).arg(i)});
            });
            // A policy whose key comes from MAX+1 over all of BXQK.
            add("policy", [&](Platform::Connection& c) {
                // Contested by both threads, as for persons.
                const qint32 id = fnGetMaxId(c, QStringLiteral("BXQK"), QStringLiteral("ID"));
                c.execute(
                    QStringLiteral("INSERT INTO BXQK (ID,RY_ID,BD_BH,CB_ZL,CB_DATE,CB_YEAR,CB_JE,CB_COMPANY) "
                                   "VALUES (?,?,?,1,?,2004,100,1)"),
                    {id, base + i, QStringLiteral("P%1-%2").arg(base).arg(i), QDate(2004, 3, 1)});
            });
        }
    }
};
} // namespace

// Each slot ending in _data adds the engine rows, so its test runs once per engine.
class tst_concurrency : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Private settings keep these runs apart from a clerk's own stored settings.
        TestSupport::usePrivateSettings();
        // Fixes the program's "now" at 2004-03-15 09:00. This is why the sheets, periods and
        // new-year checks here use 2004 and March.
        Platform::setFixedNow(QDateTime(QDate(2004, 3, 15), QTime(9, 0)));
    }
    void cleanup() {
        // Runs after every test function, so windows left by a failed check do not carry into the
        // next one.
        Platform::destroyAllForms();
        // Delivers pending deleteLater deletions now, so destroyed widgets are really gone before
        // the next test starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Every dialog that loads a row and writes it back: a change the other clerk made to the row between
    // load and save refuses the save with the message, writes nothing and keeps the input; a change
    // elsewhere (another row, a column the dialog does not write) lets it save.
    void lostUpdate_data() { TestSupport::addEngineRows(); }
    // Each case opens a dialog on a row, lets the other clerk change something, records the
    // written column, clicks the save button, and then checks the case's refused flag against the
    // message, the stored value, the open form and the dialog's box.
    void lostUpdate() {
        // Reads the engine of the current data row into kind.
        MIRT_FETCH_ENGINE(kind);
        // Opens the program's session on that engine for the whole test.
        RightsFixture::Session s(kind);
        // Persons 10 to 20, each used by a single case so no case's change leaks into another.
        for (int id = 10; id <= 20; ++id)
            MIRT_NOTHROW(addValidPerson(id));
        // 18 and 19 have left: their leaving is corrected.
        MIRT_NOTHROW(
            exec(QStringLiteral("UPDATE MIRTPEOPLE SET RYZT=2,LCRQ=?,LZYY='辞职' WHERE ID IN (18,19)"),
                 {QDate(2004, 3, 1)}));
        // Code 2 of type 90 exists only so one case can change a code other than the one the
        // dialog edits.
        MIRT_NOTHROW(exec(QStringLiteral("INSERT INTO CODES (CODE_TYPE,CODE_ID,CODE_NAME,CANCELFLAG) VALUES "
                                         "(90,1,'甲',0),(90,2,'乙',0)")));
        // Group 4 serves the "another group renamed" case.
        MIRT_NOTHROW(exec(QStringLiteral("INSERT INTO USERGROUP (GROUP_ID,GROUP_NAME,GROUP_DECS) VALUES "
                                         "(3,'录入组','说明'),(4,'查询组','')")));
        // User 3 is the other operator the second operator case renames.
        MIRT_NOTHROW(
            exec(QStringLiteral("INSERT INTO USERS (USER_ID,GROUP_ID,USER_CODE,USER_NAME,USER_PASS) VALUES "
                                "(2,3,'clerk','录入员',''),(3,3,'viewer','查询员','')")));
        // Item 92 is not opened by any case here. Item 91 is the one itemDialog edits.
        MIRT_NOTHROW(
            exec(QStringLiteral("INSERT INTO GZ_STRUCT (ID,S_NAME,COL_WIDTH,SORT_ID,ADD_SUB,IS_CHANGE,STATE) "
                                "VALUES (91,'基本工资',5,1,1,'2','1'),(92,'奖金',5,2,1,'2','1')")));
        // Policy 2 exists for the "another policy changed" case. Two ? placeholders take the two
        // dates.
        MIRT_NOTHROW(
            exec(QStringLiteral("INSERT INTO BXQK (ID,RY_ID,BD_BH,CB_ZL,CB_DATE,CB_YEAR,CB_JE,CB_COMPANY) "
                                "VALUES (1,10,'B-10',1,?,2004,500.5,1),(2,11,'B-11',1,?,2004,300,1)"),
                 {QDate(2004, 3, 1), QDate(2004, 3, 1)}));
        // Puts a COMPANYINFO row in place for the company cases. uniqueRules shows this call
        // returning that row.
        MIRT_NOTHROW(fnOpenCompanyInfo());

        // One lost-update scenario.
        struct Case {
            const char* what;
            std::function<QWidget*()> open; // opens the dialog on its row and types the input
            std::function<void(OtherClerk&)> elsewhere;
            // True when the save must be refused, false when it must store the input.
            bool refused;
            // Object name of the button ModalDriver clicks, which differs between dialogs.
            QString button;
            QString written; // a query for the column the input goes to
            QString input;
            std::function<QString(QWidget*)> box; // the input as the dialog holds it
        };
        // Returns a factory so each case gets a fresh editor on its own person.
        auto editor = [](int id) {
            return [id]() -> QWidget* {
                // Set before openForm so the editor opens on this person. fnEditForm then loads
                // the row.
                frmPeopleModify::setPeopleId(id);
                frmPeopleModify* w = openForm<frmPeopleModify>();
                w->fnEditForm();
                w->txtLXDH->setText(QStringLiteral("新号"));
                return w;
            };
        };
        // Despite its name, the query reads LXDH, the column txtLXDH writes to.
        auto personName = [](int id) {
            return QStringLiteral("SELECT LXDH FROM MIRTPEOPLE WHERE ID=%1").arg(id);
        };
        auto editorPhone = [](QWidget* w) { return static_cast<frmPeopleModify*>(w)->txtLXDH->text(); };
        // The code dialog takes its mode, type key, id and caption from globals, which must be set
        // before openForm.
        auto codeDialog = []() -> QWidget* {
            strEditMode = QStringLiteral("编辑");
            // Type 90 and id 1 match the codeText query below.
            strEditKey = QStringLiteral("90");
            strEditId = QStringLiteral("1");
            strEditName = QStringLiteral("类别");
            auto* d = openForm<frmCodesDetails>();
            d->txtCodeName->setText(QStringLiteral("丙"));
            return d;
        };
        auto codeName = [](QWidget* w) { return static_cast<frmCodesDetails*>(w)->txtCodeName->text(); };
        // Group 3 and user 2 match the userText query.
        auto userDialog = []() -> QWidget* {
            strEditMode = QStringLiteral("编辑用户");
            strEditKey = QStringLiteral("3");
            strEditId = QStringLiteral("2");
            strEditName = QStringLiteral("录入组");
            auto* d = openForm<frmUserDetail>();
            d->txtUserName->setText(QStringLiteral("新名"));
            return d;
        };
        auto userName = [](QWidget* w) { return static_cast<frmUserDetail*>(w)->txtUserName->text(); };
        // Group 3 matches the groupDesc query.
        auto groupDialog = []() -> QWidget* {
            strEditMode = QStringLiteral("编辑组");
            strEditKey = QStringLiteral("3");
            strEditName = QStringLiteral("录入组");
            auto* d = openForm<frmUserGroup>();
            d->txtDescribe->setPlainText(QStringLiteral("新说明"));
            return d;
        };
        auto groupText = [](QWidget* w) { return static_cast<frmUserGroup*>(w)->txtDescribe->toPlainText(); };
        // Item 91 with its old name and width. fnInitFrom loads the dialog after the setters.
        auto itemDialog = []() -> QWidget* {
            frmMoneyStructDetail::setIsNew(false);
            frmMoneyStructDetail::setStructId(91);
            frmMoneyStructDetail::setStructName(QStringLiteral("基本工资"));
            frmMoneyStructDetail::setColWidth(5);
            auto* d = openForm<frmMoneyStructDetail>();
            d->fnInitFrom();
            d->txtName->setText(QStringLiteral("岗位工资"));
            return d;
        };
        auto itemName = [](QWidget* w) { return static_cast<frmMoneyStructDetail*>(w)->txtName->text(); };
        // A new policy for year 2004: the first department, then person 10 picked from the list by
        // the text at the start of its entry.
        auto policyDialog = []() -> QWidget* {
            frmBxqkDetail::setCurrentYear(2004);
            auto* d = openForm<frmBxqkDetail>();
            // Department index 0 lists persons 10 and 11, the holders of policies 1 and 2.
            d->cmbDepartment->SelectItem(0);
            for (int i = 0; i < d->lstPeople->count(); ++i)
                if (d->lstPeople->item(i)->text().startsWith(QStringLiteral("人员10")))
                    d->lstPeople->setCurrentRow(i);
            // B-99 replaces B-10 only if the save is not refused. policyText reads BD_BH of policy
            // 1.
            d->txtBdbh->setText(QStringLiteral("B-99"));
            return d;
        };
        auto policyNumber = [](QWidget* w) { return static_cast<frmBxqkDetail*>(w)->txtBdbh->text(); };
        // Edits the company row loaded from COMPANYINFO. phone reads its DH column.
        auto companyDialog = []() -> QWidget* {
            auto* d = openForm<frmCompanyInfo>();
            d->txtDH->setText(QStringLiteral("010-1234"));
            return d;
        };
        auto companyPhone = [](QWidget* w) { return static_cast<frmCompanyInfo*>(w)->txtDH->text(); };
        // isNew picks fnIintNew for persons still in service (15, 16, 20) and fnInitEdit for 18
        // and 19, whose leaving was stored above.
        auto leaving = [](int id, bool isNew) {
            return [id, isNew]() -> QWidget* {
                frmRetire::setPeopleId(id);
                frmRetire::setPeopleName(QStringLiteral("人员%1").arg(id));
                auto* d = openForm<frmRetire>();
                isNew ? d->fnIintNew() : d->fnInitEdit();
                // The typed reason goes to LZYY, the column leavingReason reads.
                d->txtLzCause->setText(QStringLiteral("个人原因"));
                return static_cast<QWidget*>(d);
            };
        };
        auto leavingReason = [](int id) {
            return QStringLiteral("SELECT LZYY FROM MIRTPEOPLE WHERE ID=%1").arg(id);
        };
        auto leavingBox = [](QWidget* w) { return static_cast<frmRetire*>(w)->txtLzCause->text(); };

        const QString codeText =
            QStringLiteral("SELECT CODE_NAME FROM CODES WHERE CODE_TYPE=90 AND CODE_ID=1");
        const QString userText = QStringLiteral("SELECT USER_NAME FROM USERS WHERE USER_ID=2");
        const QString groupDesc = QStringLiteral("SELECT GROUP_DECS FROM USERGROUP WHERE GROUP_ID=3");
        const QString itemText = QStringLiteral("SELECT S_NAME FROM GZ_STRUCT WHERE ID=91");
        const QString policyText = QStringLiteral("SELECT BD_BH FROM BXQK WHERE ID=1");
        const QString phone = QStringLiteral("SELECT DH FROM COMPANYINFO");
        // The date both program calls in the first cases use for the transfer and the conversion.
        const QString D = QStringLiteral("2004-03-01");
        // Cases that call fnPeopleTurn or fnExchangeRylx ignore their OtherClerk. They make the
        // change through the program's own functions on cnnMain, after the dialog has loaded its
        // row.
        const Case cases[] = {
            {"editor, person transferred", editor(10),
             [&](OtherClerk&) { QCOMPARE(fnPeopleTurn(10, D, 3, 3, 2, 2), 0); }, true, QStringLiteral("Save"),
             personName(10), QStringLiteral("新号"), editorPhone},
            {"editor, person converted", editor(12),
             [&](OtherClerk&) { QCOMPARE(fnExchangeRylx(12, D, QStringLiteral("SCTOFSC")), 0); }, true,
             QStringLiteral("Save"), personName(12), QStringLiteral("新号"), editorPhone},
            {"editor, person left", editor(13),
             [](OtherClerk& o) {
                 // Person 13 leaves after the editor loaded the row, so the editor's save of LXDH
                 // must be refused.
                 o.run(QStringLiteral("UPDATE MIRTPEOPLE SET RYZT=2,LCRQ=?,LZYY='辞职' WHERE ID=13"),
                       {QDate(2004, 3, 1)});
             },
             true, QStringLiteral("Save"), personName(13), QStringLiteral("新号"), editorPhone},
            {"editor, person deleted", editor(17),
             [](OtherClerk& o) { o.run(QStringLiteral("UPDATE MIRTPEOPLE SET YXX=1 WHERE ID=17")); }, true,
             QStringLiteral("Save"), personName(17), QStringLiteral("新号"), editorPhone},
            {"leaving, person converted", leaving(15, true),
             [&](OtherClerk&) { QCOMPARE(fnExchangeRylx(15, D, QStringLiteral("SCTOFSC")), 0); }, true,
             QStringLiteral("cmdOK"), leavingReason(15), QStringLiteral("个人原因"), leavingBox},
            {"leaving, person retired", leaving(16, true),
             [](OtherClerk& o) {
                 // The new-leaving dialog for 16 was opened while 16 was in service. The
                 // retirement stored meanwhile must refuse it.
                 o.run(QStringLiteral("UPDATE MIRTPEOPLE SET RYZT=3,LCRQ=?,LZYY='退休' WHERE ID=16"),
                       {QDate(2004, 3, 2)});
             },
             true, QStringLiteral("cmdOK"), leavingReason(16), QStringLiteral("个人原因"), leavingBox},
            {"leaving, phone changed", leaving(20, true),
             [](OtherClerk& o) { o.run(QStringLiteral("UPDATE MIRTPEOPLE SET LXDH='1' WHERE ID=20")); },
             false, QStringLiteral("cmdOK"), leavingReason(20), QStringLiteral("个人原因"), leavingBox},
            {"leaving corrected, corrected elsewhere", leaving(18, false),
             [](OtherClerk& o) {
                 // The correcting dialog loaded 18's reason. Another reason stored since must
                 // refuse the correction, though the column written is the same one.
                 o.run(QStringLiteral("UPDATE MIRTPEOPLE SET LZYY='合同到期' WHERE ID=18"));
             },
             true, QStringLiteral("cmdOK"), leavingReason(18), QStringLiteral("个人原因"), leavingBox},
            {"leaving corrected, transferred elsewhere", leaving(19, false),
             [](OtherClerk& o) { o.run(QStringLiteral("UPDATE MIRTPEOPLE SET BM=3 WHERE ID=19")); }, false,
             QStringLiteral("cmdOK"), leavingReason(19), QStringLiteral("个人原因"), leavingBox},
            {"editor, another person transferred", editor(14),
             [&](OtherClerk&) { QCOMPARE(fnPeopleTurn(11, D, 3, 3, 2, 2), 0); }, false,
             QStringLiteral("Save"), personName(14), QStringLiteral("新号"), editorPhone},
            {"code, renamed", codeDialog,
             [](OtherClerk& o) {
                 // Renaming the code the dialog edits must refuse the save of the name typed
                 // there.
                 o.run(QStringLiteral("UPDATE CODES SET CODE_NAME='丁' WHERE CODE_TYPE=90 AND CODE_ID=1"));
             },
             true, QStringLiteral("cmdOK"), codeText, QStringLiteral("丙"), codeName},
            {"code, deleted to the bin", codeDialog,
             [](OtherClerk& o) {
                 // CANCELFLAG=1 alone, with the name untouched, also refuses.
                 o.run(QStringLiteral("UPDATE CODES SET CANCELFLAG=1 WHERE CODE_TYPE=90 AND CODE_ID=1"));
             },
             true, QStringLiteral("cmdOK"), codeText, QStringLiteral("丙"), codeName},
            {"code, another item renamed", codeDialog,
             [](OtherClerk& o) {
                 // Code 2 of the same type changes, and the save of code 1 must go through.
                 o.run(QStringLiteral("UPDATE CODES SET CODE_NAME='戊' WHERE CODE_TYPE=90 AND CODE_ID=2"));
             },
             false, QStringLiteral("cmdOK"), codeText, QStringLiteral("丙"), codeName},
            {"code, deleted", codeDialog,
             [](OtherClerk& o) {
                 // The row is gone entirely, and the save must not put it back.
                 o.run(QStringLiteral("DELETE FROM CODES WHERE CODE_TYPE=90 AND CODE_ID=1"));
             },
             true, QStringLiteral("cmdOK"), codeText, QStringLiteral("丙"), codeName},
            {"operator, password changed", userDialog,
             [](OtherClerk& o) { o.run(QStringLiteral("UPDATE USERS SET USER_PASS='x' WHERE USER_ID=2")); },
             true, QStringLiteral("cmdOK"), userText, QStringLiteral("新名"), userName},
            {"operator, another operator renamed", userDialog,
             [](OtherClerk& o) { o.run(QStringLiteral("UPDATE USERS SET USER_NAME='某' WHERE USER_ID=3")); },
             false, QStringLiteral("cmdOK"), userText, QStringLiteral("新名"), userName},
            {"group, renamed", groupDialog,
             [](OtherClerk& o) {
                 // The group's name changes, not its description, yet the save is refused.
                 o.run(QStringLiteral("UPDATE USERGROUP SET GROUP_NAME='组' WHERE GROUP_ID=3"));
             },
             true, QStringLiteral("cmdOK"), groupDesc, QStringLiteral("新说明"), groupText},
            {"group, another group renamed", groupDialog,
             [](OtherClerk& o) {
                 // Group 4 changes, and group 3's description must be saved.
                 o.run(QStringLiteral("UPDATE USERGROUP SET GROUP_NAME='组' WHERE GROUP_ID=4"));
             },
             false, QStringLiteral("cmdOK"), groupDesc, QStringLiteral("新说明"), groupText},
            {"salary item, width changed", itemDialog,
             [](OtherClerk& o) { o.run(QStringLiteral("UPDATE GZ_STRUCT SET COL_WIDTH=9 WHERE ID=91")); },
             true, QStringLiteral("cmdOK"), itemText, QStringLiteral("岗位工资"), itemName},
            {"salary item, order changed", itemDialog,
             [](OtherClerk& o) { o.run(QStringLiteral("UPDATE GZ_STRUCT SET SORT_ID=7 WHERE ID=91")); },
             false, QStringLiteral("cmdOK"), itemText, QStringLiteral("岗位工资"), itemName},
            {"policy, amount changed", policyDialog,
             [](OtherClerk& o) { o.run(QStringLiteral("UPDATE BXQK SET CB_JE=600 WHERE ID=1")); }, true,
             QStringLiteral("cmbSave"), policyText, QStringLiteral("B-99"), policyNumber},
            {"policy, another policy changed", policyDialog,
             [](OtherClerk& o) { o.run(QStringLiteral("UPDATE BXQK SET CB_JE=600 WHERE ID=2")); }, false,
             QStringLiteral("cmbSave"), policyText, QStringLiteral("B-99"), policyNumber},
            {"company, name changed", companyDialog,
             [](OtherClerk& o) { o.run(QStringLiteral("UPDATE COMPANYINFO SET GSMC='某公司'")); }, true,
             QStringLiteral("cmdOK"), phone, QStringLiteral("010-1234"), companyPhone},
            {"company, warning line changed", companyDialog,
             [](OtherClerk& o) { o.run(QStringLiteral("UPDATE COMPANYINFO SET FSCRYBL=9")); }, false,
             QStringLiteral("cmdOK"), phone, QStringLiteral("010-1234"), companyPhone},
        };
        // Per case: open, change elsewhere, record, click, then check either the refusal or the
        // write.
        for (const Case& c : cases) {
            // Records message boxes for this case only. It is created before opening so messages
            // shown during the open are caught.
            Platform::MsgBoxRecorder msgs;
            QWidget* w = c.open();
            // The dialog must open without any message, otherwise the later checks would meet the
            // wrong text.
            QVERIFY2(msgs.count() == 0, qPrintable(QString::fromUtf8(c.what) + msgs.lastText()));
            // A connection apart from cnnMain. run commits its statement before returning.
            OtherClerk other;
            // The other clerk's change comes after the dialog loaded its row. That order is what
            // makes it a lost-update case.
            MIRT_NOTHROW(c.elsewhere(other));
            // Read after the change elsewhere, so a refused save must leave exactly the other
            // clerk's value. For example, "丁" for the renamed code.
            const QString before = valueOf(c.written);
            // Fails the case when ModalDriver::click reports false.
            QVERIFY2(ModalDriver::click(w, c.button), c.what);
            if (c.refused) {
                // At least one message, and the last one must pass TestSupport::isRefusal. The
                // case name and text go into the failure output.
                QVERIFY2(msgs.count() >= 1 && TestSupport::isRefusal(msgs.lastText()),
                         qPrintable(QString::fromUtf8(c.what) + QStringLiteral(": ") + msgs.lastText()));
                // Refusals use the same caption as the program's other notices.
                QCOMPARE(msgs.messages().last().title, QStringLiteral("提示信息"));
                QCOMPARE(valueOf(c.written), before);
                // The dialog stays open so the clerk can try again.
                QVERIFY2(Platform::loadedForms().contains(w), c.what);
                // The typed input survives the refusal.
                QCOMPARE(c.box(w), c.input);
            } else {
                // A change elsewhere that does not touch what the dialog loaded must let the input
                // be stored.
                QVERIFY2(valueOf(c.written) == c.input,
                         qPrintable(QString::fromUtf8(c.what) + QStringLiteral(": ") + msgs.lastText()));
            }
            // Destroys and flushes this case's dialog, so the next case's openForm builds a new
            // one.
            Platform::destroyAllForms();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // The item and group dialogs show the row as stored, not the list's older copy: a save that changes
    // something else does not write the old name back.
    void dialogsShowTheStoredRow_data() { TestSupport::addEngineRows(); }
    // The other clerk renames both rows before either dialog opens. The dialogs are fed the older
    // name and width, as a list filled before the rename would feed them.
    void dialogsShowTheStoredRow() {
        MIRT_FETCH_ENGINE(kind);
        RightsFixture::Session s(kind);
        MIRT_NOTHROW(
            exec(QStringLiteral("INSERT INTO GZ_STRUCT (ID,S_NAME,COL_WIDTH,SORT_ID,ADD_SUB,IS_CHANGE,"
                                "STATE) VALUES (91,'基本工资',5,1,1,'2','1')")));
        MIRT_NOTHROW(exec(QStringLiteral(
            "INSERT INTO USERGROUP (GROUP_ID,GROUP_NAME,GROUP_DECS) VALUES (3,'录入组','说明')")));
        // Changes name and width of item 91 and the name of group 3, each committed.
        OtherClerk other;
        MIRT_NOTHROW(
            other.run(QStringLiteral("UPDATE GZ_STRUCT SET S_NAME='岗位工资',COL_WIDTH=7 WHERE ID=91")));
        MIRT_NOTHROW(other.run(QStringLiteral("UPDATE USERGROUP SET GROUP_NAME='统计组' WHERE GROUP_ID=3")));
        Platform::MsgBoxRecorder msgs;

        // The lists were filled before the renames and hand over the old texts.
        frmMoneyStructDetail::setIsNew(false);
        // Old values 基本工资 and 5 are handed over, while the database already holds 岗位工资 and 7.
        frmMoneyStructDetail::setStructId(91);
        frmMoneyStructDetail::setStructName(QStringLiteral("基本工资"));
        frmMoneyStructDetail::setColWidth(5);
        auto* item = openForm<frmMoneyStructDetail>();
        // fnInitFrom must show the stored name and width, not the values set above.
        item->fnInitFrom();
        QCOMPARE(item->txtName->text(), QStringLiteral("岗位工资"));
        QCOMPARE(item->txtWidth->text(), QStringLiteral("7"));
        // Only the width changes, from 7 to 8. The name left alone must stay the other clerk's
        // name after the save.
        item->UpDown1->setValue(8);
        // Were the old name written back, S_NAME would read 基本工资 below.
        QVERIFY(ModalDriver::click(item, QStringLiteral("cmdOK")));
        QCOMPARE(valueOf(QStringLiteral("SELECT S_NAME FROM GZ_STRUCT WHERE ID=91")),
                 QStringLiteral("岗位工资"));
        QCOMPARE(valueOf(QStringLiteral("SELECT COL_WIDTH FROM GZ_STRUCT WHERE ID=91")), QStringLiteral("8"));

        // strEditName still carries the old group name.
        strEditMode = QStringLiteral("编辑组");
        strEditKey = QStringLiteral("3");
        strEditName = QStringLiteral("录入组");
        auto* group = openForm<frmUserGroup>();
        // The dialog shows 统计组 from the database.
        QCOMPARE(group->txtGroup->text(), QStringLiteral("统计组"));
        group->txtDescribe->setPlainText(QStringLiteral("新说明"));
        // Saving with only the description changed keeps 统计组 and stores the new description.
        QVERIFY(ModalDriver::click(group, QStringLiteral("cmdOK")));
        QCOMPARE(valueOf(QStringLiteral("SELECT GROUP_NAME FROM USERGROUP WHERE GROUP_ID=3")),
                 QStringLiteral("统计组"));
        QCOMPARE(valueOf(QStringLiteral("SELECT GROUP_DECS FROM USERGROUP WHERE GROUP_ID=3")),
                 QStringLiteral("新说明"));
        // Neither save may have been refused.
        for (const QString& text : texts(msgs))
            QVERIFY2(!TestSupport::isRefusal(text), qPrintable(text));
    }

    // The warning line and the retirement ages write only what the clerk changed, each over the value
    // loaded: another clerk's change to a value left alone stays; a change to the same value refuses.
    void companySettingsWriteWhatChanged_data() { TestSupport::addEngineRows(); }
    // Each case resets COMPANYINFO, has the clerk change one value, lets the other clerk change
    // the same or another value, saves, and compares the stored columns.
    void companySettingsWriteWhatChanged() {
        MIRT_FETCH_ENGINE(kind);
        RightsFixture::Session s(kind);
        MIRT_NOTHROW(fnOpenCompanyInfo());
        struct Case {
            const char* what;
            // True opens frmWarning and reads FSCRYBL,CJRYBL. False opens frmRetireAge and reads
            // the four age columns.
            bool warning; // else the retirement ages
            // The SET clause the other clerk runs after the dialog loaded.
            const char* elsewhere;
            bool refused;
            // Row text as "a|b", compared with rows() output.
            const char* stored; // the dialog's columns afterwards
        };
        // From FSCRYBL=10, CJRYBL=5: the clerk sets 33; the other's CJRYBL=9 gives "33|9"; the
        // other's FSCRYBL=20 is refused and gives "20|5". With ages 60,50,55,50 and the clerk's
        // 61, the other's 52 gives "61|52|55|50", and the other's 62 gives "62|50|55|50".
        const Case cases[] = {
            {"warning, other value changed", true, "CJRYBL=9", false, "33|9"},
            {"warning, same value changed", true, "FSCRYBL=20", true, "20|5"},
            {"ages, other age changed", false, "ZCWOMANTXAGE=52", false, "61|52|55|50"},
            {"ages, same age changed", false, "ZCMANTXAGE=62", true, "62|50|55|50"},
        };
        const QString warningCols = QStringLiteral("SELECT FSCRYBL,CJRYBL FROM COMPANYINFO");
        const QString ageCols =
            QStringLiteral("SELECT ZCMANTXAGE,ZCWOMANTXAGE,CJMANTXAGE,CJWOMANTXAGE FROM COMPANYINFO");
        for (const Case& c : cases) {
            // Resets the values every case, so each starts from the same loaded row.
            MIRT_NOTHROW(exec(QStringLiteral("UPDATE COMPANYINFO SET FSCRYBL=10,CJRYBL=5,ZCMANTXAGE=60,"
                                             "ZCWOMANTXAGE=50,CJMANTXAGE=55,CJWOMANTXAGE=50")));
            Platform::MsgBoxRecorder msgs;
            QWidget* w = nullptr;
            QLineEdit* box = nullptr;
            if (c.warning) {
                auto* d = openForm<frmWarning>();
                // The spin box change appears in txt_fsc, which is read next as the typed value.
                d->up_fsc->setValue(33);
                w = d;
                box = d->txt_fsc;
            } else {
                auto* d = openForm<frmRetireAge>();
                // The man's age goes from 60 to 61 through the spin box.
                d->up_man_age->setValue(61);
                w = d;
                box = d->txt_man_age;
            }
            // Whatever the box shows after the spin change. After a refusal the box must still
            // show it.
            const QString typed = box->text();
            OtherClerk other;
            // Committed after the dialog loaded and before the save.
            MIRT_NOTHROW(other.run(QStringLiteral("UPDATE COMPANYINFO SET ") + QLatin1String(c.elsewhere)));
            QVERIFY(ModalDriver::click(w, QStringLiteral("cmdOK")));
            // The single COMPANYINFO row must read exactly the case's stored text. Failure output
            // shows the row and the last message.
            QVERIFY2(
                RightsFixture::rows(c.warning ? warningCols : ageCols) ==
                    QStringList{QString::fromLatin1(c.stored)},
                qPrintable(QString::fromUtf8(c.what) + QLatin1Char(' ') +
                           RightsFixture::rows(c.warning ? warningCols : ageCols).join(QLatin1Char(';')) +
                           QLatin1Char(' ') + msgs.lastText()));
            // Refused: refusal message, dialog still open, typed value kept.
            if (c.refused) {
                QVERIFY2(TestSupport::isRefusal(msgs.lastText()),
                         qPrintable(QString::fromUtf8(c.what) + msgs.lastText()));
                QVERIFY(Platform::loadedForms().contains(w));
                QCOMPARE(box->text(), typed);
            } else {
                // A successful save closes the dialog.
                QVERIFY2(!Platform::loadedForms().contains(w), c.what);
            }
            // After a warning save the globals hold what is stored.
            if (c.warning && !c.refused) {
                // 33 is the clerk's own value.
                QCOMPARE(intFscRybl, 33);
                // 9 is the other clerk's value, not the 5 the dialog loaded.
                QCOMPARE(intCjRybl, 9); // in force as stored
            }
            // Closes this case's dialog before the next reset.
            Platform::destroyAllForms();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // A salary cell is written only over the value the sheet showed. A write another clerk refused (their
    // value, a copy of the previous month, the row deleted) or that failed (the file or row held by another
    // clerk's transaction, the server connection ended) gives one message naming all that was typed, once
    // the typing is done; the cell and its box then show what is stored with the whole text selected, so
    // the keys typed next replace it. The grid and the database agree after every step.
    void salaryCells_data() { TestSupport::addEngineRows(); }
    // Runs 10 cases, at two typing speeds, ending either by Enter or by a click. That is 40 runs
    // on PostgreSQL, and 32 elsewhere because the four connection cases are skipped. Each run
    // rebuilds GZKQ, opens the March sheet on person 10, lets the other clerk act, types 1500 and
    // checks database, grid, box and messages.
    void salaryCells() {
        MIRT_FETCH_ENGINE(kind);
        RightsFixture::Session s(kind);
        // Persons 10 and 11. Person 11's row shows whether a statement elsewhere reached other
        // rows.
        MIRT_NOTHROW(addValidPerson(10));
        MIRT_NOTHROW(addValidPerson(11));
        // The sheet needs the code map filled first.
        fnSetCodesMap();
        // Takes effect when cnnMain is reopened at the start of each case, so a held row fails
        // after a short wait instead of a long one.
        strConnection.busyTimeoutMs = 300;
        // %1 takes the text the clerk typed. The cases fill it with "1500".
        const QString changed =
            QStringLiteral("人员（人员10）的“月工资(元)”在打开之后已被其他操作员修改，您输入的%1未保存，"
                           "现在显示的是修改后的值！");
        // The message for a row that no longer exists, with the typed text in %1.
        const QString gone = QStringLiteral(
            "人员（人员10）本年度的工资记录已不存在，可能已被其他操作员删除，您输入的%1未保存！");
        // SameCell changes person 10's March cell. Copied changes it by copying February into
        // every row. Gone deletes the row. Held keeps it locked. Dropped ends the sheet's session.
        enum Obstacle { SameCell, Copied, Gone, Held, Dropped };
        struct Case {
            const char* what;
            Obstacle obstacle;
            const char* elsewhere; // the other clerk's statement
            // Read through the other clerk's connection. "(none)" means the row is gone.
            const char* stored;    // person 10's MONEY3 after "1500" was typed
            QString message;       // for "1500"; a failure: its first line
            // A second entry made after the message. An empty string means none.
            const char* after;     // typed after the message; "" none
            // Person 10's MONEY3 after that second entry.
            const char* storedAfter;
        };
        // Only the first line is fixed. The check below requires the database's reason to follow
        // the newline.
        const QString failed = QStringLiteral(
            "保存数据失败！人员（人员10）的“月工资(元)”：您输入的1500未保存，现在显示的是保存的值！\n");
        // 2000 replaces the 1000 the sheet showed.
        const char* const setOther = "UPDATE GZKQ SET MONEY3=2000 WHERE PEOPLEID=10";
        // Copies every row's MONEY2 into MONEY3: person 10 gets 800, and person 11, whose MONEY2
        // was never set, gets COALESCE's 0.
        const char* const copy = "UPDATE GZKQ SET MONEY3=COALESCE(MONEY2,0)";
        const char* const drop = "DELETE FROM GZKQ WHERE PEOPLEID=10";
        // A no-op update. Run inside a transaction begun first, it keeps person 10's row locked
        // without changing any value.
        const char* const hold = "UPDATE GZKQ SET MONEY2=MONEY2 WHERE PEOPLEID=10";
        // Ends every other session on the current database, which includes cnnMain but not the
        // other clerk's own session. It is PostgreSQL only.
        const char* const end = "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE "
                                "datname=current_database() AND pid<>pg_backend_pid()";
        // Worked case, same cell: the sheet showed 1000, the other clerk stored 2000, so the 1500
        // typed is refused and 2000 stays. Typing 700 afterwards writes over the 2000 now shown,
        // giving 700.
        const Case cases[] = {
            {"same cell", SameCell, setOther, "2000", changed.arg("1500"), "", "2000"},
            {"same cell, typing on", SameCell, setOther, "2000", changed.arg("1500"), "700", "700"},
            {"copy elsewhere", Copied, copy, "800", changed.arg("1500"), "", "800"},
            {"copy elsewhere, typing on", Copied, copy, "800", changed.arg("1500"), "700", "700"},
            {"row gone", Gone, drop, "(none)", gone.arg("1500"), "", "(none)"},
            {"row gone, typing on", Gone, drop, "(none)", gone.arg("1500"), "700", "(none)"},
            {"held", Held, hold, "1000", failed, "", "1000"},
            {"held, typing on after the release", Held, hold, "1000", failed, "700", "700"},
            {"connection ended", Dropped, end, "1000", failed, "", "1000"},
            {"connection ended, typing on", Dropped, end, "1000", failed, "700", "1000"},
        };
        // "1500" typed at a quick and at a slow pace, the entry ended by Enter or by a click on another cell.
        for (const int pace : {40, 150})
            for (const bool byEnter : {true, false})
                for (const Case& c : cases) {
                    // pg_terminate_backend and pg_stat_activity belong to PostgreSQL only.
                    if (c.obstacle == Dropped && kind != Platform::DbPostgres) continue;
                    // A fresh main connection: the case before may have ended it.
                    cnnMain.close();
                    MIRT_NOTHROW(cnnMain.open(strConnection));
                    // Rebuilds year 2004 from an empty table, so a deleted or copied row from the
                    // case before does not remain.
                    MIRT_NOTHROW(exec(QStringLiteral("DELETE FROM GZKQ")));
                    fnInitGzkq(2004);
                    // Person 10's February is 800 and March 1000, which the editor must show.
                    MIRT_NOTHROW(
                        exec(QStringLiteral("UPDATE GZKQ SET MONEY2=800,MONEY3=1000 WHERE PEOPLEID=10")));
                    // Person 11's March is 300. A copy elsewhere must turn it into 0, and no other
                    // obstacle may touch it.
                    MIRT_NOTHROW(exec(QStringLiteral("UPDATE GZKQ SET MONEY3=300 WHERE PEOPLEID=11")));
                    Platform::MsgBoxRecorder msgs;
                    // Opens the sheet with its editor on person 10's March cell.
                    frmMoneyDetail* d = openMarch2004Sheet();
                    QVERIFY(d);
                    // The line edit inside the numeric editor, the box keys are typed into.
                    QLineEdit* box = d->txtValue->txtNumeric();
                    QCOMPARE(box->text(), QStringLiteral("1000"));
                    // Drops anything recorded while opening, so the counts below cover the entry
                    // only.
                    msgs.clear();

                    // Its session is apart from cnnMain and survives the terminate statement.
                    OtherClerk other;
                    // For Held, the transaction starts first, so run's update stays uncommitted
                    // and keeps the row locked.
                    if (c.obstacle == Held) MIRT_NOTHROW(other.conn.beginTransaction());
                    // The terminate statement is a SELECT, so it goes through query rather than
                    // run.
                    if (c.obstacle == Dropped)
                        MIRT_NOTHROW(other.conn.query(QLatin1String(c.elsewhere)));
                    else
                        MIRT_NOTHROW(other.run(QLatin1String(c.elsewhere)));
                    // Reads through other.conn, which is alive in every case.
                    const auto stored = [&] {
                        const Platform::Recordset rs = other.conn.query(
                            QStringLiteral("SELECT MONEY3 FROM GZKQ WHERE PEOPLEID=10 AND MONEYYEAR=2004"));
                        // "(none)" when the row is gone, as in valueOf.
                        return rs.recordCount() == 0 ? QStringLiteral("(none)") : rs.value(0).toString();
                    };
                    // Grid, box and database agree; a row gone shows an empty cell.
                    const auto agree = [&](const char* step) {
                        // A gone row must show as an empty cell and an empty box, not as "(none)".
                        const QString db = stored();
                        const QString shown = db == QLatin1String("(none)") ? QString() : db;
                        // Grid cell (1, 8) is person 10's March cell in the 1-based addressing.
                        QVERIFY2(d->grid_Money->getCellText(1, 8) == shown,
                                 qPrintable(QStringLiteral("%1 %2: grid %3, stored %4")
                                                .arg(QString::fromUtf8(c.what), QLatin1String(step),
                                                     d->grid_Money->getCellText(1, 8), db)));
                        QVERIFY2(box->text() == shown, c.what);
                    };

                    // The keys after a refused first one stay in the box, unwritten and unanswered, until the
                    // entry ends; then one message names all of it.
                    QTest::keyClicks(box, QStringLiteral("1500"), Qt::NoModifier, pace);
                    // Lets queued handling of the last key run before the checks.
                    QTest::qWait(20);
                    // True only when the dropped session's entry was written anyway, meaning the
                    // main connection reopened on its own during typing.
                    const bool reconnected = c.obstacle == Dropped && box->text() == QLatin1String("1500") &&
                                             stored() == QLatin1String("1500");
                    // No message may appear while typing, even after the first key was refused.
                    QVERIFY2(msgs.count() == 0,
                             qPrintable(QString::fromUtf8(c.what) + texts(msgs).join('|')));
                    // All four keys stay in the box.
                    QCOMPARE(box->text(), QStringLiteral("1500"));
                    // Ending by Enter or by a click on person 11's cell. The two ways must give
                    // the same result.
                    if (byEnter) {
                        QTest::keyClick(box, Qt::Key_Return);
                    } else {
                        // Model row 1 is grid row 2, person 11.
                        auto* view = d->grid_Money->findChild<QTableView*>(QStringLiteral("grid"));
                        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                                          view->visualRect(view->model()->index(1, 7)).center());
                        // When a message was shown, the click leaves the editor on person 11 once
                        // the message is answered. The clerk then clicks back onto person 10 so
                        // the next entry goes to the right row.
                        if (!reconnected) {
                            // The ending click acts once the message is answered; the clerk comes back.
                            QTRY_COMPARE(d->cellEditor()->row(), 2);
                            QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                                              view->visualRect(view->model()->index(0, 7)).center());
                            // Back on row 1, person 10.
                            QTRY_COMPARE(d->cellEditor()->row(), 1);
                        }
                    }
                    // Everything typed was stored, so the refusal checks below do not apply. The
                    // case ends here.
                    if (reconnected) { // the main connection reopened on its own: the whole entry is written
                        QCOMPARE(stored(), QStringLiteral("1500"));
                        QCOMPARE(d->grid_Money->getCellText(1, 8), QStringLiteral("1500"));
                        // Ends the case early, so it cleans up as the end of the loop body does.
                        Platform::destroyAllForms();
                        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                        continue;
                    }
                    // For example "2000" for same cell, "800" for copied, "(none)" for gone, and
                    // "1000" for held or dropped.
                    QVERIFY2(stored() == QLatin1String(c.stored),
                             qPrintable(QString::fromUtf8(c.what) + stored()));
                    // Grid, box and database already agree before the message is answered.
                    agree("typed");
                    // One message for the whole entry, never one per key.
                    QVERIFY2(msgs.count() == 1,
                             qPrintable(QString::fromUtf8(c.what) + texts(msgs).join('|')));
                    // A failure message is checked by its first line plus a longer text, since the
                    // database's reason follows it.
                    if (c.message == failed) {
                        // More text than the first line means a reason was given.
                        QVERIFY2(msgs.lastText().startsWith(failed) && msgs.lastText().size() > failed.size(),
                                 qPrintable(msgs.lastText())); // and why
                        // A held row's reason must contain the busy text.
                        if (c.obstacle == Held)
                            QVERIFY2(msgs.lastText().contains(QStringLiteral("数据库忙")),
                                     qPrintable(msgs.lastText()));
                    } else {
                        // Refusals by another clerk are compared in full, with 1500 in the text.
                        QCOMPARE(msgs.lastText(), c.message);
                    }
                    QCOMPARE(msgs.messages().last().title, QStringLiteral("提示信息"));
                    // An empty box (row gone) or all its text selected, so the next keys replace
                    // the shown value.
                    QVERIFY2(box->text().isEmpty() || box->selectedText() == box->text(), c.what);
                    // Releases the row before the second entry, so a held case can then write 700.
                    if (c.obstacle == Held) other.conn.rollback();

                    // Only cases with a second entry go on from here.
                    if (*c.after) {
                        msgs.clear();
                        // Typed over the selected text, so the box holds "700" and not the old
                        // value followed by 700.
                        QTest::keyClicks(box, QLatin1String(c.after), Qt::NoModifier, pace);
                        QTest::qWait(20);
                        // Enter ends the entry if it was refused. An entry already written has
                        // nothing left to end.
                        QTest::keyClick(box, Qt::Key_Return); // ends a refused entry; else nothing to end
                        // A dropped case may reconnect on this entry and store 700 with no
                        // message.
                        if (c.obstacle == Dropped && msgs.count() == 0) {
                            QCOMPARE(stored(), QLatin1String(c.after)); // reconnected
                        } else {
                            // Otherwise the case's storedAfter: 700 for same cell, copied and held
                            // after release; "(none)" for gone; 1000 for dropped.
                            QVERIFY2(stored() == QLatin1String(c.storedAfter),
                                     qPrintable(QString::fromUtf8(c.what) + stored()));
                            // A gone row refuses again, and a dropped session fails again, each
                            // with one message. The others write silently.
                            const bool refused = c.obstacle == Gone || c.obstacle == Dropped;
                            QVERIFY2(msgs.count() == (refused ? 1 : 0), qPrintable(texts(msgs).join('|')));
                            // The gone message now names 700.
                            if (c.obstacle == Gone)
                                QCOMPARE(msgs.lastText(), gone.arg(QLatin1String(c.after)));
                        }
                        // The sheet still agrees with the database after the second entry.
                        agree("typed on");
                    }
                    // Read through the other clerk's connection. Person 11 is 0 only after the
                    // copy elsewhere, otherwise the 300 set above, so no obstacle or entry reached
                    // another row.
                    QCOMPARE(
                        valueOf(QStringLiteral("SELECT MONEY3 FROM GZKQ WHERE PEOPLEID=11"), {}, &other.conn),
                        c.obstacle == Copied ? QStringLiteral("0") : QStringLiteral("300"));
                    // Closes the sheet so the next case opens it fresh.
                    Platform::destroyAllForms();
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                }
    }

    // B's sheet was read before A typed a salary of March: B's copy of February keeps A's cell, tells B how
    // many were kept and copies every other cell, the records B's filter hides included; B's sheet then
    // shows what is stored. A copy that meets no change is the copy it always was.
    void copyKeepsAnotherClerksCells_data() { TestSupport::addEngineRows(); }
    // Person 10: February 800, March 1000. Person 11: February 900, March unset. Persons 12 and
    // 13: February 600. B's filter hides 13.
    void copyKeepsAnotherClerksCells() {
        MIRT_FETCH_ENGINE(kind);
        RightsFixture::Session s(kind);
        for (int id : {10, 11, 12, 13})
            MIRT_NOTHROW(addValidPerson(id));
        // JKCJ=0 takes person 13 out of the list B's filter shows.
        MIRT_NOTHROW(
            exec(QStringLiteral("UPDATE MIRTPEOPLE SET JKCJ=0 WHERE ID=13"))); // hidden by B's filter
        fnSetCodesMap();
        fnInitGzkq(2004);
        // Person 10's March of 1000 is the value B's sheet will show.
        MIRT_NOTHROW(exec(QStringLiteral("UPDATE GZKQ SET MONEY2=800,MONEY3=1000 WHERE PEOPLEID=10")));
        MIRT_NOTHROW(exec(QStringLiteral("UPDATE GZKQ SET MONEY2=900 WHERE PEOPLEID=11")));
        MIRT_NOTHROW(exec(QStringLiteral("UPDATE GZKQ SET MONEY2=600 WHERE PEOPLEID IN (12,13)")));
        Platform::MsgBoxRecorder msgs;
        // B opens the sheet and reads every person's March.
        frmMoneyDetail* b = openMarch2004Sheet();
        QVERIFY(b);
        // Index 2 of the filter combo, after which the sheet lists 10, 11 and 12.
        b->cmbJkcj->setCurrentIndex(2); // healthy staff only
        QTest::mouseClick(b->cmdOK, Qt::LeftButton);
        // Confirms 13 is hidden before A writes.
        QCOMPARE(gridColumn(b->grid_Money), (QStringList{"10", "11", "12"}));

        // A, on a connection of its own, types 1500 for person 10 as the sheet writes it, and 50 for the
        // record B's filter hides.
        OtherClerk a;
        // A's write carries the same condition the sheet uses: MONEY3 must still equal 1000 for
        // the update to apply, and exactly one row must change.
        QCOMPARE(
            a.conn.execute(QStringLiteral("UPDATE GZKQ SET MONEY3=? WHERE PEOPLEID=10 AND MONEYYEAR=2004 "
                                          "AND ") +
                               Platform::LoadedRow::sameAs(kind, QStringLiteral("MONEY3")),
                           {1500.0, QVariant(1000.0)}),
            1);
        // A's 50 goes to person 13, who B never saw.
        MIRT_NOTHROW(a.run(QStringLiteral("UPDATE GZKQ SET MONEY3=50 WHERE PEOPLEID=13")));
        msgs.clear();
        // B copies February into March. Person 10 changed since B read it, and 13's March changed
        // too, so both keep A's values.
        QTest::mouseClick(b->Toolbar1->widgetForAction(b->Toolbar1->button(QStringLiteral("Copy"))),
                          Qt::LeftButton);
        // First the confirmation, then the done notice with the count 2 and persons 10 and 13
        // named.
        QCOMPARE(
            texts(msgs),
            (QStringList{QStringLiteral("确定要复制上个月的工资到本月吗？"),
                         QStringLiteral("复制上月工资完成!\n有2人的“月工资(元)”在打开之后已被其他操作员修改，"
                                        "未复制，现在显示的是修改后的值！\n未复制的人员：人员10、人员13")}));
        QCOMPARE(msgs.messages().last().icon, int(Platform::MsgInformation));
        const QString march = QStringLiteral("SELECT PEOPLEID,MONEY3 FROM GZKQ WHERE MONEYYEAR=2004");
        // 10 keeps A's 1500, 11 and 12 get their February values 900 and 600, and 13 keeps 50.
        QCOMPARE(rows(march), (QStringList{"10|1500", "11|900", "12|600", "13|50"}));
        // The sheet shows the stored values for 10, 11 and 12. Sorted as strings they are 1500,
        // 600, 900.
        QCOMPARE(gridColumn(b->grid_Money, 8), (QStringList{"1500", "600", "900"}));

        // April, untouched since B read it: copied whole, the value B's sheet showed included.
        MIRT_NOTHROW(exec(QStringLiteral("UPDATE GZKQ SET MONEY4=5 WHERE PEOPLEID=11")));
        // Moves B's sheet to April. setYgzField makes the sheet use the MONEY column of month 4,
        // and fnInitForm reloads it.
        b->setCurrentMonth(4);
        b->setYgzField(fnGzkqField(QStringLiteral("MONEY"), 4));
        b->fnInitForm();
        msgs.clear();
        // Nothing has changed since B read April, so the copy takes every March value, 13's
        // included, with no count of kept cells.
        QTest::mouseClick(b->Toolbar1->widgetForAction(b->Toolbar1->button(QStringLiteral("Copy"))),
                          Qt::LeftButton);
        QCOMPARE(texts(msgs), (QStringList{QStringLiteral("确定要复制上个月的工资到本月吗？"),
                                           QStringLiteral("复制上月工资完成!")}));
        // Person 11's 5 was replaced by 900.
        QCOMPARE(rows(QStringLiteral("SELECT PEOPLEID,MONEY4 FROM GZKQ WHERE MONEYYEAR=2004")),
                 (QStringList{"10|1500", "11|900", "12|600", "13|50"}));
    }

    // An accounting month's date is written only over the date the grid showed; a year another clerk
    // made while this one was making it is made, not a failure.
    void monthCells_data() { TestSupport::addEngineRows(); }
    // Covers a start date beside another clerk's end date, a refused start date, a locked row, and
    // a year another clerk creates at the same time.
    void monthCells() {
        MIRT_FETCH_ENGINE(kind);
        RightsFixture::Session s(kind);
        // With the start year at 2000 and the fixed now in 2004, the missing 2004 is created when
        // the window opens.
        intStartYear = 2000;
        // 2002 and 2004 are removed so the window must create 2004 now and 2002 later.
        MIRT_NOTHROW(exec(QStringLiteral("DELETE FROM MONTHDATE WHERE YD IN (2002,2004)")));
        Platform::MsgBoxRecorder msgs;
        auto* w = openForm<frmMonthDate>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // The year-created notice from opening.
        QCOMPARE(msgs.lastText(), QStringLiteral("新增年度成功！"));
        QCOMPARE(w->shownYear(), 2004);
        auto* view = w->gridMonth->findChild<QTableView*>(QStringLiteral("grid"));
        // Takes 1-based grid cells, so click(3, 2) is model index (2, 1): March's start date.
        auto click = [&](int row, int col) {
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                              view->visualRect(view->model()->index(row - 1, col - 1)).center());
        };
        const QString march = QStringLiteral("SELECT KSRQ FROM MONTHDATE WHERE YD=2004 AND YF=3");
        const QString marchEnd = QStringLiteral("SELECT JSRQ FROM MONTHDATE WHERE YD=2004 AND YF=3");
        OtherClerk other;

        // Another clerk's end date: the start date goes in beside it.
        click(3, 2);
        // The other clerk stores an end date, a column the start-date write does not touch.
        MIRT_NOTHROW(other.run(QStringLiteral("UPDATE MONTHDATE SET JSRQ=? WHERE YD=2004 AND YF=3"),
                               {QDate(2004, 3, 25)}));
        msgs.clear();
        // A changed date is written at once, with no message. The end date stays the other
        // clerk's.
        w->dtDate->setDate(QDate(2004, 2, 27));
        QCOMPARE(msgs.count(), 0);
        QCOMPARE(valueOf(march), QStringLiteral("2004-02-27"));
        QCOMPARE(valueOf(marchEnd), QStringLiteral("2004-03-25"));

        // Another clerk's start date: refused, named, shown; the next change writes.
        MIRT_NOTHROW(other.run(QStringLiteral("UPDATE MONTHDATE SET KSRQ=? WHERE YD=2004 AND YF=3"),
                               {QDate(2004, 2, 26)}));
        // The start date now differs from the one the grid showed, so this write is refused.
        w->dtDate->setDate(QDate(2004, 2, 28));
        QTest::qWait(20);
        // No message until the entry ends.
        QCOMPARE(msgs.count(), 0); // told when the entry ends
        // Enter ends the entry and brings the single message.
        QTest::keyClick(w->dtDate, Qt::Key_Return);
        QCOMPARE(msgs.count(), 1);
        QCOMPARE(msgs.lastText(),
                 QStringLiteral("3月的“开始日期”在打开之后已被其他操作员修改，您设置的2004-02-28未保存，"
                                "现在显示的是修改后的日期！"));
        // The stored 2004-02-26 stays, and both the cell and the editor show it.
        QCOMPARE(valueOf(march), QStringLiteral("2004-02-26"));
        QCOMPARE(w->gridMonth->getCellText(3, 2), QStringLiteral("2004-02-26"));
        QCOMPARE(w->dtDate->date(), QDate(2004, 2, 26));
        // Made over the 2004-02-26 now shown, so it writes without a message and the count stays
        // 1.
        w->dtDate->setDate(QDate(2004, 2, 25));
        QTest::qWait(20);
        QCOMPARE(msgs.count(), 1);
        QCOMPARE(valueOf(march), QStringLiteral("2004-02-25"));

        // The row held by another clerk's transaction: the typed date fails with the reason, and the cell
        // and the editor go back to the stored date; once released, the next date typed is written.
        const int wait = strConnection.busyTimeoutMs;
        strConnection.busyTimeoutMs = 300;
        cnnMain.close();
        MIRT_NOTHROW(cnnMain.open(strConnection));
        strConnection.busyTimeoutMs = wait;
        // The other clerk's open transaction locks March's row through a no-op update of YCQ.
        MIRT_NOTHROW(other.conn.beginTransaction());
        MIRT_NOTHROW(other.run(QStringLiteral("UPDATE MONTHDATE SET YCQ=YCQ WHERE YD=2004 AND YF=3")));
        msgs.clear();
        // Typed as digits into the date editor, then ended by Enter.
        QTest::keyClicks(w->dtDate, QStringLiteral("20040229"));
        QTest::qWait(20);
        QTest::keyClick(w->dtDate, Qt::Key_Return);
        QCOMPARE(msgs.count(), 1);
        // The failure's first words plus the busy text as its reason.
        QVERIFY2(msgs.lastText().startsWith(QStringLiteral("设置日期失败！3月的“开始日期”：您设置的")) &&
                     msgs.lastText().contains(QStringLiteral("数据库忙")),
                 qPrintable(msgs.lastText()));
        // Cell and editor return to the stored 2004-02-25.
        QCOMPARE(w->gridMonth->getCellText(3, 2), QStringLiteral("2004-02-25"));
        QCOMPARE(w->dtDate->date(), QDate(2004, 2, 25));
        // Releases the row. The next date written must now go through.
        other.conn.rollback();
        msgs.clear();
        QTest::keyClicks(w->dtDate, QStringLiteral("20040224"));
        QTest::qWait(20);
        // A written date brings no message, even without Enter.
        QCOMPARE(msgs.count(), 0);
        QCOMPARE(valueOf(march), QStringLiteral("2004-02-24"));
        QCOMPARE(w->gridMonth->getCellText(3, 2), QStringLiteral("2004-02-24"));
        // Reopens cnnMain with the restored timeout.
        cnnMain.close();
        MIRT_NOTHROW(cnnMain.open(strConnection));

        // 2002 made by another clerk while this one makes it.
        QStringList months;
        for (int m = 1; m <= 12; ++m)
            months << QStringLiteral(
                          "INSERT INTO MONTHDATE (YD,YF,KSRQ,JSRQ,YCQ) VALUES (2002,%1,'%2','%3',24)")
                          .arg(m)
                          .arg(QDate(2002, m, 1).toString(Qt::ISODate),
                               QDate(2002, m, 28).toString(Qt::ISODate));
        msgs.clear();
        // The clerk enters 2002 while the other clerk's 12 months are still uncommitted.
        QVERIFY(whileAnotherCommits(months, [&] { w->txt_year->setText(QStringLiteral("2002")); }));
        // Only the success notice: meeting the other clerk's year is not reported as a failure.
        QCOMPARE(texts(msgs), QStringList{QStringLiteral("新增年度成功！")});
        // Exactly 12 months, so no month was added twice.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM MONTHDATE WHERE YD=2002")), 12);
        // January ends on the 28th, the other clerk's date, so the stored months are theirs.
        QCOMPARE(valueOf(QStringLiteral("SELECT JSRQ FROM MONTHDATE WHERE YD=2002 AND YF=1")),
                 QStringLiteral("2002-01-28")); // the other clerk's months
    }

    // A rule the database holds (one policy per person and year; a unique number or code) refusing a save
    // gives a message naming what exists, never the server's text; the dialog keeps the input.
    void uniqueRules_data() { TestSupport::addEngineRows(); }
    // First checks the engine's own duplicate errors, then rows another clerk adds while the
    // program adds the same ones, then a policy dialog meeting a policy stored meanwhile.
    void uniqueRules() {
        MIRT_FETCH_ENGINE(kind);
        RightsFixture::Session s(kind);
        MIRT_NOTHROW(addValidPerson(10));
        // The error itself, on this engine.
        MIRT_NOTHROW(
            exec(QStringLiteral("INSERT INTO BXQK (ID,RY_ID,BD_BH,CB_YEAR) VALUES (1,99,'X-1',2003)")));
        // A second X-1, under another id and another person, must be rejected.
        try {
            exec(QStringLiteral("INSERT INTO BXQK (ID,RY_ID,BD_BH,CB_YEAR) VALUES (2,98,'X-1',2003)"));
            QFAIL("a second policy number went in");
        } catch (const Platform::DbError& e) {
            // Classified as a duplicate.
            QVERIFY(e.isDuplicate());
            // The description must not carry the server's wording about unique constraints.
            QVERIFY2(!e.description().contains(QLatin1String("unique"), Qt::CaseInsensitive),
                     qPrintable(e.description()));
        }
        // Re-inserting every CODES row with the same type and id must yield the Duplicate kind.
        QCOMPARE(TestSupport::errorOf([] {
                     exec(QStringLiteral("INSERT INTO CODES (CODE_TYPE,CODE_ID,CODE_NAME) "
                                         "SELECT CODE_TYPE,CODE_ID,'x' FROM CODES"));
                 }),
                 Platform::DbError::Duplicate);

        // Records from here on. None of the three adds below may bring a message.
        Platform::MsgBoxRecorder msgs;
        // Rows another clerk's salary initialisation or first company settings add meanwhile are theirs.
        fnInitGzkq(2004);
        // Person 10 has no 2004 row, so the second initialisation has one to add.
        MIRT_NOTHROW(exec(QStringLiteral("DELETE FROM GZKQ WHERE PEOPLEID=10")));
        // The other clerk adds person 10's row with MONEY1=5 while fnInitGzkq runs. The other
        // clerk's row must remain, with no message.
        QVERIFY(whileAnotherCommits(
            {QStringLiteral("INSERT INTO GZKQ (PEOPLEID,MONEYYEAR,MONEY1) VALUES (10,2004,5)")},
            [] { fnInitGzkq(2004); }));
        // With no company row, fnOpenCompanyInfo has to make one while the other clerk makes it
        // too.
        MIRT_NOTHROW(exec(QStringLiteral("DELETE FROM COMPANYINFO")));
        Platform::Recordset company;
        // The call must hand back the other clerk's row rather than fail.
        QVERIFY(whileAnotherCommits({QStringLiteral("INSERT INTO COMPANYINFO (ID,GSMC) VALUES (1,'某厂')")},
                                    [&] { MIRT_NOTHROW(company = fnOpenCompanyInfo()); }));
        QCOMPARE(msgs.count(), 0);
        QCOMPARE(valueOf(QStringLiteral("SELECT MONEY1 FROM GZKQ WHERE PEOPLEID=10 AND MONEYYEAR=2004")),
                 QStringLiteral("5"));
        // One row, named 某厂 by the other clerk.
        QCOMPARE(company.recordCount(), 1);
        QCOMPARE(company.value(QStringLiteral("GSMC")).toString(), QStringLiteral("某厂"));

        // A new policy for person 10 in 2004, picked as in lostUpdate's policyDialog.
        frmBxqkDetail::setCurrentYear(2004);
        auto* d = openForm<frmBxqkDetail>();
        d->cmbDepartment->SelectItem(0);
        for (int i = 0; i < d->lstPeople->count(); ++i)
            if (d->lstPeople->item(i)->text().startsWith(QStringLiteral("人员10")))
                d->lstPeople->setCurrentRow(i);
        // The dialog must be in new mode. Otherwise the save would not be an insert.
        QVERIFY(frmBxqkDetail::IsNew());
        d->txtBdbh->setText(QStringLiteral("B-99"));
        d->cmbCbZl->SelectItem(1);
        d->cmbBxgs->SelectItem(1);
        d->txtCbje->setText(QStringLiteral("500"));
        d->dt_cbDate->setDate(QDate(2004, 3, 1));
        // Person 10's 2004 policy, committed after the dialog opened.
        OtherClerk other;
        MIRT_NOTHROW(other.run(QStringLiteral("INSERT INTO BXQK (ID,RY_ID,BD_BH,CB_ZL,CB_DATE,CB_YEAR,CB_JE,"
                                              "CB_COMPANY) VALUES (7,10,'B-7',1,?,2004,100,1)"),
                               {QDate(2004, 3, 1)}));
        msgs.clear();
        // The save meets the stored policy and is refused.
        QVERIFY(ModalDriver::click(d, QStringLiteral("cmbSave")));
        // Exactly one message, naming person 10 and the year.
        QCOMPARE(texts(msgs), QStringList{QStringLiteral("人员（人员10）2004年度的保单已经存在！")});
        // Only policy 7 exists for person 10, so nothing was written.
        QCOMPARE(RightsFixture::rows(QStringLiteral("SELECT ID,BD_BH FROM BXQK WHERE RY_ID=10")),
                 QStringList{QStringLiteral("7|B-7")});
        QVERIFY(Platform::loadedForms().contains(d));
        // The dialog stays open with B-99 still typed.
        QCOMPARE(d->txtBdbh->text(), QStringLiteral("B-99"));
    }

    // Two clerks adding at once, many rounds each: every add succeeds, every key is taken once, no row is
    // lost and the headcount is right.
    void concurrentAdds_data() { TestSupport::addEngineRows(); }
    // Two Adders of 25 rounds run on two threads. Each round does five adds, and the counts
    // afterwards show none was lost or doubled.
    void concurrentAdds() {
        MIRT_FETCH_ENGINE(kind);
        RightsFixture::Session s(kind);
        constexpr int rounds = 25;
        // Baselines taken before any person is added.
        const int inService = count(QStringLiteral("SELECT COUNT(*) FROM MIRTPEOPLE WHERE YXX=0 AND RYZT=1"));
        const int people = count(QStringLiteral("SELECT COUNT(*) FROM MIRTPEOPLE"));
        const int left = count(QStringLiteral("SELECT COUNT(*) FROM MIRTPEOPLE WHERE RYZT=2"));
        const int turns = count(QStringLiteral("SELECT COUNT(*) FROM PEOPLETURN"));
        // Bases 1000 and 3000 keep both Adders' persons apart: 1000–1024 and 1500–1524, 3000–3024
        // and 3500–3524.
        Adder a{1000, rounds, {}}, b{3000, rounds, {}};
        for (const Adder* adder : {&a, &b})
            for (int i = 0; i < rounds; ++i) {
                // The conversion person without BM and GZ, then the transfer person with both at
                // 2.
                MIRT_NOTHROW(addPerson(adder->base + i));
                MIRT_NOTHROW(
                    addPerson(adder->base + 500 + i, {{QStringLiteral("BM"), 2}, {QStringLiteral("GZ"), 2}}));
            }
        // Both threads capture their Adder by reference. The Adders outlive the threads, which are
        // joined below.
        std::unique_ptr<QThread> first(QThread::create([&] { a.run(); }));
        std::unique_ptr<QThread> second(QThread::create([&] { b.run(); }));
        first->start();
        second->start();
        // Up to ten minutes each.
        QVERIFY(first->wait(QDeadlineTimer(600000)));
        QVERIFY(second->wait(QDeadlineTimer(600000)));
        // Every add of both Adders succeeded.
        QCOMPARE(a.failures + b.failures, QStringList());

        // Each round: a conversion (one row closed, one opened), a transfer, a new person, a code, a policy.
        const int added = 2 * rounds;
        // 50 added for both sides. The 100 pre-created persons plus 50 rows opened by conversions
        // plus 50 new persons give people + 200.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM MIRTPEOPLE")), people + 4 * rounds + 2 * added);
        // Each conversion closes one row and opens one, so the net is zero. That leaves the 100
        // pre-created plus 50 new, giving inService + 150.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM MIRTPEOPLE WHERE YXX=0 AND RYZT=1")),
                 inService + 4 * rounds + added);
        // The 50 rows the conversions closed.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM MIRTPEOPLE WHERE RYZT=2")), left + added);
        // One entry per transfer.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM PEOPLETURN")), turns + added);
        // The transfer persons of both Adders now hold BM=3: 25 + 25.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM MIRTPEOPLE WHERE BM=3 AND "
                                      "((ID>=1500 AND ID<?) OR (ID>=3500 AND ID<?))"),
                       {1500 + rounds, 3500 + rounds}),
                 added);
        // 50 codes of type 91, and their highest id is 50, so MAX+1 handed out 1 to 50 with none
        // taken twice.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CODES WHERE CODE_TYPE=91")), added);
        QCOMPARE(count(QStringLiteral("SELECT MAX(CODE_ID) FROM CODES WHERE CODE_TYPE=91")), added);
        // One policy per round per Adder.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BXQK")), added);
    }

    // A person another connection holds locked: the transfer and conversion dialogs fail within the bounded
    // wait, say so with the database's reason on a second line, stay open and write nothing.
    void lockedPerson_data() { TestSupport::addEngineRows(); }
    // The other clerk locks person 10. Three dialogs must fail within 8 s, stay open, and write
    // nothing.
    void lockedPerson() {
        MIRT_FETCH_ENGINE(kind);
        RightsFixture::Session s(kind);
        MIRT_NOTHROW(addValidPerson(10));
        // Set before the dialogs write. Each click must return within 8 s.
        strConnection.busyTimeoutMs = 300;
        // The state before the lock. It must match again after the rollback.
        const QStringList kept = snapshot();
        OtherClerk other;
        MIRT_NOTHROW(other.conn.beginTransaction());
        // The update inside the open transaction keeps person 10's row locked.
        MIRT_NOTHROW(other.run(QStringLiteral("UPDATE MIRTPEOPLE SET BZ='改' WHERE ID=10")));

        struct Case {
            const char* what;
            std::function<QWidget*()> open;
            QString failure;
        };
        const Case cases[] = {
            {"transfer",
             [] {
                 // Transfers person 10 to the second department and work entries of the combos.
                 frmTurn::setPeopleId(10);
                 frmTurn::setPeopleName(QStringLiteral("人员10"));
                 frmTurn* d = openForm<frmTurn>();
                 d->fnIintForm();
                 d->cmbBm->SelectItem(1);
                 d->cmbGZ->SelectItem(1);
                 return static_cast<QWidget*>(d);
             },
             QStringLiteral("人员调动失败！")},
            {"production to non-production",
             [] {
                 // Converts person 10 with exchange key SCTOFSC.
                 frmExchangeRylx::setPeopleId(10);
                 frmExchangeRylx::setExchangeKey(QStringLiteral("SCTOFSC"));
                 frmExchangeRylx* d = openForm<frmExchangeRylx>();
                 d->fnInitForm();
                 return static_cast<QWidget*>(d);
             },
             QStringLiteral("人员状态失败！")},
            {"healthy to disabled... disabled to healthy",
             [] {
                 // Converts person 10 with exchange key CJTOJK.
                 frmExchangeJKCJ::setPeopleId(10);
                 frmExchangeJKCJ::setExchangeKey(QStringLiteral("CJTOJK"));
                 frmExchangeJKCJ* d = openForm<frmExchangeJKCJ>();
                 d->fnInitForm();
                 return static_cast<QWidget*>(d);
             },
             QStringLiteral("人员状态失败！")},
        };
        // Each dialog is tried against the same lock, which stays held until after the loop.
        for (const Case& c : cases) {
            Platform::MsgBoxRecorder msgs;
            QWidget* d = c.open();
            QElapsedTimer clock;
            clock.start();
            // The click must return, not hang on the lock.
            QVERIFY(ModalDriver::click(d, QStringLiteral("cmdOK")));
            // Waiting on the lock may take no more than 8 s.
            QVERIFY2(clock.elapsed() < 8000, c.what);
            const QString text = msgs.lastText();
            // The failure text, a newline, then the database's reason containing the busy text.
            QVERIFY2(text.startsWith(c.failure + QLatin1Char('\n')) &&
                         text.contains(QStringLiteral("数据库忙")),
                     qPrintable(QString::fromUtf8(c.what) + QStringLiteral(": ") + text));
            // The dialog stays open for another try.
            QVERIFY(Platform::loadedForms().contains(d));
            Platform::destroyAllForms();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // Releases person 10. The failed dialogs must have left nothing behind.
        other.conn.rollback();
        QCOMPARE(snapshot(), kept);
    }

    // The list windows' deletes and restores of one listed row: when another clerk removed the row, or
    // changed it from what the list showed, after the list was filled, nothing is written and nothing is
    // reported as done; the window's failure message gives the reason and the list shows what is stored.
    void listWritesMeetAnotherClerk_data() { TestSupport::addEngineRows(); }
    // Each case opens a list on a row, lets the other clerk remove or change it, runs the window's
    // delete or restore, and checks the message, the untouched table and the refreshed list.
    void listWritesMeetAnotherClerk() {
        MIRT_FETCH_ENGINE(kind);
        RightsFixture::Session s(kind);
        fnSetCodesMap();
        for (int id : {10, 11, 12, 13})
            MIRT_NOTHROW(addValidPerson(id));
        // The rows each case starts from; a case's change elsewhere is undone before the next.
        const auto fixture = [] {
            // Persons 10 and 11 listed in service, persons 12 and 13 deleted.
            exec(QStringLiteral("UPDATE MIRTPEOPLE SET YXX=0,RYZT=1 WHERE ID IN (10,11)"));
            exec(QStringLiteral("UPDATE MIRTPEOPLE SET YXX=1 WHERE ID IN (12,13)"));
            // Table names may carry a WHERE, keeping user 1, groups 1 and 2, and codes up to 900.
            for (const char* table : {"PEOPLETURN", "BXQK", "GZ_STRUCT", "USERS WHERE USER_ID<>1",
                                      "USERGROUP WHERE GROUP_ID>2", "CODES WHERE CODE_ID>900"})
                exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
            // Two transfer entries for person 10. Entry 2 is the one selected.
            exec(QStringLiteral(
                     "INSERT INTO PEOPLETURN (ID,PEOPLE_ID,DEPARTMENT_ID,WORK_ID,TURN_DATE,CANCELFLAG) "
                     "VALUES (1,10,2,2,?,0),(2,10,2,2,?,0)"),
                 {QDate(2003, 5, 1), QDate(2003, 6, 1)});
            exec(QStringLiteral("INSERT INTO BXQK (ID,RY_ID,BD_BH,CB_ZL,CB_DATE,CB_YEAR,CB_JE,CB_COMPANY) "
                                "VALUES (1,10,'B-10',1,?,2004,500,1),(2,11,'B-11',1,?,2004,300,1)"),
                 {QDate(2004, 3, 1), QDate(2004, 3, 1)});
            exec(QStringLiteral("INSERT INTO GZ_STRUCT (ID,S_NAME,COL_WIDTH,SORT_ID,ADD_SUB,IS_CHANGE,STATE) "
                                "VALUES (91,'基本工资',5,1,1,'2','1'),(92,'奖金',5,2,1,'2','1')"));
            exec(QStringLiteral("INSERT INTO USERGROUP (GROUP_ID,GROUP_NAME,GROUP_DECS) VALUES "
                                "(3,'录入组',''),(4,'查询组','')"));
            exec(QStringLiteral("INSERT INTO USERS (USER_ID,GROUP_ID,USER_CODE,USER_NAME,USER_PASS) VALUES "
                                "(2,3,'clerk','录入员','')"));
            // Code 901 in use and 902 in the bin, both of type 1.
            exec(QStringLiteral("INSERT INTO CODES (CODE_TYPE,CODE_ID,CODE_NAME,CANCELFLAG) VALUES "
                                "(1,901,'甲族',0),(1,902,'乙族',1)"));
        };
        MIRT_NOTHROW(fixture());

        using Grid = MirtDisplayGrid::DisplayGrid;
        // Person 10's transfer list with entry 2 selected.
        const auto turnInfo = [] {
            frmTurnInfo::setPeopleId(10);
            auto* w = openForm<frmTurnInfo>();
            selectKey(w->Grid, QStringLiteral("2"));
            return static_cast<QWidget*>(w);
        };
        const auto policies = [] {
            auto* w = openList<frmBxqk>();
            selectKey(w->Grid_Bxqk, QStringLiteral("1"));
            return static_cast<QWidget*>(w);
        };
        const auto items = [] {
            auto* w = openList<frmMoneyStruct>();
            selectKey(w->gridContent, QStringLiteral("91"));
            return static_cast<QWidget*>(w);
        };
        // Group 3 selects user 2. Group 4 has no users, and its delete acts on the group itself.
        const auto operators = [](int group) {
            return [group] {
                auto* w = openList<frmUser>();
                // Group tree items are keyed as "key_" plus the group id.
                clickTreeItem(w->lvwUserGroup, w->groupItem(QStringLiteral("key_%1").arg(group)));
                if (group == 3) selectKey(w->GridDetail, QStringLiteral("2"));
                return static_cast<QWidget*>(w);
            };
        };
        // Code type 1, the tab whose data matches tab, then the code's row.
        const auto codes = [](const char* tab, int code) {
            return [tab, code] {
                auto* w = openList<frmCodes>();
                clickTreeItem(w->lvwCodeSort, w->typeItem(QStringLiteral("key_1")));
                for (int i = 0; i < w->Tab1->count(); ++i)
                    if (w->Tab1->tabData(i).toString() == QLatin1String(tab)) w->Tab1->setCurrentIndex(i);
                selectKey(w->gridCode, QString::number(code));
                return static_cast<QWidget*>(w);
            };
        };
        const auto people = [](const char* tab, int person) {
            return [tab, person] { return static_cast<QWidget*>(openPeople(QLatin1String(tab), person)); };
        };
        // The transfer list uses its delete button directly and the personnel list its toolbar
        // handler. The others go through ModalDriver with the button's object name.
        const auto click = [](const char* key) {
            return [key](QWidget* w) {
                if (auto* t = qobject_cast<frmTurnInfo*>(w))
                    t->cmdDelete->click();
                else if (auto* p = qobject_cast<frmPeople*>(w))
                    p->fnClickToolBar(QLatin1String(key));
                else
                    QVERIFY(ModalDriver::click(w, QLatin1String(key)));
            };
        };
        // Converts a grid getter into a reader of one column. The getters below carry no captures,
        // so they fit the function pointer.
        const auto grid = [](Grid* (*of)(QWidget*), int col = 1) {
            return [of, col](QWidget* w) { return gridColumn(of(w), col); };
        };
        // The group case compares group names from the tree, not from a grid.
        const auto groups = [](QWidget* w) {
            QStringList out;
            auto* u = static_cast<frmUser*>(w);
            for (int i = 0; i < u->lvwUserGroup->topLevelItemCount(); ++i)
                out << u->lvwUserGroup->topLevelItem(i)->text(0);
            out.sort();
            return out;
        };
        const auto turnGrid = [](QWidget* w) { return static_cast<frmTurnInfo*>(w)->Grid; };
        const auto policyGrid = [](QWidget* w) { return static_cast<frmBxqk*>(w)->Grid_Bxqk; };
        const auto itemGrid = [](QWidget* w) { return static_cast<frmMoneyStruct*>(w)->gridContent; };
        const auto userGrid = [](QWidget* w) { return static_cast<frmUser*>(w)->GridDetail; };
        const auto codeGrid = [](QWidget* w) { return static_cast<frmCodes*>(w)->gridCode; };
        const auto peopleGrid = [](QWidget* w) { return static_cast<frmPeople*>(w)->GridDetail; };

        // One list write against a change elsewhere.
        struct Case {
            const char* what;
            std::function<QWidget*()> open;
            QString elsewhere;
            std::function<void(QWidget*)> act;
            QString failure;
            QString table;                              // every row the write could touch
            std::function<QStringList(QWidget*)> shown; // what the list shows afterwards
            QString stored;                             // what it must show: the stored rows
        };
        const QString turns = QStringLiteral("SELECT ID FROM PEOPLETURN WHERE PEOPLE_ID=10 AND CANCELFLAG=0");
        const QString people1 = QStringLiteral("SELECT ID FROM MIRTPEOPLE WHERE YXX=0 AND RYZT=1");
        const QString people2 = QStringLiteral("SELECT ID FROM MIRTPEOPLE WHERE YXX=1");
        // Each row names the change elsewhere, the command, the failure text's start, the table
        // that must stay as it was, and the list compared with the stored rows.
        const Case cases[] = {
            {"transfer entry cancelled", turnInfo, "UPDATE PEOPLETURN SET CANCELFLAG=1 WHERE ID=2",
             click("cmdDelete"), QStringLiteral("删除记录失败!"), QStringLiteral("SELECT * FROM PEOPLETURN"),
             grid(turnGrid), turns},
            {"transfer entry removed", turnInfo, "DELETE FROM PEOPLETURN WHERE ID=2", click("cmdDelete"),
             QStringLiteral("删除记录失败!"), QStringLiteral("SELECT * FROM PEOPLETURN"), grid(turnGrid),
             turns},
            {"policy removed", policies, "DELETE FROM BXQK WHERE ID=1", click("strDelete"),
             QStringLiteral("删除保单失败!"), QStringLiteral("SELECT * FROM BXQK"), grid(policyGrid),
             QStringLiteral("SELECT ID FROM BXQK")},
            {"salary item removed", items, "DELETE FROM GZ_STRUCT WHERE ID=91", click("Deleted"),
             QStringLiteral("工资项（基本工资）已不存在！"), QStringLiteral("SELECT * FROM GZ_STRUCT"),
             grid(itemGrid), QStringLiteral("SELECT ID FROM GZ_STRUCT WHERE STATE='1'")},
            {"salary item renamed", items, "UPDATE GZ_STRUCT SET S_NAME='岗位工资' WHERE ID=91",
             click("Deleted"), QStringLiteral("删除记录失败！"), QStringLiteral("SELECT * FROM GZ_STRUCT"),
             grid(itemGrid, 2), QStringLiteral("SELECT S_NAME FROM GZ_STRUCT WHERE STATE='1'")},
            {"operator removed, number taken by a new one", operators(3),
             "UPDATE USERS SET USER_CODE='newbie',USER_NAME='新人' WHERE USER_ID=2", click("DelUser"),
             QStringLiteral("删除用户失败！"), QStringLiteral("SELECT USER_ID,GROUP_ID,USER_CODE FROM USERS"),
             grid(userGrid, 2), QStringLiteral("SELECT USER_CODE FROM USERS WHERE GROUP_ID=3")},
            {"operator moved to another group", operators(3), "UPDATE USERS SET GROUP_ID=4 WHERE USER_ID=2",
             click("DelUser"), QStringLiteral("删除用户失败！"),
             QStringLiteral("SELECT USER_ID,GROUP_ID,USER_CODE FROM USERS"), grid(userGrid, 2),
             QStringLiteral("SELECT USER_CODE FROM USERS WHERE GROUP_ID=3")},
            {"group renamed", operators(4), "UPDATE USERGROUP SET GROUP_NAME='统计组' WHERE GROUP_ID=4",
             click("DelUserGroup"), QStringLiteral("删除用户组失败,失败原因："),
             QStringLiteral("SELECT * FROM USERGROUP"), groups,
             QStringLiteral("SELECT GROUP_NAME FROM USERGROUP")},
            {"code cancelled", codes("strUsed", 901),
             "UPDATE CODES SET CANCELFLAG=1 WHERE CODE_TYPE=1 AND CODE_ID=901", click("DelCode"),
             QStringLiteral("删除代码失败！"), QStringLiteral("SELECT * FROM CODES WHERE CODE_TYPE=1"),
             grid(codeGrid),
             QStringLiteral("SELECT CODE_ID FROM CODES WHERE CODE_TYPE=1 AND CODE_ID<>0 AND CANCELFLAG=0")},
            {"code restored", codes("strDeleted", 902),
             "UPDATE CODES SET CANCELFLAG=0 WHERE CODE_TYPE=1 AND CODE_ID=902", click("Reset"),
             QStringLiteral("恢复代码失败！"), QStringLiteral("SELECT * FROM CODES WHERE CODE_TYPE=1"),
             grid(codeGrid),
             QStringLiteral("SELECT CODE_ID FROM CODES WHERE CODE_TYPE=1 AND CODE_ID<>0 AND CANCELFLAG=1")},
            {"person deleted", people("strUsed", 11), "UPDATE MIRTPEOPLE SET YXX=1 WHERE ID=11",
             click("Deleted"), QStringLiteral("删除人员（人员11）失败！"),
             QStringLiteral("SELECT ID,YXX,RYZT FROM MIRTPEOPLE"), grid(peopleGrid), people1},
            {"person left", people("strUsed", 11), "UPDATE MIRTPEOPLE SET RYZT=2 WHERE ID=11",
             click("Deleted"), QStringLiteral("删除人员（人员11）失败！"),
             QStringLiteral("SELECT ID,YXX,RYZT FROM MIRTPEOPLE"), grid(peopleGrid), people1},
            {"person restored", people("strDeleted", 12), "UPDATE MIRTPEOPLE SET YXX=0 WHERE ID=12",
             click("Retrive"), QStringLiteral("恢复人员（人员12）失败！"),
             QStringLiteral("SELECT ID,YXX,RYZT FROM MIRTPEOPLE"), grid(peopleGrid), people2},
        };
        // Per case: open, change elsewhere, record the table, act, check messages, table and list,
        // then close and restore.
        for (const Case& c : cases) {
            const QString what = QString::fromUtf8(c.what);
            Platform::MsgBoxRecorder msgs;
            // Opens the list on the case's row before the other clerk acts.
            QWidget* w = c.open();
            QVERIFY2(w, c.what);
            msgs.clear(); // the personnel list's reminder
            OtherClerk other;
            // Committed after the list was filled.
            MIRT_NOTHROW(other.run(c.elsewhere));
            // Taken after the other clerk's change, so an equal table afterwards means the window
            // wrote nothing.
            const QStringList before = rows(c.table);
            c.act(w);
            const QStringList said = texts(msgs);
            // No message may report success.
            QVERIFY2(!said.join(QLatin1Char(' ')).contains(QStringLiteral("成功")), qPrintable(what));
            // The window's own failure text starts the last message.
            QVERIFY2(msgs.lastText().startsWith(c.failure),
                     qPrintable(what + QStringLiteral(": ") + msgs.lastText()));
            // Failures other than a row that no longer exists must end with kListRowChanged as the
            // reason.
            if (!c.failure.endsWith(QStringLiteral("已不存在！")))
                QVERIFY2(msgs.lastText().endsWith(kListRowChanged),
                         qPrintable(what + QStringLiteral(": ") + msgs.lastText()));
            // The window wrote nothing at all.
            QVERIFY2(rows(c.table) == before, qPrintable(what));
            // The list was refreshed to the stored rows, compared sorted on both sides.
            QVERIFY2(c.shown(w) == rows(c.stored),
                     qPrintable(what + QStringLiteral(": ") + c.shown(w).join(',') + QStringLiteral(" / ") +
                                rows(c.stored).join(',')));
            Platform::destroyAllForms();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // Undoes this case's change so the next case starts from the same rows.
            MIRT_NOTHROW(fixture());
        }
    }

    // Two copies registering the same new window at once: the second meets the first's catalogue row
    // as it commits and records its buttons under that row, without a message. (On SQLite the second
    // waits for the first's write lock before it looks, so this is the plain path there.)
    void registerWhileAnotherRegisters_data() { TestSupport::addEngineRows(); }
    // The other clerk's registration of the same window is committed while fnRegisterModule runs.
    void registerWhileAnotherRegisters() {
        MIRT_FETCH_ENGINE(kind);
        RightsFixture::Session s(kind);
        // A stack window with one button, cmdGo. fnFormName gives the code it is registered under.
        QWidget window;
        window.setWindowTitle(QStringLiteral("新窗口"));
        auto* button = new QPushButton(QStringLiteral("确定"), &window);
        button->setObjectName(QStringLiteral("cmdGo"));
        const QString name = fnFormName(&window);
        // No catalogue row for it yet.
        QCOMPARE(rows(QStringLiteral("SELECT MODULE_ID FROM MODULES WHERE MODULE_CODE=?"), {name}),
                 QStringList());
        Platform::MsgBoxRecorder msgs;
        bool registered = false;
        // The other clerk's module row 900 and a function cmdOld are uncommitted when the
        // registration starts.
        QVERIFY(whileAnotherCommits(
            {QStringLiteral("INSERT INTO MODULES(MODULE_ID,MODULE_CODE,MODULE_NAME,MODULE_DESC,DLL_VALUE) "
                            "VALUES(900,'%1','新窗口','','')")
                 .arg(name),
             QStringLiteral("INSERT INTO FUNCTIONS (MODULE_ID,MODULE_CODE,FUNC_TYPE,FUNC_CODE,FUNC_NAME,"
                            "FUNC_DESC) VALUES(900,'%1','BUTTON','cmdOld','旧','')")
                 .arg(name)},
            [&] { registered = fnRegisterModule(&window); }));
        // The registration must succeed. Otherwise the last message is shown.
        QVERIFY2(registered, qPrintable(msgs.lastText()));
        QCOMPARE(msgs.count(), 0);
        // A single module row, the other clerk's 900.
        QCOMPARE(rows(QStringLiteral("SELECT MODULE_ID FROM MODULES WHERE MODULE_CODE=?"), {name}),
                 QStringList{QStringLiteral("900")});
        // The module's functions are cmdGo alone, under 900. The other clerk's cmdOld row is not
        // among them.
        QCOMPARE(rows(QStringLiteral("SELECT MODULE_ID,FUNC_TYPE,FUNC_CODE,FUNC_NAME FROM FUNCTIONS WHERE "
                                     "MODULE_CODE=?"),
                      {name}),
                 QStringList{QStringLiteral("900|BUTTON|cmdGo|确定")});
    }

    // The editor that saved once holds what it wrote: a second save of its own goes through.
    void saveTwice_data() { TestSupport::addEngineRows(); }
    // Saves the same editor twice. The second save goes over the row the first wrote.
    void saveTwice() {
        MIRT_FETCH_ENGINE(kind);
        RightsFixture::Session s(kind);
        MIRT_NOTHROW(addValidPerson(10));
        Platform::MsgBoxRecorder msgs;
        frmPeopleModify::setPeopleId(10);
        frmPeopleModify* w = openForm<frmPeopleModify>();
        w->fnEditForm();
        // First XM 一, then 二. Each save must bring its success message naming the new name.
        for (const char* name : {"一", "二"}) {
            w->txtXM->setText(QString::fromUtf8(name));
            QVERIFY(ModalDriver::click(w, QStringLiteral("Save")));
            QCOMPARE(msgs.lastText(),
                     QStringLiteral("修改人员（%1）信息成功！").arg(QString::fromUtf8(name)));
        }
        // The second name is stored.
        QCOMPARE(valueOf(QStringLiteral("SELECT XM FROM MIRTPEOPLE WHERE ID=10")), QStringLiteral("二"));
    }
};

// Builds the test program's main around the class.
QTEST_MAIN(tst_concurrency)
#include "tst_concurrency.moc"
