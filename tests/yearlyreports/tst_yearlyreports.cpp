/*
 * Qt Test cases for the yearly reports: the year dialog frmReportYearSelect, the month-end
 * counting functions, and frmPreview's four builders (per-month salary and attendance, headcount
 * changes, yearly salary and attendance, insurance), most of them run on SQLite and PostgreSQL.
 * Each slot first builds a Fixture, which fixes today at 20 May 2026, copies the report templates
 * into the session's home, gives 2026 its twelve periods, empties the person, salary and insurance
 * tables and resets both forms' static state. The helpers person, gzkq and setMonth then insert
 * the rows a case needs. A builder is called directly, and its sheet is read back cell by cell
 * through rowText and SheetGetText.
 */
#include "RightsFixture.h"
#include "reports/frmPreview.h"
#include "reports/frmReportYearSelect.h"
#include "reports/mdlTotalExportReport.h"
#include "shell/mdlCodesMap.h"
#include "shell/mdlDefineValue.h"

#include "sheet/SheetView.h"
#include "ui/Behaviours.h"
#include "ui/Clock.h"
#include "ui/MsgBox.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

using namespace MirtManage;
using namespace RightsFixture;
using Platform::MsgBoxRecorder;

namespace {
// Leaving date for people still employed: month-end counting keeps those who leave after the
// month's end, which this date is for every month tested.
const QDate kOnBooks(2999, 12, 12);

// Today is 20 May 2026; 2026 has the months of the template year, 2003 is a past year.
struct Fixture : Session {
    // The fixed clock makes 2026 the current year with May as its last month; cases treat 2003 as
    // a complete past year and 1999 as a year without periods.
    explicit Fixture(int kind) : Session(kind) {
        Platform::setFixedNow(QDateTime(QDate(2026, 5, 20), QTime(10, 0)));
        intStartYear = 2010; // the typed 2005 lies below the stepper
        QDir().mkpath(home.file(QStringLiteral("report")));
        // The builders open their templates from the home's report folder; the templates case
        // reads the delivered copies instead.
        for (const char* t : {"gzczfyhz.cll", "ydrsbdhz.cll", "ydgzcqhz.cll", "bxqk.cll"})
            QFile::copy(TestSupport::deliveredDir() + QStringLiteral("/report/") + QLatin1String(t),
                        home.file(QStringLiteral("report/") + QLatin1String(t)));
        // Only 2026 gets periods here; cases on 2003 delete some of its periods to provoke the
        // incomplete-year error.
        for (int m = 1; m <= 12; ++m)
            addMonth(2026, m);
        // Emptied so each case sees only the rows it inserts.
        exec(QStringLiteral("DELETE FROM MIRTPEOPLE"));
        exec(QStringLiteral("DELETE FROM GZKQ"));
        exec(QStringLiteral("DELETE FROM BXQK"));
        // The forms' static year, module, filter and type are cleared so values from an earlier
        // case don't carry over.
        Platform::formState<frmPreview>() = {};
        Platform::formState<frmReportYearSelect>() = {};
    }
    ~Fixture() { Platform::setFixedNow(QDateTime()); }

    static void addMonth(int year, int m) {
        // A period ends the day before the next month's first: for February 2026, 2026-03-01 minus
        // one day is 2026-02-28. 24 required days a month make 288 for a year, the figure
        // salarySummary expects.
        const QDate first(year, m, 1);
        exec(QStringLiteral("INSERT INTO MONTHDATE (YD,YF,KSRQ,JSRQ,YCQ) VALUES (?,?,?,?,24)"),
             {year, m, first, first.addMonths(1).addDays(-1)});
    }
};

// A person record: department, health (1 healthy, 0 disabled), entry and leaving, deleted flag.
void person(int id, int bm, int jkcj, const QDate& in, const QDate& out = kOnBooks, int yxx = 0,
            int ryzt = 0) {
    // RYLX is always 0, and the name is 人员 followed by the id, which the sheets show in column 2.
    exec(QStringLiteral(
             "INSERT INTO MIRTPEOPLE (ID,XM,BM,JKCJ,RYLX,JCRQ,LCRQ,YXX,RYZT) VALUES (?,?,?,?,0,?,?,?,?)"),
         {id, QStringLiteral("人员%1").arg(id), bm, jkcj, in, out, yxx, ryzt});
}

// A salary row with the same salary and actual days in every month (a Null value for -1).
void gzkq(int id, int year, double money, double days) {
    // Columns, marks and params grow in the same order, MONEYm then SJCQm for m = 1..12, so
    // gzkq(2, 2003, 0, -1) binds 0 and Null for every month.
    QString cols = QStringLiteral("PEOPLEID,MONEYYEAR");
    QString marks = QStringLiteral("?,?");
    QVariantList params{id, year};
    for (int m = 1; m <= 12; ++m) {
        cols += QStringLiteral(",MONEY%1,SJCQ%1").arg(m);
        marks += QStringLiteral(",?,?");
        params << (money < 0 ? QVariant() : QVariant(money)) << (days < 0 ? QVariant() : QVariant(days));
    }
    exec(QStringLiteral("INSERT INTO GZKQ (") + cols + QStringLiteral(") VALUES (") + marks +
             QLatin1Char(')'),
         params);
}

void setMonth(int id, int year, int m, double money, double days) {
    // Both %1 take the month, so month 4 sets MONEY4 and SJCQ4; the row must already exist from
    // gzkq.
    exec(QStringLiteral("UPDATE GZKQ SET MONEY%1=?,SJCQ%1=? WHERE PEOPLEID=? AND MONEYYEAR=?").arg(m),
         {money, days, id, year});
}

// Texts of a row, columns c1..c2, joined by "|".
QString rowText(const Platform::SheetView* v, int r, int c1, int c2) {
    // Empty cells still add a field, so four empty columns read as "|||".
    QStringList out;
    for (int c = c1; c <= c2; ++c)
        out << v->SheetGetText(c, r);
    return out.join(QLatin1Char('|'));
}

frmPreview* preview() {
    return Platform::form<frmPreview>();
}
} // namespace

