/*
 * Tests that dialogs and lists writing back loaded rows refuse, with a named message, when the
 * stored data no longer matches what they loaded or the database turns the write down. Each test
 * runs once per engine row: it opens a RightsFixture::Session, seeds rows with exec, opens the
 * form through shown, makes a change, lets an OtherClerk alter the data, then presses the save or
 * delete. A MsgBoxRecorder captures every message box, and table snapshots from rows taken before
 * and after the press show whether anything was written. Forms are destroyed and deferred deletes
 * flushed after each case and in cleanup, so each case starts with no forms loaded.
 */
#include "PeopleFixture.h"
#include "WindowDriving.h"
#include "personnel/frmPeopleModify.h"
#include "personnel/frmRetire.h"
#include "personnel/frmTurnInfo.h"
#include "salary/frmBxqkDetail.h"
#include "salary/frmMoneyStructDetail.h"
#include "settings/frmCodesDetails.h"
#include "settings/frmCompanyInfo.h"
#include "settings/frmMapFieldSturcture.h"
#include "settings/frmRetireAge.h"
#include "settings/frmWarning.h"
#include "settings/mdlCompanyInfo.h"
#include "shell/frmUserDetail.h"
#include "shell/frmUserGroup.h"
#include "shell/mdlCodesMap.h"
#include "shell/mdlDbProcess.h"

#include "DisplayGrid/DisplayGrid.h"
#include "NumberText/NumericText.h"
#include "RelationLink/cmbRelationLink.h"
#include "data/LoadedRow.h"
#include "ui/Clock.h"
#include "ui/MsgBox.h"

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QToolBar>
#include <QtTest>
#include <functional>

using namespace MirtManage;
using namespace PeopleFixture;
using RightsFixture::exec;
using RightsFixture::OtherClerk;
using RightsFixture::rows;

namespace {

// Builds the expected "changed elsewhere" refusal for a record label and its captions. Several
// captions are passed already joined by the closing quote, the list comma and the opening quote,
// so "性别”、“进厂时间" ends up inside the outer quotes as “性别”、“进厂时间”.
QString changedText(const QString& record, const QString& captions) {
    return record + QStringLiteral("的“") + captions +
           QStringLiteral("”在打开之后已被其他操作员修改，您所做的更改未保存，请关闭窗口后重新打开！");
}

// Builds the expected "deleted elsewhere" refusal for a record label; it names no fields.
QString deletedText(const QString& record) {
    return record + QStringLiteral("已被其他操作员删除，您所做的更改未保存！");
}

using TestSupport::press;
using TestSupport::shown;
using TestSupport::typeInto;

// Reads the current text of a single-line or multi-line box. Any other widget gives a marker
// string, so a comparison against typed text fails with a readable value.
QString textOf(QWidget* box) {
    if (auto* edit = qobject_cast<QLineEdit*>(box)) return edit->text();
    if (auto* memo = qobject_cast<QPlainTextEdit*>(box)) return memo->toPlainText();
    return QStringLiteral("(not a box)");
}

// Takes 1-based row and column, as the grid API does, and converts them to the 0-based model index
// of the grid's inner table view, found by the object name "grid". The click lands at the centre
// of that cell's visible rectangle.
void clickCell(MirtDisplayGrid::DisplayGrid* g, int r, int c) {
    auto* v = g->findChild<QTableView*>(QStringLiteral("grid"));
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {},
                      v->visualRect(v->model()->index(r - 1, c - 1)).center());
}

} // namespace

