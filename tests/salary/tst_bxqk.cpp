/*
 * Qt Test suite for the insurance-policy list form (frmBxqk) and its per-year detail dialog
 * (frmBxqkDetail), run once for each database engine. Each test opens a Session for its engine and
 * fixes the clock with Today. It then seeds MIRTPEOPLE and BXQK rows, opens a fresh list with
 * openList and presses the forms' buttons through ModalDriver. MsgBoxRecorder captures every
 * message box and supplies queued answers. Results are checked three ways: against grid text from
 * gridRows and rowOf, against recorded message texts, and against database rows read back with
 * policies, rows and count. withDialog queues the year answer before clicking, because the list
 * asks for the year before showing the dialog.
 */
#include "SalaryFixture.h"
#include "salary/frmBxqk.h"
#include "salary/frmBxqkDetail.h"
#include "shell/frmFrame.h"
#include "shell/mdlCodesMap.h"

#include "DisplayGrid/DisplayGrid.h"
#include "Filter/frmFilter.h"
#include "RelationLink/cmbRelationLink.h"
#include "ui/Clock.h"
#include "ui/DateField.h"
#include "ui/KeyedToolBar.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>

using namespace MirtManage;
using namespace RightsFixture;
using namespace SalaryFixture;
using Platform::ModalDriver;
using Platform::MsgBoxRecorder;