class tst_yearlyreports : public QObject {
    Q_OBJECT

private slots:
    // --- the dialog ---

    void dialogByType_data() {
        // Type 0 opens no report; 1 is the per-month summary, 2 the yearly salary and attendance,
        // 3 insurance and 4 headcount changes, as the module names below show.
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("yearDown"); // twips the year row moved
        QTest::addColumn<bool>("filter");
        QTest::addColumn<bool>("range");
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("title");
        QTest::newRow("0") << 0 << 400 << false << false << QString() << QString();
        QTest::newRow("1") << 1 << 0 << true << true << "2026工资出勤分月汇总表"
                           << "2026年度1月-12月 职工出勤及工资分月汇总表";
        QTest::newRow("2") << 2 << 400 << false << false << "2026年度工资出勤汇总表"
                           << "2026年度 职工工资、出勤汇总表";
        QTest::newRow("3") << 3 << 200 << true << false << "2026参保情况表"
                           << "2026年度 残疾职工参保情况表";
        QTest::newRow("4") << 4 << 400 << false << false << "2026年度人事变动汇总表"
                           << "2026年度 职工人事变动汇总表";
    }
    void dialogByType() {
        QFETCH(int, type);
        QFETCH(int, yearDown);
        QFETCH(bool, filter);
        QFETCH(bool, range);
        QFETCH(QString, module);
        QFETCH(QString, title);
        Fixture s(Platform::DbSqlite);
        // Seeded with 7 so the later check can tell whether pressing OK wrote the filter.
        frmPreview::setJkcj(7);
        frmReportYearSelect::setPrintReportType(type);
        auto* w = Platform::form<frmReportYearSelect>();
        w->fnInitForm();
        using Platform::isOwnVisible;
        using Platform::twips;
        // The box starts at the fixed clock's year, and the stepper spans intStartYear to that
        // year.
        QCOMPARE(w->txtYear->text(), QStringLiteral("2026"));
        QCOMPARE(w->UpDown1->minimum(), 2010);
        QCOMPARE(w->UpDown1->maximum(), 2026);
        // Label, box and stepper move down by the row's yearDown; type 1 keeps them at the top,
        // above its month range.
        QCOMPARE(w->Label1->y(), twips(240 + yearDown));
        QCOMPARE(w->txtYear->y(), twips(210 + yearDown));
        QCOMPARE(w->UpDown1->y(), twips(180 + yearDown));
        QCOMPARE(isOwnVisible(w->cmbJkcj), filter);
        QCOMPARE(isOwnVisible(w->Label6), filter);
        QCOMPARE(isOwnVisible(w->cmbGzKq), range);
        QCOMPARE(isOwnVisible(w->Label2), range);
        QCOMPARE(isOwnVisible(w->Frame1), range);
        // Type 1 is taller to make room for its month range frame.
        QCOMPARE(w->height(), twips(type == 1 ? 2250 : 1875));
        // In the insurance layout the health combo moves down by 200 along with the year row.
        if (filter) QCOMPARE(w->cmbJkcj->y(), twips(630 + (type == 3 ? 200 : 0)));
        if (range) {
            QCOMPARE(w->cmbMinMonth->currentText(), QStringLiteral("1月"));
            QCOMPARE(w->cmbMaxMonth->currentText(), QStringLiteral("12月"));
            QCOMPARE(w->cmbGzKq->currentText(), QStringLiteral("全部"));
            QCOMPARE(w->cmbJkcj->currentText(), QStringLiteral("全部"));
        }
        // The stepper writes the box and stops at its bounds.
        w->UpDown1->stepBy(1);
        QCOMPARE(w->txtYear->text(), QStringLiteral("2026"));
        w->UpDown1->stepBy(-2);
        QCOMPARE(w->txtYear->text(), QStringLiteral("2024"));
        // Restored so the preview is built for 2026.
        w->txtYear->setText(QStringLiteral("2026"));

        // Index 2 becomes Jkcj 2, the disabled-staff filter.
        if (type == 3) w->cmbJkcj->setCurrentIndex(2);
        MsgBoxRecorder msgs;
        Platform::ModalDriver driver;
        w->cmdOK->click();
        // OK unloads the dialog for every type, including 0, which opens nothing.
        QVERIFY(!Platform::isLoaded<frmReportYearSelect>());
        if (type == 0) {
            QVERIFY(driver.shown().isEmpty());
            QCOMPARE(frmPreview::CurrentModule(), QString());
            return;
        }
        QCOMPARE(driver.shown(), QStringList{QStringLiteral("MirtManage::frmPreview")});
        QCOMPARE(frmPreview::CurrentYear(), QStringLiteral("2026"));
        QCOMPARE(frmPreview::CurrentModule(), module);
        QCOMPARE(frmPreview::Jkcj(), type == 3 ? 2 : 7); // only the insurance report sets it
        // The built sheet's title cell shows the year and the report kind.
        QCOMPARE(preview()->Cell1->SheetGetText(1, 1), title);
        QCOMPARE(msgs.count(), 0);
    }

