// A save whose answer was lost with the server (its outcome unknown), pressed again once the server is
// back: the window settles it first and continues from what is stored. The policies, the month copy, the
// code tables and the company information.
#include "LostAnswer.h"
#include "PeopleFixture.h"
#include "RightsFixture.h"
#include "SalaryFixture.h"
#include "WindowDriving.h"
#include "salary/frmBxqk.h"
#include "salary/frmBxqkDetail.h"
#include "salary/frmMoneyDetail.h"
#include "salary/frmMoneyStruct.h"
#include "salary/frmMoneyStructDetail.h"
#include "salary/frmMoneyStructSort.h"
#include "salary/mdlGzkq.h"
#include "settings/frmCodes.h"
#include "settings/frmCodesDetails.h"
#include "settings/frmCompanyInfo.h"
#include "settings/frmRetireAge.h"
#include "settings/frmWarning.h"
#include "settings/mdlCompanyInfo.h"
#include "shell/mdlCodesMap.h"
#include "shell/mdlDefineValue.h"

#include "DisplayGrid/DisplayGrid.h"
#include "RelationLink/cmbRelationLink.h"
#include "data/UnsettledSave.h"
#include "ui/Clock.h"
#include "ui/DateField.h"
#include "ui/KeyedToolBar.h"
#include "ui/MsgBox.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

using namespace MirtManage;
using namespace LostAnswer;
using Platform::ModalDriver;
using RightsFixture::exec;
using RightsFixture::rows;
using TestSupport::texts;