namespace {
// The three result texts the dialog shows, compared whole: a policy inserted, a policy updated,
// and a policy number already in use by another policy.
const QString kSaved = QStringLiteral("新增保单成功!");
const QString kChanged = QStringLiteral("修改保单成功!");
const QString kTaken = QStringLiteral("保险单号已经存在！");

// The clock on a fixed day for one test, and the first selectable year.
struct Today {
    // The fixed time of day is 10:00. intStartYear of 2000 is the lower bound of the year prompt;
    // yearAnswers expects the range 2000 to the fixed day's year.
    explicit Today(const QDate& day) {
        Platform::setFixedNow(QDateTime(day, QTime(10, 0)));
        intStartYear = 2000;
    }
    // Passes a null QDateTime to setFixedNow at the end of the scope, pairing the constructor's
    // setFixedNow call.
    ~Today() { Platform::setFixedNow(QDateTime()); }
};

// RYZT is always 1. The tests rely on these codes: BM 1 lists as 厂部办公室 and 3 as 一车间; RYLX 0 as
// 生产人员 and 1 as 非生产人员; JKCJ 1 as 健康 and 0 as 残疾. YXX 1 marks a person the dialog does not offer.
void addPerson(int id, const QString& name, int bm = 1, int rylx = 0, int jkcj = 1, int yxx = 0) {
    exec(QStringLiteral("INSERT INTO MIRTPEOPLE (ID,XM,BM,RYLX,JKCJ,YXX,RYZT) VALUES (?,?,?,?,?,?,1)"),
         {id, name, bm, rylx, jkcj, yxx});
}

// CB_DATE is always 1 March of `year` and CB_YEAR is `year`, so a policy falls in the list only
// when `year` is the fixed clock's year. Kind 1 lists as 养老保险 and kind 2 as 医疗保险.
void addPolicy(int id, int person, const QString& number, int year, double amount = 500, int kind = 1,
               int insurer = 1) {
    exec(QStringLiteral("INSERT INTO BXQK (ID,RY_ID,BD_BH,CB_ZL,CB_DATE,CB_YEAR,CB_JE,CB_COMPANY) "
                        "VALUES (?,?,?,?,?,?,?,?)"),
         {id, person, number, kind, QDate(year, 3, 1), year, amount, insurer});
}

// ID|RY_ID|BD_BH|CB_ZL|CB_DATE|CB_YEAR|CB_JE|CB_COMPANY of every policy.
QStringList policies() {
    // Reads the table directly, bypassing the forms, so it shows what a save really wrote,
    // including rows the list hides.
    Platform::Recordset rs = MirtManage::cnnMain.query(
        QStringLiteral("SELECT ID,RY_ID,BD_BH,CB_ZL,CB_DATE,CB_YEAR,CB_JE,CB_COMPANY FROM BXQK"));
    QStringList out;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        out << QStringList{rs.value(0).toString(),
                           rs.value(1).toString(),
                           rs.value(2).toString(),
                           rs.value(3).toString(),
                           rs.value(4).toDate().toString(Qt::ISODate),
                           rs.value(5).toString(),
                           QString::number(rs.value(6).toDouble()),
                           rs.value(7).toString()}
                   .join('|');
    out.sort();
    return out;
}

// Yields a freshly built list that loads from the database again, so each call sees rows written
// since the last one.
frmBxqk* openList() {
    fnSetCodesMap();
    Platform::unloadForm<frmBxqk>();
    // Flushes the deferred deletion of the unloaded instance, so the form call below builds a new
    // window instead of handing back the old one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    frmBxqk* w = Platform::form<frmBxqk>();
    w->show();
    // Returns nullptr when the window never becomes active, which the callers' QVERIFY(w) turns
    // into a failure.
    return QTest::qWaitForWindowActive(w) ? w : nullptr;
}

// The listed policies, cells 1 to 10 joined by "|", sorted (the list keeps the database's order).
QStringList gridRows(frmBxqk* w) {
    // Column 0 is skipped; row 0 holds headers, such as 保单编号 in column 4.
    QStringList out;
    MirtDisplayGrid::DisplayGrid* g = w->Grid_Bxqk;
    for (int r = 1; r < g->Rows(); ++r) {
        // Skips blank filler rows: the grid keeps at least 24 data rows whether or not policies
        // fill them.
        if (g->getCellText(r, 1).isEmpty()) continue;
        QStringList cells;
        for (int c = 1; c <= 10; ++c)
            cells << g->getCellText(r, c);
        out << cells.join('|');
    }
    out.sort();
    return out;
}

// Returns -1 when no listed row has the ID in column 1, which is how a policy left out of the fill
// is detected.
int rowOf(frmBxqk* w, int id) {
    for (int r = 1; r < w->Grid_Bxqk->Rows(); ++r)
        if (w->Grid_Bxqk->getCellText(r, 1) == QString::number(id)) return r;
    return -1;
}

// For its scope, frmFilter calls the hook when shown, so the search's filter dialog is filled and
// closed by the test instead of waiting for a user.
struct FilterHook {
    explicit FilterHook(MirtFilter::frmFilter::ShowHook hook) {
        MirtFilter::frmFilter::setShowHook(std::move(hook));
    }
    ~FilterHook() { MirtFilter::frmFilter::setShowHook({}); }
};

// Opens the dialog for `year` from the list and hands it to `work`.
void withDialog(frmBxqk* w, MsgBoxRecorder& rec, const QString& year,
                const std::function<void(frmBxqkDetail*)>& work) {
    // Queued first: the strNew click asks for the year through the input box before it opens the
    // dialog.
    rec.answerInput(year);
    ModalDriver driver([&](QWidget* dlg) {
        auto* d = qobject_cast<frmBxqkDetail*>(dlg);
        // A failing QVERIFY inside the lambda returns only from the lambda; the QCOMPARE on
        // shown() below still fails the test if no detail dialog appeared.
        QVERIFY(d);
        work(d);
    });
    QVERIFY(ModalDriver::click(w, QStringLiteral("strNew")));
    QCOMPARE(driver.shown(), QStringList{QStringLiteral("MirtManage::frmBxqkDetail")});
}

// Matches by prefix because each item carries the health text, and sometimes padding, after the
// name. For example, "王" alone would select "王小明" first, so the person named 王 is picked as "王健康".
void pickPerson(frmBxqkDetail* d, const QString& name) {
    for (int i = 0; i < d->lstPeople->count(); ++i)
        if (d->lstPeople->item(i)->text().startsWith(name)) {
            d->lstPeople->setCurrentRow(i);
            return;
        }
    QFAIL(qPrintable(QStringLiteral("no person ") + name));
}

// A complete policy: the first kind and insurer, a date in the dialog's year.
void fillPolicy(frmBxqkDetail* d, const QString& number, const QString& amount = QStringLiteral("500")) {
    d->txtBdbh->setText(number);
    d->cmbCbZl->SelectItem(1);
    d->cmbBxgs->SelectItem(1);
    d->txtCbje->setText(amount);
    // CurrentYear is the year the dialog was opened for. A date in that year keeps the date check
    // from failing: 1 July 2023 for a 2023 dialog.
    d->dt_cbDate->setDate(QDate(frmBxqkDetail::CurrentYear(), 7, 1));
}

// The outcome of a save is read from the recorder, not from this click.
void save(frmBxqkDetail* d) {
    QVERIFY(ModalDriver::click(d, QStringLiteral("cmbSave")));
}
} // namespace