    void dialogTypedYears_data() {
        QTest::addColumn<QString>("year");
        QTest::addColumn<bool>("taken");
        QTest::newRow("2005") << "2005" << true; // outside the stepper's range, still used
        QTest::newRow("205") << "205" << false;
        QTest::newRow("20a5") << "20a5" << false;
        QTest::newRow("empty") << "" << false;
    }
    // The typed text is checked only for being four digits: three digits, a letter or an empty box
    // each raise the same information message and keep the dialog open, with no module set.
    void dialogTypedYears() {
        QFETCH(QString, year);
        QFETCH(bool, taken);
        Fixture s(Platform::DbSqlite);
        // Type 3 with the combo left at 全部 titles the sheet 全体职工.
        frmReportYearSelect::setPrintReportType(3);
        auto* w = Platform::form<frmReportYearSelect>();
        w->fnInitForm();
        w->txtYear->setText(year);
        MsgBoxRecorder msgs;
        Platform::ModalDriver driver;
        w->cmdOK->click();
        if (taken) {
            QCOMPARE(msgs.count(), 0);
            QCOMPARE(frmPreview::CurrentYear(), year);
            QCOMPARE(preview()->Cell1->SheetGetText(1, 1), year + QStringLiteral("年度 全体职工参保情况表"));
            QCOMPARE(driver.shown().size(), 1);
        } else {
            QCOMPARE(msgs.count(), 1);
            QCOMPARE(msgs.messages().first().text, QStringLiteral("请输入四位数字的年度！"));
            QCOMPARE(msgs.messages().first().icon, int(Platform::MsgInformation));
            QCOMPARE(msgs.messages().first().title, QStringLiteral("提示信息"));
            QVERIFY(driver.shown().isEmpty());
            QVERIFY(Platform::isLoaded<frmReportYearSelect>());
            QCOMPARE(frmPreview::CurrentModule(), QString());
        }
    }

    // --- the counting queries ---

    void monthEndCounting_data() { TestSupport::addEngineRows(); }
    // A month end counts people not deleted who entered on or before it and leave after it: person
    // 2, leaving on 30 April, is gone at April's end, and person 4, leaving on 15 August, is gone
    // at August's end.
    void monthEndCounting() {
        MIRT_FETCH_ENGINE(kind);
        Fixture s(kind);
        person(1, 1, 1, QDate(2003, 5, 31));                    // enters on May's end: counts in May
        person(2, 1, 0, QDate(2002, 1, 1), QDate(2003, 4, 30)); // leaves on April's end: counts to March
        person(3, 1, 1, QDate(2002, 1, 1), kOnBooks, 1);        // deleted: never
        person(4, 1, 0, QDate(2002, 1, 1), QDate(2003, 8, 15), 0, 2); // left in August: counts to July
        person(5, 1, 1, QDate(2003, 12, 31));                         // enters on the year's end
        try {
            intLastMonth = 12;
            // The return is the sum over the months: person 1 from May to December 8, person 2
            // from January to March 3, person 4 from January to July 7, person 5 in December 1, so
            // 19.
            QCOMPARE(fnFillMonthCounts(QStringLiteral("all"), 2003), 8 + 3 + 7 + 1);
            // Index 0 is unused; January has persons 2 and 4, April only 4, August to November
            // only 1, December 1 and 5.
            const int expected[13] = {0, 2, 2, 2, 1, 2, 2, 2, 1, 1, 1, 1, 2};
            for (int m = 1; m <= 12; ++m)
                QVERIFY2(intMonthCount[m] == expected[m], qPrintable(QString::number(m)));
            QCOMPARE(strMonthEnd[2], QStringLiteral("2003-02-28"));
            // Only persons 1 and 5, both healthy, are on the books at year end, so "cj" finds none
            // and "jk" finds both.
            QCOMPARE(fnCountAtYearEnd(QStringLiteral("all"), 2003), 2);
            QCOMPARE(fnCountAtYearEnd(QStringLiteral("cj"), 2003), 0);
            QCOMPARE(fnCountAtYearEnd(QStringLiteral("jk"), 2003), 2);

            intLastMonth = 5;
            // With intLastMonth 5 only January to May are counted, for disabled persons 2 and 4:
            // 2, 2, 2, 1 and 1 make 8; the later months are reset to 0.
            QCOMPARE(fnFillMonthCounts(QStringLiteral("cj"), 2003), 2 + 2 + 2 + 1 + 1);
            for (int m = 6; m <= 12; ++m)
                QCOMPARE(intMonthCount[m], 0);
        } catch (const Platform::DbError& e) {
            // A database error becomes a test failure carrying its text.
            QFAIL(qPrintable(e.description()));
        }
        // A year missing a month it needs.
        exec(QStringLiteral("DELETE FROM MONTHDATE WHERE YD=2003 AND YF=3"));
        // The counting and the required-days sum must both refuse a year with a missing period,
        // raising DbError with the same text.
        for (auto call : std::initializer_list<std::function<void()>>{
                 [] { fnFillMonthCounts(QStringLiteral("all"), 2003); }, [] { fnSumYearYcq(2003); }}) {
            try {
                call();
                QFAIL("no error");
            } catch (const Platform::DbError& e) {
                QCOMPARE(e.description(), QStringLiteral("2003年的月份设置不完整"));
            }
        }
        intLastMonth = 2; // months before the gap still count
        MIRT_NOTHROW(fnFillMonthCounts(QStringLiteral("all"), 2003));
        QCOMPARE(TestSupport::errorOf([] { fnGetYearEndDate(1999); }), -1);
    }

    // --- per-month salary and attendance ---

