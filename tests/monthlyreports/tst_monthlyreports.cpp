// The period headcounts and the two monthly reports: counts on both engines, the built sheets, the
// dialogs and the shipped templates.
#include "RightsFixture.h"
#include "reports/frmPreview.h"
#include "reports/frmReportQkyb.h"
#include "reports/frmReportRsyb.h"
#include "reports/mdlTotalReport.h"
#include "shell/frmFrame.h"
#include "shell/mdlCodesMap.h"
#include "shell/mdlDefineValue.h"

#include "sheet/SheetView.h"
#include "ui/Clock.h"
#include "ui/MsgBox.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace MirtManage;
using namespace RightsFixture;
using Platform::ModalDriver;
using Platform::MsgBoxRecorder;

namespace {

const QString kCompany = QStringLiteral("福利示范厂");
// The period: 26 February to 25 March 2005.
const QString S = QStringLiteral("2005-02-26"), E = QStringLiteral("2005-03-25");
// The same period as S and E, kept as QDate for date arithmetic and binding.
const QDate kStart(2005, 2, 26), kEnd(2005, 3, 25);
// kInService is the leaving date of everyone still employed. kLongAgo is an entry or leaving date
// well before the period.
const QDate kInService(2999, 12, 12), kLongAgo(2000, 1, 1);

// One MIRTPEOPLE row. The defaults give a man (XB 0), healthy (JKCJ 1), in production (RYLX 0),
// status 1, not deleted (YXX 0), entered long ago, in service, in department 1. name is a pointer,
// so its text must outlive the insert.
struct Person {
    const char* name;
    int xb = 0, jkcj = 1, rylx = 0, ryzt = 1, yxx = 0;
    QDate jcrq = kLongAgo, lcrq = kInService;
    int bm = 1;
};

// Each insert takes MAX(ID)+1, so people get consecutive IDs in insertion order, starting at 1 on
// an empty table.
int nextId() {
    return count(QStringLiteral("SELECT COALESCE(MAX(ID),0) FROM MIRTPEOPLE")) + 1;
}

void addPerson(const Person& p) {
    exec(QStringLiteral("INSERT INTO MIRTPEOPLE (ID,XM,XB,JKCJ,RYLX,RYZT,YXX,JCRQ,LCRQ,BM) "
                        "VALUES (?,?,?,?,?,?,?,?,?,?)"),
         {nextId(), QString::fromUtf8(p.name), p.xb, p.jkcj, p.rylx, p.ryzt, p.yxx, p.jcrq, p.lcrq, p.bm});
}

// People entering and leaving around the period's bounds (S-1, S, E, E+1).
void addFixture() {
    const QDate sBefore = kStart.addDays(-1), eAfter = kEnd.addDays(1);
    // For S..E, the people on the books are A, B, C, D, H, I, J and L. G, who leaves on S itself,
    // is not counted, and neither are E (entered E+1), F (left S-1) or the deleted K.
    const Person people[] = {
        {"A 在职", 0, 1, 0, 1, 0, kLongAgo, kInService, 1},
        {"B 入S-1", 1, 0, 1, 1, 0, sBefore, kInService, 2},
        {"C 入S", 0, 0, 0, 1, 0, kStart, kInService, 1},
        {"D 入E", 1, 1, 1, 1, 0, kEnd, kInService, 2},
        {"E 入E+1", 0, 1, 0, 1, 0, eAfter, kInService, 1},
        {"F 离S-1", 0, 1, 0, 2, 0, kLongAgo, sBefore, 1},
        {"G 离S", 1, 0, 0, 2, 0, kLongAgo, kStart, 2},
        {"H 离E", 0, 0, 1, 3, 0, kLongAgo, kEnd, 1},
        {"I 离E+1", 1, 1, 0, 2, 0, kLongAgo, eAfter, 2},
        {"J 状态4", 0, 1, 0, 4, 0, kLongAgo, QDate(2005, 3, 10), 1},
        {"K 已删除", 0, 1, 0, 1, 1, QDate(2005, 3, 5), kInService, 1},
        {"L 当月进出", 1, 1, 0, 2, 0, QDate(2005, 3, 2), QDate(2005, 3, 20), 2},
    };
    for (const Person& p : people)
        addPerson(p);
}

// These are the names the report prints for the codes the rows carry. JG 0 maps to a heading word,
// and ZC has no entry for 99.
void setCodeMaps() {
    colXB = {{"0", "男"}, {"1", "女"}};
    colJG = {{"0", "籍贯"}, {"1", "北京"}};
    colGZ = {{"1", "车工"}};
    colZZMM = {{"1", "中共党员"}};
    colXL = {{"1", "大学"}};
    colZC = {{"1", "工程师"}};
    colBM = {{"1", "一车间"}, {"2", "办公室"}};
}

// Copies both shipped templates into report/ under the session's home, the path the failure
// messages show under strAppPath. A failing QVERIFY here returns only from this helper, but the
// failure is still recorded.
void installTemplates(Session& s) {
    QDir().mkpath(s.home.file(QStringLiteral("report")));
    for (const char* name : {"rs_month_new.cll", "qk_month.cll"})
        QVERIFY(QFile::copy(TestSupport::deliveredDir() + QStringLiteral("/report/") + QLatin1String(name),
                            s.home.file(QStringLiteral("report/") + QLatin1String(name))));
    strCompanyName = kCompany;
    setCodeMaps();
}

// The builders take the period from these static preview settings, not from arguments.
void setPeriod() {
    frmPreview::setCurrentYear(QStringLiteral("2005"));
    frmPreview::setCurrentMonth(QStringLiteral("3"));
    frmPreview::setStartDate(S);
    frmPreview::setEndDate(E);
}

// True only when the borders equal all four edges exactly.
bool framed(const Platform::SheetDocument& d, int c, int r) {
    return d.cell(c, r).borders == int(Platform::SheetEdgeAll);
}

// The column ranges merged in one row, as "c1-c2".
QStringList mergesInRow(const Platform::SheetDocument& d, int row) {
    // Only merges spanning a single row are counted. Sorting makes the result independent of merge
    // order; for example, columns 4–5 merged in row 9 give "4-5".
    QStringList out;
    for (const QRect& m : d.merges())
        if (m.top() == row && m.bottom() == row) out << QStringLiteral("%1-%2").arg(m.left()).arg(m.right());
    out.sort();
    return out;
}

// Sorted with the same string sort as mergesInRow, so the two lists compare equal; under that sort
// "10-11" comes before "4-5".
const QStringList kHireMerges = [] {
    QStringList l{"1-2", "4-5", "8-9", "10-11", "12-13", "14-16", "17-20", "21-24"};
    l.sort();
    return l;
}();

// `total` people on the books, the first `nonProduction` of them non-production, the last `disabled`
// disabled.
void addStaff(int total, int nonProduction, int disabled, int bm = 1) {
    // i runs from 0 to total-1. The first nonProduction people get RYLX 1 and the last disabled
    // get JKCJ 0. For example, total 10, nonProduction 2 and disabled 3 give RYLX 1 to i 0–1 and
    // JKCJ 0 to i 7–9.
    for (int i = 0; i < total; ++i)
        addPerson({"职工", 0, i >= total - disabled ? 0 : 1, i < nonProduction ? 1 : 0, 1, 0, kLongAgo,
                   kInService, bm});
}

// Builds the situation report for the preview's period with attendance rate cq, duty rate 100 and
// preparer 人力资源部. Returns null when fnPrintQkPecent fails.
frmPreview* buildSituation(const QString& cq = QStringLiteral("91.67")) {
    setPeriod();
    frmPreview* w = Platform::form<frmPreview>();
    if (!w->fnPrintQkPecent(cq, QStringLiteral("100"), QStringLiteral("人力资源部"))) return nullptr;
    return w;
}

// Departments 1..n, named "部<n>门" (no name is part of another).
void setDepartments(int n) {
    // Removes every department code except 0 before adding 1..n.
    exec(QStringLiteral("DELETE FROM CODES WHERE CODE_TYPE=8 AND CODE_ID<>0"));
    for (int code = 1; code <= n; ++code)
        exec(QStringLiteral("INSERT INTO CODES (CODE_TYPE,CODE_ID,CODE_NAME,CANCELFLAG) VALUES (8,?,?,0)"),
             {code, QStringLiteral("部%1门").arg(code)});
}

// A department row of the situation report: name, healthy, disabled, total, joined by "|".
QString departmentRow(Platform::SheetView* v, int sheet, int c, int r) {
    // Selects the sheet to read from, then restores the sheet that was current so callers keep
    // their selection.
    const int current = v->currentSheet();
    v->SheetSelect(sheet);
    const Platform::SheetDocument& d = v->document();
    const QStringList out{d.SheetGetText(c, r), d.SheetGetText(c + 1, r), d.SheetGetText(c + 2, r),
                          d.SheetGetText(c + 3, r)};
    v->SheetSelect(current);
    return out.join(QLatin1Char('|'));
}

// The text of each page of a PDF, through pdftotext; empty when it cannot be read.
QStringList pdfPages(const QString& pdf) {
    // With "-", pdftotext writes to standard output. A 60 s timeout, a failed start or a nonzero
    // exit all give an empty list, which callers read as the tool being absent.
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!text.waitForFinished(60000) || text.exitCode() != 0) return {};
    // Pages are split on form feeds; the final form feed leaves an empty last piece, which is
    // dropped.
    QStringList pages = QString::fromUtf8(text.readAllStandardOutput()).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

} // namespace