// Every test has a _data twin adding one row per engine, so each test body runs once for each
// engine kind.
class tst_bxqk : public QObject {
    Q_OBJECT

private slots:
    // Runs once before all tests.
    void initTestCase() { TestSupport::usePrivateSettings(); }

    void listShowsTheYearSearchesAndDeletes_data() { TestSupport::addEngineRows(); }
    void listShowsTheYearSearchesAndDeletes() {
        // Reads this run's engine row; the Session for that engine lasts for the whole test body.
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        Today today(QDate(2024, 6, 15));
        addPerson(1, QStringLiteral("张三"), 1, 0, 1);
        // Both people must show in the list whatever their YXX value. Policy 2's amount
        // 12345678.125 is expected as 12345678.12, while 500 and 0.5 stay as they are.
        addPerson(2, QStringLiteral("李四"), 3, 1, 0, 1); // a deleted person record
        addPolicy(1, 1, QStringLiteral("A-1"), 2024);
        addPolicy(2, 2, QStringLiteral("A-2"), 2024, 12345678.125, 2, 2);
        // Policy 3 has no person and is never listed, not even when a search names its number;
        // policy 4 is from 2023, so only a search shows it.
        addPolicy(3, 99, QStringLiteral("A-3"), 2024); // no person record
        addPolicy(4, 1, QStringLiteral("B-1"), 2023, 0.5);
        MsgBoxRecorder rec;

        // The dispatcher's key opens the list modally.
        fnSetCodesMap();
        {
            // An empty handler only records which modal windows appeared; the dispatcher key
            // "bxgl" must open exactly the list.
            ModalDriver open([](QWidget*) {});
            Platform::form<frmFrame>()->fnExecuteModule(QStringLiteral("bxgl"));
            QCOMPARE(open.shown(), QStringList{QStringLiteral("MirtManage::frmBxqk")});
            QCOMPARE(rec.count(), 0);
        }

        frmBxqk* w = openList();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("保险情况"));
        QCOMPARE(w->Grid_Bxqk->getCellText(0, 4), QStringLiteral("保单编号"));
        const QStringList thisYear{
            "1|张三|厂部办公室|A-1|养老保险|2024-03-01|500|中国人民保险公司|生产人员|健康",
            "2|李四|一车间|A-2|医疗保险|2024-03-01|12345678.12|中国人寿保险公司|非生产人员|残疾"};
        QCOMPARE(gridRows(w), thisYear);
        // Two policies still give 25 rows: the header plus 24 rows, mostly blank.
        QCOMPARE(w->Grid_Bxqk->Rows(), 25);

        // A condition joined by OR still lists joined rows only, over all years; Cancel is this year again.
        {
            // Two conditions, number A-3 OR number B-1. Only B-1 comes back: A-3 has no person
            // row, and B-1 from 2023 shows that the search is not limited to this year.
            FilterHook hook([](MirtFilter::frmFilter& f) {
                f.setTextMatrix(1, 0, QStringLiteral("保单编号"));
                f.setTextMatrix(1, 1, QStringLiteral("等于"));
                f.setTextMatrix(1, 2, QStringLiteral("A-3"));
                f.setTextMatrix(1, 3, QStringLiteral("或者"));
                f.setTextMatrix(2, 0, QStringLiteral("保单编号"));
                f.setTextMatrix(2, 1, QStringLiteral("等于"));
                f.setTextMatrix(2, 2, QStringLiteral("B-1"));
                f.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
            });
            QVERIFY(ModalDriver::click(w, QStringLiteral("strSearch")));
        }
        QCOMPARE(gridRows(w),
                 QStringList{"4|张三|厂部办公室|B-1|养老保险|2023-03-01|0.5|中国人民保险公司|生产人员|健康"});
        {
            // Cancelling the filter restores the default current-year list, shown by the
            // comparison with thisYear below.
            FilterHook hook([](MirtFilter::frmFilter& f) {
                f.findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
            });
            QVERIFY(ModalDriver::click(w, QStringLiteral("strSearch")));
        }
        QCOMPARE(gridRows(w), thisYear);
        QCOMPARE(rec.count(), 0);