    void perMonthSummary_data() {
        QTest::addColumn<int>("kind");
        // g selects the layout: 0 gives each person an attendance row and a salary row, 1 gives
        // salary only, 2 attendance only.
        QTest::addColumn<int>("g");
        QTest::addColumn<QStringList>("rows"); // rows 4.., "column=text" of the filled cells
        for (int kind : {int(Platform::DbSqlite), int(Platform::DbPostgres)}) {
            const char* n = kind == Platform::DbSqlite ? "sqlite" : "postgres";
            // Department 1 first: person 2 with 21.5 days in March and no salary, then person 4 with 100 a
            // month and 20 days. Person 1: 100 a month and 20 days, 150 in April.
            QTest::newRow(qPrintable(QStringLiteral("%1 both").arg(n)))
                << kind << 0
                << QStringList{"1=1;2=人员2;5=21.5;16=21.5",       "",
                               "1=2;2=人员4;5=20;6=20;7=20;16=60", "5=100;6=100;7=100;15=300;17=100",
                               "1=3;2=人员1;5=20;6=20;7=20;16=60", "5=100;6=150;7=100;15=350;17=116.7"};
            // One row per person: cells 5 to 7 hold March to May, column 15 the total and 16 the
            // average, where 350 / 3 shows as 116.7; person 2's zero salary leaves every cell
            // blank.
            QTest::newRow(qPrintable(QStringLiteral("%1 salary").arg(n)))
                << kind << 1
                << QStringList{"1=1;2=人员2", "1=2;2=人员4;5=100;6=100;7=100;15=300;16=100",
                               "1=3;2=人员1;5=100;6=150;7=100;15=350;16=116.7"};
            // Attendance alone puts its total in column 15 and has no average column.
            QTest::newRow(qPrintable(QStringLiteral("%1 attendance").arg(n)))
                << kind << 2
                << QStringList{"1=1;2=人员2;5=21.5;15=21.5", "1=2;2=人员4;5=20;6=20;7=20;15=60",
                               "1=3;2=人员1;5=20;6=20;7=20;15=60"};
        }
    }
    // A person is listed when entry is on or before the range's last day and leaving is after its
    // first: leaving on 2 March is listed, on 1 March not. Values come from GZKQ whatever the
    // dates, so person 4 shows March and April although entering on 31 May.
    void perMonthSummary() {
        QFETCH(int, kind);
        QFETCH(int, g);
        QFETCH(QStringList, rows);
        MIRT_REQUIRE_ENGINE(kind);
        Fixture s(kind);
        person(1, 2, 1, QDate(2003, 3, 1));                    // enters on March's start: listed
        person(2, 1, 0, QDate(2002, 1, 1), QDate(2003, 3, 2)); // leaves after March's start: listed
        person(3, 1, 1, QDate(2002, 1, 1), QDate(2003, 3, 1)); // left on March's start: not listed
        person(4, 1, 1, QDate(2003, 5, 31));                   // entered on May's end: listed
        person(5, 1, 1, QDate(2002, 1, 1), kOnBooks, 1);       // deleted
        gzkq(1, 2003, 100, 20);
        setMonth(1, 2003, 4, 150, 20);
        gzkq(2, 2003, 0, -1);
        setMonth(2, 2003, 3, 0, 21.5);
        setMonth(2, 2003, 8, 0, 3); // outside the range: in no total
        for (int id : {3, 4, 5})
            gzkq(id, 2003, 100, 20);
        frmPreview::setCurrentYear(QStringLiteral("2003"));
        MsgBoxRecorder msgs;
        // Months 3 to 5, health filter 0 for all staff, layout g.
        QVERIFY(preview()->fnGzCzFyhz(3, 5, 0, g));
        QCOMPARE(msgs.count(), 0);
        const Platform::SheetView* v = preview()->Cell1;
        QStringList got, want;
        for (int i = 0; i <= rows.size(); ++i) { // and the row after the list
            // 17 blanks, one per template column; a cell written "c=text" fills index c-1.
            QStringList cells(17);
            if (i < rows.size())
                for (const QString& cell : rows.at(i).split(QLatin1Char(';'), Qt::SkipEmptyParts))
                    cells[cell.section(QLatin1Char('='), 0, 0).toInt() - 1] =
                        cell.section(QLatin1Char('='), 1);
            want << cells.join(QLatin1Char('|'));
            got << rowText(v, 4 + i, 1, 17);
        }
        QCOMPARE(got, want);
        // The layouts drop trailing columns: 17 with both kinds, 16 with salary only, 15 with
        // attendance only.
        QCOMPARE(v->SheetColCount(), g == 0 ? 17 : g == 1 ? 16 : 15);
        QCOMPARE(v->SheetGetText(15, 2), g == 2 ? QStringLiteral("出勤合计") : QStringLiteral("工资合计"));
        QCOMPARE(v->SheetGetText(1, 1), g == 0 ? QStringLiteral("2003年度3月-5月 职工出勤及工资分月汇总表")
                                        : g == 1 ? QStringLiteral("2003年度3月-5月 职工工资分月汇总表")
                                                 : QStringLiteral("2003年度3月-5月 职工出勤分月汇总表"));
        // Serial number and name span a person's two rows.
        QCOMPARE(v->mergeAt(1, 5), g == 0 ? QRect(QPoint(1, 4), QPoint(1, 5)) : QRect(1, 5, 1, 1));
        // The last data row is row 3 plus the listed rows; it is bordered and the row below it is
        // not.
        const int last = 3 + int(rows.size());
        QCOMPARE(v->cell(1, last).borders, int(Platform::SheetEdgeAll));
        QCOMPARE(v->cell(1, last + 1).borders, 0);
        // A handful of persons fits in the template's 21 rows, so the sheet keeps that size.
        QCOMPARE(v->SheetRowCount(), 21);
    }

    // A person without a department is listed first on both engines, in the per-month summary and in the
    // insurance report alike; then by department and record.
    void noDepartmentListedFirst_data() { TestSupport::addEngineRows(); }
    void noDepartmentListedFirst() {
        MIRT_FETCH_ENGINE(kind);
        // Person 1 is in department 2 and persons 2 to 4 in department 1, so once person 3's
        // department is cleared the expected order is 3, 2, 4, 1.
        Fixture s(kind);
        for (int id = 1; id <= 4; ++id) {
            person(id, id == 1 ? 2 : 1, 1, QDate(2002, 1, 1));
            gzkq(id, 2003, 100, 20);
            // Each person also gets a 2003 policy, so the insurance report lists all four.
            exec(QStringLiteral("INSERT INTO BXQK (ID,RY_ID,CB_YEAR) VALUES (?,?,2003)"), {id, id});
        }
        exec(QStringLiteral("UPDATE MIRTPEOPLE SET BM=NULL WHERE ID=3"));
        exec(QStringLiteral("UPDATE MIRTPEOPLE SET XM='人员2' WHERE ID=2"));
        frmPreview::setCurrentYear(QStringLiteral("2003"));
        const Platform::SheetView* v = preview()->Cell1;
        // Names are in column 2; the salary-only per-month sheet starts at row 4, the insurance
        // sheet at row 3.
        auto names = [&](int first) {
            QStringList out;
            for (int r = first; r < first + 4; ++r)
                out << v->SheetGetText(2, r);
            return out;
        };
        const QStringList order{"人员3", "人员2", "人员4", "人员1"};
        MsgBoxRecorder msgs;
        QVERIFY(preview()->fnGzCzFyhz(1, 12, 0, 1));
        QCOMPARE(names(4), order);
        frmPreview::setJkcj(0);
        QVERIFY(preview()->fnCbQk());
        QCOMPARE(names(3), order);
        QCOMPARE(msgs.count(), 0);
    }

