// The yearly headcount summary on 50,000 person records next to its 36 month-end counting statements run
// with Qt SQL alone, alternating. SQLite, or PostgreSQL when the test server's MIRT_TEST_PG_* are set:
// tools/with-postgres.sh build/bin/bench_yearly_headcount_summary
#include "BenchReport.h"
#include "TestSupport.h"
#include "reports/frmPreview.h"
#include "shell/mdlDefineValue.h"

#include "ui/Clock.h"
#include "ui/Forms.h"
#include "ui/MsgBox.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>

using namespace MirtManage;

namespace {
// Times the yearly headcount summary builder against the same 36 month-end counts sent straight
// through Qt SQL, on a table of 50,000 generated person records. main fills the table once with
// fill, then runs the builder and bareCounts one after the other five times and reports the
// medians of each side. It also reports the fill time, the recorded message count and the summed
// counts. The builder takes its year from frmPreview's static state and its template from the
// temporary home, and both are set before the loop.
constexpr int kPeople = 50000;
constexpr int kRuns = 5;

// All inserts share one transaction and one prepared statement, and the generator's fixed seed 7
// gives the same rows on every run.
void fill(QSqlDatabase db) {
    db.transaction();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO MIRTPEOPLE (ID,XM,BM,JKCJ,RYLX,JCRQ,LCRQ,YXX,RYZT) "
                             "VALUES (?,?,1,?,?,?,?,?,0)"));
    QRandomGenerator rnd(7);
    for (int id = 1; id <= kPeople; ++id) {
        // Entry days fall within 9 × 365 days of 1 January 1995, so every entry is before 2004.
        const QDate in = QDate(1995, 1, 1).addDays(int(rnd.bounded(365 * 9)));
        const QDate out =
            rnd.bounded(4) == 0 ? QDate(2003, 1, 1).addDays(int(rnd.bounded(365))) : QDate(2999, 12, 12);
        const bool sqlite = db.driverName() == QLatin1String("QSQLITE");
        // SQLite receives dates as ISO text, other drivers as QDate, the same binding bareCounts
        // uses.
        auto date = [&](const QDate& d) { return sqlite ? QVariant(d.toString(Qt::ISODate)) : QVariant(d); };
        q.addBindValue(id);
        q.addBindValue(QStringLiteral("人员%1").arg(id));
        q.addBindValue(int(rnd.bounded(2)));
        q.addBindValue(int(rnd.bounded(2)));
        q.addBindValue(date(in));
        q.addBindValue(date(out));
        // About one in twenty is flagged YXX=1, which the counts skip.
        q.addBindValue(rnd.bounded(20) == 0 ? 1 : 0);
        q.exec();
    }
    db.commit();
}

// The 36 month-end counts of 2003 (all, healthy, disabled), each statement prepared and run on its own.
int bareCounts(QSqlDatabase db) {
    const bool sqlite = db.driverName() == QLatin1String("QSQLITE");
    int total = 0;
    // Three suffixes times twelve months give the 36 statements.
    for (const char* cond : {"", " AND JKCJ=1", " AND JKCJ=0"})
        for (int m = 1; m <= 12; ++m) {
            // February: 2003-03-01 minus one day is 2003-02-28.
            const QDate end = QDate(2003, m, 1).addMonths(1).addDays(-1);
            const QVariant d = sqlite ? QVariant(end.toString(Qt::ISODate)) : QVariant(end);
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT COUNT(*) FROM MIRTPEOPLE WHERE YXX=0 AND JCRQ<=? AND LCRQ>?") +
                      QLatin1String(cond));
            q.addBindValue(d);
            q.addBindValue(d);
            q.exec();
            q.next();
            // The sum over all 36 statements is printed as the counted figure.
            total += q.value(0).toInt();
        }
    return total;
}

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform lets the forms be built without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool pg = BenchReport::postgresGiven();
    const int kind = pg ? Platform::DbPostgres : Platform::DbSqlite;
    TestSupport::DeliveredDb db(kind);
    TestSupport::TempHome home(false);
    cnnMain.open(db.info());
    strAppPath = home.path();
    // fnYdRsBdhz's template is copied into the temporary home's report folder, the home strAppPath
    // points to.
    QDir().mkpath(home.file(QStringLiteral("report")));
    QFile::copy(TestSupport::deliveredDir() + QStringLiteral("/report/ydrsbdhz.cll"),
                home.file(QStringLiteral("report/ydrsbdhz.cll")));
    Platform::setFixedNow(QDateTime(QDate(2026, 5, 20), QTime(10, 0)));
    Platform::MsgBoxRecorder quiet;

    QElapsedTimer t;
    t.start();
    fill(cnnMain.database());
    const double filled = t.nsecsElapsed() / 1e6;

    // The builder counts 2003, the same year bareCounts queries.
    frmPreview::setCurrentYear(QStringLiteral("2003"));
    QVector<double> builder, bare;
    int check = 0;
    for (int i = 0; i < kRuns; ++i) {
        t.restart();
        Platform::hiddenForm<frmPreview>()->fnYdRsBdhz();
        builder << t.nsecsElapsed() / 1e6;
        t.restart();
        check = bareCounts(cnnMain.database());
        bare << t.nsecsElapsed() / 1e6;
    }
    // The median of the five runs on each side is reported.
    const double b = BenchReport::median(builder), q = BenchReport::median(bare);
    BenchReport::out() << BenchReport::engineName(pg) << ", " << kPeople << " person records, median of "
                       << kRuns << " alternating runs\n";
    BenchReport::stage(QStringLiteral("filling the table (not compared)"), filled);
    BenchReport::stage(QStringLiteral("yearly headcount summary (fnYdRsBdhz)"), b);
    BenchReport::stage(QStringLiteral("Qt SQL alone, the 36 month-end counts"), q);
    BenchReport::out() << "  messages " << quiet.count() << ", counted " << check << "\n";
    BenchReport::peakMemory();
    Platform::destroyAllForms();
    cnnMain.close();
    // Builder median over bare median, passed together with 2.0.
    BenchReport::ratio(b / q, 2.0);
    return 0;
}