class tst_refusals : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Keeps the settings the forms read and write away from the user's own.
        TestSupport::usePrivateSettings();
        // Pins the clock the forms read to 2004-03-15 09:00, the same year the policy case passes
        // to setCurrentYear and stores in CB_YEAR.
        Platform::setFixedNow(QDateTime(QDate(2004, 3, 15), QTime(9, 0)));
    }
    void cleanup() {
        // Forms scheduled with deleteLater are only gone once the DeferredDelete events are
        // delivered, so both steps are needed before the next test starts.
        Platform::destroyAllForms();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Every dialog that writes back a row it loaded: the other clerk changes a value of the row, or deletes
    // the record, between the dialog's opening and the clerk's save. The refusal names the record and each
    // changed field by its caption, or says the record was deleted; nothing is written (the other clerk's
    // change stays) and the dialog stays open with what the clerk typed.
    void refusalNamesWhatChanged_data() { TestSupport::addEngineRows(); }
    void refusalNamesWhatChanged() {
        MIRT_FETCH_ENGINE(kind);
        // One session per engine row; the whole case loop below shares it.
        RightsFixture::Session s(kind);
        // Every case starts from the same rows.
        const auto reset = [] {
            // Only the rows this test seeds are cleared: code type 90, user 2 and groups 3 and 4,
            // with the WHERE clause pasted after the table name.
            for (const char* table :
                 {"MIRTPEOPLE", "CODES WHERE CODE_TYPE=90", "USERS WHERE USER_ID=2",
                  "USERGROUP WHERE GROUP_ID IN (3,4)", "GZ_STRUCT", "BXQK", "COMPANYINFO"})
                exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
            // Two people, both in department 2; the first editor case moves person 10 to
            // department 3 elsewhere.
            for (int id : {10, 11})
                addPerson(id, {{QStringLiteral("BM"), 2}, {QStringLiteral("GZ"), 2}});
            // Code 1 is active and code 3 is cancelled (CANCELFLAG=1), so the "code in the bin,
            // restored" case has a cancelled row to start from.
            exec(QStringLiteral("INSERT INTO CODES (CODE_TYPE,CODE_ID,CODE_NAME,PY_CODE,CANCELFLAG) "
                                "VALUES (90,1,'甲','J',0),(90,3,'丁','D',1)"));
            exec(QStringLiteral("INSERT INTO USERGROUP (GROUP_ID,GROUP_NAME,GROUP_DECS) VALUES "
                                "(3,'录入组','说明'),(4,'查询组','')"));
            // The operator is in group 4; one case moves it to group 3 elsewhere, which must read
            // as changed, not deleted.
            exec(QStringLiteral("INSERT INTO USERS (USER_ID,GROUP_ID,USER_CODE,USER_NAME,USER_PASS) "
                                "VALUES (2,4,'clerk','录入员','')"));
            exec(QStringLiteral("INSERT INTO GZ_STRUCT (ID,S_NAME,COL_WIDTH,SORT_ID,ADD_SUB,IS_CHANGE,STATE) "
                                "VALUES (91,'基本工资',5,1,1,'2','1')"));
            exec(QStringLiteral("INSERT INTO BXQK (ID,RY_ID,BD_BH,CB_ZL,CB_DATE,CB_YEAR,CB_JE,CB_COMPANY) "
                                "VALUES (1,10,'B-10',1,?,2004,500,1)"),
                 {QDate(2004, 3, 1)});
            // The single company row that the company, warning and retirement-age dialogs all load
            // and write back.
            exec(QStringLiteral("INSERT INTO COMPANYINFO(ID,GSMC,FSCRYBL,CJRYBL,ZCMANTXAGE,ZCWOMANTXAGE,"
                                "CJMANTXAGE,CJWOMANTXAGE) VALUES(1,'福利厂',10,5,60,50,55,50)"));
        };
        fnSetCodesMap();

        // Each opens its dialog as the list or menu does, shown, and gives the box the clerk types into.
        const auto editor = [] {
            // The form's static id is set before the form is made, in the same order the caller in
            // the list uses.
            frmPeopleModify::setPeopleId(10);
            auto* w = shown<frmPeopleModify>();
            w->fnEditForm();
            return std::pair<QWidget*, QWidget*>{w, w->txtLXDH};
        };
        const auto leaving = [] {
            frmRetire::setPeopleId(11);
            frmRetire::setPeopleName(QStringLiteral("人员11"));
            auto* w = shown<frmRetire>();
            w->fnIintNew();
            return std::pair<QWidget*, QWidget*>{w, w->txtLzCause};
        };
        // Returns an opener for the given code id. The shared strEdit* values are set as the code
        // list sets them before showing the detail form; the literal id lives for the whole run,
        // so capturing the pointer holds.
        const auto code = [](const char* id) {
            return [id] {
                strEditMode = QStringLiteral("编辑");
                strEditKey = QStringLiteral("90");
                strEditId = QLatin1String(id);
                strEditName = QStringLiteral("类别");
                auto* w = shown<frmCodesDetails>();
                return std::pair<QWidget*, QWidget*>{w, w->txtCodeName};
            };
        };
        const auto company = [] {
            auto* w = shown<frmCompanyInfo>();
            return std::pair<QWidget*, QWidget*>{w, w->txtDH};
        };
        const auto policy = [] {
            frmBxqkDetail::setCurrentYear(2004);
            auto* w = shown<frmBxqkDetail>();
            w->cmbDepartment->SelectItem(0);
            // Selects every list entry that starts with the person 10 label by clicking it, which
            // is the person the seeded policy row belongs to.
            for (int i = 0; i < w->lstPeople->count(); ++i)
                if (w->lstPeople->item(i)->text().startsWith(QStringLiteral("人员10"))) {
                    QListWidgetItem* item = w->lstPeople->item(i);
                    QTest::mouseClick(w->lstPeople->viewport(), Qt::LeftButton, {},
                                      w->lstPeople->visualItemRect(item).center());
                }
            return std::pair<QWidget*, QWidget*>{w, w->txtBdbh};
        };
        const auto item = [] {
            frmMoneyStructDetail::setIsNew(false);
            frmMoneyStructDetail::setStructId(91);
            frmMoneyStructDetail::setStructName(QStringLiteral("基本工资"));
            frmMoneyStructDetail::setColWidth(5);
            auto* w = shown<frmMoneyStructDetail>();
            w->fnInitFrom();
            return std::pair<QWidget*, QWidget*>{w, w->txtName};
        };
        const auto user = [] {
            strEditMode = QStringLiteral("编辑用户");
            strEditKey = QStringLiteral("4");
            strEditId = QStringLiteral("2");
            strEditName = QStringLiteral("查询组");
            auto* w = shown<frmUserDetail>();
            return std::pair<QWidget*, QWidget*>{w, w->txtUserName};
        };
        const auto group = [] {
            strEditMode = QStringLiteral("编辑组");
            strEditKey = QStringLiteral("3");
            strEditName = QStringLiteral("录入组");
            auto* w = shown<frmUserGroup>();
            return std::pair<QWidget*, QWidget*>{w, w->txtDescribe};
        };
        // The stepped boxes: the clerk steps the value up by a key on its spinner.
        const auto warning = [] {
            auto* w = shown<frmWarning>();
            QTest::keyClick(w->up_fsc, Qt::Key_Up);
            return std::pair<QWidget*, QWidget*>{w, w->txt_fsc};
        };
        const auto ages = [] {
            auto* w = shown<frmRetireAge>();
            QTest::keyClick(w->up_man_age, Qt::Key_Up);
            return std::pair<QWidget*, QWidget*>{w, w->txt_man_age};
        };

        // One scenario. elsewhere is the SQL the other clerk runs after the dialog has loaded,
        // button is the object name pressed to save, table is the query whose rows must be
        // unchanged afterwards, and refusal is the exact expected message text.
        struct Case {
            const char* what;
            std::function<std::pair<QWidget*, QWidget*>()> open;
            QString typed; // empty for the stepped boxes, stepped already
            const char* elsewhere;
            QString button;
            QString table; // every row the save could write
            QString refusal;
        };
        const QString person10 = QStringLiteral("人员（人员10）");
        const QString person11 = QStringLiteral("人员（人员11）");
        const QString people = QStringLiteral("SELECT * FROM MIRTPEOPLE");
        const QString codes = QStringLiteral("SELECT * FROM CODES WHERE CODE_TYPE=90");
        const QString companyRow = QStringLiteral("SELECT * FROM COMPANYINFO");
        const QString thisRecord = QStringLiteral("此记录");
        // Setting YXX=1 on a person, or CANCELFLAG=1 on a code, must be reported like a removed
        // row. Restoring a cancelled code has its own text. Multi-field changes list their
        // captions in the order shown.
        const Case cases[] = {
            {"editor, department changed", editor, QStringLiteral("88886666"),
             "UPDATE MIRTPEOPLE SET BM=3 WHERE ID=10", QStringLiteral("Save"), people,
             changedText(person10, QStringLiteral("部门"))},
            {"editor, sex and date of entry changed", editor, QStringLiteral("88886666"),
             "UPDATE MIRTPEOPLE SET XB=0,JCRQ='2002-01-01' WHERE ID=10", QStringLiteral("Save"), people,
             changedText(person10, QStringLiteral("性别”、“进厂时间"))},
            {"editor, person deleted", editor, QStringLiteral("88886666"),
             "UPDATE MIRTPEOPLE SET YXX=1 WHERE ID=10", QStringLiteral("Save"), people,
             deletedText(person10)},
            {"editor, person removed", editor, QStringLiteral("88886666"),
             "DELETE FROM MIRTPEOPLE WHERE ID=10", QStringLiteral("Save"), people, deletedText(person10)},
            {"leaving, person left elsewhere", leaving, QStringLiteral("moved away"),
             "UPDATE MIRTPEOPLE SET RYZT=2,LCRQ='2004-03-01',LZYY='resigned' WHERE ID=11",
             QStringLiteral("cmdOK"), people,
             changedText(person11, QStringLiteral("离职时间”、“离职说明”、“人员状态"))},
            {"leaving, person deleted", leaving, QStringLiteral("moved away"),
             "UPDATE MIRTPEOPLE SET YXX=1 WHERE ID=11", QStringLiteral("cmdOK"), people,
             deletedText(person11)},
            {"code, pinyin code changed", code("1"), QStringLiteral("Bing"),
             "UPDATE CODES SET PY_CODE='X' WHERE CODE_TYPE=90 AND CODE_ID=1", QStringLiteral("cmdOK"), codes,
             changedText(QStringLiteral("代码（甲）"), QStringLiteral("拼音码"))},
            {"code, renamed", code("1"), QStringLiteral("Bing"),
             "UPDATE CODES SET CODE_NAME='乙' WHERE CODE_TYPE=90 AND CODE_ID=1", QStringLiteral("cmdOK"),
             codes, changedText(QStringLiteral("代码（甲）"), QStringLiteral("代码名称"))},
            {"code, cancelled", code("1"), QStringLiteral("Bing"),
             "UPDATE CODES SET CANCELFLAG=1 WHERE CODE_TYPE=90 AND CODE_ID=1", QStringLiteral("cmdOK"), codes,
             deletedText(QStringLiteral("代码（甲）"))},
            {"code, removed", code("1"), QStringLiteral("Bing"),
             "DELETE FROM CODES WHERE CODE_TYPE=90 AND CODE_ID=1", QStringLiteral("cmdOK"), codes,
             deletedText(QStringLiteral("代码（甲）"))},
            {"code in the bin, restored", code("3"), QStringLiteral("Bing"),
             "UPDATE CODES SET CANCELFLAG=0 WHERE CODE_TYPE=90 AND CODE_ID=3", QStringLiteral("cmdOK"), codes,
             QStringLiteral(
                 "代码（丁）在打开之后已被其他操作员恢复，您所做的更改未保存，请关闭窗口后重新打开！")},
            {"company, name changed", company, QStringLiteral("01012345"),
             "UPDATE COMPANYINFO SET GSMC='某公司'", QStringLiteral("cmdOK"), companyRow,
             changedText(thisRecord, QStringLiteral("企业名称"))},
            {"company, row removed", company, QStringLiteral("01012345"), "DELETE FROM COMPANYINFO",
             QStringLiteral("cmdOK"), companyRow, deletedText(thisRecord)},
            {"warning line, same ratio changed", warning, QString(), "UPDATE COMPANYINFO SET FSCRYBL=20",
             QStringLiteral("cmdOK"), companyRow,
             changedText(thisRecord, QStringLiteral("非生产人员占总职工比例"))},
            {"warning line, row removed", warning, QString(), "DELETE FROM COMPANYINFO",
             QStringLiteral("cmdOK"), companyRow, deletedText(thisRecord)},
            {"retirement ages, same age changed", ages, QString(), "UPDATE COMPANYINFO SET ZCMANTXAGE=62",
             QStringLiteral("cmdOK"), companyRow,
             changedText(thisRecord, QStringLiteral("健康男职工退休年龄"))},
            {"policy, amount changed", policy, QStringLiteral("B-99"), "UPDATE BXQK SET CB_JE=600 WHERE ID=1",
             QStringLiteral("cmbSave"), QStringLiteral("SELECT * FROM BXQK"),
             changedText(QStringLiteral("保单（B-10）"), QStringLiteral("参保金额"))},
            {"policy, removed", policy, QStringLiteral("B-99"), "DELETE FROM BXQK WHERE ID=1",
             QStringLiteral("cmbSave"), QStringLiteral("SELECT * FROM BXQK"),
             deletedText(QStringLiteral("保单（B-10）"))},
            {"salary item, width changed", item, QStringLiteral("Bonus"),
             "UPDATE GZ_STRUCT SET COL_WIDTH=9 WHERE ID=91", QStringLiteral("cmdOK"),
             QStringLiteral("SELECT * FROM GZ_STRUCT"),
             changedText(QStringLiteral("工资项（基本工资）"), QStringLiteral("宽度"))},
            {"salary item, removed", item, QStringLiteral("Bonus"), "DELETE FROM GZ_STRUCT WHERE ID=91",
             QStringLiteral("cmdOK"), QStringLiteral("SELECT * FROM GZ_STRUCT"),
             deletedText(QStringLiteral("工资项（基本工资）"))},
            {"operator, password changed", user, QStringLiteral("Clerk Two"),
             "UPDATE USERS SET USER_PASS='x' WHERE USER_ID=2", QStringLiteral("cmdOK"),
             QStringLiteral("SELECT * FROM USERS"),
             changedText(QStringLiteral("用户（clerk）"), QStringLiteral("用户口令"))},
            // Renamed or moved to another group: the operator is there, changed; never "deleted".
            {"operator, renamed", user, QStringLiteral("Clerk Two"),
             "UPDATE USERS SET USER_CODE='typist' WHERE USER_ID=2", QStringLiteral("cmdOK"),
             QStringLiteral("SELECT * FROM USERS"),
             changedText(QStringLiteral("用户（clerk）"), QStringLiteral("用户代码"))},
            {"operator, moved to another group", user, QStringLiteral("Clerk Two"),
             "UPDATE USERS SET GROUP_ID=3 WHERE USER_ID=2", QStringLiteral("cmdOK"),
             QStringLiteral("SELECT * FROM USERS"),
             changedText(QStringLiteral("用户（clerk）"), QStringLiteral("用户组名"))},
            {"operator, removed", user, QStringLiteral("Clerk Two"), "DELETE FROM USERS WHERE USER_ID=2",
             QStringLiteral("cmdOK"), QStringLiteral("SELECT * FROM USERS"),
             deletedText(QStringLiteral("用户（clerk）"))},
            {"group, renamed", group, QStringLiteral("new description"),
             "UPDATE USERGROUP SET GROUP_NAME='组' WHERE GROUP_ID=3", QStringLiteral("cmdOK"),
             QStringLiteral("SELECT * FROM USERGROUP"),
             changedText(QStringLiteral("用户组（录入组）"), QStringLiteral("用户组名"))},
            {"group, description changed", group, QStringLiteral("new description"),
             "UPDATE USERGROUP SET GROUP_DECS='其他' WHERE GROUP_ID=3", QStringLiteral("cmdOK"),
             QStringLiteral("SELECT * FROM USERGROUP"),
             changedText(QStringLiteral("用户组（录入组）"), QStringLiteral("组描述"))},
            {"group, removed", group, QStringLiteral("new description"),
             "DELETE FROM USERGROUP WHERE GROUP_ID=3", QStringLiteral("cmdOK"),
             QStringLiteral("SELECT * FROM USERGROUP"), deletedText(QStringLiteral("用户组（录入组）"))},
        };
        for (const Case& c : cases) {
            const QString what = QString::fromUtf8(c.what);
            // Every case reseeds, so no case sees another's changes.
            MIRT_NOTHROW(reset());
            // The recorder exists before the dialog opens, so any message raised while opening is
            // caught by the check below.
            Platform::MsgBoxRecorder msgs;
            const auto [w, box] = c.open();
            QVERIFY2(w && msgs.count() == 0, qPrintable(what + QLatin1Char(' ') + msgs.lastText()));
            // The stepped-box cases have already changed their value inside open and type nothing.
            if (!c.typed.isEmpty()) typeInto(box, c.typed);
            const QString input = textOf(box);
            // Confirms the typing reached the box, so a later mismatch is a real refusal fault and
            // not a typing one.
            QVERIFY2(input == c.typed || c.typed.isEmpty(), qPrintable(what + QLatin1Char(' ') + input));
            OtherClerk other;
            // The other clerk works on its own connection, between the dialog's load and the
            // clerk's save.
            MIRT_NOTHROW(other.run(QLatin1String(c.elsewhere)));
            // The snapshot is taken after the other clerk's change. Equality after the press shows
            // both that nothing was written and that the other change was kept.
            const QStringList before = rows(c.table);
            press(w, c.button);
            // At least one message, and the last one must be the refusal; earlier messages are
            // allowed.
            QVERIFY2(msgs.count() >= 1 && msgs.lastText() == c.refusal,
                     qPrintable(what + QStringLiteral(": ") + msgs.lastText()));
            QCOMPARE(msgs.messages().last().icon, int(Platform::MsgExclamation));
            QCOMPARE(msgs.messages().last().title, QStringLiteral("提示信息"));
            QVERIFY2(rows(c.table) == before, qPrintable(what));
            // The refusal must leave the dialog loaded and visible.
            QVERIFY2(Platform::loadedForms().contains(w) && w->isVisible(), qPrintable(what));
            // The typed or stepped value must still be in the box.
            QCOMPARE(textOf(box), input);
            // Done per case because cleanup only runs after the whole slot.
            Platform::destroyAllForms();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // A transfer record cancelled or removed by another clerk since the history was listed, or a delete the
    // database refuses: "删除记录失败!失败号" and the number, the reason on the next line, the information
    // icon; the list then shows what is stored.
    void transferDeleteFailure_data() { TestSupport::addEngineRows(); }
    void transferDeleteFailure() {
        MIRT_FETCH_ENGINE(kind);
        RightsFixture::Session s(kind);
        // Person 10 owns both transfer records seeded in each case.
        MIRT_NOTHROW(addPerson(10, {{QStringLiteral("BM"), 2}, {QStringLiteral("GZ"), 2}}));
        fnSetCodesMap();
        struct Case {
            const char* what;
            const char* elsewhere;
            bool refuse; // the database refuses the update
            int number;  // after "失败号"; 0: the database's own
            QString reason;
            QStringList listed; // keys the list shows afterwards
        };
        // 3197 is the number expected when the record changed elsewhere; 0 accepts whatever number
        // the database gives. listed is what the grid shows afterwards: only key 1 once record 2
        // is gone, both keys when the database refused.
        const Case cases[] = {
            {"cancelled elsewhere",
             "UPDATE PEOPLETURN SET CANCELFLAG=1 WHERE ID=2",
             false,
             3197,
             kListRowChanged,
             {QStringLiteral("1")}},
            {"removed elsewhere",
             "DELETE FROM PEOPLETURN WHERE ID=2",
             false,
             3197,
             kListRowChanged,
             {QStringLiteral("1")}},
            {"refused by the database",
             nullptr,
             true,
             0,
             QStringLiteral("refused by test"),
             {QStringLiteral("1"), QStringLiteral("2")}},
        };
        for (const Case& c : cases) {
            const QString what = QString::fromUtf8(c.what);
            MIRT_NOTHROW(exec(QStringLiteral("DELETE FROM PEOPLETURN")));
            // The two transfer dates are bound as parameters, one per placeholder, in order.
            MIRT_NOTHROW(
                exec(QStringLiteral("INSERT INTO PEOPLETURN (ID,PEOPLE_ID,DEPARTMENT_ID,WORK_ID,TURN_DATE,"
                                    "CANCELFLAG) VALUES (1,10,2,2,?,0),(2,10,3,3,?,0)"),
                     {QDate(2003, 5, 1), QDate(2003, 6, 1)}));
            // The refusal is set on UPDATE of PEOPLETURN, and this case expects that to make the
            // window's delete fail.
            if (c.refuse)
                MIRT_NOTHROW(
                    RightsFixture::refuseWrites(QStringLiteral("PEOPLETURN"), QStringLiteral("UPDATE")));
            frmTurnInfo::setPeopleId(10);
            auto* w = shown<frmTurnInfo>();
            QVERIFY(w);
            // Checks that record 2 is on grid row 2 before selecting it, so the click targets the
            // right record.
            QCOMPARE(w->Grid->getCellText(2, 1), QStringLiteral("2"));
            // Clicks column 2 of row 2 to select record 2.
            clickCell(w->Grid, 2, 2);
            if (c.elsewhere) {
                OtherClerk other;
                MIRT_NOTHROW(other.run(QLatin1String(c.elsewhere)));
            }
            const QStringList before = rows(QStringLiteral("SELECT * FROM PEOPLETURN"));
            // Made after the selection, so it counts exactly the confirmation question and the
            // failure message that follows it.
            Platform::MsgBoxRecorder msgs; // the question takes its default answer, Yes
            QTest::mouseClick(w->cmdDelete, Qt::LeftButton);
            QCOMPARE(msgs.count(), 2);
            const QString text = msgs.lastText();
            // \A anchors the match at the very start. The number may be negative, and a newline
            // must follow it; the reason is checked separately as whatever follows the last
            // newline.
            const QRegularExpressionMatch first =
                QRegularExpression(QStringLiteral("\\A删除记录失败!失败号(-?[0-9]+)\n")).match(text);
            QVERIFY2(first.hasMatch() && (c.number == 0 || first.captured(1).toInt() == c.number) &&
                         text.endsWith(QLatin1Char('\n') + c.reason),
                     qPrintable(what + QStringLiteral(": ") + text));
            QCOMPARE(msgs.messages().last().icon, int(Platform::MsgInformation));
            QCOMPARE(msgs.messages().last().title, QStringLiteral("提示信息"));
            // Neither the delete nor its failure handling may change stored rows.
            QCOMPARE(rows(QStringLiteral("SELECT * FROM PEOPLETURN")), before);
            QStringList listed;
            // Collects the keys in column 1, skipping rows whose key cell is empty.
            for (int r = 1; r < w->Grid->Rows(); ++r)
                if (!w->Grid->getCellText(r, 1).isEmpty()) listed << w->Grid->getCellText(r, 1);
            QVERIFY2(listed == c.listed, qPrintable(what + QLatin1Char(' ') + listed.join(QLatin1Char(','))));
            // The UPDATE right is given back so the next case and later tests can write to the
            // table.
            if (c.refuse)
                MIRT_NOTHROW(
                    RightsFixture::allowWrites(QStringLiteral("PEOPLETURN"), QStringLiteral("UPDATE")));
            Platform::destroyAllForms();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // A layout cell whose row the window could not read: no write, "修改数据失败!错误号:" and the number,
    // the reason on the next line.
    void layoutCellWithoutItsRow_data() { TestSupport::addEngineRows(); }
    void layoutCellWithoutItsRow() {
        MIRT_FETCH_ENGINE(kind);
        RightsFixture::Session s(kind);
        // The layout form is opened without any seeded rows; the test relies only on what it has
        // already read.
        auto* w = shown<frmMapFieldSturcture>();
        QVERIFY(w);
        // Snapshot of the layout table, compared after the edit to show nothing was written.
        const QStringList before = rows(QStringLiteral("SELECT * FROM MAPFIELD"));
        // A key the fill never read (no field has it).
        w->gridContent->SetCellText(1, 1, QStringLiteral("999999"));
        Platform::MsgBoxRecorder msgs;
        // Selecting column 5 of row 1 makes the width box the editor for that cell.
        clickCell(w->gridContent, 1, 5);
        // Typing into the width box's inner line edit starts the write without any button press;
        // the message must follow from that alone.
        typeInto(w->txtWidth->findChild<QLineEdit*>(), QStringLiteral("700"));
        QVERIFY(msgs.count() >= 1);
        // The number 3021 and the reason text must match exactly, separated by one newline.
        QCOMPARE(msgs.lastText(), QStringLiteral("修改数据失败!错误号:3021\n未能读取此行的字段"));
        QCOMPARE(msgs.messages().last().icon, int(Platform::MsgInformation));
        QCOMPARE(rows(QStringLiteral("SELECT * FROM MAPFIELD")), before);
    }
};

// QTEST_MAIN supplies main. The moc include is needed because the Q_OBJECT class is declared in
// this source file.
QTEST_MAIN(tst_refusals)
#include "tst_refusals.moc"