    void perMonthSummaryFilterAndPaging_data() {
        QTest::addColumn<int>("g");
        QTest::addColumn<int>("people");
        QTest::addColumn<int>("rowCount");
        // In the two-row layout, 9 persons end on row 21, the template's last, and the sheet keeps
        // 21 rows, while 10 end on row 23 with 23 rows. In the one-row layout, 17 persons end on
        // row 20 with 21 rows, while 18 end on row 21 with 22 rows.
        QTest::newRow("both 9") << 0 << 9 << 21;
        QTest::newRow("both 10") << 0 << 10 << 23;
        QTest::newRow("salary 17") << 1 << 17 << 21;
        QTest::newRow("salary 18") << 1 << 18 << 22;
    }
    void perMonthSummaryFilterAndPaging() {
        QFETCH(int, g);
        QFETCH(int, people);
        QFETCH(int, rowCount);
        Fixture s(Platform::DbSqlite);
        for (int id = 1; id <= people; ++id) {
            person(id, 1, 1, QDate(2002, 1, 1));
            gzkq(id, 2003, 100, 20);
        }
        person(100, 1, 0, QDate(2002, 1, 1)); // disabled, filtered out
        gzkq(100, 2003, 100, 20);
        frmPreview::setCurrentYear(QStringLiteral("2003"));
        // Health filter 1 keeps healthy staff only, which the title then names.
        QVERIFY(preview()->fnGzCzFyhz(1, 12, 1, g));
        const Platform::SheetView* v = preview()->Cell1;
        QCOMPARE(v->SheetRowCount(), rowCount);
        // Data starts on row 4; in the two-row layout the name is on a person's first row and the
        // salary figures on the second.
        const int lastRow = 3 + people * (g == 0 ? 2 : 1);
        QCOMPARE(v->SheetGetText(2, g == 0 ? lastRow - 1 : lastRow), QStringLiteral("人员%1").arg(people));
        // The average is in column 17 in the two-row layout and in 16 with salary only; column 15
        // holds the year's total, 12 months of 100.
        QCOMPARE(v->SheetGetText(g == 0 ? 17 : 16, lastRow), QStringLiteral("100"));
        QCOMPARE(v->SheetGetText(15, lastRow), QStringLiteral("1200"));
        QCOMPARE(v->SheetGetText(2, lastRow + 1), QString());
        QVERIFY(v->SheetGetText(1, 1).contains(QStringLiteral("健康职工")));
    }

    void perMonthSummaryFailures() {
        Fixture s(Platform::DbSqlite);
        person(1, 1, 1, QDate(2002, 1, 1));
        gzkq(1, 2003, 100, 20);
        frmPreview::setCurrentYear(QStringLiteral("2003"));
        MsgBoxRecorder msgs;
        // With the first month after the last nothing is written or divided.
        QVERIFY(preview()->fnGzCzFyhz(6, 5, 0, 0));
        // Row 4 keeps serial number and name followed by 15 blank fields, and row 5 is blank from
        // column 3 to 17.
        QCOMPARE(rowText(preview()->Cell1, 4, 1, 17),
                 QStringLiteral("1|人员1") + QString(15, QLatin1Char('|')));
        QCOMPARE(rowText(preview()->Cell1, 5, 3, 17), QString(14, QLatin1Char('|')));
        QCOMPARE(msgs.count(), 0);
        // A month of the range without its period.
        exec(QStringLiteral("DELETE FROM MONTHDATE WHERE YD=2003 AND YF=5"));
        // Range 3 to 5 lacks May's period, so the call returns false and shows one exclamation
        // message with the incomplete-year text.
        QVERIFY(!preview()->fnGzCzFyhz(3, 5, 0, 0));
        QCOMPARE(msgs.count(), 1);
        QCOMPARE(msgs.messages().first().text,
                 QStringLiteral("生成工资出勤分月汇总表错误！\n2003年的月份设置不完整"));
        QCOMPARE(msgs.messages().first().icon, int(Platform::MsgExclamation));
        // No override cursor may remain after a failed build.
        QVERIFY(!QApplication::overrideCursor());
        // No template.
        QFile::remove(s.home.file(QStringLiteral("report/gzczfyhz.cll")));
        // Without the template the message names the file, and again no override cursor is left.
        QVERIFY(!preview()->fnGzCzFyhz(1, 2, 0, 0));
        QVERIFY(msgs.lastText().startsWith(QStringLiteral("打开报表模板gzczfyhz.cll失败")));
        QVERIFY(!QApplication::overrideCursor());
    }

    // --- headcount changes ---

