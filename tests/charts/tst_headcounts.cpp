// Roster headcounts on both engines, and the non-production ratio computed from counts.
#include "Roster.h"
#include "personnel/mdlRatio.h"
#include "reports/mdlTotalChart.h"
#include "shell/mdlDefineValue.h"
#include "ui/Clock.h"

#include <QtTest>

using namespace MirtManage;
using RightsFixture::exec;

namespace {

using Roster::addPeople;
using Roster::born;

// Keys of the seven age bands, youngest first as the cases in ageBands bear out. Both bandCounts
// and the expected list in ageBands index by position here, so reordering changes what each slot
// means.
const QStringList kBands = {"two", "three", "four", "five", "six", "seven", "eight"};

// Calls fnGetAgeCount once per key, so the result always has seven entries in kBands order and can
// be compared whole against a QList<int>.
QList<int> bandCounts() {
    QList<int> out;
    for (const QString& key : kBands)
        out << fnGetAgeCount(key);
    return out;
}

} // namespace

class tst_headcounts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::usePrivateSettings(); }
    // Runs after every test row and passes an empty date-time to Platform::setFixedNow, so the day
    // pinned in ageBands does not carry into later rows or tests.
    void cleanup() { Platform::setFixedNow({}); }

    // Rows come from TestSupport::addEngineRows and are read back by MIRT_FETCH_ENGINE, so counts
    // runs once per row.
    void counts_data() { TestSupport::addEngineRows(); }
    void counts() {
        MIRT_FETCH_ENGINE(kind);
        RightsFixture::Session s(kind);
        // An empty roster counts 0 everywhere.
        QCOMPARE(fnGetTotalCount(), 0);
        QCOMPARE(fnGetAgeCount("all"), 0);
        QCOMPARE(fnGetRyztCount(1), 0);

        // Each tuple gives a birth date, then five values. The counts below bear these out as XL,
        // JKCJ, RYLX, RYZT and YXX: JKCJ 0 is disabled, RYLX 0 production and 1 non-production,
        // RYZT 1 in service, and YXX 1 deleted.
        addPeople({
            {born(1980, 1, 1), 1, 0, 0, 1, 0}, // disabled production, on the books
            {born(1990, 1, 1), 2, 1, 1, 1, 0}, // healthy non-production
            {QVariant(), 2, 1, 0, 1, 0},       // no birth date
            {born(1980, 1, 1), 1, 0, 0, 1, 1}, // deleted: never counted
            {born(1980, 1, 1), 1, 0, 1, 2, 0}, // left
            {born(1980, 1, 1), 1, 1, 1, 3, 0}, // retired
            {born(1980, 1, 1), 1, 1, 1, 3, 1}, // retired and deleted
            {born(1980, 1, 1), 1, 1, 0, 4, 0}, // the fourth status
        });
        // Only rows with RYZT 1 and YXX 0 count, which are the first three, including the one
        // without a birth date.
        QCOMPARE(fnGetTotalCount(), 3);
        QCOMPARE(fnGetJkcjCount(0), 1);
        // The retired and fourth-status rows also have JKCJ 1, but they fall outside the counted
        // rows, so the result is 2, not 4.
        QCOMPARE(fnGetJkcjCount(1), 2);
        QCOMPARE(fnGetRylxCount(0), 2);
        QCOMPARE(fnGetRylxCount(1), 1);
        QCOMPARE(fnGetXlCount(1), 1);
        QCOMPARE(fnGetXlCount(2), 2);
        QCOMPARE(fnGetXlCount(9), 0);
        // fnGetRyztCount drops deleted rows but not other statuses. Status 1 has four rows, one
        // deleted, giving 3; status 3 has two, one deleted, giving 1.
        QCOMPARE(fnGetRyztCount(1), 3);
        QCOMPARE(fnGetRyztCount(2), 1);
        QCOMPARE(fnGetRyztCount(3), 1);
        QCOMPARE(fnGetRyztCount(4), 1);
        QCOMPARE(fnGetAgeCount("all"), 3);
        // "all" counts the undated person too, while a key that matches no band as written, such
        // as "TWO", gives 0.
        QCOMPARE(fnGetAgeCount("TWO"), 0);

        // The same three rows feed the ratio. JKCJ 0 gives disabled 1 and the rest healthy 2; RYLX
        // 0 gives production 2 and RYLX 1 non-production 1; each pair sums to the total.
        const RatioCounts c = fnReadRatioCounts();
        QCOMPARE(c.total, 3);
        QCOMPARE(c.disabled, 1);
        QCOMPARE(c.healthy, 2);
        QCOMPARE(c.production, 2);
        QCOMPARE(c.nonProduction, 1);

        // A failing query gives 0, no message.
        cnnMain.close();
        // With cnnMain closed every query fails, and each count function, band keys and "all"
        // included, returns 0.
        QCOMPARE(fnGetTotalCount(), 0);
        QCOMPARE(fnGetXlCount(1), 0);
        QCOMPARE(fnGetAgeCount("all"), 0);
        QCOMPARE(fnGetAgeCount("two"), 0);
    }

    // Band edges: each band holds its younger cut date and not its older one.
    void ageBands_data() { TestSupport::addEngineRows(); }
    // A person whose birthday falls on the pinned day stays in the younger band: turning 20 that
    // day is "two", while one born a day earlier is "three".
    void ageBands() {
        MIRT_FETCH_ENGINE(kind);
        RightsFixture::Session s(kind);
        // Twenty years before the leap day is again a leap day, but thirty years back has no 29th.
        // A birth on the 28th then acts as the cut and stays in "three", while the 27th falls into
        // "four".
        const QDate mar15(2004, 3, 15), feb29(2004, 2, 29);
        const struct {
            const char* name;
            QDate today;
            QVariant birth;
            const char* band;
        } cases[] = {
            {"20th birthday today", mar15, born(1984, 3, 15), "two"},
            {"20 yesterday", mar15, born(1984, 3, 14), "three"},
            {"born after today", mar15, born(2005, 1, 1), "two"},
            {"30th birthday today", mar15, born(1974, 3, 15), "three"},
            {"30 yesterday", mar15, born(1974, 3, 14), "four"},
            {"50 yesterday", mar15, born(1954, 3, 14), "six"},
            {"60 yesterday", mar15, born(1944, 3, 14), "seven"},
            {"70th birthday today", mar15, born(1934, 3, 15), "seven"},
            {"70 yesterday", mar15, born(1934, 3, 14), "eight"},
            {"leap day, 20 years back a leap day", feb29, born(1984, 2, 29), "two"},
            {"leap day, 30 years back the 28th", feb29, born(1974, 2, 28), "three"},
            {"leap day, 30 years back the 27th", feb29, born(1974, 2, 27), "four"},
            {"no birth date", mar15, QVariant(), ""},
        };
        for (const auto& c : cases) {
            // Clears every person so the counts see only this case's single row.
            exec(QStringLiteral("DELETE FROM MIRTPEOPLE"));
            Platform::setFixedNow(QDateTime(c.today, QTime(10, 0)));
            addPeople({{c.birth}});
            QList<int> expected(7, 0);
            // An empty band string marks the undated case, which must land in no band, so expected
            // stays all zeros.
            if (*c.band) expected[kBands.indexOf(QLatin1String(c.band))] = 1;
            // The loop is not data-driven, so the case name passed to QFAIL is what tells which
            // case broke.
            if (bandCounts() != expected || fnGetAgeCount("all") != 1) QFAIL(c.name);
        }
    }

    void ratio_data() {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("disabled");
        QTest::addColumn<int>("healthy");
        QTest::addColumn<int>("production");
        QTest::addColumn<int>("nonProduction");
        QTest::addColumn<int>("ceiling");
        QTest::addColumn<QString>("share");
        QTest::addColumn<qint64>("moved");
        QTest::addColumn<QString>("reminder");
        QTest::addColumn<QString>("warning");
        // 70 of 200 is 35%, over the 20 ceiling, so 70 − 40 = 30 people move. Production becomes
        // 130 + 30 = 160, and the disabled share is 60 of 160 = 37.5%.
        QTest::newRow("worked example")
            << 200 << 60 << 140 << 130 << 70 << 20 << "35" << qint64(30)
            << "提醒：公司现有残疾人员60人，健康人员140人，生产人员160人，残疾人员占生产人员的37.5%"
            << "注：按非生产人员占总职工的上限20%计算，非生产人员将扣除30人计入生产人员中，生产人员为160人";
        QTest::newRow("no staff")
            << 0 << 0 << 0 << 0 << 0 << 20 << "0" << qint64(0)
            << "提醒：公司现有残疾人员0人，健康人员0人，生产人员0人，残疾人员占生产人员的0%"
            << "";
        QTest::newRow("share equal to ceiling")
            << 100 << 10 << 90 << 80 << 20 << 20 << "20" << qint64(0)
            << "提醒：公司现有残疾人员10人，健康人员90人，生产人员80人，残疾人员占生产人员的12.5%"
            << "";
        // 1000 of 4999 is 20.004%, shown as "20" and not over the ceiling, so the check uses the
        // rounded share.
        QTest::newRow("20.004 rounds to the ceiling")
            << 4999 << 0 << 4999 << 3999 << 1000 << 20 << "20" << qint64(0)
            << "提醒：公司现有残疾人员0人，健康人员4999人，生产人员3999人，残疾人员占生产人员的0%"
            << "";
        // 1000 of 4998 shows "20.01" and warns, although 1000 − 999.6 = 0.4 moved rounds to 0.
        QTest::newRow("20.008 rounds above it, nobody moved")
            << 4998 << 1 << 4997 << 3998 << 1000 << 20 << "20.01" << qint64(0)
            << "提醒：公司现有残疾人员1人，健康人员4997人，生产人员3998人，残疾人员占生产人员的0.03%"
            << "注：按非生产人员占总职工的上限20%计算，非生产人员将扣除0人计入生产人员中，生产人员为3998人";
        // 2 − 1.5 = 0.5 moved gives 0, and the next row's 2.5 gives 2, so both halves go to the
        // even number.
        QTest::newRow("half a person moved rounds to 0")
            << 10 << 1 << 9 << 8 << 2 << 15 << "20" << qint64(0)
            << "提醒：公司现有残疾人员1人，健康人员9人，生产人员8人，残疾人员占生产人员的12.5%"
            << "注：按非生产人员占总职工的上限15%计算，非生产人员将扣除0人计入生产人员中，生产人员为8人";
        QTest::newRow("2.5 moved rounds to 2")
            << 10 << 2 << 8 << 6 << 4 << 15 << "40" << qint64(2)
            << "提醒：公司现有残疾人员2人，健康人员8人，生产人员8人，残疾人员占生产人员的25%"
            << "注：按非生产人员占总职工的上限15%计算，非生产人员将扣除2人计入生产人员中，生产人员为8人";
        // A 0 ceiling moves all 15 non-production people, so adjusted production equals the total
        // of 50.
        QTest::newRow("ceiling 0 moves everybody")
            << 50 << 3 << 47 << 35 << 15 << 0 << "30" << qint64(15)
            << "提醒：公司现有残疾人员3人，健康人员47人，生产人员50人，残疾人员占生产人员的6%"
            << "注：按非生产人员占总职工的上限0%计算，非生产人员将扣除15人计入生产人员中，生产人员为50人";
        // A share of 100 equals the ceiling, so nothing moves and adjusted production stays 0. The
        // disabled share then divides by 1, so 2 of 1 gives 200%.
        QTest::newRow("adjusted production 0 divides by 1")
            << 3 << 2 << 1 << 0 << 3 << 100 << "100" << qint64(0)
            << "提醒：公司现有残疾人员2人，健康人员1人，生产人员0人，残疾人员占生产人员的200%"
            << "";
        // Disabled 333 of 1000 prints as "33.3" with no trailing zero, while the share "24.98"
        // stays under 30.
        QTest::newRow("33.3")
            << 1333 << 333 << 1000 << 1000 << 333 << 30 << "24.98" << qint64(0)
            << "提醒：公司现有残疾人员333人，健康人员1000人，生产人员1000人，残疾人员占生产人员的33.3%"
            << "";
        QTest::newRow("50") << 4 << 1 << 3 << 2 << 2 << 50 << "50" << qint64(0)
                            << "提醒：公司现有残疾人员1人，健康人员3人，生产人员2人，残疾人员占生产人员的50%"
                            << "";
    }
    void ratio() {
        QFETCH(int, total);
        QFETCH(int, disabled);
        QFETCH(int, healthy);
        QFETCH(int, production);
        QFETCH(int, nonProduction);
        QFETCH(int, ceiling);
        QFETCH(QString, warning);
        const RatioOutcome r =
            fnComputeRatio(RatioCounts{total, disabled, healthy, production, nonProduction}, ceiling);
        QTEST(r.strShare, "share");
        QTEST(r.moved, "moved");
        // Adjusted production is always production plus moved, even when nothing moves.
        QCOMPARE(r.adjustedProduction, production + r.moved);
        QTEST(r.strReminder, "reminder");
        // blnExceeded must agree with whether a warning text is expected, including the case where
        // the warning shows 0 moved.
        QCOMPARE(r.blnExceeded, !warning.isEmpty());
        QCOMPARE(r.strWarning, warning);
    }

    // Shares rounded exactly from the counts, shortest text, never exponent form.
    void shareText_data() {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        // Exact ties go to the even last digit: 0.125 gives "0.12", 0.375 gives "0.38", 6.25 gives
        // "6.2" and 18.75 gives "18.8".
        QTest::newRow("1 of 800") << qint64(1) << qint64(800) << 2 << "0.12";
        QTest::newRow("3 of 800") << qint64(3) << qint64(800) << 2 << "0.38";
        QTest::newRow("1 of 16 at 1") << qint64(1) << qint64(16) << 1 << "6.2";
        QTest::newRow("3 of 16 at 1") << qint64(3) << qint64(16) << 1 << "18.8";
        QTest::newRow("1 of 3 at 1") << qint64(1) << qint64(3) << 1 << "33.3";
        QTest::newRow("2 of 3") << qint64(2) << qint64(3) << 2 << "66.67";
        // 50.00 prints as "50", dropping the zero decimals.
        QTest::newRow("1 of 2") << qint64(1) << qint64(2) << 2 << "50";
        // 1 of 300000000 rounds to zero at two decimals and prints "0".
        QTest::newRow("tiny") << qint64(1) << qint64(300000000) << 2 << "0";
        QTest::newRow("1 of 3000") << qint64(1) << qint64(3000) << 2 << "0.03";
        // A 0 total gives "0" rather than a division result.
        QTest::newRow("total 0") << qint64(0) << qint64(0) << 1 << "0";
    }
    void shareText() {
        QFETCH(qint64, n);
        QFETCH(qint64, total);
        QFETCH(int, decimals);
        // The expected text is 100·n/total rounded to the given number of decimals, as the rows
        // above trace.
        QTEST(fnShareText(n, total, decimals), "text");
    }
};

// QTEST_MAIN supplies main(), which runs the slots in declaration order, with each _data slot
// feeding its test's rows.
QTEST_MAIN(tst_headcounts)
#include "tst_headcounts.moc"