namespace {

// The test server as its owner sees it: what holds answers and stops the server.
Platform::ConnectionInfo g_admin;

// --- the windows, opened with the clerk's input ---

frmBxqkDetail* policyDialog(int person) {
    // Set before the dialog is shown, so it opens on 2004, the year every policy in the fixture
    // carries.
    frmBxqkDetail::setCurrentYear(2004);
    auto* d = TestSupport::shown<frmBxqkDetail>();
    if (!d) return nullptr;
    // The first department is chosen, then lstPeople is scanned for the entry whose text starts
    // with 人员 and the person's number. The loop does not stop at a match, so the last matching
    // entry becomes current. Because the match is by prefix, the number must not be the start of
    // another listed person's number.
    d->cmbDepartment->SelectItem(0);
    for (int i = 0; i < d->lstPeople->count(); ++i)
        if (d->lstPeople->item(i)->text().startsWith(QStringLiteral("人员%1").arg(person)))
            d->lstPeople->setCurrentRow(i);
    // Returns null when no entry became current, so the caller's QVERIFY fails instead of pressing
    // for the wrong person.
    return d->lstPeople->currentItem() ? d : nullptr;
}

// The fixture gives person 10 no policy, so this save adds one. The typed number and amount
// produce the "B-99|500" that the write's query expects.
QWidget* newPolicy() {
    frmBxqkDetail* d = policyDialog(10);
    if (!d) return nullptr;
    TestSupport::typeInto(d->txtBdbh, QStringLiteral("B-99"));
    d->cmbCbZl->SelectItem(1);
    d->cmbBxgs->SelectItem(1);
    TestSupport::typeInto(d->txtCbje, QStringLiteral("500"));
    d->dt_cbDate->setDate(QDate(2004, 3, 1));
    return d;
}

// Person 11's dialog must have loaded the fixture's B-11 policy, or null is returned. The amount
// 700 then replaces the stored 300, giving "B-11|700".
QWidget* policyEdit() {
    frmBxqkDetail* d = policyDialog(11);
    if (!d || d->txtBdbh->text() != QLatin1String("B-11")) return nullptr;
    TestSupport::typeInto(d->txtCbje, QStringLiteral("700"));
    return d;
}

// Selects the grid row whose first column reads "2", which is policy ID 2 (B-11, person 11) in the
// fixture. Deleting it should leave only B-10.
QWidget* policyList() {
    auto* w = Platform::form<frmBxqk>();
    Platform::showMdiChild(w);
    if (!QTest::qWaitForWindowActive(w)) return nullptr;
    MirtDisplayGrid::DisplayGrid* g = w->Grid_Bxqk;
    for (int r = 1; r < g->Rows(); ++r)
        if (g->getCellText(r, 1) == QLatin1String("2")) {
            // Both the selection and the current row are set to the found row.
            g->SelectRow(r);
            g->setRow(r);
            return w;
        }
    return nullptr;
}

// strEditMode is a global that codeAdd sets for frmCodesDetails. It is cleared so the list opens
// with no edit mode set.
frmCodes* codeList() {
    strEditMode.clear();
    auto* w = Platform::form<frmCodes>();
    Platform::showMdiChild(w);
    if (!QTest::qWaitForWindowActive(w)) return nullptr;
    // The tree item of code type 20, the fixture's type. Null is returned if the list does not
    // show it.
    QTreeWidgetItem* type = w->typeItem(QStringLiteral("key_20"));
    if (!type) return nullptr;
    // The item is scrolled into view first, so the centre of its visual rect lies inside the
    // viewport the click is sent to.
    w->lvwCodeSort->scrollToItem(type);
    QTest::mouseClick(w->lvwCodeSort->viewport(), Qt::LeftButton, {},
                      w->lvwCodeSort->visualItemRect(type).center());
    return w;
}

// Selects the row whose third column, the code name column, reads 乙 (code 2 of type 20 in the
// fixture).
QWidget* codeCancel() {
    frmCodes* w = codeList();
    if (!w) return nullptr;
    MirtDisplayGrid::DisplayGrid* g = w->gridCode;
    for (int r = 1; r < g->Rows(); ++r)
        if (g->getCellText(r, 3) == QStringLiteral("乙")) {
            g->SelectRow(r);
            g->setRow(r);
            return w;
        }
    return nullptr;
}

// The list is opened first, and then the globals are set as its New sets them. 20 is the fixture's
// type, and 甲类别 is that type's code 0 row. The add is then expected to store code 3.
QWidget* codeAdd() {
    if (!codeList()) return nullptr;
    // The add dialog as the list's New opens it.
    strEditMode = QStringLiteral("新增");
    strEditKey = QStringLiteral("20");
    strEditName = QStringLiteral("甲类别");
    auto* d = TestSupport::shown<frmCodesDetails>();
    if (!d) return nullptr;
    d->txtCodeName->setText(QStringLiteral("丙")); // no key events carry these characters
    return d;
}

// Typing DH while the fixture's CZ stays '010-5555' gives the expected "010-1234|010-5555".
QWidget* companyInfo() {
    auto* d = TestSupport::shown<frmCompanyInfo>();
    if (d) TestSupport::typeInto(d->txtDH, QStringLiteral("010-1234"));
    return d;
}

// Two salary items of the site's own, for the item windows only (the sheet's columns follow them).
void addItems() {
    // Inserts fixed IDs 20 and 21 with sort positions 3 and 4. Each test therefore opens only one
    // of the item windows per session, because each of those openers calls this function.
    exec(QStringLiteral("INSERT INTO GZ_STRUCT (ID,S_NAME,COL_WIDTH,SORT_ID,ADD_SUB,IS_CHANGE,STATE) "
                        "VALUES (20,'津贴',10,3,1,'2','1'),(21,'奖金',10,4,1,'2','1')"));
}

// setIsNew and setStructId are set before the dialog is shown. Adding uses ID 0 and editing uses
// item 20 (津贴). fnInitFrom runs after the show, and the name is typed last. The add's expectations
// place the new item at ID 22, the next after 21.
QWidget* itemDialog(bool adding, const QString& name) {
    addItems();
    frmMoneyStructDetail::setIsNew(adding);
    frmMoneyStructDetail::setStructId(adding ? 0 : 20);
    auto* d = TestSupport::shown<frmMoneyStructDetail>();
    if (!d) return nullptr;
    d->fnInitFrom();
    d->txtName->setText(name);
    return d;
}

// Selects item 20 (津贴) in the grid for the delete. Only SelectRow is called here, not setRow.
QWidget* itemList() {
    addItems();
    auto* w = Platform::form<frmMoneyStruct>();
    Platform::showMdiChild(w);
    if (!QTest::qWaitForWindowActive(w)) return nullptr;
    MirtDisplayGrid::DisplayGrid* g = w->gridContent;
    for (int r = 1; r < g->Rows(); ++r)
        if (g->getCellText(r, 1) == QLatin1String("20")) {
            g->SelectRow(r);
            return w;
        }
    return nullptr;
}

// 津贴 moved below 奖金.
QWidget* itemOrder() {
    // The dialog must list exactly the two items. Row 0 is moved down, so OK stores 20 at position
    // 4 and 21 at position 3. The undo SORT_ID=ID-17 restores 20-17=3 and 21-17=4.
    addItems();
    auto* d = TestSupport::shown<frmMoneyStructSort>();
    if (!d || d->list_struct->count() != 2) return nullptr;
    d->list_struct->setCurrentRow(0);
    d->bt_down->click();
    return d;
}

// 30 typed while the fixture's CJRYBL is 2 gives the expected "30|2".
QWidget* warningLine() {
    auto* d = TestSupport::shown<frmWarning>();
    if (d) TestSupport::typeInto(d->txt_fsc, QStringLiteral("30"));
    return d;
}

// 61 is typed into the man's retirement age. unchangedAgainMeetsOtherClerk later has the other
// clerk store 63 over it.
QWidget* retirementAges() {
    auto* d = TestSupport::shown<frmRetireAge>();
    if (d) TestSupport::typeInto(d->txt_man_age, QStringLiteral("61"));
    return d;
}

// March 2004, the period that contains the fixed now set in initTestCase. The fixture puts MONEY2
// of 800 and 300 on people 10 and 11, so the copy is expected to store "10|800\n11|300\n12|0".
// Person 12 has no value and ends at 0.
QWidget* monthSheet() {
    return SalaryFixture::openSalarySheet(2004, 3, QStringLiteral("2004-02-26"),
                                          QStringLiteral("2004-03-25"));
}

// One write of a window: its press, what it stores, what the press again says once it is settled.
struct Write {
    // Names the data rows of pressedAgain and notStored.
    const char* what;
    QString table; // the table its commit writes
    // Brings the window to the state just before the press, or returns null when that state was
    // not reached.
    std::function<QWidget*()> open;
    QString button;                        // pressed, and pressed again
    std::function<void(QWidget*)> correct; // the clerk's correction before pressing again; none: no case
    QString stored;                        // a query of what the write stores
    QString once, corrected;               // what it gives after the write, and after the corrected one
    QString told;                          // the press again's own text after the settling line ("" none)
    // Not stored: what undoes the write as if its commit had been lost, the question the press asks
    // before writing and the text of its success ("" none).
    QString undo, asked, success;
};

// A fresh list is built on each call, and tests pick an entry by index. The order matters:
// pressedAgain treats index 3 as the code add, and otherClerkMeanwhile takes index 5 as the
// company information.
QList<Write> writes() {
    return {
        {"policy add", QStringLiteral("BXQK"), newPolicy, QStringLiteral("cmbSave"),
         [](QWidget* w) {
             // The add's correction changes only the amount, giving "B-99|600". Its press again is
             // told the same text as the edit's success.
             TestSupport::typeInto(static_cast<frmBxqkDetail*>(w)->txtCbje, QStringLiteral("600"));
         },
         QStringLiteral("SELECT BD_BH,CB_JE FROM BXQK WHERE RY_ID=10"), QStringLiteral("B-99|500"),
         QStringLiteral("B-99|600"), QStringLiteral("修改保单成功!"),
         QStringLiteral("DELETE FROM BXQK WHERE RY_ID=10"), QString(), QStringLiteral("新增保单成功!")},
        {"policy edit", QStringLiteral("BXQK"), policyEdit, QStringLiteral("cmbSave"),
         [](QWidget* w) {
             TestSupport::typeInto(static_cast<frmBxqkDetail*>(w)->txtBdbh, QStringLiteral("B-12"));
         },
         QStringLiteral("SELECT BD_BH,CB_JE FROM BXQK WHERE RY_ID=11"), QStringLiteral("B-11|700"),
         QStringLiteral("B-12|700"), QStringLiteral("修改保单成功!"),
         QStringLiteral("UPDATE BXQK SET CB_JE=300 WHERE ID=2"), QString(), QStringLiteral("修改保单成功!")},
        {"policy delete", QStringLiteral("BXQK"), policyList, QStringLiteral("strDelete"), nullptr,
         QStringLiteral("SELECT BD_BH FROM BXQK"), QStringLiteral("B-10"), QString(), QString(),
         QStringLiteral("INSERT INTO BXQK (ID,RY_ID,BD_BH,CB_ZL,CB_DATE,CB_YEAR,CB_JE,CB_COMPANY) "
                        "VALUES (2,11,'B-11',1,DATE '2004-03-01',2004,300,1)"),
         QStringLiteral("确定要删除姓名为(人员11)的保险单吗?"), QString()},
        {"code add", QStringLiteral("CODES"), codeAdd, QStringLiteral("cmdOK"),
         [](QWidget* w) { static_cast<frmCodesDetails*>(w)->txtCodeName->setText(QStringLiteral("丙二")); },
         QStringLiteral("SELECT CODE_ID,CODE_NAME,CANCELFLAG FROM CODES WHERE CODE_TYPE=20 AND CODE_ID>2"),
         QStringLiteral("3|丙|0"), QStringLiteral("3|丙二|0"), QString(),
         QStringLiteral("DELETE FROM CODES WHERE CODE_TYPE=20 AND CODE_ID=3"), QString(), QString()},
        {"code cancel", QStringLiteral("CODES"), codeCancel, QStringLiteral("DelCode"), nullptr,
         QStringLiteral("SELECT CODE_NAME,CANCELFLAG FROM CODES WHERE CODE_TYPE=20 AND CODE_ID>0"),
         QStringLiteral("乙|1\n甲一|0"), QString(), QString(),
         QStringLiteral("UPDATE CODES SET CANCELFLAG=0 WHERE CODE_TYPE=20 AND CODE_ID=2"),
         QStringLiteral("确定要删除代码（乙）吗?"), QString()},
        {"company information", QStringLiteral("COMPANYINFO"), companyInfo, QStringLiteral("cmdOK"),
         [](QWidget* w) {
             TestSupport::typeInto(static_cast<frmCompanyInfo*>(w)->txtCZ, QStringLiteral("010-9"));
         },
         QStringLiteral("SELECT DH,CZ FROM COMPANYINFO"), QStringLiteral("010-1234|010-5555"),
         QStringLiteral("010-1234|010-9"), QStringLiteral("保存数据成功！"),
         // The boxes left empty were stored empty, over Null.
         QStringLiteral(
             "UPDATE COMPANYINFO SET GSMC=NULL,DZ=NULL,FRDB=NULL,QYXZ=NULL,ZBDW=NULL,DH=NULL,YB=NULL,"
             "FLZSH=NULL,NSRSBH=NULL,GSDJZH=NULL,SWDJZH=NULL,QYBM=NULL,CQZDMJ=NULL,JZMJ=NULL,"
             "ZCZJ=NULL,BZ=NULL"),
         QString(), QStringLiteral("保存数据成功！")},
        {"salary item add", QStringLiteral("GZ_STRUCT"),
         [] { return itemDialog(true, QStringLiteral("奖金二")); }, QStringLiteral("cmdOK"),
         [](QWidget* w) {
             static_cast<frmMoneyStructDetail*>(w)->txtName->setText(QStringLiteral("奖金三"));
         },
         QStringLiteral("SELECT S_NAME FROM GZ_STRUCT WHERE ID>=20"), QStringLiteral("奖金\n奖金二\n津贴"),
         QStringLiteral("奖金\n奖金三\n津贴"), QString(), QStringLiteral("DELETE FROM GZ_STRUCT WHERE ID=22"),
         QString(), QString()},
        {"salary item edit", QStringLiteral("GZ_STRUCT"),
         [] { return itemDialog(false, QStringLiteral("津贴甲")); }, QStringLiteral("cmdOK"),
         [](QWidget* w) {
             static_cast<frmMoneyStructDetail*>(w)->txtName->setText(QStringLiteral("津贴乙"));
         },
         QStringLiteral("SELECT S_NAME FROM GZ_STRUCT WHERE ID>=20"), QStringLiteral("奖金\n津贴甲"),
         QStringLiteral("奖金\n津贴乙"), QString(),
         QStringLiteral("UPDATE GZ_STRUCT SET S_NAME='津贴' WHERE ID=20"), QString(), QString()},
        {"salary item delete", QStringLiteral("GZ_STRUCT"), itemList, QStringLiteral("Deleted"), nullptr,
         QStringLiteral("SELECT S_NAME FROM GZ_STRUCT WHERE ID>=20"), QStringLiteral("奖金"), QString(),
         QString(),
         QStringLiteral("INSERT INTO GZ_STRUCT (ID,S_NAME,COL_WIDTH,SORT_ID,ADD_SUB,IS_CHANGE,STATE) "
                        "VALUES (20,'津贴',10,3,1,'2','1')"),
         QStringLiteral("确定要删除工资项（津贴）吗？"), QString()},
        {"salary item order", QStringLiteral("GZ_STRUCT"), itemOrder, QStringLiteral("cmdOK"), nullptr,
         QStringLiteral("SELECT ID,SORT_ID FROM GZ_STRUCT WHERE ID>=20"), QStringLiteral("20|4\n21|3"),
         QString(), QString(), QStringLiteral("UPDATE GZ_STRUCT SET SORT_ID=ID-17 WHERE ID>=20"), QString(),
         QString()},
        {"warning line", QStringLiteral("COMPANYINFO"), warningLine, QStringLiteral("cmdOK"),
         [](QWidget* w) { TestSupport::typeInto(static_cast<frmWarning*>(w)->txt_cj, QStringLiteral("5")); },
         QStringLiteral("SELECT FSCRYBL,CJRYBL FROM COMPANYINFO"), QStringLiteral("30|2"),
         QStringLiteral("30|5"), QStringLiteral("保存数据成功！"),
         QStringLiteral("UPDATE COMPANYINFO SET FSCRYBL=10"), QString(), QStringLiteral("保存数据成功！")},
        {"month copy", QStringLiteral("GZKQ"), monthSheet, QStringLiteral("Copy"), nullptr,
         QStringLiteral("SELECT PEOPLEID,MONEY3 FROM GZKQ WHERE MONEYYEAR=2004"),
         QStringLiteral("10|800\n11|300\n12|0"), QString(), QStringLiteral("复制上月工资完成!"),
         QStringLiteral("UPDATE GZKQ SET MONEY3=NULL"), QStringLiteral("确定要复制上个月的工资到本月吗？"),
         QStringLiteral("复制上月工资完成!")},
    };
}

// Returns one row per line. The expected values show columns joined by '|', for example
// "10|800\n11|300\n12|0".
QString stored(const QString& sql) {
    return rows(sql).join(QLatin1Char('\n'));
}

// Person 10 has no policy of 2004 (the add's), 11 has B-11 (the edit's, the delete's), 12 has B-10.
void fixture() {
    // Three people in department 2 with GZ 2. The code map is then set with them present.
    for (int id : {10, 11, 12})
        PeopleFixture::addPerson(id, {{QStringLiteral("BM"), 2}, {QStringLiteral("GZ"), 2}});
    fnSetCodesMap();
    // The table is emptied so that only these two policies exist: policy 1 is B-10 for person 12
    // and policy 2 is B-11 for person 11. Person 10 has none.
    exec(QStringLiteral("DELETE FROM BXQK"));
    exec(QStringLiteral("INSERT INTO BXQK (ID,RY_ID,BD_BH,CB_ZL,CB_DATE,CB_YEAR,CB_JE,CB_COMPANY) "
                        "VALUES (1,12,'B-10',1,?,2004,500,1),(2,11,'B-11',1,?,2004,300,1)"),
         {QDate(2004, 3, 1), QDate(2004, 3, 1)});
    // Type 20: code 0 is the type's own name 甲类别, 1 is 甲一 and 2 is 乙. The add is expected to take
    // code 3.
    exec(QStringLiteral("INSERT INTO CODES(CODE_TYPE,CODE_ID,CODE_NAME,CANCELFLAG) VALUES "
                        "(20,0,'甲类别',0),(20,1,'甲一',0),(20,2,'乙',0)"));
    // The MONEY2 updates change only rows already in GZKQ, so they follow fnInitGzkq for the same
    // year.
    fnInitGzkq(2004);
    exec(QStringLiteral("UPDATE GZKQ SET MONEY2=800 WHERE PEOPLEID=10"));
    exec(QStringLiteral("UPDATE GZKQ SET MONEY2=300 WHERE PEOPLEID=11"));
    // Likewise, COMPANYINFO is opened before its values are set. The values are CZ for the
    // company-information write, and FSCRYBL 10 and CJRYBL 2 for the warning-line write.
    fnOpenCompanyInfo();
    exec(QStringLiteral("UPDATE COMPANYINFO SET CZ='010-5555',FSCRYBL=10,CJRYBL=2"));
}

// From here on the program works as a clerk's plain role, as on a site.
void asPlainRole(const RightsFixture::Session& s) {
    // The owner's connection is kept before the program's own connection changes. Interruption and
    // the owner-side checks use it.
    g_admin = s.db.info();
    Platform::ConnectionInfo clerk;
    // strConnection is replaced too, so connections the windows open later use the clerk's role,
    // not the owner's.
    MIRT_NOTHROW(clerk = plainRole(s.db.info()));
    strConnection = clerk;
    MIRT_NOTHROW(cnnMain.open(clerk));
}

// The clerk's press whose answer is lost with the server, started again after it: the clerk was told the
// outcome is unknown (never a failure), and the write is stored (committed before the stop).
void pressLosingTheServer(const Write& write, QWidget* w, Platform::MsgBoxRecorder& msgs) {
    // Only the boxes of this one press are examined.
    msgs.clear();
    {
        // The cut covers the write's table with the owner's connection. start and finish bracket
        // exactly the one click.
        Interruption cut(g_admin, OutcomeHidden, write.table);
        QVERIFY(cut.start());
        QVERIFY(ModalDriver::click(w, write.button));
        QVERIFY(cut.finish());
    }
    // The last box must open with the outcome-unknown line, and no box may mention 失败 at all.
    QVERIFY2(msgs.lastText().startsWith(Platform::kOutcomeUnknown + QLatin1Char('\n')),
             qPrintable(texts(msgs).join('|')));
    for (const QString& t : texts(msgs))
        QVERIFY2(!t.contains(QStringLiteral("失败")), qPrintable(t));
    // The commit landed even though its answer was lost, which is what the press again has to
    // settle.
    QCOMPARE(stored(write.stored), write.once);
    // The window stays loaded, so the second press goes to the same window with the same input.
    QVERIFY(Platform::loadedForms().contains(w));
    msgs.clear();
}

} // namespace

