// The monthly personnel report for 50,000 people built into the preview window's sheet, against one read of
// the personnel table by Qt SQL alone (every row and value), on the same open connection; also the
// statements of the older builder (24 counts and the two lists) run with Qt SQL alone. Medians of
// alternating runs. SQLite, or PostgreSQL when MIRT_TEST_PG_* are set:
// tools/with-postgres.sh build/bin/bench_monthly_personnel_report
#include "BenchReport.h"
#include "TestSupport.h"
#include "reports/frmPreview.h"
#include "shell/mdlCodesMap.h"
#include "shell/mdlDefineValue.h"

#include "ui/Forms.h"
#include "ui/MsgBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cstdio>

using namespace MirtManage;

namespace {
// With the patterns in fill(), 500 of these people are hired in March 2005 (i divisible by 100)
// and 500 leave in it (i ending in 50). Another 5000 (i ending in 7) left during 2004.
constexpr int kPeople = 50000;
constexpr int kRuns = 7;
// The reporting period, March 2005. In fill(), i % 31 is at most 30, so kStart.addDays(i % 31)
// always falls between 1 and 31 March.
const QDate kStart(2005, 3, 1), kEnd(2005, 3, 31);

// Mostly long-serving staff; about one in a hundred hired in the month and one in a hundred leaving in it.
void fill() {
    // All 50,000 inserts share one transaction and commit once at the end; under autocommit each
    // insert would commit on its own.
    QSqlDatabase db = cnnMain.database();
    db.transaction();
    QSqlQuery q(db);
    q.prepare(
        QStringLiteral("INSERT INTO MIRTPEOPLE (ID,XM,XB,JKCJ,RYLX,RYZT,YXX,JCRQ,LCRQ,BM,JG,GZ,ZZMM,XL,ZC,"
                       "SFZH,JTZZ,LZYY) VALUES (?,?,?,?,?,?,0,?,?,?,1,1,1,1,1,?,?,?)"));
    // SQLite is given dates as yyyy-MM-dd text, whose string order is date order, so the report's
    // date comparisons still work. PostgreSQL is given QDate values.
    const bool sqlite = cnnMain.kind() == Platform::DbSqlite;
    auto date = [sqlite](const QDate& d) {
        return sqlite ? QVariant(d.toString(QStringLiteral("yyyy-MM-dd"))) : QVariant(d);
    };
    for (int i = 1; i <= kPeople; ++i) {
        // The default entry date is 1990-01-01 plus 0–4999 days, which always falls before 2004
        // and so before the period.
        QDate jcrq = QDate(1990, 1, 1).addDays(i % 5000);
        // 2999-12-12 with status 1 marks someone still employed.
        QDate lcrq(2999, 12, 12);
        int ryzt = 1;
        // An in-month hire: for i = 100, 100 % 31 = 7, so the entry date becomes 8 March.
        if (i % 100 == 0) jcrq = kStart.addDays(i % 31);
        // An in-month leaver: for i = 50, 50 % 31 = 19, so the person leaves on 20 March with
        // status 2. The else keeps these people out of the 2004 case.
        if (i % 100 == 50) {
            lcrq = kStart.addDays(i % 31);
            ryzt = 2;
        } else if (i % 10 == 7) {
            // Leavers already gone before the period: 2004-01-01 plus at most 299 days, which
            // stays within 2004.
            lcrq = QDate(2004, 1, 1).addDays(i % 300);
            ryzt = 2;
        }
        q.addBindValue(i);
        q.addBindValue(QStringLiteral("职工%1").arg(i));
        q.addBindValue(i % 2);
        // JKCJ is 0 for every third person; RYLX is 1 for every fifth.
        q.addBindValue(i % 3 ? 1 : 0);
        q.addBindValue(i % 5 ? 0 : 1);
        q.addBindValue(ryzt);
        q.addBindValue(date(jcrq));
        q.addBindValue(date(lcrq));
        q.addBindValue(1 + i % 12);
        q.addBindValue(QStringLiteral("110101198001011234"));
        q.addBindValue(QStringLiteral("北京市海淀区某路1号"));
        // Only leavers get a leaving reason; everyone in service gets Null.
        q.addBindValue(ryzt == 1 ? QVariant() : QVariant(QStringLiteral("辞职")));
        // Any failed insert ends the run, because the table would no longer hold kPeople rows.
        if (!q.exec()) {
            std::fprintf(stderr, "insert failed\n");
            std::exit(1);
        }
    }
    db.commit();
}

// Times one build of the personnel report by the preview window. A failed build ends the run, so a
// broken report never yields a time.
double reportMs() {
    frmPreview* w = Platform::hiddenForm<frmPreview>();
    QElapsedTimer t;
    t.start();
    if (!w->fnPrintRsReport()) std::exit(1);
    return t.nsecsElapsed() / 1e6;
}

// One read of the personnel table: every row and value.
double tableReadMs() {
    QElapsedTimer t;
    t.start();
    QSqlQuery q(cnnMain.database());
    // Forward-only lets the driver drop rows once they have been read, as the report's own reads
    // may.
    q.setForwardOnly(true);
    q.exec(QStringLiteral("SELECT * FROM MIRTPEOPLE"));
    // The column count is taken once from the record and then used for every row.
    const int cols = q.record().count();
    QVector<QVector<QVariant>> rows;
    while (q.next()) {
        QVector<QVariant> row(cols);
        for (int c = 0; c < cols; ++c)
            row[c] = q.value(c);
        rows << row;
    }
    // The time is taken before the row-count check, so the check stays outside the measured span.
    const double ms = t.nsecsElapsed() / 1e6;
    // A short read is reported, but its time is still returned.
    if (rows.size() != kPeople) std::fprintf(stderr, "read %d rows\n", int(rows.size()));
    return ms;
}

// The older builder's statements, each run and read to the end.
double plainMs() {
    QSqlDatabase db = cnnMain.database();
    const bool sqlite = cnnMain.kind() == Platform::DbSqlite;
    // The period bounds use the same date form that fill() stored: ISO text on SQLite, QDate
    // elsewhere.
    const QVariant s = sqlite ? QVariant(kStart.toString(Qt::ISODate)) : QVariant(kStart);
    const QVariant e = sqlite ? QVariant(kEnd.toString(Qt::ISODate)) : QVariant(kEnd);
    // There are four period conditions, each with its two bound dates: on the books at the start,
    // hired in the month, left in the month with status 2–4, and on the books at the end.
    const struct {
        const char* cond;
        QVariant a, b;
    } groups[] = {
        {"JCRQ<? AND LCRQ>=?", s, s},
        {"JCRQ>=? AND JCRQ<=?", s, e},
        {"LCRQ>=? AND LCRQ<=? AND RYZT IN(2,3,4)", s, e},
        {"JCRQ<=? AND LCRQ>?", e, e},
    };
    QElapsedTimer t;
    t.start();
    qint64 sum = 0;
    // 4 groups × 3 health filters (all, JKCJ 1, JKCJ 0) × 2 sexes gives 24 COUNT statements. Each
    // one is prepared anew and bound with its group's two dates and the sex.
    for (const auto& g : groups)
        for (const char* kind : {"", " AND JKCJ=1", " AND JKCJ=0"})
            for (int sex : {0, 1}) {
                QSqlQuery q(db);
                q.prepare(QStringLiteral("SELECT COUNT(*) AS INTCOUNT FROM MIRTPEOPLE WHERE ") +
                          QLatin1String(g.cond) + QStringLiteral(" AND YXX=0") + QLatin1String(kind) +
                          QStringLiteral(" AND XB=?"));
                q.addBindValue(g.a);
                q.addBindValue(g.b);
                q.addBindValue(sex);
                q.exec();
                if (q.next()) sum += q.value(0).toInt();
            }
    // The two lists, hires and leavers in the month, are ordered newest entry first and then by
    // department.
    for (const char* sql :
         {"SELECT * FROM MIRTPEOPLE WHERE YXX=0 AND JCRQ>=? AND JCRQ<=? ORDER BY JCRQ DESC,BM",
          "SELECT * FROM MIRTPEOPLE WHERE YXX=0 AND LCRQ>=? AND LCRQ<=? AND RYZT IN(2,3,4) "
          "ORDER BY JCRQ DESC,BM"}) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QLatin1String(sql));
        q.addBindValue(s);
        q.addBindValue(e);
        q.exec();
        const int cols = q.record().count();
        // Every value of every row is fetched. The non-Null tally gives the loop a result that is
        // read later.
        while (q.next())
            for (int c = 0; c < cols; ++c)
                sum += q.value(c).isNull() ? 0 : 1;
    }
    const double ms = t.nsecsElapsed() / 1e6;
    // sum only ever grows by non-negative amounts, so this line never prints. It reads sum after
    // the timing has stopped.
    if (sum < 0) std::puts("");
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TestSupport::usePrivateSettings();
    const bool pg = BenchReport::postgresGiven();
    // The engine is PostgreSQL when BenchReport::postgresGiven() says so, and SQLite otherwise.
    TestSupport::DeliveredDb db(pg ? Platform::DbPostgres : Platform::DbSqlite);
    TestSupport::TempHome home;
    strConnection = db.info();
    cnnMain.open(db.info());
    strAppPath = home.path();
    strCompanyName = QStringLiteral("福利示范厂");
    // The code maps are loaded and the table is filled once, before any timed run.
    fnSetCodesMap();
    fill();
    // The preview's static period must match kStart..kEnd, the month that fill() placed the hires
    // and leavers in.
    frmPreview::setCurrentYear(QStringLiteral("2005"));
    frmPreview::setCurrentMonth(QStringLiteral("3"));
    frmPreview::setStartDate(kStart.toString(Qt::ISODate));
    frmPreview::setEndDate(kEnd.toString(Qt::ISODate));
    // Message boxes are recorded instead of shown; the last one is printed after the results.
    Platform::MsgBoxRecorder quiet;

    reportMs(); // warm-up of all three: caches and the page cache
    tableReadMs();
    plainMs();
    QVector<double> report, table, plain;
    // Seven rounds, each running the three measurements in turn; each series is reduced to its
    // median below.
    for (int i = 0; i < kRuns; ++i) {
        report << reportMs();
        table << tableReadMs();
        plain << plainMs();
    }
    const double r = BenchReport::median(report), t = BenchReport::median(table);
    BenchReport::out() << BenchReport::engineName(pg) << ", " << kPeople << " people, median of " << kRuns
                       << " alternating runs\n";
    BenchReport::stage(QStringLiteral("monthly personnel report (fnPrintRsReport)"), r);
    BenchReport::stage(QStringLiteral("Qt SQL alone, one read of MIRTPEOPLE"), t);
    BenchReport::stage(QStringLiteral("Qt SQL alone, the older builder's 26 statements"),
                       BenchReport::median(plain));
    if (quiet.count() != 0) BenchReport::out() << "  messages: " << quiet.lastText() << "\n";
    BenchReport::peakMemory();
    Platform::destroyAllForms();
    cnnMain.close();
    // Passes the report's median over the single table read's median to BenchReport::ratio,
    // together with 1.0.
    BenchReport::ratio(r / t, 1.0);
    return 0;
}
