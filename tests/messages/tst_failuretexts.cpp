/*
 * Checks what the clerk is told when a database read or write fails, and how the operator dialog
 * answers its shortcut. WritesFail makes every write to one table fail for as long as it is in
 * scope. failureTextThenReason runs a table of cases inside that scope. Each case opens a window,
 * changes a value and presses save. Once the scope has closed, the case checks for exactly one
 * message, the table's rows unchanged and the window still loaded and visible. cleanup tears down
 * all forms after each test, and failureTextThenReason also does so between its own cases.
 */
#include "PeopleFixture.h"
#include "WindowDriving.h"
#include "salary/frmBxqkDetail.h"
#include "salary/frmMoneyStructDetail.h"
#include "salary/frmMoneyStructSort.h"
#include "settings/frmCompanyInfo.h"
#include "settings/frmRetireAge.h"
#include "settings/frmWarning.h"
#include "shell/frmRight.h"
#include "shell/frmUserDetail.h"
#include "shell/frmUserGroup.h"
#include "shell/mdlCodesMap.h"
#include "shell/mdlDbProcess.h"

#include "RelationLink/cmbRelationLink.h"
#include "ui/MsgBox.h"

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>
#include <functional>

using namespace MirtManage;
using namespace PeopleFixture;
using RightsFixture::exec;
using RightsFixture::rows;

namespace {

using TestSupport::press;
using TestSupport::shown;
using TestSupport::typeInto;

// Every write to the table fails as it runs: on PostgreSQL the server ends the writing session (the link is
// lost in the middle of the save); on SQLite another program holds the file for writing.
struct WritesFail {
    WritesFail(int kind, const QString& table) : m_kind(kind), m_table(table) {
        if (kind == Platform::DbPostgres) {
            // The trigger fires before each write statement and ends the server session that runs
            // it, so the save breaks mid-statement and is never committed.
            exec(QStringLiteral(
                "CREATE OR REPLACE FUNCTION drop_link() RETURNS trigger AS $$ BEGIN PERFORM "
                "pg_terminate_backend(pg_backend_pid()); RETURN NULL; END $$ LANGUAGE plpgsql"));
            exec(QStringLiteral("CREATE TRIGGER drop_link BEFORE INSERT OR UPDATE OR DELETE ON %1 FOR EACH "
                                "STATEMENT EXECUTE FUNCTION drop_link()")
                     .arg(table));
        } else {
            // A second connection to the same file takes the write lock: in SQLite an open write
            // transaction blocks writers to the whole database, so the table name is not used on
            // this branch.
            m_holder.open(strConnection);
            m_holder.beginTransaction();
            // The no-op update is what turns the open transaction into a write transaction that
            // holds the lock.
            m_holder.execute(QStringLiteral("UPDATE COMPANYINFO SET DH=DH"));
        }
    }
    // Ending the scope removes the trigger or rolls back the holder, releasing the lock, so the
    // checks after the case and the next case run against a working database.
    ~WritesFail() {
        if (m_kind == Platform::DbPostgres)
            exec(QStringLiteral("DROP TRIGGER drop_link ON %1").arg(m_table));
        else
            m_holder.rollback();
    }
    // How the reason the database gives begins.
    QString reason() const {
        // Compared with startsWith against the message's second line, so only the opening of the
        // database's text has to match.
        return m_kind == Platform::DbPostgres ? QStringLiteral("与数据库的连接已断开")
                                              : QStringLiteral("数据库忙");
    }
    int m_kind;
    QString m_table;
    Platform::Connection m_holder;
};

} // namespace