        // Delete: a blank row asks for a selection, No keeps the policy, Yes removes it.
        w->Grid_Bxqk->SelectRow(10);
        QVERIFY(ModalDriver::click(w, QStringLiteral("strDelete")));
        QCOMPARE(texts(rec), QStringList{QStringLiteral("请先选择保险单!")});
        w->Grid_Bxqk->SelectRow(rowOf(w, 2));
        rec.clear();
        // The queued No answers the confirmation; the following click has no answer queued and
        // goes on to delete.
        rec.answer(Platform::MsgNo);
        QVERIFY(ModalDriver::click(w, QStringLiteral("strDelete")));
        QCOMPARE(texts(rec), QStringList{QStringLiteral("确定要删除姓名为(李四)的保险单吗?")});
        QCOMPARE(policies().size(), 4);
        rec.clear();
        QVERIFY(ModalDriver::click(w, QStringLiteral("strDelete")));
        // That click shows only the confirmation, with no further message after the delete.
        QCOMPARE(rec.count(), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BXQK WHERE ID=2")), 0);
        QCOMPARE(gridRows(w), thisYear.mid(0, 1));

        // 24 policies fit the 24 rows; the 25th adds a row.
        for (int id = 10; id < 33; ++id) {
            addPerson(id, QStringLiteral("人%1").arg(id));
            addPolicy(id, id, QStringLiteral("N-%1").arg(id), 2024);
        }
        w = openList();
        QCOMPARE(gridRows(w).size(), 24);
        QCOMPARE(w->Grid_Bxqk->Rows(), 25);
        addPerson(40, QStringLiteral("人40"));
        addPolicy(40, 40, QStringLiteral("N-40"), 2024);
        w = openList();
        QCOMPARE(w->Grid_Bxqk->Rows(), 26);

        // A code its map does not hold stops the fill with a message.
        exec(QStringLiteral("UPDATE BXQK SET CB_ZL=99 WHERE ID=40"));
        rec.clear();
        w = openList();
        QCOMPARE(rec.count(), 1);
        QVERIFY(rec.lastText().startsWith(QStringLiteral("显示保险单信息错误，错误原因：")));
        QCOMPARE(rowOf(w, 40), -1);
    }

    // Both lists come in one order on both engines, also after the server has moved edited rows to the end
    // of its storage: policies by number; people by department (none first), then record.
    void listsComeInOneOrder_data() { TestSupport::addEngineRows(); }
    void listsComeInOneOrder() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        Today today(QDate(2024, 6, 15));
        // Person 3 loses its department and person 2 is rewritten, so on a server that moves
        // updated rows the storage order differs from ID order. Policy 3 goes to person 4; policy
        // 1 is then updated for the same reason.
        addPerson(1, QStringLiteral("甲"), 2);
        addPerson(2, QStringLiteral("乙"), 1);
        addPerson(3, QStringLiteral("丙"), 1);
        addPerson(4, QStringLiteral("丁"), 1);
        addPerson(5, QStringLiteral("戊"), 1);
        exec(QStringLiteral("UPDATE MIRTPEOPLE SET BM=NULL WHERE ID=3"));
        exec(QStringLiteral("UPDATE MIRTPEOPLE SET XM='乙' WHERE ID=2"));
        for (int id = 1; id <= 3; ++id)
            addPolicy(id, id == 3 ? 4 : id, QStringLiteral("A-%1").arg(id), 2024);
        exec(QStringLiteral("UPDATE BXQK SET CB_JE=600 WHERE ID=1"));
        MsgBoxRecorder rec;
        frmBxqk* w = openList();
        QVERIFY(w);
        QStringList keys;
        // Stops at the first blank row; listed IDs must come out as A-1, A-2, A-3 in number order.
        for (int r = 1; r < w->Grid_Bxqk->Rows() && !w->Grid_Bxqk->getCellText(r, 1).isEmpty(); ++r)
            keys << w->Grid_Bxqk->getCellText(r, 1);
        QCOMPARE(keys, (QStringList{"1", "2", "3"}));