    void headcountSummary_data() { TestSupport::addEngineRows(); }
    // Each month's row, 5 for January up to 16 for December, holds everyone, healthy, disabled and
    // the disabled share in percent with two decimals. January counts persons 1, 2 and 3, with 1
    // of the 3 disabled, so 33.33. March is empty at its end and its share shows 0.
    void headcountSummary() {
        MIRT_FETCH_ENGINE(kind);
        Fixture s(kind);
        // January: 3 (1 disabled); February: 7 (1 disabled); March: nobody; April-May: 3 (2 disabled).
        const QDate jan(2026, 1, 1), feb(2026, 2, 1), mar(2026, 3, 1), apr(2026, 4, 1);
        person(1, 1, 0, jan, feb);
        person(2, 1, 1, jan, mar);
        person(3, 1, 1, jan, feb);
        for (int id = 4; id <= 8; ++id)
            person(id, 1, 1, feb, mar);
        person(9, 1, 0, feb, mar);
        person(10, 1, 0, apr);
        person(11, 1, 0, apr);
        person(12, 1, 1, apr);
        frmPreview::setCurrentYear(QStringLiteral("2026"));
        MsgBoxRecorder msgs;
        QVERIFY(preview()->fnYdRsBdhz());
        QCOMPARE(msgs.count(), 0);
        const Platform::SheetView* v = preview()->Cell1;
        QCOMPARE(v->SheetGetText(1, 1), QStringLiteral("2026年度 职工人事变动汇总表"));
        const QStringList want{"3|2|1|33.33", "7|6|1|14.29", "0|0|0|0", "3|1|2|66.67", "3|1|2|66.67"};
        // Only the months up to May, the fixed clock's month, are written, and June to December
        // stay blank.
        for (int m = 1; m <= 5; ++m)
            QCOMPARE(rowText(v, m + 4, 2, 5), want.at(m - 1));
        for (int m = 6; m <= 12; ++m)
            QCOMPARE(rowText(v, m + 4, 2, 5), QStringLiteral("|||"));
        // 16/5 = 3.2, 10/5 = 2, 6/5 = 1.2; the share of the rounded averages: 1 of 3.
        QCOMPARE(rowText(v, 17, 2, 5), QStringLiteral("3|2|1|33.33"));
        // The builder leaves the last counted month in intLastMonth.
        QCOMPARE(intLastMonth, 5);

        // Halves go to the even neighbour: 25 over 2 months gives 12, 27 over 2 gives 14.
        Platform::setFixedNow(QDateTime(QDate(2026, 2, 10), QTime(9, 0)));
        exec(QStringLiteral("DELETE FROM MIRTPEOPLE"));
        for (int id = 1; id <= 13; ++id)
            person(id, 1, 1, jan, id <= 12 ? kOnBooks : feb); // all: 13 + 12 = 25
        for (int id = 21; id <= 34; ++id)
            person(id, 1, 0, jan, id == 34 ? feb : kOnBooks); // disabled: 14 + 13 = 27
        QVERIFY(preview()->fnYdRsBdhz());
        // The total column averages 27 and 25, and 52 over 2 is exactly 26.
        QCOMPARE(rowText(v, 17, 2, 4), QStringLiteral("26|12|14"));

        // A year without its months: the message, and the sheet is still shown.
        frmPreview::setCurrentYear(QStringLiteral("1999"));
        // The call still returns true in this case.
        QVERIFY(preview()->fnYdRsBdhz());
        QCOMPARE(msgs.lastText(), QStringLiteral("生成年度人数变动汇总表！\n1999年的月份设置不完整"));
    }

    // --- yearly salary and attendance ---

