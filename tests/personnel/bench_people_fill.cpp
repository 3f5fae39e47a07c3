// Times the personnel list's fill of 50,000 people, from the query to the painted grid with the progress
// window, next to Qt SQL alone running the same SELECT and reading every value, warm and as the first of a
// new process. Not part of the tests. SQLite, or PostgreSQL when MIRT_TEST_PG_* are set.
// Run by hand: QT_QPA_PLATFORM=offscreen [tools/with-postgres.sh] build/bin/bench_people_fill [people]
#include "BenchReport.h"
#include "DisplayGrid/DisplayGrid.h"
#include "RightsFixture.h"
#include "personnel/frmPeople.h"
#include "personnel/mdlPeopleSaveData.h"
#include "shell/mdlCodesMap.h"
#include "ui/MsgBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>
#include <algorithm>
#include <cstdio>

using namespace MirtManage;

namespace {

// Builds one INSERT with a positional placeholder per column of strPeopleColumnList and fills the
// values in that same column order, so the value list must stay aligned with cols. IDs run from 1
// to people. Codes cycle with the id, so for id 7 BM is 1+7%5=3, GZ is 1+7%4=4 and JKCJ is 7%2=1.
// Columns ending in RQ get dates spread over 5000 days from 1990-01-01. Any column not named gets
// "column-id" text.
void addPeople(int people) {
    const QStringList cols = strPeopleColumnList.split(QLatin1Char(','));
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    const QString insert = QStringLiteral("INSERT INTO MIRTPEOPLE(") + strPeopleColumnList +
                           QStringLiteral(") VALUES(") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    // All inserts go into one transaction that is committed once after the last row.
    cnnMain.beginTransaction();
    for (int id = 1; id <= people; ++id) {
        QVariantList v;
        for (const QString& c : cols) {
            // The checks run in order and the first match wins: an exact name is tested before the
            // RQ suffix, and the suffix before the fixed list of code columns that all get 1.
            if (c == QLatin1String("ID"))
                v << id;
            else if (c == QLatin1String("XM"))
                v << QStringLiteral("职工%1").arg(id);
            else if (c == QLatin1String("ZGBM"))
                v << QStringLiteral("Z%1").arg(id, 6, 10, QLatin1Char('0'));
            else if (c == QLatin1String("SFZH"))
                v << QStringLiteral("110105198001%1").arg(id, 6, 10, QLatin1Char('0'));
            else if (c == QLatin1String("RYZT") || c == QLatin1String("XB"))
                v << 1;
            else if (c == QLatin1String("YXX") || c == QLatin1String("RYLX"))
                v << 0;
            else if (c == QLatin1String("JKCJ"))
                v << id % 2;
            else if (c == QLatin1String("BM"))
                v << 1 + id % 5;
            else if (c == QLatin1String("GZ"))
                v << 1 + id % 4;
            else if (c.endsWith(QLatin1String("RQ")))
                v << QDate(1990, 1, 1).addDays(id % 5000);
            else if (c == QLatin1String("NL") || c == QLatin1String("PXF"))
                v << 20 + id % 40;
            else if (c == QLatin1String("LXDH"))
                v << QStringLiteral("1380000%1").arg(id % 10000, 4, 10, QLatin1Char('0'));
            else if (QStringList{"JG", "MZ", "SF", "XL", "ZZMM", "HYZK", "ZC", "CJZFZJG", "YGFS", "YGQX",
                                 "SGZFZJG"}
                         .contains(c))
                v << 1;
            else
                v << QStringLiteral("%1-%2").arg(c).arg(id);
        }
        // The same statement text is executed for every row; only the bound values change.
        cnnMain.execute(insert, v);
    }
    cnnMain.commit();
}

// The list's own SELECT through Qt SQL alone on an open connection, every value read into memory.
double qtSqlOnly(QSqlDatabase& db, const QString& select) {
    // The timer starts before the query is built, so the span covers statement preparation,
    // execution and the copy of each value.
    QElapsedTimer t;
    t.start();
    QSqlQuery q(db);
    // A forward-only query does not keep rows it has already passed, so the only copy held is the
    // one made below.
    q.setForwardOnly(true);
    q.exec(select);
    QVector<QVector<QVariant>> rows;
    // The column count is read from the record once, after exec, and sizes every row vector.
    const int n = q.record().count();
    while (q.next()) {
        QVector<QVariant> row(n);
        for (int c = 0; c < n; ++c)
            row[c] = q.value(c);
        rows << row;
    }
    // The copied rows are dropped on return; they exist only so every value is actually fetched
    // inside the span.
    return t.nsecsElapsed() / 1e6;
}

// The list window shown inside a plain frame: its own first activation would fill it outside the span.
frmPeople* openList() {
    // The frame is static, so it is created on the first call and reused; each call parents a
    // fresh list window to it.
    static QWidget* frame = new QWidget;
    frmPeople* w = Platform::form<frmPeople>();
    w->setParent(frame);
    frame->resize(1100, 700);
    w->resize(1100, 700);
    frame->show();
    w->show();
    // Lets the show and resize events run before the caller starts timing.
    QApplication::processEvents();
    return w;
}

// From the query to the painted grid with the progress window.
double listFill(frmPeople* w) {
    QElapsedTimer t;
    t.start();
    // An empty string fills the list with no extra condition; repaint paints the grid at once
    // instead of waiting for the event loop.
    w->fnFillContent(QString());
    w->GridDetail->repaint();
    // Flushes what the fill posted, including the progress window's events, so their cost falls
    // inside the span.
    QApplication::processEvents();
    return t.nsecsElapsed() / 1e6;
}

// One measurement in a new process, on the database the parent filled:
// "--first list|plain SQL --sqlite FILE | --postgres DATABASE".
int firstOfProcess(const QStringList& args) {
    // The arguments after the executable are "--first", "list" or "plain", the SELECT, then
    // "--sqlite" with a file or "--postgres" with a database name; index 0 is the "--first" flag
    // main already checked.
    Platform::ConnectionInfo info;
    if (args.value(3) == QLatin1String("--postgres")) {
        info.kind = Platform::DbPostgres;
        // Host and port come from the environment and are joined as host:port.
        info.server = qEnvironmentVariable("MIRT_TEST_PG_HOST") + QLatin1Char(':') +
                      qEnvironmentVariable("MIRT_TEST_PG_PORT");
        info.user = qEnvironmentVariable("MIRT_TEST_PG_USER");
        info.password = qEnvironmentVariable("MIRT_TEST_PG_PASSWORD");
        info.database = args.value(4);
    } else {
        info.kind = Platform::DbSqlite;
        info.filePath = args.value(4);
    }
    if (args.value(1) == QLatin1String("plain")) {
        double ms;
        {
            QSqlDatabase db = BenchReport::plainDatabase(info, QStringLiteral("bench-plain"));
            ms = qtSqlOnly(db, args.value(2));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench-plain"));
        BenchReport::answer(ms);
        return 0;
    }
    // The list path needs the whole application state: a private home, the shared connection, a
    // logged-in user and the code maps, all set before the list is created.
    TestSupport::TempHome home(false);
    strConnection = info;
    cnnMain.open(info);
    strAppPath = home.path();
    RightsFixture::loginAs(1);
    fnSetCodesMap();
    Platform::MsgBoxRecorder quiet;
    frmPeople* w = openList();
    // A non-empty sql() means the list already filled while opening, which would put that fill
    // outside the measured span.
    if (!w->sql().isEmpty()) std::fprintf(stderr, "the list filled before the span\n");
    BenchReport::answer(listFill(w));
    // Every form is destroyed before the connection is closed.
    Platform::destroyAllForms();
    cnnMain.close();
    return 0;
}

// Seeds the people, then times warm fills and plain Qt SQL reads on the list's own SELECT in the
// same process, then the first fill and first read in fresh processes, and reports medians and
// ratios.
void run(int kind, int people) {
    RightsFixture::Session s(kind);
    fnSetCodesMap();
    addPeople(people);
    Platform::MsgBoxRecorder quiet; // the list's messages, if any, are not shown

    frmPeople* w = openList();
    // Seven runs per measurement; medians are taken over these.
    constexpr int runs = 7;
    QVector<double> plain, fill, query;
    {
        QSqlDatabase db = BenchReport::plainDatabase(s.db.info(), QStringLiteral("bench-plain"));
        // One untimed fill and read first, so caches and prepared state are warm on both sides.
        listFill(w); // warm both once
        qtSqlOnly(db, w->sql());
        // Each run times a fill, then a plain read, then the query alone, so any drift during the
        // loop affects all three alike.
        for (int i = 0; i < runs; ++i) {
            fill << listFill(w);
            plain << qtSqlOnly(db, w->sql());
            QElapsedTimer t;
            t.start();
            // The recordset is kept until the end of the iteration only so the query result is
            // fully built before the timer is read.
            Platform::Recordset rs = cnnMain.query(w->sql());
            query << t.nsecsElapsed() / 1e6;
        }
    }
    // Called after the block that held the handle has closed.
    QSqlDatabase::removeDatabase(QStringLiteral("bench-plain"));
    const double p = BenchReport::median(plain), f = BenchReport::median(fill);

    // The child process gets the same database the parent filled: the SQLite file path or the
    // PostgreSQL database name.
    const QStringList where = kind == Platform::DbSqlite
                                  ? QStringList{QStringLiteral("--sqlite"), s.db.info().filePath}
                                  : QStringList{QStringLiteral("--postgres"), s.db.info().database};
    QVector<double> firstPlain, firstFill;
    // Each child process gives one first-of-process figure; plain and list children alternate.
    for (int i = 0; i < runs; ++i) {
        firstPlain << BenchReport::inNewProcess(
            QStringList{QStringLiteral("--first"), QStringLiteral("plain"), w->sql()} + where);
        firstFill << BenchReport::inNewProcess(
            QStringList{QStringLiteral("--first"), QStringLiteral("list"), w->sql()} + where);
    }
    const double fp = BenchReport::median(firstPlain), ff = BenchReport::median(firstFill);

    QTextStream& out = BenchReport::out();
    // strShowFields ends with an empty entry, so its size minus one is reported as the number of
    // shown columns.
    out << BenchReport::engineName(kind == Platform::DbPostgres) << ", " << people << " people, "
        << w->strShowFields().size() - 1 << " shown columns, median of " << runs
        << " alternating runs; both sides connected before the span\n";
    BenchReport::stage(QStringLiteral("Qt SQL alone, same SELECT, every value"), p);
    BenchReport::stage(QStringLiteral("list fill, query to painted grid"), f);
    BenchReport::stage(QStringLiteral("of which Connection::query"), BenchReport::median(query));
    BenchReport::stage(QStringLiteral("Qt SQL alone, first read of a new process"), fp);
    BenchReport::stage(QStringLiteral("list fill, first of a new process"), ff);
    out << QStringLiteral("  rows shown: %1\n").arg(w->lblRecordCount->text());
    BenchReport::peakMemory();
    // The first-fill ratio is checked against a limit of 1.5.
    BenchReport::sideRatio(QStringLiteral("first fill in a new process"), ff / fp, 1.5);
    // The warm fill-to-plain ratio is checked against 1.3 on PostgreSQL and 1.2 on SQLite.
    BenchReport::ratio(f / p, kind == Platform::DbPostgres ? 1.3 : 1.2);
}

} // namespace

// With "--first" the process only takes one measurement for a parent run and returns; otherwise
// the first argument, when it parses as a positive number, sets the people count. "abc" parses to
// 0, so 50000 stays.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Settings are kept private before any form or connection is created.
    TestSupport::usePrivateSettings();
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("--first")) return firstOfProcess(args);
    int people = 50000;
    if (!args.isEmpty() && args[0].toInt() > 0) people = args[0].toInt();
    run(BenchReport::postgresGiven() ? Platform::DbPostgres : Platform::DbSqlite, people);
    return 0;
}