        withDialog(w, rec, QStringLiteral("2024"), [&](frmBxqkDetail* d) {
            QStringList people;
            for (int i = 0; i < d->lstPeople->count(); ++i)
                people << d->lstPeople->item(i)->text().left(1);
            QCOMPARE(people, (QStringList{"丙", "乙", "丁", "戊", "甲"}));
            // Closes the dialog so withDialog's click returns.
            ModalDriver::click(d, QStringLiteral("cmdExit"));
        });
        QCOMPARE(rec.count(), 0);
    }

    void yearAnswers_data() { TestSupport::addEngineRows(); }
    void yearAnswers() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        Today today(QDate(2024, 6, 15));
        MsgBoxRecorder rec;
        frmBxqk* w = openList();
        QVERIFY(w);
        const QString range = QStringLiteral("输入年份区间为2000到2024");
        // Each case gives an answer, the year the dialog must open with (0 means it must not
        // open), and the message expected, if any.
        const struct {
            const char* answer; // nullptr: Cancel
            int year;           // the dialog's year; 0 none
            QString message;
        } cases[] = {
            {"2005abc", 2005, {}}, {" 2024.4", 2024, {}}, {"2000", 2000, {}}, {"abc", 0, {}},
            {"", 0, {}},           {nullptr, 0, {}},      {"0", 0, {}},       {"1999", 0, range},
            {"2025", 0, range},    {"-5", 0, range},
        };
        for (const auto& c : cases) {
            rec.clear();
            // Taken before the click so that each click is shown to ask for the year exactly once.
            const int asked = int(rec.inputs().size());
            if (c.answer) rec.answerInput(QString::fromUtf8(c.answer));
            // Exits any dialog that opens at once, so the loop can go on to the next case.
            ModalDriver driver([](QWidget* dlg) { ModalDriver::click(dlg, QStringLiteral("cmdExit")); });
            QVERIFY(ModalDriver::click(w, QStringLiteral("strNew")));
            QCOMPARE(rec.inputs().size(), asked + 1);
            QCOMPARE(rec.inputs().last().text, QStringLiteral("请要输入保险单的年份"));
            QCOMPARE(rec.inputs().last().title, QStringLiteral("年份输入"));
            QCOMPARE(driver.shown().size(), c.year ? 1 : 0);
            if (c.year) QCOMPARE(frmBxqkDetail::CurrentYear(), c.year);
            QCOMPARE(texts(rec), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        }
    }

    void dialogChecksAndSaves_data() { TestSupport::addEngineRows(); }
    void dialogChecksAndSaves() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        // A leap day, so the default date in a 2023 dialog has to move to 28 February.
        Today today(QDate(2024, 2, 29));
        addPerson(1, QStringLiteral("张三"), 3);
        addPerson(2, QStringLiteral("王小明"), 1, 0, 0);
        addPerson(3, QStringLiteral("欧阳娜娜子"), 4);
        addPerson(4, QStringLiteral("王"), 2);
        addPerson(5, QStringLiteral("李四"), 1, 0, 1, 1); // deleted: not offered
        addPolicy(1, 4, QStringLiteral("A-1"), 2024);
        // Policy 2 has an empty number, so the empty number box also counts as a number in use.
        addPolicy(2, 99, QStringLiteral(""), 2010); // an empty number, so that every check can fail at once
        MsgBoxRecorder rec;
        frmBxqk* w = openList();
        QVERIFY(w);

        withDialog(w, rec, QStringLiteral("2023"), [&](frmBxqkDetail* d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("保险情况,年度(2023)"));
            // Today is 29 February; the policy year has no such day.
            QCOMPARE(d->dt_cbDate->date(), QDate(2023, 2, 28));
            QCOMPARE(d->txtCbje->text(), QStringLiteral("500"));
            QCOMPARE(d->cmbDepartment->TEXT(), QStringLiteral("全部人员"));
            QStringList people;
            for (int i = 0; i < d->lstPeople->count(); ++i)
                people << d->lstPeople->item(i)->text();
            // Ordered by department: 王小明 (BM 1), 王 (BM 2), 张三 (BM 3), 欧阳娜娜子 (BM 4). 李四 is left out
            // because of YXX 1.
            QCOMPARE(people, (QStringList{"王小明    残疾", "王健康", "张三      健康", "欧阳娜娜子健康"}));
            // Index 3 selects 一车间, where only 张三 works; index 0 puts back all people.
            d->cmbDepartment->SelectItem(3); // 一车间
            QCOMPARE(d->lstPeople->count(), 1);
            d->cmbDepartment->SelectItem(0);

            // Every check fails: one message, in order, the last two on one line.
            d->txtCbje->setText(QStringLiteral("0.5"));
            d->dt_cbDate->setDate(QDate(2022, 12, 31));
            save(d);
            QCOMPARE(
                texts(rec),
                QStringList{QStringLiteral(
                    "请先选择人员！\r\n保单编号不能为空！\r\n参保种类不能为空！\r\n保险公司不能为空！\r\n"
                    "参保金额不能小于1元！\r\n参保日期输入有误！保险单号已经存在！")});
            QCOMPARE(rec.messages().at(0).icon, int(Platform::MsgInformation));

            // A number of another year's policy is refused for a new one.
            rec.clear();
            pickPerson(d, QStringLiteral("张三"));
            QVERIFY(frmBxqkDetail::IsNew());
            // A-1 is a 2024 policy and this dialog is for 2023. The padded " A-1 " is still
            // refused, so numbers are compared trimmed and across years. The amount "12ab" is
            // stored as 12 later.
            fillPolicy(d, QStringLiteral(" A-1 "), QStringLiteral("12ab"));
            save(d);
            QCOMPARE(texts(rec), QStringList{kTaken});

            // Insert, change the number, save twice more: one policy, updated.
            rec.clear();
            d->txtBdbh->setText(QStringLiteral(" C-1 "));
            save(d);
            // After the insert the dialog edits that policy, so the next two saves update it
            // instead of adding a second row.
            QVERIFY(!frmBxqkDetail::IsNew());
            d->txtBdbh->setText(QStringLiteral("C-2"));
            save(d);
            save(d);
            QCOMPARE(texts(rec), (QStringList{kSaved, kChanged, kChanged}));
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BXQK WHERE RY_ID=1")), 1);
            QCOMPARE(
                rows(QStringLiteral("SELECT BD_BH,CB_ZL,CB_YEAR,CB_JE,CB_COMPANY FROM BXQK WHERE RY_ID=1")),
                QStringList{QStringLiteral("C-2|1|2023|12|1")});
            // The inserted policy got ID 3, after the seeded IDs 1 and 2.
            QCOMPARE(frmBxqkDetail::CurrentId(), 3);

            // An existing policy may not take another policy's number.
            rec.clear();
            d->txtBdbh->setText(QStringLiteral("A-1"));
            save(d);
            QCOMPARE(texts(rec), QStringList{kTaken});

            // A person without a policy keeps kind, insurer, date and amount; going back loads the policy.
            pickPerson(d, QStringLiteral("王小明"));
            QVERIFY(frmBxqkDetail::IsNew());
            QCOMPARE(d->txtBdbh->text(), QString());
            QCOMPARE(d->txtCbje->text(), QStringLiteral("12ab"));
            QCOMPARE(d->cmbCbZl->HiddenValue().toInt(), 1);
            pickPerson(d, QStringLiteral("张三"));
            QCOMPARE(d->txtBdbh->text(), QStringLiteral("C-2"));
            QCOMPARE(d->txtCbje->text(), QStringLiteral("12"));
            QCOMPARE(d->dt_cbDate->date(), QDate(2023, 7, 1));
            // PreBxdh holds the number loaded with the policy, "C-2" here, not what is typed.
            QCOMPARE(frmBxqkDetail::PreBxdh(), QStringLiteral("C-2"));

            // A stored amount longer than the box takes is shown and saved whole.
            addPolicy(5, 4, QStringLiteral("W-1"), 2023, 1234.5);
            rec.clear();
            pickPerson(d, QStringLiteral("王健康"));
            QCOMPARE(d->txtCbje->text(), QStringLiteral("1234.5"));
            save(d);
            QCOMPARE(texts(rec), QStringList{kChanged});
            QCOMPARE(rows(QStringLiteral("SELECT CB_JE FROM BXQK WHERE ID=5")), QStringList{"1234.5"});
            ModalDriver::click(d, QStringLiteral("cmdExit"));
        });
        // The list shows this year again.
        QCOMPARE(gridRows(w).size(), 1);
    }

    // Choosing the selected person again reloads the stored policy, typed changes dropped; a stored policy
    // without a date shows none, and a save then asks for it instead of writing another person's date.
    void choosingAPersonLoadsTheStoredPolicy_data() { TestSupport::addEngineRows(); }
    void choosingAPersonLoadsTheStoredPolicy() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        Today today(QDate(2024, 6, 15));
        addPerson(1, QStringLiteral("张三"));
        addPerson(2, QStringLiteral("李四"));
        addPerson(3, QStringLiteral("王五"));
        addPolicy(1, 1, QStringLiteral("P-1"), 2024, 800);
        addPolicy(2, 2, QStringLiteral("P-2"), 2024);
        exec(QStringLiteral("UPDATE BXQK SET CB_DATE=NULL WHERE ID=2"));
        MsgBoxRecorder rec;
        frmBxqk* w = openList();
        QVERIFY(w);
        withDialog(w, rec, QStringLiteral("2024"), [&](frmBxqkDetail* d) {
            // A real mouse click, because setCurrentRow on the row that is already current emits
            // no change. The reload on a repeated choice must come from the click itself.
            auto click = [d](const QString& name) {
                const QList<QListWidgetItem*> items = d->lstPeople->findItems(name, Qt::MatchStartsWith);
                QCOMPARE(items.size(), 1);
                QTest::mouseClick(d->lstPeople->viewport(), Qt::LeftButton, {},
                                  d->lstPeople->visualItemRect(items.first()).center());
                QCOMPARE(d->lstPeople->currentItem(), items.first());
            };
            click(QStringLiteral("张三"));
            QCOMPARE(d->txtBdbh->text(), QStringLiteral("P-1"));
            d->txtBdbh->setText(QStringLiteral("typed"));
            d->txtCbje->setText(QStringLiteral("9"));
            d->dt_cbDate->setDate(QDate(2024, 9, 9));
            click(QStringLiteral("张三"));
            QCOMPARE(d->txtBdbh->text(), QStringLiteral("P-1"));
            QCOMPARE(d->txtCbje->text(), QStringLiteral("800"));
            // The typed number, amount and date are dropped; the stored policy's 1 March date
            // comes back.
            QCOMPARE(d->dt_cbDate->value(), QDate(2024, 3, 1));
            QVERIFY(!frmBxqkDetail::IsNew());
            // Without a policy: the typed number goes again, the dialog stays on a new policy.
            click(QStringLiteral("王五"));
            d->txtBdbh->setText(QStringLiteral("typed"));
            click(QStringLiteral("王五"));
            QCOMPARE(d->txtBdbh->text(), QString());
            QVERIFY(frmBxqkDetail::IsNew());

            click(QStringLiteral("张三"));
            // 张三 first puts a date in the box, so 李四's missing date must clear it rather than
            // leave 张三's date behind.
            click(QStringLiteral("李四"));
            QCOMPARE(d->txtBdbh->text(), QStringLiteral("P-2"));
            QVERIFY(d->dt_cbDate->isEmpty());
            const QStringList before = policies();
            rec.clear();
            // The empty date stops the save, so the table is unchanged.
            save(d);
            QCOMPARE(texts(rec), QStringList{QStringLiteral("参保日期输入有误！")});
            QCOMPARE(policies(), before);
            ModalDriver::click(d, QStringLiteral("cmdExit"));
        });
    }

    void numbersAreStoredAndFoundExactly_data() { TestSupport::addEngineRows(); }
    void numbersAreStoredAndFoundExactly() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        Today today(QDate(2024, 6, 15));
        // Quotes, an SQL-like text, a backslash and a percent sign must be stored and compared as
        // plain text on both engines.
        const QStringList numbers{QStringLiteral("O'B'1"), QStringLiteral("'; DELETE FROM BXQK; --"),
                                  QStringLiteral("C:\\x\\'"), QStringLiteral("50%")};
        for (int i = 0; i < numbers.size(); ++i)
            addPerson(i + 1, QStringLiteral("人员%1").arg(i + 1));
        addPerson(9, QStringLiteral("最后"));
        MsgBoxRecorder rec;
        frmBxqk* w = openList();
        QVERIFY(w);
        withDialog(w, rec, QStringLiteral("2024"), [&](frmBxqkDetail* d) {
            for (int i = 0; i < numbers.size(); ++i) {
                pickPerson(d, QStringLiteral("人员%1").arg(i + 1));
                fillPolicy(d, numbers.at(i));
                save(d);
            }
            // Four persons, four inserts.
            QCOMPARE(texts(rec), QStringList(numbers.size(), kSaved));
            // Each is found again exactly: the same number is refused, a pattern-like one is not matched.
            rec.clear();
            pickPerson(d, QStringLiteral("最后"));
            for (const QString& n : numbers) {
                d->txtBdbh->setText(n);
                save(d);
            }
            d->txtBdbh->setText(QStringLiteral("5%"));
            // "5%" must not match "50%" as a pattern; the save succeeds, giving four refusals and
            // one insert.
            save(d);
            ModalDriver::click(d, QStringLiteral("cmdExit"));
        });
        QCOMPARE(texts(rec), QStringList(numbers.size(), kTaken) << kSaved);
        QStringList stored = rows(QStringLiteral("SELECT BD_BH FROM BXQK"));
        QStringList expected = numbers;
        expected << QStringLiteral("5%");
        expected.sort();
        QCOMPARE(stored, expected);
        QStringList shown;
        for (const QString& row : gridRows(w))
            shown << row.section('|', 3, 3);
        shown.sort();
        QCOMPARE(shown, expected);
    }

    void keysAndFailuresKeepTheInput_data() { TestSupport::addEngineRows(); }
    void keysAndFailuresKeepTheInput() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        Today today(QDate(2024, 6, 15));
        addPerson(1, QStringLiteral("张三"));
        addPerson(2, QStringLiteral("李四"));
        addPerson(3, QStringLiteral("王五"));
        addPolicy(1, 2, QStringLiteral("X"), 2024);
        MsgBoxRecorder rec;
        frmBxqk* w = openList();
        QVERIFY(w);
        const QString failed = QStringLiteral("保存数据失败,失败原因");
        withDialog(w, rec, QStringLiteral("2024"), [&](frmBxqkDetail* d) {
            // A policy of the same person and year written behind the dialog.
            pickPerson(d, QStringLiteral("张三"));
            fillPolicy(d, QStringLiteral("P-1"));
            // Written after the form was filled: the save must notice that 张三 already has a 2024
            // policy and keep the typed number.
            addPolicy(2, 1, QStringLiteral("P-0"), 2024);
            save(d);
            QCOMPARE(rec.count(), 1);
            QCOMPARE(rec.lastText(), QStringLiteral("人员（张三）2024年度的保单已经存在！"));
            QCOMPARE(d->txtBdbh->text(), QStringLiteral("P-1"));

            // The loaded number handed to another policy behind the dialog.
            rec.clear();
            pickPerson(d, QStringLiteral("李四"));
            QCOMPARE(d->txtBdbh->text(), QStringLiteral("X"));
            // Policy 1 loses the loaded number X, and a 2023 policy takes it. The save must refuse
            // this instead of writing, leaving policy 1 at Y.
            exec(QStringLiteral("UPDATE BXQK SET BD_BH='Y' WHERE ID=1"));
            addPolicy(3, 3, QStringLiteral("X"), 2023);
            save(d);
            QCOMPARE(rec.count(), 1);
            QCOMPARE(rec.lastText(), QStringLiteral("保单（X）的“保单编号”在打开之后已被其他操作员修改，"
                                                    "您所做的更改未保存，请关闭窗口后重新打开！"));
            QCOMPARE(rows(QStringLiteral("SELECT BD_BH FROM BXQK WHERE ID=1")), QStringList{"Y"});

            // A refused insert writes nothing and keeps the input.
            rec.clear();
            // Removes 张三's policy so the next save is an insert, which the trigger then refuses.
            exec(QStringLiteral("DELETE FROM BXQK WHERE ID=2"));
            refuseWrites(QStringLiteral("BXQK"), QStringLiteral("INSERT"));
            pickPerson(d, QStringLiteral("张三"));
            fillPolicy(d, QStringLiteral("P-2"));
            save(d);
            QCOMPARE(rec.count(), 1);
            // The error number after the text, the database's reason on the next line.
            QVERIFY2(QRegularExpression(QStringLiteral("\\A") + failed +
                                        QStringLiteral("错误号:-?[0-9]+\n.*refused by test"))
                         .match(rec.lastText())
                         .hasMatch(),
                     qPrintable(rec.lastText()));
            // The dialog stays on a new policy with the typed number kept, and no row is written.
            QVERIFY(frmBxqkDetail::IsNew());
            QCOMPARE(d->txtBdbh->text(), QStringLiteral("P-2"));
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM BXQK WHERE RY_ID=1")), 0);
            ModalDriver::click(d, QStringLiteral("cmdExit"));
        });
    }
};

// QTEST_MAIN supplies main and runs the slots. The moc include is needed because this Q_OBJECT
// class is declared in the .cpp file.
QTEST_MAIN(tst_bxqk)
#include "tst_bxqk.moc"