class tst_monthlyreports : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::usePrivateSettings(); }
    // Each test starts with the preview form's state reset and the clock fixed at 28 March 2005,
    // the date the reports print.
    void init() {
        Platform::formState<frmPreview>() = {};
        Platform::setFixedNow(QDateTime(QDate(2005, 3, 28), QTime(9, 0)));
    }
    // An empty QDateTime lifts the fixed clock.
    void cleanup() { Platform::setFixedNow({}); }

    // ---- period headcounts ----

    void periodCounts_data() { TestSupport::addEngineRows(); }
    void periodCounts() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        addFixture();

        // On the books in the period: entered by E, left after S. D (entered on E) counts in every kind.
        QCOMPARE(fnCountAllInPeriod(S, E), 8);
        // Healthy (JKCJ 1): A, D, I, J and L. Disabled: B, C and H.
        QCOMPARE(fnCountJkcjInPeriod(S, E, 1), std::optional<int>(5));
        QCOMPARE(fnCountJkcjInPeriod(S, E, 0), std::optional<int>(3));
        // Production (RYLX 0): A, C, I, J and L. Non-production: B, D and H.
        QCOMPARE(fnCountRylxInPeriod(S, E, 0), std::optional<int>(5));
        QCOMPARE(fnCountRylxInPeriod(S, E, 1), std::optional<int>(3));

        // Hires S..E (C, D, L; the deleted K in none), leavers S..E with status 1-3 (G, H, L; J has 4).
        const QList<std::pair<const char*, int>> inOut = {
            {"in", 3},  {"in_sc", 2},  {"in_fsc", 1},  {"in_jk", 2},  {"in_cj", 1},
            {"out", 3}, {"out_sc", 2}, {"out_fsc", 1}, {"out_jk", 1}, {"out_cj", 2},
        };
        // The _sc and _fsc keys split by RYLX: hires C and L against D. The _jk and _cj keys split
        // by JKCJ: D and L against C. The out_* keys split G, H and L the same way.
        for (const auto& [key, n] : inOut)
            QVERIFY2(fnCountInOut(S, E, QLatin1String(key)) == n, key);

        const struct {
            int bm;
            const char* key;
            int n;
        } dept[] = {
            {1, "all", 4}, {1, "fsc", 1}, {1, "sc", 3},  {1, "jk", 2},  {1, "cj", 2},  {2, "all", 4},
            {2, "fsc", 2}, {2, "sc", 2},  {2, "jk", 3},  {2, "cj", 1},  {0, "all", 8}, {0, "fsc", 3},
            {0, "sc", 5},  {0, "jk", 5},  {-1, "cj", 3}, {9, "all", 0},
        };
        for (const auto& d : dept)
            QVERIFY2(fnCountDeptPeople(S, E, d.bm, QLatin1String(d.key)) == d.n,
                     qPrintable(QStringLiteral("%1 %2").arg(d.bm).arg(QLatin1String(d.key))));

        // By sex: men, women of each kind at the start, hired, left, at the end.
        const struct {
            const char* key;
            int men, women;
        } bySex[] = {
            {"i_prev_month", 3, 3},      {"i_prev_month_jk", 2, 1},      {"i_prev_month_cj", 1, 2},
            {"i_this_month_new", 1, 2},  {"i_this_month_new_jk", 0, 2},  {"i_this_month_new_cj", 1, 0},
            {"i_this_month_exit", 2, 2}, {"i_this_month_exit_jk", 1, 1}, {"i_this_month_exit_cj", 1, 1},
            {"i_this_month", 2, 3},      {"i_this_month_jk", 1, 2},      {"i_this_month_cj", 1, 1},
        };
        // i_prev_month differs from the period count: it takes people entered before S and leaving
        // on S or later, so G is included (men A, H, J; women B, G, I). The exit keys count J with
        // status 4, unlike out. The end counts people entered by E and still there after E: men A
        // and C, women B, D and I.
        for (const auto& b : bySex) {
            QVERIFY2(fnCountMonthBySex(S, E, QLatin1String(b.key), 0) == b.men, b.key);
            QVERIFY2(fnCountMonthBySex(S, E, QLatin1String(b.key), 1) == b.women, b.key);
        }

        // Unknown keys (compared exactly) throw; so do the three of them on a failing query, while the
        // first three give empty or 0.
        QVERIFY(TestSupport::errorOf([] { fnCountInOut(S, E, QStringLiteral("IN")); }) != 0);
        QVERIFY(TestSupport::errorOf([] { fnCountDeptPeople(S, E, 1, QStringLiteral("All")); }) != 0);
        QVERIFY(TestSupport::errorOf([] { fnCountMonthBySex(S, E, QStringLiteral("i_prev_month_xx"), 0); }) !=
                0);
        // With the connection closed, every query fails.
        cnnMain.close();
        QCOMPARE(fnCountJkcjInPeriod(S, E, 1), std::nullopt);
        QCOMPARE(fnCountRylxInPeriod(S, E, 1), std::nullopt);
        QCOMPARE(fnCountAllInPeriod(S, E), 0);
        QVERIFY(TestSupport::errorOf([] { fnCountInOut(S, E, QStringLiteral("in")); }) != 0);
        QVERIFY(TestSupport::errorOf([] { fnCountDeptPeople(S, E, 1, QStringLiteral("all")); }) != 0);
        QVERIFY(TestSupport::errorOf([] { fnCountMonthBySex(S, E, QStringLiteral("i_this_month"), 0); }) !=
                0);
    }

    // The counts of one pass over the table equal the single counts, also where a counted column is Null.
    void onePassCounts_data() { TestSupport::addEngineRows(); }
    void onePassCounts() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        addFixture();
        // In the period but with a Null sex, health, type or status; and a Null entry or leaving date.
        exec(
            QStringLiteral("INSERT INTO MIRTPEOPLE (ID,XM,XB,JKCJ,RYLX,RYZT,YXX,JCRQ,LCRQ,BM) VALUES "
                           "(101,'空性别',NULL,1,0,1,0,?,?,1),(102,'空健康',1,NULL,NULL,2,0,?,?,1),"
                           "(103,'空状态',0,0,1,NULL,0,?,?,2),(104,'空进厂',0,1,0,1,0,NULL,?,1),"
                           "(105,'空离厂',1,0,0,1,0,?,NULL,2)"),
            {kStart, kInService, kStart.addDays(3), kStart.addDays(9), kLongAgo, kEnd, kInService, kLongAgo});

        const MonthBySexCounts all = fnCountMonthBySexAll(S, E);
        const char* const keys[] = {"i_prev_month", "i_this_month_new", "i_this_month_exit", "i_this_month"};
        const char* const kinds[] = {"", "_jk", "_cj"};
        // All 24 cells are checked against the single counts: 4 groups × 3 kinds (all, _jk, _cj) ×
        // 2 sexes, indexed as count[group][kind][sex].
        for (int g = 0; g < 4; ++g)
            for (int k = 0; k < 3; ++k)
                for (int sex = 0; sex < 2; ++sex) {
                    const QString key = QLatin1String(keys[g]) + QLatin1String(kinds[k]);
                    QVERIFY2(all.count[g][k][sex] == fnCountMonthBySex(S, E, key, sex),
                             qPrintable(key + QString::number(sex)));
                }
        // The Null health counts among all only; the Null status leaves nobody.
        QCOMPARE(all.count[1][0][1], 3);
        QCOMPARE(all.count[1][1][1] + all.count[1][2][1], 2);

        const std::optional<PeriodCounts> period = fnCountPeriodKinds(S, E);
        QVERIFY(period);
        QCOMPARE(period->production, fnCountRylxInPeriod(S, E, 0).value());
        QCOMPARE(period->nonProduction, fnCountRylxInPeriod(S, E, 1).value());
        QCOMPARE(period->disabled, fnCountJkcjInPeriod(S, E, 0).value());
        QCOMPARE(period->total, fnCountAllInPeriod(S, E));
        // The fixture's 8 plus rows 101, 102 and 103. Row 104 has no entry date and row 105 no
        // leaving date, so neither is counted.
        QCOMPARE(period->total, 8 + 3);

        cnnMain.close();
        QCOMPARE(fnCountPeriodKinds(S, E), std::nullopt);
        QVERIFY(TestSupport::errorOf([] { fnCountMonthBySexAll(S, E); }) != 0);
    }

    // For every kind and sex the month balances, with hires and leavers on the first and last days, over
    // a run of consecutive periods.
    void monthBalances_data() { TestSupport::addEngineRows(); }
    void monthBalances() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        addFixture();
        const QList<std::pair<QString, QString>> periods = {
            {"2005-01-26", "2005-02-25"}, {S, E}, {"2005-03-26", "2005-04-25"}};
        // Start + hires − leavers must equal the end for each period, kind and sex. For men in
        // S..E: 3 + 1 − 2 = 2.
        for (const auto& [start, end] : periods)
            for (const char* kindKey : {"", "_jk", "_cj"})
                for (int sex : {0, 1}) {
                    auto n = [&](const char* key) {
                        return fnCountMonthBySex(start, end, QLatin1String(key) + QLatin1String(kindKey),
                                                 sex);
                    };
                    QVERIFY2(n("i_prev_month") + n("i_this_month_new") - n("i_this_month_exit") ==
                                 n("i_this_month"),
                             qPrintable(start + QLatin1String(kindKey) + QString::number(sex)));
                }
        // Each period's end is the next one's start.
        QCOMPARE(fnCountMonthBySex(S, E, QStringLiteral("i_this_month"), 1),
                 fnCountMonthBySex(QStringLiteral("2005-03-26"), QStringLiteral("2005-04-25"),
                                   QStringLiteral("i_prev_month"), 1));
    }

    // ---- the monthly personnel report ----

    void personnelReportSheet_data() { TestSupport::addEngineRows(); }
    void personnelReportSheet() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        installTemplates(s);
        addFixture();
        // One hire with every listed column; ZC 99 has no name and JG 0 is the heading row.
        exec(QStringLiteral(
                 "INSERT INTO MIRTPEOPLE (ID,XM,XB,JKCJ,RYLX,RYZT,YXX,JCRQ,LCRQ,BM,JG,GZ,ZZMM,XL,ZC,"
                 "SFZH,JTZZ) VALUES (100,'张三',1,0,0,1,0,?,?,2,0,1,1,1,99,'110101198001011234',"
                 "'北京路1号')"),
             {QDate(2005, 3, 24), kInService});
        setPeriod();
        MsgBoxRecorder rec;
        frmPreview* w = Platform::form<frmPreview>();
        // The fixture plus 张三 must build without any message box.
        QVERIFY(w->fnPrintRsReport());
        QCOMPARE(rec.count(), 0);
        Platform::SheetView* v = w->Cell1;
        const Platform::SheetDocument& d = v->document();
        QCOMPARE(v->currentSheet(), 0);
        QVERIFY(v->SheetSwitch(4));
        QVERIFY(v->SheetSwitch(7));
        QCOMPARE(v->SheetTexts(171), (QStringList{kCompany, QString(), QString()}));

        // The title is built from the company name, year and month. The date line comes from the
        // fixed clock, not from the period.
        const QString title = kCompany + QStringLiteral("2005年度3月份人事月报表");
        QCOMPARE(d.SheetGetText(0, 0), title);
        QCOMPARE(d.SheetGetText(0, 1), QStringLiteral("日期：2005年3月28日"));

        // Rows 3-5: total, men, women of start, hires, leavers, end (the extra hire is a disabled woman).
        const int table[3][4][2] = {
            {{3, 3}, {1, 3}, {2, 2}, {2, 4}},
            {{2, 1}, {0, 2}, {1, 1}, {1, 2}},
            {{1, 2}, {1, 1}, {1, 1}, {1, 2}},
        };
        // Row 3 is everyone, row 4 the healthy and row 5 the disabled; each group g (start, hires,
        // leavers, end) has its total in column 1 + 6g, men two columns to the right and women
        // four. So row 3's hires are in columns 7, 9 and 11. 张三, a disabled woman, raises the
        // women hired from 2 to 3.
        for (int k = 0; k < 3; ++k)
            for (int g = 0; g < 4; ++g) {
                const int men = table[k][g][0], women = table[k][g][1], c = 1 + 6 * g;
                const QStringList got{d.SheetGetText(c, 3 + k), d.SheetGetText(c + 2, 3 + k),
                                      d.SheetGetText(c + 4, 3 + k)};
                QCOMPARE(got, (QStringList{QString::number(men + women), QString::number(men),
                                           QString::number(women)}));
            }

        // Hires newest first: D (entered on the last day), the extra hire, L, C.
        QStringList names;
        // Hire rows begin at row 9, one per person; row 13, after the four hires, is empty.
        for (int r = 9; r <= 12; ++r)
            names << d.SheetGetText(1, r);
        QCOMPARE(names, (QStringList{"D 入E", "张三", "L 当月进出", "C 入S"}));
        QCOMPARE(d.SheetGetText(0, 13), QString());
        // Column 4 shows the name of JG 0. No column shows a name for ZC 99, and the last column
        // reads 残疾 because JKCJ is 0.
        const QStringList row10 = {
            "2", "张三", "", "女",        "籍贯", "",           "车工", "中",  "大学",
            "",  "",     "", "办公室",    "",     "2005-03-24", "",     "",    "110101198001011234",
            "",  "",     "", "北京路1号", "",     "",           "",     "残疾"};
        for (int c = 0; c <= 25; ++c)
            QVERIFY2(d.SheetGetText(c, 10) == row10.at(c),
                     qPrintable(QString::number(c) + d.SheetGetText(c, 10)));
        QCOMPARE(d.SheetGetText(25, 9), QStringLiteral("健康"));
        // Hire rows take alignment code 36 and height 22.
        QCOMPARE(d.cell(0, 9).alignment, Platform::SheetDocument::alignmentOfCode(36));
        QCOMPARE(d.rowHeight(9), 22);

        // Leavers newest entry first (G, H, J, L by JCRQ then BM), on the second sheet.
        v->SheetSelect(1);
        // The leaver sheet repeats the title and date. Its rows begin at row 4 with sequence
        // number, name, sex, department, leaving date and health.
        QCOMPARE(d.SheetGetText(0, 0), title);
        QCOMPARE(d.SheetGetText(0, 1), QStringLiteral("日期：2005年3月28日"));
        QCOMPARE((QStringList{d.SheetGetText(0, 4), d.SheetGetText(1, 4), d.SheetGetText(2, 4),
                              d.SheetGetText(3, 4), d.SheetGetText(4, 4), d.SheetGetText(5, 4)}),
                 (QStringList{"1", "L 当月进出", "女", "办公室", "2005-03-20", "健康"}));
        QStringList leavers;
        for (int r = 4; r <= 8; ++r)
            leavers << d.SheetGetText(1, r);
        // L entered on 2 March, the newest entry. G, H and J all share kLongAgo.
        QCOMPARE(leavers.at(0), QStringLiteral("L 当月进出"));
        QStringList sameEntry = leavers.mid(1, 3); // one entry date: by department, then as the engine likes
        sameEntry.sort();
        QCOMPARE(sameEntry, (QStringList{"G 离S", "H 离E", "J 状态4"}));
        // Row 8, after the four leavers, is empty.
        QCOMPARE(leavers.at(4), QString());
    }

    // Rows written, rows appended and merged, and the frames, by the size of the lists.
    void listSizes_data() {
        QTest::addColumn<int>("hires");
        QTest::addColumn<int>("leavers");
        QTest::addColumn<int>("lastRow0");  // sheet 0's highest row afterwards
        QTest::addColumn<int>("frameEnd0"); // the hire frame's last row
        QTest::addColumn<int>("lastRow1");
        QTest::addColumn<int>("frameEnd1");
        // The sizes sit on both sides of where each sheet's highest row and frame end change. 18
        // hires and 23 leavers leave both frames where they are with no lists, and one more of
        // each moves them.
        QTest::newRow("none") << 0 << 0 << 28 << 28 << 26 << 26;
        QTest::newRow("18 hires, 23 leavers") << 18 << 23 << 29 << 28 << 27 << 26;
        QTest::newRow("19 hires, 24 leavers") << 19 << 24 << 30 << 27 << 28 << 27;
        QTest::newRow("25 leavers") << 0 << 25 << 28 << 28 << 29 << 28;
    }
    void listSizes() {
        QFETCH(int, hires);
        QFETCH(int, leavers);
        QFETCH(int, lastRow0);
        QFETCH(int, frameEnd0);
        QFETCH(int, lastRow1);
        QFETCH(int, frameEnd1);
        Session s(Platform::DbSqlite);
        installTemplates(s);
        // Hires enter on consecutive days from S, and leavers leave on consecutive days from S. At
        // most 24 days are added, so every date stays within the period.
        for (int i = 0; i < hires; ++i)
            addPerson({"入", 0, 1, 0, 1, 0, kStart.addDays(i), kInService, 1});
        for (int i = 0; i < leavers; ++i)
            addPerson({"离", 1, 1, 0, 2, 0, kLongAgo.addDays(i), kStart.addDays(i), 1});
        setPeriod();
        MsgBoxRecorder rec;
        frmPreview* w = Platform::form<frmPreview>();
        QVERIFY(w->fnPrintRsReport());
        Platform::SheetView* v = w->Cell1;
        const Platform::SheetDocument& d = v->document();

        QCOMPARE(d.SheetRowCount(), lastRow0);
        // The last hire's sequence number is in row 8 + hires; for example, 19 hires put "19" in
        // row 27. The row after it is empty.
        if (hires) QCOMPARE(d.SheetGetText(0, 8 + hires), QString::number(hires));
        QCOMPARE(d.SheetGetText(0, 9 + hires), QString());
        // Every row from 9 to the last hire, or to row 26 when there are fewer hires, carries the
        // hire merges. The row after that has none.
        for (int r = 9; r <= qMax(26, 8 + hires); ++r)
            QVERIFY2(mergesInRow(d, r) == kHireMerges, qPrintable(QString::number(r)));
        QVERIFY(mergesInRow(d, qMax(27, 9 + hires)).isEmpty());
        // Rows 7 to frameEnd0 are framed at column 0 and column 25; the next row is not framed.
        for (int r = 7; r <= frameEnd0; ++r)
            QVERIFY2(framed(d, 0, r) && framed(d, 25, r), qPrintable(QString::number(r)));
        QVERIFY(!framed(d, 0, frameEnd0 + 1));

        v->SheetSelect(1);
        QCOMPARE(d.SheetRowCount(), lastRow1);
        // The nth leaver is numbered in row 3 + n. With no leavers, row 3 keeps its heading 序号.
        QCOMPARE(d.SheetGetText(0, 4 + leavers - 1),
                 leavers ? QString::number(leavers) : QStringLiteral("序号"));
        QCOMPARE(d.SheetGetText(0, 4 + leavers), QString());
        for (int r = 3; r <= frameEnd1; ++r)
            QVERIFY2(framed(d, 0, r) && framed(d, 6, r), qPrintable(QString::number(r)));
        QVERIFY(!framed(d, 0, frameEnd1 + 1));
        v->SheetSelect(0);
    }

    // 60 hires and 60 leavers: each list runs over several pages, every page of it shows the list's column
    // headings, and every person is printed once.
    void listHeadingsOnEveryPage_data() { TestSupport::addEngineRows(); }
    void listHeadingsOnEveryPage() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        installTemplates(s);
        const int n = 60;
        for (int i = 1; i <= n; ++i) {
            // The names end in 职, so 入1职 is never found inside 入10职. The QByteArrays keep the
            // UTF-8 text alive while Person points into it.
            const QByteArray hire = QStringLiteral("入%1职").arg(i).toUtf8();
            const QByteArray leaver = QStringLiteral("离%1职").arg(i).toUtf8();
            // i % 28 keeps every date within S..S+27, and S+27 is E, 25 March 2005.
            addPerson({hire.constData(), 0, 1, 0, 1, 0, kStart.addDays(i % 28), kInService, 1});
            addPerson({leaver.constData(), 1, 1, 0, 2, 0, kLongAgo, kStart.addDays(i % 28), 1});
        }
        setPeriod();
        MsgBoxRecorder rec;
        frmPreview* w = Platform::form<frmPreview>();
        QVERIFY(w->fnPrintRsReport());
        QCOMPARE(rec.count(), 0);
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("report.pdf"));
        QCOMPARE(w->Cell1->SheetExportPdf(pdf), 1);
        const QStringList pages = pdfPages(pdf);
        QVERIFY2(!pages.isEmpty(), "pdftotext (poppler-utils) is needed");

        struct List {
            const char* name;
            QStringList headings;
            int pages = 0;
        };
        List lists[] = {
            {"入%1职", {"序号", "姓名", "籍贯", "工种", "进厂日期", "身份证号", "家庭住址", "健康状况"}},
            {"离%1职", {"序号", "姓名", "性别", "部门", "离厂日期", "健康状况", "离职原因"}},
        };
        QMap<QString, int> printed;
        // Names are tallied on every page to catch repeats and gaps. Every page holding at least
        // one name from a list must also show all of that list's headings.
        for (int p = 0; p < pages.size(); ++p) {
            const QString& page = pages.at(p);
            for (List& list : lists) {
                bool listed = false;
                for (int i = 1; i <= n; ++i) {
                    const QString name = QString::fromUtf8(list.name).arg(i);
                    if (!page.contains(name)) continue;
                    listed = true;
                    ++printed[name];
                }
                if (!listed) continue;
                ++list.pages;
                for (const QString& heading : list.headings)
                    QVERIFY2(
                        page.contains(heading),
                        qPrintable(
                            QStringLiteral("page %1 lacks %2:\n%3").arg(p + 1).arg(heading, page.left(300))));
            }
        }
        // Each list spans two or more pages, and all 120 names appear exactly once.
        for (const List& list : lists)
            QVERIFY2(list.pages >= 2, list.name);
        QCOMPARE(printed.size(), 2 * n);
        for (auto it = printed.cbegin(); it != printed.cend(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(it.key()));
    }

    // A missing template stops with the preview window's message and no preview; a failing count shows
    // the report's message and leaves what was written.
    void personnelReportFailures() {
        Session s(Platform::DbSqlite);
        strCompanyName = kCompany;
        setPeriod();
        MsgBoxRecorder rec;
        frmPreview* w = Platform::form<frmPreview>();
        QVERIFY(!w->fnPrintRsReport());
        QCOMPARE(rec.lastText(), QStringLiteral("打开报表模板rs_month_new.cll失败！错误码=-1\n文件不存在：") +
                                     strAppPath + QStringLiteral("/report/rs_month_new.cll"));

        installTemplates(s);
        // An empty start date makes the counts fail after the template has loaded; the build still
        // returns true.
        frmPreview::setStartDate(QString());
        QVERIFY(w->fnPrintRsReport());
        // Two messages: the earlier template failure and this report error.
        QCOMPARE(rec.count(), 2);
        QVERIFY(rec.lastText().startsWith(QStringLiteral("产生人事月报表错误！")));
        // The template's headings remain, while row 3's counts were never written.
        QCOMPARE(w->Cell1->document().SheetGetText(0, 2), QStringLiteral("人员类别"));
        QCOMPARE(w->Cell1->document().SheetGetText(1, 3), QString());
    }

    // ---- the dialog ----

    void personnelDialog() {
        Session s(Platform::DbSqlite);
        installTemplates(s);
        intStartYear = 2003;
        // These MONTHDATE rows give the March and April periods and their required days.
        exec(QStringLiteral(
                 "INSERT INTO MONTHDATE (YD,YF,KSRQ,JSRQ,YCQ) VALUES (2005,3,?,?,22),(2005,4,?,?,21)"),
             {kStart, kEnd, QDate(2005, 3, 26), QDate(2005, 4, 25)});
        MsgBoxRecorder rec;
        frmReportRsyb* w = Platform::form<frmReportRsyb>();
        QCOMPARE(w->windowTitle(), QStringLiteral("人事月报表"));
        // Years run from intStartYear up to the clock's 2005, newest first: three items, with 2003
        // last.
        QCOMPARE(w->cmbYear->count(), 3);
        QCOMPARE(w->cmbYear->currentText(), QStringLiteral("2005"));
        QCOMPARE(w->cmbYear->itemText(2), QStringLiteral("2003"));
        QCOMPARE(w->cmbMonth->currentText(), QStringLiteral("3月份"));
        QCOMPARE(w->dtStartDate->date(), kStart);
        QCOMPARE(w->dtEndDate->date(), kEnd);

        // A month change recomputes; a month without a period leaves the pickers.
        w->cmbMonth->setCurrentIndex(3);
        // The month index is the month minus 1, so index 3 is April.
        QCOMPARE(w->dtStartDate->date(), QDate(2005, 3, 26));
        QCOMPARE(w->dtEndDate->date(), QDate(2005, 4, 25));
        w->cmbMonth->setCurrentIndex(4);
        // May has no MONTHDATE row, so the pickers keep April's dates.
        QCOMPARE(w->dtEndDate->date(), QDate(2005, 4, 25));
        w->cmbMonth->setCurrentIndex(2);
        QCOMPARE(rec.count(), 0);

        // Edited pickers win; OK hands over title, period and shows the built report, then unloads.
        w->dtEndDate->setDate(QDate(2005, 3, 31));
        ModalDriver driver([](QWidget*) {});
        QVERIFY(ModalDriver::click(w, QStringLiteral("cmdOK")));
        QCOMPARE(driver.shown(), QStringList{"MirtManage::frmPreview"});
        QCOMPARE(frmPreview::CurrentModule(), QStringLiteral("2005年度3月份人事月报表"));
        QCOMPARE(frmPreview::CurrentYear(), QStringLiteral("2005"));
        QCOMPARE(frmPreview::CurrentMonth(), QStringLiteral("3"));
        QCOMPARE(frmPreview::StartDate(), S);
        QCOMPARE(frmPreview::EndDate(), QStringLiteral("2005-03-31"));
        QCOMPARE(Platform::form<frmPreview>()->Cell1->document().SheetGetText(0, 0),
                 kCompany + QStringLiteral("2005年度3月份人事月报表"));
        QVERIFY(!Platform::isLoaded<frmReportRsyb>());

        // The panel's and the menu's key opens the dialog modally.
        ModalDriver open([](QWidget*) {});
        // rsybb is the personnel report's module key.
        Platform::form<frmFrame>()->fnExecuteModule(QStringLiteral("rsybb"));
        QCOMPARE(open.shown(), QStringList{"MirtManage::frmReportRsyb"});
        QCOMPARE(rec.count(), 0);
    }

    void personnelDialogOpeningAndRights() {
        Session s(Platform::DbSqlite);
        intStartYear = 2003;
        // No period for the current month at first opening: the calendar month.
        Platform::setFixedNow(QDateTime(QDate(2005, 6, 10), QTime(9, 0)));
        frmReportRsyb* w = Platform::form<frmReportRsyb>();
        QCOMPARE(w->dtStartDate->date(), QDate(2005, 6, 1));
        QCOMPARE(w->dtEndDate->date(), QDate(2005, 6, 30));

        // Cancel (and Esc) registers the dialog and unloads it.
        exec(QStringLiteral("DELETE FROM FUNCTIONS WHERE MODULE_CODE='frmReportRsyb'"));
        {
            ModalDriver esc([](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); });
            Platform::showModal(w);
        }
        // The FUNCTIONS rows deleted above are written again when the dialog closes: cmdCancel and
        // cmdOK.
        QVERIFY(!Platform::isLoaded<frmReportRsyb>());
        QCOMPARE(rows(QStringLiteral("SELECT FUNC_CODE FROM FUNCTIONS WHERE MODULE_CODE='frmReportRsyb'")),
                 (QStringList{"cmdCancel", "cmdOK"}));

        // A group without the grant is refused and the dialog closes.
        addGroup3();
        RightsFixture::loginAs(2);
        MsgBoxRecorder rec;
        ModalDriver driver([](QWidget*) {});
        Platform::showModal(Platform::form<frmReportRsyb>());
        // QTRY_VERIFY polls until the dialog has unloaded, because the refusal closes it only
        // after it is shown.
        QTRY_VERIFY(!Platform::isLoaded<frmReportRsyb>());
        QCOMPARE(rec.lastText(), QStringLiteral("对不起，你没有使用该窗口的权限!"));
    }

    // ---- the monthly situation report ----

    // Lines one and two and the heights of rows 5 and 3 by total, non-production, disabled and ceiling.
    void situationCeiling_data() {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("nonProduction");
        QTest::addColumn<int>("disabled");
        QTest::addColumn<int>("ceiling");
        QTest::addColumn<QString>("line1");
        QTest::addColumn<QString>("line2");
        QTest::addColumn<int>("height5");
        QTest::addColumn<int>("height3");
        const QString l1 = QStringLiteral(
            "一、本月全公司总人数%1人，其中非生产人员%2人，生产人员%3人；其中生产人员中残疾人员%4人");
        const QString l2 = QStringLiteral("    残疾人员占生产人员的%1%，非生产人员占全公司总人数的%2%。");
        const QString note = QStringLiteral(
            "\r   （注：实际非生产人员占全公司总人数的%1%，但按非生产人员占全部职工的上限%2%计算，"
            "\r    非生产人员中将去除%3人计入生产人员中。）");
        // 2 of 10 is exactly the 20% ceiling, so no note appears; the 3 disabled are 37.5% of the
        // 8 in production.
        QTest::newRow("share at the ceiling")
            << 10 << 2 << 3 << 20 << l1.arg(10).arg(2).arg(8).arg(3) << l2.arg("37.5", "20") << 25 << 12;
        // 1 of 3 prints as 33.33, with two decimals.
        QTest::newRow("two decimals")
            << 3 << 1 << 1 << 50 << l1.arg(3).arg(1).arg(2).arg(1) << l2.arg("50", "33.33") << 25 << 12;
        // 20% is over the 15% ceiling, so the note appears. Yet 10 × 15% = 1.5 leaves 0 people to
        // move, and the second line shows the capped 15.
        QTest::newRow("note with a move of 0") << 10 << 2 << 0 << 15 << l1.arg(10).arg(2).arg(8).arg(0)
                                               << l2.arg("0", "15") + note.arg("20", "15", "0") << 60 << 0;
        // A ceiling of 0 moves all 15 non-production people into production.
        QTest::newRow("ceiling 0") << 50 << 15 << 0 << 0 << l1.arg(50).arg(0).arg(50).arg(0)
                                   << l2.arg("0", "0") + note.arg("30", "0", "15") << 60 << 0;
        // 15 of 50 is 30%, over the 20% ceiling. 50 × 20% = 10 stay non-production and 5 move, so
        // production becomes 40 and the 20 disabled are 50% of it.
        QTest::newRow("worked example") << 50 << 15 << 20 << 20 << l1.arg(50).arg(10).arg(40).arg(20)
                                        << l2.arg("50", "20") + note.arg("30", "20", "5") << 60 << 0;
        // Nobody in production: the disabled share divides by the 5 moved, not 6.
        QTest::newRow("no production staff") << 10 << 10 << 1 << 50 << l1.arg(10).arg(5).arg(5).arg(1)
                                             << l2.arg("20", "50") + note.arg("100", "50", "5") << 60 << 0;
        // With nobody on the roster, every share prints 0 and no note appears.
        QTest::newRow("empty roster")
            << 0 << 0 << 0 << 20 << l1.arg(0).arg(0).arg(0).arg(0) << l2.arg("0", "0") << 25 << 12;
    }
    void situationCeiling() {
        QFETCH(int, total);
        QFETCH(int, nonProduction);
        QFETCH(int, disabled);
        QFETCH(int, ceiling);
        QFETCH(QString, line1);
        QFETCH(QString, line2);
        QFETCH(int, height5);
        QFETCH(int, height3);
        Session s(Platform::DbSqlite);
        installTemplates(s);
        // The ceiling percent the situation builder applies.
        intFscRybl = ceiling;
        addStaff(total, nonProduction, disabled);
        MsgBoxRecorder rec;
        frmPreview* w = buildSituation();
        QVERIFY(w);
        QCOMPARE(rec.count(), 0);
        const Platform::SheetDocument& d = w->Cell1->document();
        QCOMPARE(d.SheetGetText(1, 4), line1);
        QCOMPARE(d.SheetGetText(1, 5), line2);
        // When the note is present, row 5 grows from 25 to 60 and row 3 drops from 12 to 0.
        QCOMPARE(d.rowHeight(5), height5);
        QCOMPARE(d.rowHeight(3), height3);
    }

    // The other lines, on the fixture with a hire on the last day and a deleted hire: total = production +
    // non-production, the deleted record in no count.
    void situationLines_data() { TestSupport::addEngineRows(); }
    void situationLines() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        installTemplates(s);
        // A ceiling of 100 never caps, so line one shows the fixture's own 3 non-production people
        // out of 8.
        intFscRybl = 100;
        addFixture();
        MsgBoxRecorder rec;
        // An empty attendance rate prints as nothing before the % sign.
        frmPreview* w = buildSituation(QString());
        QVERIFY(w);
        const Platform::SheetDocument& d = w->Cell1->document();
        QVERIFY(w->Cell1->SheetSwitch(4));
        // The company name is printed with a space between its characters, followed by the year
        // and month.
        QCOMPARE(d.SheetGetText(1, 1), QStringLiteral("福 利 示 范 厂 2005年度3 月 份"));
        QCOMPARE(d.SheetGetText(1, 4),
                 QStringLiteral(
                     "一、本月全公司总人数8人，其中非生产人员3人，生产人员5人；其中生产人员中残疾人员3人"));
        QCOMPARE(d.SheetGetText(1, 6), QStringLiteral("二、本月残疾员工出勤率%,上岗率100%"));
        // Hires C, D and L: healthy D and L, disabled C. Leavers G, H and L: healthy L, disabled G
        // and H. J, with status 4, is not counted.
        QCOMPARE(d.SheetGetText(1, 7), QStringLiteral("三、本月新招员工3名（健康人员2名、残疾人员1名），"
                                                      "离厂员工3名（健康人员1名、残疾人员2名）"));
        QCOMPARE(d.SheetGetText(1, 31), QStringLiteral("日期：2005年3月28日"));
        QCOMPARE(d.SheetGetText(7, 31), QStringLiteral("制表：人力资源部"));
    }

    // Departments in blocks of 19: A, B on the first sheet, C, D on the second, further ones on a third.
    void situationDepartments_data() {
        QTest::addColumn<int>("departments");
        QTest::newRow("none") << 0;
        QTest::newRow("19") << 19;
        QTest::newRow("40") << 40;
        QTest::newRow("80") << 80;
    }
    void situationDepartments() {
        QFETCH(int, departments);
        Session s(Platform::DbSqlite);
        installTemplates(s);
        // Clears every department code except 0, so only this test's codes are listed.
        exec(QStringLiteral("DELETE FROM CODES WHERE CODE_TYPE=8 AND CODE_ID<>0"));
        // Inserted from the highest code down: the order printed is the codes' order.
        for (int code = departments; code >= 1; --code)
            exec(
                QStringLiteral("INSERT INTO CODES (CODE_TYPE,CODE_ID,CODE_NAME,CANCELFLAG) VALUES (8,?,?,0)"),
                {code, QStringLiteral("部门%1").arg(code)});
        // A cancelled code (CANCELFLAG 1). With no other departments, row 11 stays empty, so the
        // cancelled code is never listed.
        exec(QStringLiteral(
            "INSERT INTO CODES (CODE_TYPE,CODE_ID,CODE_NAME,CANCELFLAG) VALUES (8,200,'撤销',1)"));
        addStaff(3, 0, 1, 1);  // department 1: 2 healthy, 1 disabled
        addStaff(1, 0, 0, 20); // first of block B
        addStaff(1, 0, 1, 39); // first of block C
        addStaff(1, 0, 0, 77); // past the last block
        MsgBoxRecorder rec;
        frmPreview* w = buildSituation();
        QVERIFY(w);
        Platform::SheetView* v = w->Cell1;
        QCOMPARE(v->currentSheet(), 0);
        const Platform::SheetDocument& d = v->document();
        // Reads one row's name, healthy, disabled and total, then returns to sheet 0. Empty counts
        // are blank, not 0.
        auto row = [&](int sheet, int c, int r) {
            v->SheetSelect(sheet);
            const QStringList out{d.SheetGetText(c, r), d.SheetGetText(c + 1, r), d.SheetGetText(c + 2, r),
                                  d.SheetGetText(c + 3, r)};
            v->SheetSelect(0);
            return out.join(QLatin1Char('|'));
        };
        const auto name = [](int n) { return QStringLiteral("部门%1").arg(n); };
        // Each block holds 19 departments. A (rows 11–29, total in row 30) and B sit on sheet 0; C
        // (rows 7–25, total in row 26) and D sit on sheet 1. So B starts at 20, C at 39 and D at
        // 58.
        const bool b = departments >= 20, c = departments >= 39, dd = departments >= 58;
        QCOMPARE(row(0, 1, 11), departments ? name(1) + "|2|1|3" : QString("|||"));
        QCOMPARE(row(0, 1, 12), departments ? name(2) + "|||" : QString("|||"));
        QCOMPARE(row(0, 1, 29), departments >= 19 ? name(19) + "|||" : QString("|||"));
        QCOMPARE(row(0, 1, 30), departments ? QString("合计|2|1|3") : QString("合计|||"));
        QCOMPARE(row(0, 6, 11), b ? name(20) + "|1||1" : QString("|||"));
        QCOMPARE(row(0, 6, 30), b ? QString("合计|1||1") : QString("合计|||"));
        QCOMPARE(row(1, 1, 7), c ? name(39) + "||1|1" : QString("|||"));
        QCOMPARE(row(1, 1, 8), departments >= 40 ? name(40) + "|||" : QString("|||"));
        QCOMPARE(row(1, 1, 9), departments >= 41 ? name(41) + "|||" : QString("|||"));
        QCOMPARE(row(1, 1, 26), c ? QString("合计||1|1") : QString("合计|||"));
        QCOMPARE(row(1, 6, 7), dd ? name(58) + "|||" : QString("|||"));
        QCOMPARE(row(1, 6, 25), dd ? name(76) + "|||" : QString("|||"));
        QCOMPARE(row(1, 6, 26), QString("合计|||")); // department 77 goes on a further sheet
        // A third sheet is added only when there are more than 76 departments.
        QCOMPARE(d.sheetCount(), departments > 76 ? 3 : 2);
        if (departments > 76) {
            QCOMPARE(row(2, 1, 7), name(77) + "|1||1");
            QCOMPARE(row(2, 1, 10), name(80) + "|||");
            QCOMPARE(row(2, 1, 26), QString("合计|1||1"));
        }
    }

    // 89 departments: the 13 past the form's 76 rows go on a further continuation sheet drawn as the
    // template's; the block totals add up to the company's headcount, and every department is printed.
    void situationMoreDepartmentsThanRows_data() { TestSupport::addEngineRows(); }
    void situationMoreDepartmentsThanRows() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        installTemplates(s);
        setDepartments(89);
        addStaff(3, 0, 1, 1);
        addStaff(2, 0, 0, 76);
        for (int code = 77; code <= 89; ++code)
            addStaff(5, 0, code % 2, code); // 65 people, 7 of them disabled
        MsgBoxRecorder rec;
        frmPreview* w = buildSituation();
        QVERIFY(w);
        QCOMPARE(rec.count(), 0);
        Platform::SheetView* v = w->Cell1;
        const Platform::SheetDocument& d = v->document();
        QCOMPARE(v->currentSheet(), 0);
        QCOMPARE(d.sheetCount(), 3);
        // 3 + 2 + 65 = 70 people company-wide.
        QVERIFY(d.SheetGetText(1, 4).startsWith(QStringLiteral("一、本月全公司总人数70人")));

        // The third sheet is the template's continuation sheet, filled.
        Platform::SheetDocument form;
        // Loaded separately, so the filled continuation sheet can be compared with the template's
        // sheet 1.
        QCOMPARE(form.SheetOpenFile(s.home.file(QStringLiteral("report/qk_month.cll"))), 1);
        form.SheetSelect(1);
        v->SheetSelect(2);
        // The copy's tab name and title are those of the template sheet with 2 appended.
        QCOMPARE(d.sheetName(2), form.sheetName(1) + QStringLiteral("2"));
        QCOMPARE(d.SheetColCount(), form.SheetColCount());
        QCOMPARE(d.SheetRowCount(), form.SheetRowCount());
        QCOMPARE(d.merges(), form.merges());
        QCOMPARE(d.ownRowHeights(), form.ownRowHeights());
        QCOMPARE(d.ownColWidths(), form.ownColWidths());
        QVERIFY(d.pageSetup() == form.pageSetup());
        QCOMPARE(d.SheetGetText(1, 1), form.SheetGetText(1, 1) + QStringLiteral("2"));
        // Sample cells keep the template's text and borders.
        for (const QPoint& at : {QPoint(1, 5), QPoint(9, 5), QPoint(1, 26), QPoint(6, 26)}) {
            QCOMPARE(d.SheetGetText(at.x(), at.y()), form.SheetGetText(at.x(), at.y()));
            QCOMPARE(d.cell(at.x(), at.y()).borders, form.cell(at.x(), at.y()).borders);
        }
        v->SheetSelect(0);
        QCOMPARE(departmentRow(v, 1, 6, 25), QStringLiteral("部76门|2||2"));
        QCOMPARE(departmentRow(v, 1, 6, 26), QStringLiteral("合计|2||2"));
        // Departments 77–89 fill rows 7–19 of the third sheet's first block. Each odd code has one
        // disabled person out of five.
        for (int code = 77; code <= 89; ++code)
            QCOMPARE(departmentRow(v, 2, 1, 7 + code - 77),
                     QStringLiteral("部%1门|").arg(code) + (code % 2 ? "4|1|5" : "5||5"));
        // Row 20, after department 89, is empty.
        QCOMPARE(departmentRow(v, 2, 1, 20), QStringLiteral("|||"));
        QCOMPARE(departmentRow(v, 2, 1, 26), QStringLiteral("合计|58|7|65"));
        QCOMPARE(departmentRow(v, 2, 6, 26), QStringLiteral("合计|||"));

        // Block totals sit in row 30 on sheet 0 and row 26 on the other sheets, in columns 1 and
        // 6; section(…, 3) takes the total field.
        int sum = 0;
        for (int sheet = 0; sheet < 3; ++sheet)
            for (int c : {1, 6})
                sum += departmentRow(v, sheet, c, sheet ? 26 : 30).section(QLatin1Char('|'), 3).toInt();
        QCOMPARE(sum, 70);

        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("situation.pdf"));
        QCOMPARE(v->SheetExportPdf(pdf), 1);
        const QStringList pages = pdfPages(pdf);
        QVERIFY2(pages.size() >= 3, "pdftotext (poppler-utils) is needed");
        const QString text = pages.join(QLatin1Char('\n'));
        for (int code = 1; code <= 89; ++code)
            QVERIFY2(text.contains(QStringLiteral("部%1门").arg(code)), qPrintable(QString::number(code)));
    }

    // 152 departments: every continuation page says which it is, as its tab does, on the screen, on paper,
    // in the PDF and in the workbook.
    void situationContinuationTitles() {
        Session s(Platform::DbSqlite);
        installTemplates(s);
        // 152 departments: 38 on sheet 0 and 38 on each continuation sheet make four sheets. 部152门
        // is the last row of block D on sheet 3 (row 25, column 6).
        setDepartments(152);
        addStaff(2, 0, 1, 152);
        MsgBoxRecorder rec;
        frmPreview* w = buildSituation();
        QVERIFY(w);
        QCOMPARE(rec.count(), 0);
        Platform::SheetView* v = w->Cell1;
        const Platform::SheetDocument& d = v->document();
        const QString base = QStringLiteral("各部门人员情况（续）");
        const QStringList titles{base, base + QStringLiteral("2"), base + QStringLiteral("3")};
        QCOMPARE(d.sheetCount(), 4);
        QStringList shown;
        // Each continuation sheet's title cell must equal its tab name.
        for (int sheet = 1; sheet < d.sheetCount(); ++sheet) {
            v->SheetSelect(sheet);
            QCOMPARE(d.SheetGetText(1, 1), d.sheetName(sheet));
            shown << d.SheetGetText(1, 1);
        }
        v->SheetSelect(0);
        QCOMPARE(shown, titles);
        QCOMPARE(departmentRow(v, 3, 6, 25), QStringLiteral("部152门|1|1|2"));

        // The printed pages, through the PDF the print to a file writes as well: one title each.
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("situation.pdf"));
        QCOMPARE(v->SheetExportPdf(pdf), 1);
        const QStringList pages = pdfPages(pdf);
        QVERIFY2(pages.size() == 4, "pdftotext (poppler-utils) is needed");
        QStringList printed;
        // Collects the lines that begin with the base title, expecting one per printed
        // continuation page.
        for (const QString& page : pages)
            for (const QString& line : page.split(QLatin1Char('\n')))
                if (line.trimmed().startsWith(base)) printed << line.trimmed();
        QCOMPARE(printed, titles);

        // The workbook's sheets hold the same titles.
        const QString xlsx = out.filePath(QStringLiteral("situation.xlsx"));
        QCOMPARE(v->SheetExportXls(xlsx), 1);
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"),
                    {QStringLiteral("-p"), xlsx, QStringLiteral("xl/sharedStrings.xml")});
        QVERIFY2(unzip.waitForFinished(60000) && unzip.exitCode() == 0, "unzip is needed");
        const QString strings = QString::fromUtf8(unzip.readAllStandardOutput());
        // Each title must match a whole text node between > and <, because the base title is a
        // prefix of the other two.
        for (const QString& title : titles)
            QVERIFY2(strings.contains(QStringLiteral(">") + title + QStringLiteral("<")), qPrintable(title));
    }

    // A template without its continuation sheet: the departments that do not fit are named with their people
    // before the report shows, and the first sheet's blocks are not written over.
    void situationWithoutContinuationSheet() {
        Session s(Platform::DbSqlite);
        installTemplates(s);
        {
            QFile file(s.home.file(QStringLiteral("report/qk_month.cll")));
            QVERIFY(file.open(QIODevice::ReadWrite));
            // The template is JSON with a sheets array; dropping its second entry leaves only the
            // first sheet.
            QJsonObject top = QJsonDocument::fromJson(file.readAll()).object();
            QJsonArray sheets = top.value(QStringLiteral("sheets")).toArray();
            QCOMPARE(sheets.size(), 2);
            sheets.removeLast();
            top.insert(QStringLiteral("sheets"), sheets);
            const QByteArray json = QJsonDocument(top).toJson();
            QVERIFY(file.resize(0) && file.write(json) == json.size());
        }
        // 40 departments but room for 38 on the first sheet, so 39 (2 people) and 40 (3 people)
        // are left out.
        setDepartments(40);
        addStaff(1, 0, 0, 1);
        addStaff(1, 0, 0, 38);
        addStaff(2, 0, 1, 39);
        addStaff(3, 0, 0, 40);
        MsgBoxRecorder rec;
        frmPreview* w = buildSituation();
        QVERIFY(w);
        QCOMPARE(rec.count(), 1);
        QCOMPARE(rec.lastText(), QStringLiteral("情况月报表容纳不下全部部门，以下2个部门共5人未列入报表：\n"
                                                "部39门（2人）、部40门（3人）"));
        // The message about the omitted departments uses the exclamation icon.
        QCOMPARE(rec.messages().at(0).icon, int(Platform::MsgExclamation));
        Platform::SheetView* v = w->Cell1;
        // No sheet is added, and departments 1–38 keep their places.
        QCOMPARE(v->document().sheetCount(), 1);
        QCOMPARE(departmentRow(v, 0, 1, 11), QStringLiteral("部1门|1||1"));
        QCOMPARE(departmentRow(v, 0, 6, 29), QStringLiteral("部38门|1||1"));
        QCOMPARE(departmentRow(v, 0, 6, 30), QStringLiteral("合计|1||1"));
    }

    void situationMissingTemplate() {
        Session s(Platform::DbSqlite);
        MsgBoxRecorder rec;
        // No templates are installed in this session.
        QVERIFY(!buildSituation());
        QCOMPARE(rec.lastText(), QStringLiteral("打开报表模板qk_month.cll失败！错误码=-1\n文件不存在：") +
                                     strAppPath + QStringLiteral("/report/qk_month.cll"));
    }

    // The rate at opening, the month change, OK's hand-over and Cancel.
    void situationDialog_data() { TestSupport::addEngineRows(); }
    void situationDialog() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        installTemplates(s);
        intStartYear = 2003;
        // The clock's 10 March 2004 selects the March period, which requires 24 days.
        Platform::setFixedNow(QDateTime(QDate(2004, 3, 10), QTime(9, 0)));
        const QDate start(2004, 2, 26), end(2004, 3, 25);
        exec(QStringLiteral(
                 "INSERT INTO MONTHDATE (YD,YF,KSRQ,JSRQ,YCQ) VALUES (2004,3,?,?,24),(2004,4,?,?,21)"),
             {start, end, QDate(2004, 3, 26), QDate(2004, 4, 25)});
        // 20 disabled people with 22 days each; a healthy one, a disabled one entering on the last day and a
        // deleted one do not count.
        for (int i = 0; i < 20; ++i)
            addPerson({"残", 0, 0});
        addPerson({"健", 0, 1});
        addPerson({"末日", 0, 0, 0, 1, 0, end});
        addPerson({"删", 0, 0, 0, 1, 1});
        exec(QStringLiteral("INSERT INTO GZKQ (PEOPLEID,MONEYYEAR,SJCQ3) SELECT ID,2004,22 FROM MIRTPEOPLE"));
        MsgBoxRecorder rec;
        frmReportQkyb* w = Platform::form<frmReportQkyb>();
        // 20 disabled people × 22 days over 20 × 24 required days gives 440 / 480 = 91.666…, shown
        // as 91.67.
        QCOMPARE(w->txtCQPecent->text(), QStringLiteral("91.67"));
        QCOMPARE(w->Ycq(), 24.0);
        QCOMPARE(w->txtCQPecent->maxLength(), 6);
        QCOMPARE(w->txtSGPecent->text(), QStringLiteral("100"));
        QCOMPARE(w->zbbm->text(), QStringLiteral("人力资源部"));

        // A month change moves the pickers and Ycq, not the rate.
        w->cmbMonth->setCurrentIndex(3);
        QCOMPARE(w->dtStartDate->date(), QDate(2004, 3, 26));
        QCOMPARE(w->Ycq(), 21.0);
        // May has no MONTHDATE row, so Ycq becomes 0 and the pickers keep April's dates.
        w->cmbMonth->setCurrentIndex(4);
        QCOMPARE(w->dtStartDate->date(), QDate(2004, 3, 26));
        QCOMPARE(w->Ycq(), 0.0);
        QCOMPARE(w->txtCQPecent->text(), QStringLiteral("91.67"));
        w->cmbMonth->setCurrentIndex(2);
        QCOMPARE(rec.count(), 0);

        // The duty rate typed here appears in line six as 95.
        w->txtSGPecent->setText(QStringLiteral("95"));
        ModalDriver driver([](QWidget*) {});
        QVERIFY(ModalDriver::click(w, QStringLiteral("cmdOK")));
        QCOMPARE(driver.shown(), QStringList{"MirtManage::frmPreview"});
        QCOMPARE(frmPreview::CurrentModule(), QStringLiteral("2004年度3月份情况月报表"));
        QCOMPARE(frmPreview::CurrentYear(), QStringLiteral("2004"));
        QCOMPARE(frmPreview::CurrentMonth(), QStringLiteral("3"));
        QCOMPARE(frmPreview::StartDate(), QStringLiteral("2004-02-26"));
        QCOMPARE(frmPreview::EndDate(), QStringLiteral("2004-03-25"));
        QCOMPARE(Platform::form<frmPreview>()->Cell1->document().SheetGetText(1, 6),
                 QStringLiteral("二、本月残疾员工出勤率91.67%,上岗率95%"));
        QVERIFY(!Platform::isLoaded<frmReportQkyb>());
        QCOMPARE(rec.count(), 0);

        // Required days of 0 divide by 24; without disabled staff the rate is 0.
        exec(QStringLiteral("UPDATE MONTHDATE SET YCQ=0 WHERE YD=2004 AND YF=3"));
        // OK unloaded the earlier dialog, so this is a new one. With YCQ 0 it divides by 24, so
        // the rate stays 91.67.
        QCOMPARE(Platform::form<frmReportQkyb>()->txtCQPecent->text(), QStringLiteral("91.67"));
        QCOMPARE(Platform::form<frmReportQkyb>()->Ycq(), 24.0);
        Platform::unloadForm<frmReportQkyb>();
        // With every disabled person removed, there is nobody to rate.
        exec(QStringLiteral("DELETE FROM MIRTPEOPLE WHERE JKCJ=0"));
        w = Platform::form<frmReportQkyb>();
        QCOMPARE(w->txtCQPecent->text(), QStringLiteral("0"));

        // Cancel registers and unloads; the key opens the dialog.
        exec(QStringLiteral("DELETE FROM FUNCTIONS WHERE MODULE_CODE='frmReportQkyb'"));
        QVERIFY(ModalDriver::click(w, QStringLiteral("cmdCancel")));
        QVERIFY(!Platform::isLoaded<frmReportQkyb>());
        QCOMPARE(rows(QStringLiteral("SELECT FUNC_CODE FROM FUNCTIONS WHERE MODULE_CODE='frmReportQkyb'")),
                 (QStringList{"cmdCancel", "cmdOK"}));
        ModalDriver open([](QWidget*) {});
        // qkybb is the situation report's module key.
        Platform::form<frmFrame>()->fnExecuteModule(QStringLiteral("qkybb"));
        QCOMPARE(open.shown(), QStringList{"MirtManage::frmReportQkyb"});
        QCOMPARE(rec.count(), 0);
    }

    // ---- the shipped templates ----

    void templates_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("sheet");
        QTest::addColumn<int>("lastCol");
        QTest::addColumn<int>("lastRow");
        QTest::addColumn<int>("mergeRow");       // a row whose merges are checked, or -1
        QTest::addColumn<QStringList>("merges"); // that row's merged column ranges
        QTest::addColumn<int>("totalRow");       // a row with "合计" at columns 1 and 6, or -1
        // Sheet 0 of the personnel template already carries the hire merges in row 9 and a title
        // merged across columns 0–25.
        QTest::newRow("rs 0") << "rs_month_new.cll" << 0 << 25 << 11 << 9 << kHireMerges << -1;
        QTest::newRow("rs 0 title") << "rs_month_new.cll" << 0 << 25 << 11 << 0 << QStringList{"0-25"} << -1;
        QTest::newRow("rs 1") << "rs_month_new.cll" << 1 << 6 << 26 << 1 << QStringList{"0-6"} << -1;
        for (int r : {1, 4, 5, 6, 7})
            QTest::addRow("qk 0 row %d", r)
                << "qk_month.cll" << 0 << 9 << 31 << r << QStringList{"1-9"} << 30;
        // Row 31 has two merges: the date (columns 1–5) and the preparer (columns 7–9).
        QTest::newRow("qk 0 row 31") << "qk_month.cll" << 0 << 9 << 31 << 31 << QStringList{"1-5", "7-9"}
                                     << 30;
        QTest::newRow("qk 1") << "qk_month.cll" << 1 << 9 << 26 << -1 << QStringList() << 26;
    }
    void templates() {
        QFETCH(QString, file);
        QFETCH(int, sheet);
        QFETCH(int, lastCol);
        QFETCH(int, lastRow);
        QFETCH(int, mergeRow);
        QFETCH(QStringList, merges);
        QFETCH(int, totalRow);
        Platform::SheetDocument d;
        QCOMPARE(d.SheetOpenFile(TestSupport::deliveredDir() + QStringLiteral("/report/") + file), 1);
        d.SheetSelect(sheet);
        QCOMPARE(d.currentSheet(), sheet);
        QCOMPARE(d.SheetColCount(), lastCol);
        QCOMPARE(d.SheetRowCount(), lastRow);
        if (mergeRow >= 0) QCOMPARE(mergesInRow(d, mergeRow), merges);
        if (totalRow >= 0) {
            QCOMPARE(d.SheetGetText(1, totalRow), QStringLiteral("合计"));
            QCOMPARE(d.SheetGetText(6, totalRow), QStringLiteral("合计"));
        }
    }
};

QTEST_MAIN(tst_monthlyreports)
#include "tst_monthlyreports.moc"
