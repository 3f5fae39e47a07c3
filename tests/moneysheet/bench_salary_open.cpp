// Opening a month's salary sheet for 5,000 valid people whose month has no defaults yet, against
// inserting 5,000 GZKQ-shaped rows with Qt SQL alone in one transaction, on the same database.
// SQLite, or PostgreSQL when MIRT_TEST_PG_* are set: tools/with-postgres.sh build/bin/bench_salary_open
#include "BenchReport.h"
#include "RightsFixture.h"
#include "TestSupport.h"
#include "salary/frmMoneyDetail.h"
#include "salary/mdlGzkq.h"
#include "shell/mdlDefineValue.h"

#include "DisplayGrid/DisplayGrid.h"
#include "ui/Forms.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <cstdio>

using namespace MirtManage;

namespace {
constexpr int kPeople = 5000;

// Creates a fresh table GZKQ_PLAIN<run> with PEOPLEID, MONEYYEAR and 36 double columns (YCQ1..12,
// SJCQ1..12, MONEY1..12), then times only the inserts of kPeople rows in one transaction; creating
// the table stays outside the measured span.
double plainInsertMs(int run) {
    QSqlDatabase db = cnnMain.database();
    // The run number in the name gives each run its own new table, so a later run never inserts
    // into a table an earlier one filled.
    const QString table = QStringLiteral("GZKQ_PLAIN%1").arg(run);
    QString columns = QStringLiteral("PEOPLEID INTEGER, MONEYYEAR INTEGER");
    QString marks = QStringLiteral("?,?");
    for (const char* stem : {"YCQ", "SJCQ", "MONEY"})
        for (int m = 1; m <= 12; ++m) {
            columns += QStringLiteral(", %1%2 DOUBLE PRECISION").arg(QLatin1String(stem)).arg(m);
            marks += QStringLiteral(",?");
        }
    QSqlQuery(db).exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, columns));
    QElapsedTimer t;
    t.start();
    db.transaction();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(table, marks));
    for (int i = 1; i <= kPeople; ++i) {
        q.addBindValue(i);
        q.addBindValue(2008);
        // Of the 36 values, the first 24 (the YCQ and SJCQ columns) are 22.0 and the last 12 (the
        // MONEY columns) are typed null doubles.
        for (int k = 0; k < 36; ++k)
            q.addBindValue(k < 24 ? QVariant(22.0) : QVariant(QMetaType::fromType<double>()));
        q.exec();
    }
    db.commit();
    // Nanoseconds over 1e6 give milliseconds.
    return t.nsecsElapsed() / 1e6;
}

// Hands the sheet the same values the month dialog would, for a natural month of 2008, and times
// fnInitForm alone; month 2 gives 2008-02-01 to 2008-02-29, since 2008 is a leap year.
double openMs(int month) {
    frmMoneyDetail* d = Platform::form<frmMoneyDetail>();
    d->setCurrentYear(2008);
    d->setCurrentMonth(month);
    d->setStartDate(QDate(2008, month, 1).toString(QStringLiteral("yyyy-MM-dd")));
    d->setEndDate(QDate(2008, month, 1).addMonths(1).addDays(-1).toString(QStringLiteral("yyyy-MM-dd")));
    d->setRylx(0);
    d->setYcq(22);
    d->setYcqField(fnGzkqField(QStringLiteral("YCQ"), month));
    d->setSjcqField(fnGzkqField(QStringLiteral("SJCQ"), month));
    d->setYgzField(fnGzkqField(QStringLiteral("MONEY"), month));
    QElapsedTimer t;
    t.start();
    d->fnInitForm();
    const double ms = t.nsecsElapsed() / 1e6;
    // Rows() includes the header row, hence kPeople + 1; a wrong count is only printed and the
    // time is still returned.
    if (d->grid_Money->Rows() != kPeople + 1)
        std::fprintf(stderr, "unexpected row count %d\n", d->grid_Money->Rows());
    return ms;
}
} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestSupport::usePrivateSettings();
    const bool pg = BenchReport::postgresGiven();
    TestSupport::DeliveredDb db(pg ? Platform::DbPostgres : Platform::DbSqlite);
    strConnection = db.info();
    cnnMain.open(db.info());
    RightsFixture::loginAs(1);
    {
        // All people go in in one transaction; JCRQ 2000-01-01 and LCRQ 2999-12-12 keep each of
        // them listed in any month of 2008.
        Platform::Transaction t(strConnection);
        for (int i = 1; i <= kPeople; ++i)
            t.execute(
                QStringLiteral("INSERT INTO MIRTPEOPLE (ID,XM,XB,JKCJ,BM,JCRQ,LCRQ,YXX,RYZT) "
                               "VALUES (?,?,?,?,1,?,?,0,1)"),
                {i, QStringLiteral("人%1").arg(i), i % 2, i % 2, QDate(2000, 1, 1), QDate(2999, 12, 12)});
        t.commit();
    }
    fnInitGzkq(2008);

    // Each run opens a month that has no defaults yet; the plain inserts go to a fresh table.
    BenchReport::out() << BenchReport::engineName(pg) << ", " << kPeople
                       << " people, best of 5 alternating runs\n";
    double best = 1e18, bestPlain = 1e18;
    // Run n opens month n + 1, so months 2 to 6 are each opened once; openings and plain inserts
    // alternate, and qMin keeps the best of each from the 1e18 start.
    for (int run = 1; run <= 5; ++run) {
        best = qMin(best, openMs(run + 1));
        bestPlain = qMin(bestPlain, plainInsertMs(run));
    }
    BenchReport::stage(QStringLiteral("salary sheet opened (fnInitForm)"), best);
    BenchReport::stage(QStringLiteral("Qt SQL alone, the same rows inserted"), bestPlain);
    BenchReport::peakMemory();
    // The forms are destroyed while the connection is still open.
    Platform::destroyAllForms();
    cnnMain.close();
    BenchReport::ratio(best / bestPlain, 2.0);
    return 0;
}