// Each test opens its own Postgres session, writes the fixture, switches to the clerk's role and
// then opens one window. cleanup destroys every form between rows.
class tst_settle_salary : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        TestSupport::usePrivateSettings();
        // 9:00 on 2004-03-15 lies within the sheet's period 2004-02-26 to 2004-03-25 and within
        // the fixture's year.
        Platform::setFixedNow(QDateTime(QDate(2004, 3, 15), QTime(9, 0)));
    }
    void cleanup() {
        // Deferred deletes are delivered here, so no window from one row is still loaded when the
        // next row opens its own.
        Platform::destroyAllForms();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Pressed again, unchanged or corrected: the clerk is told in one line that the earlier save is
    // stored, then what this press did; one press's effect is stored, with the correction; the clerk's
    // own save is never another operator's, nor an "existing" record.
    void pressedAgain_data() {
        // Each write gives an unchanged row, and a corrected row when it has a correction. The
        // twelve writes include seven with a correction, so there are nineteen rows.
        QTest::addColumn<int>("write");
        QTest::addColumn<bool>("corrected");
        const QList<Write> all = writes();
        for (int i = 0; i < all.size(); ++i) {
            QTest::addRow("%s, unchanged", all[i].what) << i << false;
            if (all[i].correct) QTest::addRow("%s, corrected", all[i].what) << i << true;
        }
    }
    void pressedAgain() {
        QFETCH(int, write);
        QFETCH(bool, corrected);
        LOSTANSWER_REQUIRE_SERVER();
        RightsFixture::Session s(Platform::DbPostgres);
        // The fixture is written before the program switches to the clerk's role.
        MIRT_NOTHROW(fixture());
        asPlainRole(s);
        const Write save = writes().at(write);
        Platform::MsgBoxRecorder msgs;
        QWidget* w = save.open();
        QVERIFY(w);
        pressLosingTheServer(save, w, msgs);
        // A QVERIFY failure inside the helper returns only from the helper, so the test stops here
        // instead of pressing again.
        if (QTest::currentTestFailed()) return;

        // Corrected rows exist only for writes with a correction, so correct is never null here.
        if (corrected) save.correct(w);
        QVERIFY(ModalDriver::click(w, save.button));
        QCoreApplication::processEvents(); // a note told alone
        const QStringList told = texts(msgs);
        // The press again never blames another operator, never calls the record existing and never
        // reports a failure.
        for (const QString& t : told)
            QVERIFY2(!t.contains(QStringLiteral("其他操作员")) && !t.contains(QStringLiteral("已存在")) &&
                         !t.contains(QStringLiteral("已经存在")) && !t.contains(QStringLiteral("失败")),
                     qPrintable(t));
        // Exactly one box is expected: the stored line alone, or that line, a newline and the
        // press's own text. For the warning line this is kEarlierSaveStored, a newline and
        // 保存数据成功！.
        QStringList expected{Platform::kEarlierSaveStored};
        if (!save.told.isEmpty()) expected = {Platform::kEarlierSaveStored + QLatin1Char('\n') + save.told};
        QCOMPARE(told, expected);
        // Only one press's effect is stored: the corrected value if a correction was typed,
        // otherwise the first write unchanged.
        QCOMPARE(stored(save.stored), corrected ? save.corrected : save.once);

        // The lists show what is stored; the added item went into its list once.
        if (save.table == QLatin1String("CODES")) {
            frmCodes* list = Platform::loadedForm<frmCodes>();
            QVERIFY(list);
            QStringList names;
            for (int r = 1; r < list->gridCode->Rows(); ++r)
                if (!list->gridCode->getCellText(r, 1).isEmpty()) names << list->gridCode->getCellText(r, 3);
            QCOMPARE(names, write == 3 ? QStringList({"甲一", "乙", corrected ? "丙二" : "丙"})
                                       : QStringList{"甲一"});
        } else if (save.button == QLatin1String("strDelete")) {
            auto* list = static_cast<frmBxqk*>(w);
            QStringList numbers;
            for (int r = 1; r < list->Grid_Bxqk->Rows(); ++r)
                if (!list->Grid_Bxqk->getCellText(r, 1).isEmpty())
                    numbers << list->Grid_Bxqk->getCellText(r, 4);
            QCOMPARE(numbers, QStringList{"B-10"});
        } else if (save.button == QLatin1String("Copy")) {
            // The sheet's first row, column 8, must show 800, the value the copy stored for person
            // 10.
            QCOMPARE(static_cast<frmMoneyDetail*>(w)->grid_Money->getCellText(1, 8), QStringLiteral("800"));
        }
    }

    // Stored, then another clerk changed a value the save wrote, and the clerk presses again unchanged:
    // nothing is written, the press is refused naming that value, never said done.
    void unchangedAgainMeetsOtherClerk_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("other");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("stored");
        // Each row gives the table the cut watches, the opener, the other clerk's change to a
        // value the save wrote, the caption the refusal must quote, and a query of that value. ID
        // 22 is the item the settled add stored.
        QTest::addRow("retirement ages") << "COMPANYINFO"
                                         << "retire"
                                         << "UPDATE COMPANYINFO SET ZCMANTXAGE=63"
                                         << "健康男职工退休年龄"
                                         << "SELECT ZCMANTXAGE FROM COMPANYINFO";
        QTest::addRow("warning line") << "COMPANYINFO"
                                      << "warning"
                                      << "UPDATE COMPANYINFO SET FSCRYBL=40"
                                      << "非生产人员占总职工比例"
                                      << "SELECT FSCRYBL FROM COMPANYINFO";
        QTest::addRow("salary item add") << "GZ_STRUCT"
                                         << "item add"
                                         << "UPDATE GZ_STRUCT SET S_NAME='奖金九' WHERE ID=22"
                                         << "名称"
                                         << "SELECT S_NAME FROM GZ_STRUCT WHERE ID=22";
        QTest::addRow("salary item edit") << "GZ_STRUCT"
                                          << "item edit"
                                          << "UPDATE GZ_STRUCT SET COL_WIDTH=12 WHERE ID=20"
                                          << "宽度"
                                          << "SELECT COL_WIDTH FROM GZ_STRUCT WHERE ID=20";
    }
    void unchangedAgainMeetsOtherClerk() {
        QFETCH(QString, table);
        QFETCH(QString, opener);
        QFETCH(QString, other);
        QFETCH(QString, caption);
        QFETCH(QString, stored);
        LOSTANSWER_REQUIRE_SERVER();
        RightsFixture::Session s(Platform::DbPostgres);
        MIRT_NOTHROW(fixture());
        asPlainRole(s);
        Platform::MsgBoxRecorder msgs;
        // Any opener other than retire or warning opens the item dialog. It adds when the opener
        // is "item add" and edits item 20 otherwise.
        QWidget* w = opener == QLatin1String("retire") ? retirementAges()
                     : opener == QLatin1String("warning")
                         ? warningLine()
                         : itemDialog(opener == QLatin1String("item add"), QStringLiteral("奖金二"));
        QVERIFY(w);
        msgs.clear();
        {
            // The same cut as pressLosingTheServer, without its check of the stored rows.
            Interruption cut(g_admin, OutcomeHidden, table);
            QVERIFY(cut.start());
            QVERIFY(ModalDriver::click(w, QStringLiteral("cmdOK")));
            QVERIFY(cut.finish());
        }
        QVERIFY2(msgs.lastText().startsWith(Platform::kOutcomeUnknown + QLatin1Char('\n')),
                 qPrintable(texts(msgs).join('|')));
        // The other clerk writes after the lost answer and before the press again. Their value is
        // captured so the check can show the press wrote nothing over it.
        RightsFixture::OtherClerk().run(other);
        const QString others = RightsFixture::rows(stored).join('|');
        msgs.clear();
        QVERIFY(ModalDriver::click(w, QStringLiteral("cmdOK")));
        QCoreApplication::processEvents();
        const QStringList told = texts(msgs);
        // There is exactly one box. It starts with the stored line, quotes the caption in “”, and
        // never says 成功.
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().startsWith(Platform::kEarlierSaveStored + QLatin1Char('\n')) &&
                     told.first().contains(QStringLiteral("“") + caption + QStringLiteral("”")) &&
                     !told.first().contains(QStringLiteral("成功")),
                 qPrintable(told.first()));
        // The refused press leaves the window loaded and the other clerk's value in place.
        QVERIFY(Platform::loadedForms().contains(w));
        QCOMPARE(RightsFixture::rows(stored).join('|'), others);
    }

    // The earlier save is not stored (undone here, as a commit lost in a crash would leave it): the
    // clerk is told so in one line, and the press saves as new, once.
    void notStored_data() {
        QTest::addColumn<int>("write");
        const QList<Write> all = writes();
        for (int i = 0; i < all.size(); ++i)
            QTest::newRow(all[i].what) << i;
    }
    void notStored() {
        QFETCH(int, write);
        LOSTANSWER_REQUIRE_SERVER();
        RightsFixture::Session s(Platform::DbPostgres);
        MIRT_NOTHROW(fixture());
        asPlainRole(s);
        const Write save = writes().at(write);
        Platform::MsgBoxRecorder msgs;
        QWidget* w = save.open();
        QVERIFY(w);
        pressLosingTheServer(save, w, msgs);
        if (QTest::currentTestFailed()) return;
        // The rows and the save's mark as a commit that never happened leaves them.
        MIRT_NOTHROW(exec(save.undo));
        MIRT_NOTHROW(exec(QStringLiteral("DELETE FROM SAVEMARK")));
        // Confirms the undo changed what the write's query reads. Otherwise the press below could
        // pass without saving anything.
        QVERIFY(stored(save.stored) != save.once);

        QVERIFY(ModalDriver::click(w, save.button));
        QCoreApplication::processEvents(); // a note told alone
        // The expected boxes are built from the not-stored line. The question, if any, is joined
        // to it on a newline. The success text goes on that same box when there is no question, or
        // follows as a second box. Month copy therefore expects two boxes, the warning line
        // expects one joined box, and the code add expects the line alone.
        QStringList expected{Platform::kEarlierSaveNotStored};
        if (!save.asked.isEmpty()) expected.last() += QLatin1Char('\n') + save.asked;
        if (!save.success.isEmpty()) {
            if (save.asked.isEmpty())
                expected.last() += QLatin1Char('\n') + save.success;
            else
                expected << save.success;
        }
        QCOMPARE(texts(msgs), expected);
        // The press saved as new exactly once, leaving what the first press had stored.
        QCOMPARE(stored(save.stored), save.once);
    }

    // Another clerk changed the company information after the clerk's stored save (another field, or the
    // one the clerk corrects): the press again is refused naming that field only, and stores nothing of it.
    void otherClerkMeanwhile_data() {
        // "after" is DH|CZ. Another field ends with the clerk's stored DH and the other clerk's
        // CZ. The same field ends with the other clerk's DH and the fixture's CZ.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("after");
        QTest::newRow("another field")
            << QStringLiteral("CZ") << QStringLiteral("传真") << QStringLiteral("010-1234|010-7777");
        QTest::newRow("the same field")
            << QStringLiteral("DH") << QStringLiteral("联系电话") << QStringLiteral("010-7777|010-5555");
    }
    void otherClerkMeanwhile() {
        QFETCH(QString, column);
        QFETCH(QString, caption);
        QFETCH(QString, after);
        LOSTANSWER_REQUIRE_SERVER();
        RightsFixture::Session s(Platform::DbPostgres);
        MIRT_NOTHROW(fixture());
        asPlainRole(s);
        // Index 5 of writes() is the company information.
        const Write save = writes().at(5);
        Platform::MsgBoxRecorder msgs;
        QWidget* w = save.open();
        QVERIFY(w);
        pressLosingTheServer(save, w, msgs);
        if (QTest::currentTestFailed()) return;
        {
            RightsFixture::OtherClerk other;
            other.conn.execute(QStringLiteral("UPDATE COMPANYINFO SET %1='010-7777'").arg(column));
        }
        // The clerk's correction of DH. In both rows it is refused, and 010-4321 is never stored.
        TestSupport::typeInto(static_cast<frmCompanyInfo*>(w)->txtDH, QStringLiteral("010-4321"));
        QVERIFY(ModalDriver::click(w, save.button));
        QCOMPARE(texts(msgs), QStringList{Platform::kEarlierSaveStored + QLatin1Char('\n') +
                                          QStringLiteral("此记录的“%1”在打开之后已被其他操作员修改，"
                                                         "您所做的更改未保存，请关闭窗口后重新打开！")
                                              .arg(caption)});
        QCOMPARE(stored(save.stored), after);
    }
};

QTEST_MAIN(tst_settle_salary)
#include "tst_settle_salary.moc"