class tst_failuretexts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::usePrivateSettings(); }
    // Deferred deletes are flushed too, so forms closed with deleteLater are really gone before
    // the next test function.
    void cleanup() {
        Platform::destroyAllForms();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Each window's save meets a database that fails the write: the message's first line is the window's
    // own text (its error number after it, where it shows one), the next line the database's reason; nothing
    // is written and the window stays open with what the clerk typed.
    void failureTextThenReason_data() { TestSupport::addEngineRows(); }
    void failureTextThenReason() {
        MIRT_FETCH_ENGINE(kind);
        RightsFixture::Session s(kind);
        // The shorter busy timeout makes each blocked SQLite save give up after about 200 ms; the
        // main connection is reopened with it.
        if (kind == Platform::DbSqlite) {
            strConnection.busyTimeoutMs = 200;
            cnnMain.open(strConnection);
        }
        // Seed data the cases rely on: person 10, salary items 91 and 92 (the order case needs two
        // to swap), a 2004 policy for person 10, and group 3 for the operator and group cases.
        MIRT_NOTHROW(addPerson(10, {{QStringLiteral("BM"), 2}, {QStringLiteral("GZ"), 2}}));
        MIRT_NOTHROW(exec(QStringLiteral(
            "INSERT INTO GZ_STRUCT (ID,S_NAME,COL_WIDTH,SORT_ID,ADD_SUB,IS_CHANGE,STATE) VALUES "
            "(91,'基本工资',5,91,1,'2','1'),(92,'奖金',5,92,1,'2','1')")));
        MIRT_NOTHROW(exec(QStringLiteral("INSERT INTO BXQK (ID,RY_ID,BD_BH,CB_ZL,CB_DATE,CB_YEAR,CB_JE,"
                                         "CB_COMPANY) VALUES (1,10,'B-10',1,?,2004,500,1)"),
                          {QDate(2004, 3, 1)}));
        MIRT_NOTHROW(RightsFixture::addGroup3());
        fnSetCodesMap();

        // table names what WritesFail breaks and what is snapshotted; when numbered is true, first
        // must be followed only by an optional minus and digits.
        struct Case {
            const char* what;
            std::function<QWidget*()> act; // opens the window, types and presses save; the window
            const char* table;
            QString first; // the first line; a number follows where `numbered`
            bool numbered = false;
        };
        const Case cases[] = {
            {"warning line",
             [] {
                 auto* w = shown<frmWarning>();
                 // One step up on the spin box gives the dialog a changed value to save.
                 QTest::keyClick(w->up_fsc, Qt::Key_Up);
                 press(w, QStringLiteral("cmdOK"));
                 return static_cast<QWidget*>(w);
             },
             "COMPANYINFO", QStringLiteral("保存警戒线设置失败!")},
            {"retirement ages",
             [] {
                 auto* w = shown<frmRetireAge>();
                 QTest::keyClick(w->up_man_age, Qt::Key_Up);
                 press(w, QStringLiteral("cmdOK"));
                 return static_cast<QWidget*>(w);
             },
             "COMPANYINFO", QStringLiteral("保存退休年龄设置失败!")},
            {"company",
             [] {
                 auto* w = shown<frmCompanyInfo>();
                 typeInto(w->txtDH, QStringLiteral("01012345"));
                 press(w, QStringLiteral("cmdOK"));
                 return static_cast<QWidget*>(w);
             },
             "COMPANYINFO", QStringLiteral("保存企业信息设置失败!")},
            {"salary item",
             [] {
                 // The static setters are set before the window is shown so it opens on existing
                 // item 91; fnInitFrom is then called by hand.
                 frmMoneyStructDetail::setIsNew(false);
                 frmMoneyStructDetail::setStructId(91);
                 frmMoneyStructDetail::setStructName(QStringLiteral("基本工资"));
                 frmMoneyStructDetail::setColWidth(5);
                 auto* w = shown<frmMoneyStructDetail>();
                 w->fnInitFrom();
                 typeInto(w->txtName, QStringLiteral("Bonus"));
                 press(w, QStringLiteral("cmdOK"));
                 return static_cast<QWidget*>(w);
             },
             "GZ_STRUCT", QStringLiteral("保存数据失败！")},
            {"salary item order",
             [] {
                 auto* w = shown<frmMoneyStructSort>();
                 // Moving the first item down gives the order something different to save.
                 w->list_struct->setCurrentRow(0);
                 press(w, QStringLiteral("bt_down"));
                 press(w, QStringLiteral("cmdOK"));
                 return static_cast<QWidget*>(w);
             },
             "GZ_STRUCT", QStringLiteral("设置失败，失败原因：")},
            {"policy",
             [] {
                 // The year matches the seeded 2004 policy; the person is clicked with the mouse,
                 // as a clerk would, picking the row whose text starts with 人员10.
                 frmBxqkDetail::setCurrentYear(2004);
                 auto* w = shown<frmBxqkDetail>();
                 w->cmbDepartment->SelectItem(0);
                 for (int i = 0; i < w->lstPeople->count(); ++i)
                     if (w->lstPeople->item(i)->text().startsWith(QStringLiteral("人员10")))
                         QTest::mouseClick(w->lstPeople->viewport(), Qt::LeftButton, {},
                                           w->lstPeople->visualItemRect(w->lstPeople->item(i)).center());
                 typeInto(w->txtBdbh, QStringLiteral("B-99"));
                 press(w, QStringLiteral("cmbSave"));
                 return static_cast<QWidget*>(w);
             },
             "BXQK", QStringLiteral("保存数据失败,失败原因错误号:"), true},
            {"operator",
             [] {
                 // These globals are read by the dialog: edit an existing user (key 3, id 2) in
                 // the group added by addGroup3.
                 strEditMode = QStringLiteral("编辑用户");
                 strEditKey = QStringLiteral("3");
                 strEditId = QStringLiteral("2");
                 strEditName = QStringLiteral("录入组");
                 auto* w = shown<frmUserDetail>();
                 typeInto(w->txtUserName, QStringLiteral("Clerk Two"));
                 press(w, QStringLiteral("cmdOK"));
                 return static_cast<QWidget*>(w);
             },
             "USERS", QStringLiteral("保存数据失败！")},
            {"group",
             [] {
                 strEditMode = QStringLiteral("编辑组");
                 strEditKey = QStringLiteral("3");
                 strEditName = QStringLiteral("录入组");
                 auto* w = shown<frmUserGroup>();
                 typeInto(w->txtDescribe, QStringLiteral("new description"));
                 press(w, QStringLiteral("cmdOK"));
                 return static_cast<QWidget*>(w);
             },
             "USERGROUP", QStringLiteral("保存数据失败！")},
            {"rights editor",
             [] {
                 frmRight* w = Platform::form<frmRight>();
                 Platform::showMdiChild(w);
                 // A null return, when the editor never becomes active or the module node is
                 // missing, is reported by the QVERIFY2 after the scope.
                 if (!QTest::qWaitForWindowActive(w)) return static_cast<QWidget*>(nullptr);
                 QTreeWidgetItem* module = w->node(
                     QStringLiteral("Module_%1").arg(RightsFixture::moduleId(QStringLiteral("frmWarning"))));
                 if (!module) return static_cast<QWidget*>(nullptr);
                 w->TreeView1->setCurrentItem(module);
                 // After the module node is selected, a right-button release on the tree's
                 // viewport comes first, then ModalDriver clicks the control named Save.
                 QTest::mouseRelease(w->TreeView1->viewport(), Qt::RightButton, {}, QPoint(1, 1));
                 Platform::ModalDriver::click(w, QStringLiteral("Save"));
                 return static_cast<QWidget*>(w);
             },
             "GRIGHT", QStringLiteral("保存权限失败，失败原因：")},
        };
        for (const Case& c : cases) {
            const QString what = QString::fromUtf8(c.what);
            const QString table = QLatin1String(c.table);
            // Snapshot taken before the failure starts, compared after it ends, proving nothing
            // was written.
            const QStringList before = rows(QStringLiteral("SELECT * FROM ") + table);
            Platform::MsgBoxRecorder msgs;
            QWidget* w = nullptr;
            QString reason;
            {
                WritesFail failing(kind, table);
                reason = failing.reason();
                w = c.act();
            }
            QVERIFY2(w, c.what);
            // Exactly one message: a second one, such as a success text after the error, also
            // fails the case.
            QVERIFY2(msgs.count() == 1, qPrintable(what + QStringLiteral(": ") + msgs.lastText()));
            const QStringList lines = msgs.lastText().split(QLatin1Char('\n'));
            // For the policy case a first line "保存数据失败,失败原因错误号:-5" matches, while one ending at
            // the colon or carrying text after the digits does not.
            const bool first =
                c.numbered ? QRegularExpression(QStringLiteral("\\A") + QRegularExpression::escape(c.first) +
                                                QStringLiteral("-?[0-9]+\\z"))
                                 .match(lines.first())
                                 .hasMatch()
                           : lines.first() == c.first;
            QVERIFY2(first && lines.size() >= 2 && lines.at(1).startsWith(reason),
                     qPrintable(what + QStringLiteral(": ") + msgs.lastText()));
            QVERIFY2(rows(QStringLiteral("SELECT * FROM ") + table) == before, c.what);
            QVERIFY2(Platform::loadedForms().contains(w) && w->isVisible(), c.what);
            // Each case starts from no loaded forms, so shown<> creates a fresh window rather than
            // reusing the one that stayed open.
            Platform::destroyAllForms();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // The policy dialog that cannot read a person's policy: its text, then the database's reason.
    void policyLoadFailure() {
        RightsFixture::Session s(Platform::DbSqlite);
        MIRT_NOTHROW(addPerson(10, {{QStringLiteral("BM"), 2}}));
        fnSetCodesMap();
        frmBxqkDetail::setCurrentYear(2004);
        auto* w = shown<frmBxqkDetail>();
        QVERIFY(w);
        w->cmbDepartment->SelectItem(0);
        QVERIFY(w->lstPeople->count() > 0);
        // With the table renamed away, reading the clicked person's policy fails.
        MIRT_NOTHROW(exec(QStringLiteral("ALTER TABLE BXQK RENAME TO BXQK_AWAY")));
        Platform::MsgBoxRecorder msgs;
        QListWidgetItem* person = w->lstPeople->item(0);
        QTest::mouseClick(w->lstPeople->viewport(), Qt::LeftButton, {},
                          w->lstPeople->visualItemRect(person).center());
        // The table is restored straight after the click, before any check can end the test early.
        MIRT_NOTHROW(exec(QStringLiteral("ALTER TABLE BXQK_AWAY RENAME TO BXQK")));
        QCOMPARE(msgs.count(), 1);
        const QStringList lines = msgs.lastText().split(QLatin1Char('\n'));
        // Exactly two lines: the dialog's text, then a database reason that names the missing
        // table.
        QVERIFY2(lines.size() == 2 && lines.first() == QStringLiteral("读取保险单信息错误，错误原因：") &&
                     lines.last().contains(QStringLiteral("BXQK"), Qt::CaseInsensitive),
                 qPrintable(msgs.lastText()));
    }

    // The operator dialog's OK reads "(&Q)确认": Alt+Q saves as the button does, Alt+O runs nothing.
    void operatorDialogAltQ_data() { TestSupport::addEngineRows(); }
    void operatorDialogAltQ() {
        MIRT_FETCH_ENGINE(kind);
        RightsFixture::Session s(kind);
        MIRT_NOTHROW(RightsFixture::addGroup3());
        strEditMode = QStringLiteral("新增用户");
        strEditKey = QStringLiteral("3");
        strEditName = QStringLiteral("录入组");
        auto* w = shown<frmUserDetail>();
        QVERIFY(w);
        // The mnemonic marker sits before Q, so the button answers Alt+Q and not the O of an
        // English "OK".
        QCOMPARE(w->cmdOK->text(), QStringLiteral("(&Q)确认"));
        Platform::MsgBoxRecorder msgs;
        typeInto(w->txtUserCode, QStringLiteral("typist"));
        typeInto(w->txtUserName, QStringLiteral("Typist"));
        const QString saved = QStringLiteral("SELECT USER_CODE,GROUP_ID FROM USERS WHERE USER_CODE='typist'");
        // Alt+O is sent first; the wait lets any delayed click land before the check that nothing
        // was saved.
        QTest::keyClick(w, Qt::Key_O, Qt::AltModifier);
        QTest::qWait(300); // a shortcut's click would come after its animation
        QCOMPARE(rows(saved), QStringList());
        QCOMPARE(msgs.count(), 0);
        QTest::keyClick(w, Qt::Key_Q, Qt::AltModifier);
        // QTRY keeps polling because the shortcut's click on the button arrives later, not during
        // keyClick.
        QTRY_COMPARE(rows(saved), QStringList{QStringLiteral("typist|3")});
        QCOMPARE(msgs.count(), 1);
        QCOMPARE(msgs.lastText(), QStringLiteral("新增用户成功！"));
    }
};

QTEST_MAIN(tst_failuretexts)
#include "tst_failuretexts.moc"