    void salarySummary_data() { TestSupport::addEngineRows(); }
    // Rows 3, 4 and 5 hold all staff, disabled staff and healthy staff. In 2003, 12 months of 100
    // for 10 people give 12000, which is 1200 a head and 100 a month; 24 required days a month
    // give 288, and 24 actual days a month make 100%.
    void salarySummary() {
        MIRT_FETCH_ENGINE(kind);
        Fixture s(kind);
        // 10 staff all year (3 disabled), 100 a month, 24 days a month.
        for (int id = 1; id <= 10; ++id) {
            person(id, 1, id <= 3 ? 0 : 1, QDate(2002, 1, 1));
            gzkq(id, 2003, 100, 24);
        }
        frmPreview::setCurrentYear(QStringLiteral("2003"));
        MsgBoxRecorder msgs;
        QVERIFY(preview()->fnYdGzCqHzb());
        QCOMPARE(msgs.count(), 0);
        const Platform::SheetView* v = preview()->Cell1;
        QCOMPARE(v->SheetGetText(1, 1), QStringLiteral("2003年度 职工工资、出勤汇总表"));
        QCOMPARE(rowText(v, 3, 2, 9), QStringLiteral("10|10|12000|1200|100|288|288|100"));
        QCOMPARE(rowText(v, 4, 2, 9), QStringLiteral("3|3|3600|1200|100|288|288|100"));
        QCOMPARE(rowText(v, 5, 2, 9), QStringLiteral("7|7|8400|1200|100|288|288|100"));
        QCOMPARE(v->SheetGetText(1, 6),
                 QStringLiteral("残疾职工年人均收入：1200     为全厂职工的（%）：100     "
                                "为健康职工的（%）：100"));
        QCOMPARE(v->cell(9, 6).alignment, Platform::SheetDocument::alignmentOfCode(36));

        // March of the current year: averages over 3 months, per month still over 12, all twelve months'
        // required days. Disabled staff earn 40,000 a month (a total above ten million, 480,000 a head).
        Platform::setFixedNow(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
        exec(QStringLiteral("DELETE FROM MIRTPEOPLE"));
        exec(QStringLiteral("DELETE FROM GZKQ"));
        for (int id = 1; id <= 30; ++id) {
            person(id, 1, 0, QDate(2025, 1, 1));
            gzkq(id, 2026, 40000, 20);
        }
        person(31, 1, 1, QDate(2026, 3, 1)); // healthy from March: 0 + 0 + 1 over 3 gives 0
        frmPreview::setCurrentYear(QStringLiteral("2026"));
        QVERIFY(preview()->fnYdGzCqHzb());
        QCOMPARE(msgs.count(), 0);
        // The salary sums all twelve months of 40,000 for 30 people, 14,400,000, over an average
        // headcount of 30 (30, 30 and 31 over 3), which gives 480,000 a head. Actual days, 20 × 12
        // = 240, against 288 give 83.33%.
        QCOMPARE(rowText(v, 3, 2, 9), QStringLiteral("31|30|14400000|480000|40000|288|240|83.33"));
        QCOMPARE(rowText(v, 4, 2, 9), QStringLiteral("30|30|14400000|480000|40000|288|240|83.33"));
        // A kind without salary rows: nothing, not even the year's required days.
        QCOMPARE(rowText(v, 5, 2, 9), QStringLiteral("1|0|0|0|0|0|0|0"));
        QCOMPARE(v->SheetGetText(1, 6),
                 QStringLiteral("残疾职工年人均收入：480000     为全厂职工的（%）：100     "
                                "为健康职工的（%）：48000000"));

        frmPreview::setCurrentYear(QStringLiteral("1999"));
        QVERIFY(preview()->fnYdGzCqHzb());
        QCOMPARE(msgs.lastText(), QStringLiteral("生成年度工资出勤汇总表错误！\n1999年的月份设置不完整"));
        QCOMPARE(v->SheetGetText(2, 3), QString()); // nothing written before everything is computed
    }

    // --- insurance ---

    void insuranceReport_data() { TestSupport::addEngineRows(); }
    void insuranceReport() {
        MIRT_FETCH_ENGINE(kind);
        Fixture s(kind);
        // Department codes 91 and 92, insurance kind 91 and insurer 91 get names, and
        // fnSetCodesMap reloads the map the sheet reads them from.
        exec(QStringLiteral(
            "INSERT INTO CODES (CODE_TYPE,CODE_ID,CODE_NAME) VALUES (8,91,'一部'),(8,92,'二部'),"
            "(16,91,'养老'),(17,91,'人保')"));
        fnSetCodesMap();
        person(1, 92, 1, QDate(2002, 1, 1));
        person(2, 91, 0, QDate(2002, 1, 1), QDate(2003, 2, 1), 1, 2); // deleted and departed: still listed
        person(3, 92, 1, QDate(2002, 1, 1));
        // Every policy is kind 91, dated 5 March of its year, with an amount of 12345678.9 shown
        // in full.
        auto policy = [](int id, int who, int year, const QVariant& company) {
            exec(QStringLiteral(
                     "INSERT INTO BXQK (ID,RY_ID,BD_BH,CB_ZL,CB_DATE,CB_YEAR,CB_JE,CB_COMPANY) VALUES "
                     "(?,?,?,91,?,?,?,?)"),
                 {id, who, QStringLiteral("B%1").arg(id), QDate(year, 3, 5), year, 12345678.9, company});
        };
        policy(1, 1, 2003, 91);
        policy(2, 3, 2003, 99); // an insurer the map lacks
        // A Null insurer also leaves the insurer column blank.
        policy(3, 2, 2003, QVariant(QMetaType(QMetaType::Int)));
        // A 2004 policy stays out of the 2003 report.
        policy(4, 1, 2004, 91);
        frmPreview::setCurrentYear(QStringLiteral("2003"));
        MsgBoxRecorder msgs;
        const Platform::SheetView* v = preview()->Cell1;
        // Columns 2 to 8: name, department, number, kind, date, amount, insurer.
        const QString one = QStringLiteral("人员1|二部|B1|养老|2003-03-05|12345678.9|人保");
        const QString two = QStringLiteral("人员3|二部|B2|养老|2003-03-05|12345678.9|");
        const QString three = QStringLiteral("人员2|一部|B3|养老|2003-03-05|12345678.9|");
        // jkcj 0 lists everyone, 1 only healthy staff, 2 only disabled staff; department 一部 (91)
        // comes before 二部 (92).
        struct Case {
            int jkcj;
            const char* title;
            QStringList lines;
        } cases[] = {{0, "2003年度 全体职工参保情况表", {three, one, two}},
                     {1, "2003年度 健康职工参保情况表", {one, two}},
                     {2, "2003年度 残疾职工参保情况表", {three}}};
        for (const Case& c : cases) {
            frmPreview::setJkcj(c.jkcj);
            QVERIFY(preview()->fnCbQk());
            QCOMPARE(v->SheetGetText(1, 1), QString::fromUtf8(c.title));
            QStringList got;
            for (int r = 3; r < 3 + c.lines.size() + 1; ++r)
                got << rowText(v, r, 2, 8);
            QCOMPARE(got, c.lines + QStringList{QStringLiteral("||||||")});
            // Column 1 numbers the rows, so the last data row, 2 + n, shows n.
            QCOMPARE(v->SheetGetText(1, 2 + int(c.lines.size())), QString::number(c.lines.size()));
            // The borders reach column 8 of the last data row and stop there.
            QCOMPARE(v->cell(8, 2 + c.lines.size()).borders, int(Platform::SheetEdgeAll));
            QCOMPARE(v->cell(8, 3 + c.lines.size()).borders, 0);
        }
        QCOMPARE(msgs.count(), 0);

        // No policy: the bordered header only.
        frmPreview::setCurrentYear(QStringLiteral("2010"));
        frmPreview::setJkcj(0);
        QVERIFY(preview()->fnCbQk());
        QCOMPARE(v->cell(1, 2).borders, int(Platform::SheetEdgeAll));
        QCOMPARE(v->cell(1, 3).borders, 0);
        QCOMPARE(v->SheetRowCount(), 20);
    }

    void insurancePaging_data() {
        QTest::addColumn<int>("policies");
        QTest::addColumn<int>("rowCount");
        // 18 policies fill rows 3 to 20, the template's size, and a 19th adds row 21.
        QTest::newRow("18") << 18 << 20;
        QTest::newRow("19") << 19 << 21;
    }
    void insurancePaging() {
        QFETCH(int, policies);
        QFETCH(int, rowCount);
        Fixture s(Platform::DbSqlite);
        for (int id = 1; id <= policies; ++id) {
            person(id, 1, 1, QDate(2002, 1, 1));
            exec(QStringLiteral("INSERT INTO BXQK (ID,RY_ID,CB_YEAR) VALUES (?,?,2003)"), {id, id});
        }
        frmPreview::setCurrentYear(QStringLiteral("2003"));
        QVERIFY(preview()->fnCbQk());
        const Platform::SheetView* v = preview()->Cell1;
        QCOMPARE(v->SheetRowCount(), rowCount);
        QCOMPARE(v->SheetGetText(1, 2 + policies), QString::number(policies));
        // The last data row also gets height 22.
        QCOMPARE(v->rowHeight(2 + policies), 22);
        // Null number, date and amount, an empty cell each.
        QCOMPARE(rowText(v, 3, 4, 7), QStringLiteral("|||"));
    }

    // --- the shipped templates ---

    void templates_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("lastCol");
        QTest::addColumn<int>("lastRow");
        QTest::newRow("gzczfyhz") << "gzczfyhz.cll" << 17 << 21;
        QTest::newRow("ydrsbdhz") << "ydrsbdhz.cll" << 5 << 17;
        QTest::newRow("ydgzcqhz") << "ydgzcqhz.cll" << 9 << 6;
        QTest::newRow("bxqk") << "bxqk.cll" << 8 << 20;
        QTest::newRow("hmc_gl") << "hmc_gl.cll" << 1 << 5; // the roster's builder appends to exactly this
    }
    // The delivered templates are read directly, and SheetOpenFile returns 1 on success. Each
    // sheet's size and bold title are checked before the layout of that file.
    void templates() {
        QFETCH(QString, name);
        QFETCH(int, lastCol);
        QFETCH(int, lastRow);
        Platform::SheetDocument d;
        QCOMPARE(d.SheetOpenFile(TestSupport::deliveredDir() + QStringLiteral("/report/") + name), 1);
        QCOMPARE(d.SheetColCount(), lastCol);
        QCOMPARE(d.SheetRowCount(), lastRow);
        QVERIFY(d.cellFont(1, 1).bold);
        if (name == QLatin1String("hmc_gl.cll")) {
            QCOMPARE(d.merges(), QList<QRect>{}); // the builder merges title and date
            QCOMPARE(d.SheetGetText(1, 4), QStringLiteral("序号"));
            QCOMPARE(d.pageSetup().orientation, QPageLayout::Landscape);
            QVERIFY(d.pageSetup().fitToWidth);
            return;
        }
        // Every other template merges the title across row 1 up to its last column.
        QCOMPARE(d.mergeAt(1, 1), QRect(QPoint(1, 1), QPoint(lastCol, 1)));
        if (name == QLatin1String("gzczfyhz.cll")) {
            QCOMPARE(d.pageSetup().orientation, QPageLayout::Landscape);
            // Header cells spanning rows 2 and 3: serial number, name and the three total columns;
            // 月份 spans columns 3 to 14 above 1月 to 12月.
            const QList<QRect> down{QRect(QPoint(1, 2), QPoint(1, 3)), QRect(QPoint(2, 2), QPoint(2, 3)),
                                    QRect(QPoint(15, 2), QPoint(15, 3)), QRect(QPoint(16, 2), QPoint(16, 3)),
                                    QRect(QPoint(17, 2), QPoint(17, 3))};
            for (const QRect& m : down)
                QCOMPARE(d.mergeAt(m.left(), m.top()), m);
            QCOMPARE(d.mergeAt(3, 2), QRect(QPoint(3, 2), QPoint(14, 2)));
            const QStringList heads{"序号", "姓名", "月份", "工资合计", "出勤合计", "月平均工资"};
            const int cols[] = {1, 2, 3, 15, 16, 17};
            for (int i = 0; i < 6; ++i)
                QCOMPARE(d.SheetGetText(cols[i], 2), heads.at(i));
            for (int m = 1; m <= 12; ++m)
                QCOMPARE(d.SheetGetText(m + 2, 3), QStringLiteral("%1月").arg(m));
            // Data rows 4 to 21 ship empty and without borders, so every value and border comes
            // from the builder.
            for (int r = 4; r <= 21; ++r)
                for (int c = 0; c <= 17; ++c)
                    QVERIFY(d.SheetGetText(c, r).isEmpty() && d.cell(c, r).borders == 0);
        } else if (name == QLatin1String("ydrsbdhz.cll")) {
            // Month rows 5 to 16 and the average row 17, whose last cell is bordered.
            QCOMPARE(d.SheetGetText(1, 5), QStringLiteral("1月"));
            QCOMPARE(d.SheetGetText(1, 16), QStringLiteral("12月"));
            QCOMPARE(d.SheetGetText(1, 17), QStringLiteral("平均"));
            QCOMPARE(d.cell(5, 17).borders, int(Platform::SheetEdgeAll));
            QCOMPARE(d.cell(2, 5).alignment & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        } else if (name == QLatin1String("ydgzcqhz.cll")) {
            // Group rows 3 to 5 and a merged remark row 6 without borders.
            QCOMPARE(d.SheetGetText(1, 3), QStringLiteral("全厂职工"));
            QCOMPARE(d.SheetGetText(1, 4), QStringLiteral("残疾职工"));
            QCOMPARE(d.SheetGetText(1, 5), QStringLiteral("健康职工"));
            QCOMPARE(d.mergeAt(1, 6), QRect(QPoint(1, 6), QPoint(9, 6)));
            QCOMPARE(d.cell(9, 5).borders, int(Platform::SheetEdgeAll));
            QCOMPARE(d.cell(1, 6).borders, 0);
        } else {
            // Row 3 ships without borders; insuranceReport checks that the builder borders the
            // listed rows.
            QCOMPARE(d.SheetGetText(8, 2), QStringLiteral("保险公司"));
            QCOMPARE(d.cell(1, 3).borders, 0);
        }
    }
};

QTEST_MAIN(tst_yearlyreports)
#include "tst_yearlyreports.moc"
