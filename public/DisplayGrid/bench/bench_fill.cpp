// What the operator waits for when a list window fills: from starting the query to the painted grid
// (Connection::query, DataSpy::GetRecordSet, FillContent, paint), next to Qt SQL alone reading every
// value into QVector<QVariant> rows, in the same process, in alternating runs. Prints each stage, the
// end-to-end total (timed as one span), the ratio, the heap of the filled grid against the raw rows,
// and how both grow with the row count; then the first fill of a new process against Qt SQL's first read
// of a new process. Both sides have their connection open before the span starts. SQLite, or PostgreSQL
// when the test server's MIRT_TEST_PG_* are set (tools/with-postgres.sh build/bin/bench_displaygrid_fill).
// Run by hand: QT_QPA_PLATFORM=offscreen build/bin/bench_displaygrid_fill [rows ...] [--runs N (at least 5)]
#include "BenchReport.h"
#include "Dataspy/DataSpy.h"
#include "DisplayGrid/DisplayGrid.h"
#include "data/Connection.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUuid>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <malloc.h>

// ---- heap accounting: every allocation of the process passes through these while a measurement runs.
// They forward to the C library's allocator; sizes come from malloc_usable_size, so frees need no header.
extern "C" {
// The C library's own allocation entry points; the replacement functions below call these so they
// can count without calling themselves.
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
void* __libc_memalign(size_t, size_t);
void* __libc_valloc(size_t);
void* __libc_pvalloc(size_t);
}

namespace {
// tracking gates all counting; heapNow is net bytes allocated minus freed since startHeap, and
// heapPeak is the highest heapNow reached.
std::atomic<bool> tracking{false};
std::atomic<long long> heapNow{0}, heapPeak{0};

inline void added(void* p) {
    if (!p || !tracking.load(std::memory_order_relaxed)) return;
    const long long size = static_cast<long long>(malloc_usable_size(p));
    const long long now = heapNow.fetch_add(size, std::memory_order_relaxed) + size;
    long long peak = heapPeak.load(std::memory_order_relaxed);
    // Raises heapPeak to now unless another thread has already stored a higher value; a failed
    // exchange reloads peak and the loop tries again.
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}
// A block allocated before startHeap but freed while tracking also lowers heapNow, so the figure
// is a net change and can fall below zero.
inline void removed(void* p) {
    if (p && tracking.load(std::memory_order_relaxed))
        heapNow.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
}
} // namespace

extern "C" {
void* malloc(size_t n) {
    void* p = __libc_malloc(n);
    added(p);
    return p;
}
void* calloc(size_t n, size_t size) {
    void* p = __libc_calloc(n, size);
    added(p);
    return p;
}
// The old block is counted out before the call because realloc may move or free it; whatever block
// survives is counted back in afterwards.
void* realloc(void* old, size_t n) {
    removed(old);
    void* p = __libc_realloc(old, n);
    added(p ? p : (n ? old : nullptr)); // a failed realloc keeps the old block
    return p;
}
void free(void* p) {
    removed(p);
    __libc_free(p);
}
void* memalign(size_t align, size_t n) {
    void* p = __libc_memalign(align, n);
    added(p);
    return p;
}
// Routed through memalign so the block is counted exactly once.
void* aligned_alloc(size_t align, size_t n) {
    return memalign(align, n);
}
// Reports failure by returning ENOMEM, leaving out untouched, as posix_memalign does instead of
// setting errno.
int posix_memalign(void** out, size_t align, size_t n) {
    void* p = memalign(align, n);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
void* valloc(size_t n) {
    void* p = __libc_valloc(n);
    added(p);
    return p;
}
void* pvalloc(size_t n) {
    void* p = __libc_pvalloc(n);
    added(p);
    return p;
}
}

namespace {

// Starts counting from zero; peak() and now() are bytes over that start.
void startHeap() {
    // Tracking goes off first so that no hook adds to the counters while they are being zeroed.
    tracking = false;
    heapNow = 0;
    heapPeak = 0;
    tracking = true;
}
long long heapPeakBytes() {
    return heapPeak.load();
}
long long heapNowBytes() {
    return heapNow.load();
}
void stopHeap() {
    tracking = false;
}

// ORDER BY ID gives both paths the same row order; Columns has to match the seven names in this
// select list.
const QString Select =
    QStringLiteral("SELECT ID, NAME, SEX, BIRTHDAY, DEPT, SALARY, MEMO FROM PEOPLE ORDER BY ID");
const int Columns = 7;

QString env(const char* name) {
    return qEnvironmentVariable(name);
}

// The same rows on either engine.
void createSqlite(const QString& path, int rows) {
    // A named connection of its own, so it can be removed once the file is built without touching
    // any other connection.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-create"));
    db.setDatabaseName(path);
    db.open();
    {
        QSqlQuery q(db);
        q.exec(QStringLiteral("CREATE TABLE PEOPLE (ID INTEGER PRIMARY KEY, NAME VARCHAR(40), SEX INTEGER, "
                              "BIRTHDAY DATE, DEPT INTEGER, SALARY DOUBLE, MEMO VARCHAR(100))"));
        // All inserts go in one transaction, so the file is written once at commit instead of once
        // per row.
        db.transaction();
        q.prepare(QStringLiteral("INSERT INTO PEOPLE VALUES (?, ?, ?, ?, ?, ?, ?)"));
        // Row 1 holds ID 1, NAME 职工1, SEX 1, BIRTHDAY 1960-01-02, DEPT 1, SALARY 1001.25 and MEMO
        // 备注 7; the modulo terms keep repeating these patterns in large tables.
        for (int i = 1; i <= rows; ++i) {
            q.addBindValue(i);
            q.addBindValue(QStringLiteral("职工%1").arg(i));
            q.addBindValue(i % 2);
            q.addBindValue(QDate(1960, 1, 1).addDays(i % 15000).toString(QStringLiteral("yyyy-MM-dd")));
            q.addBindValue(i % 40);
            q.addBindValue(1000 + (i % 997) * 1.25);
            q.addBindValue(QStringLiteral("备注 %1").arg(i * 7));
            q.exec();
        }
        db.commit();
    }
    db.close();
    // The handle is reset before removeDatabase, since Qt removes a connection cleanly only when
    // no QSqlDatabase still refers to it.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bench-create"));
}

void createPostgres(Platform::Connection& c, int rows) {
    // The scratch database is shared by every size, so each size drops the previous table first.
    c.execute(QStringLiteral("DROP TABLE IF EXISTS PEOPLE"));
    c.execute(QStringLiteral("CREATE TABLE PEOPLE (ID INTEGER PRIMARY KEY, NAME VARCHAR(40), SEX INTEGER, "
                             "BIRTHDAY DATE, DEPT INTEGER, SALARY DOUBLE PRECISION, MEMO VARCHAR(100))"));
    // generate_series fills the table in one statement with the same values that createSqlite
    // binds row by row.
    c.execute(
        QStringLiteral("INSERT INTO PEOPLE SELECT i, '职工' || i, i % 2, DATE '1960-01-01' + (i % 15000), "
                       "i % 40, 1000 + (i % 997) * 1.25, '备注 ' || (i * 7) FROM generate_series(1, %1) i")
            .arg(rows));
    // Fresh planner statistics, so the timed SELECT is planned for the table just filled.
    c.execute(QStringLiteral("ANALYZE PEOPLE"));
}

// Every value of every row read into memory, as a program using Qt SQL alone would.
QVector<QVector<QVariant>> plainRows(QSqlDatabase& db) {
    QSqlQuery q(db);
    // Forward-only lets the driver drop each row once it has been read, instead of keeping the
    // whole result for backward moves.
    q.setForwardOnly(true);
    q.exec(Select);
    QVector<QVector<QVariant>> rows;
    while (q.next()) {
        // Sized to Columns up front, so each value is assigned in place.
        QVector<QVariant> row(Columns);
        for (int c = 0; c < Columns; ++c)
            row[c] = q.value(c);
        rows << row;
    }
    return rows;
}

double plainTimed(const Platform::ConnectionInfo& info) {
    double ms;
    {
        // The database is opened before the timer starts, so only the query and the reading are
        // timed.
        QSqlDatabase db = BenchReport::plainDatabase(info, QStringLiteral("bench-plain"));
        QElapsedTimer t;
        t.start();
        const auto rows = plainRows(db);
        ms = t.nsecsElapsed() / 1e6;
        if (rows.size() == 0) std::fprintf(stderr, "Qt SQL alone read no rows\n");
    }
    // Runs after the block, once db and the query are gone, so the named connection can be
    // removed.
    QSqlDatabase::removeDatabase(QStringLiteral("bench-plain"));
    return ms;
}

// The heap the raw rows hold once the query is gone.
long long plainHeld(const Platform::ConnectionInfo& info) {
    // Declared before counting starts, so the rows it holds at the end stay in the count while the
    // query and db, freed inside the block, drop out.
    QVector<QVector<QVariant>> rows;
    startHeap();
    {
        QSqlDatabase db = BenchReport::plainDatabase(info, QStringLiteral("bench-plain"));
        rows = plainRows(db);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-plain"));
    const long long held = heapNowBytes();
    stopHeap();
    return held;
}

struct Grid {
    MirtDisplayGrid::DisplayGrid grid;
    // Configured, sized, shown and given one round of events before any timing, so the grid's
    // first layout and paint are not part of the measured fill.
    Grid() {
        grid.setBufferPage(false);
        grid.setCols(Columns);
        grid.InitHeader(QStringLiteral("姓名,性别,出生日期,部门,工资,备注"));
        grid.resize(900, 600);
        grid.show();
        QApplication::processEvents();
    }
};

struct PathTimes {
    double query = 0, view = 0, fill = 0, total = 0;
    long long peak = 0, held = 0;
};

// The list window is open and connected; the span runs from the query to the painted grid.
PathTimes throughGrid(const Platform::ConnectionInfo& info, bool measureHeap) {
    PathTimes times;
    // The window and the open connection are made before the heap count and the timers start,
    // which keeps them out of the span.
    Grid g;
    Platform::Connection c;
    c.open(info);
    if (measureHeap) startHeap();
    QElapsedTimer total, t;
    total.start();
    t.start();
    {
        // The recordset and the DataSpy live only in this block, and leaving it frees them before
        // held is read.
        Platform::Recordset rs = c.query(Select);
        times.query = t.nsecsElapsed() / 1e6;

        t.restart();
        MirtDataSpy::DataSpy spy;
        spy.SetMainRecordSet(rs);
        spy.GetRecordSet();
        times.view = t.nsecsElapsed() / 1e6;

        t.restart();
        g.grid.FillContent(spy, QStringLiteral("ID"));
        QApplication::processEvents(); // lay out and paint what the view shows
        times.fill = t.nsecsElapsed() / 1e6;
        times.total = total.nsecsElapsed() / 1e6;
        // measure only uses peak and held from the call made with measureHeap set, where the
        // counters were started just above.
        times.peak = heapPeakBytes();
    }
    // What the window keeps once the recordset and the reader are gone.
    times.held = heapNowBytes();
    if (measureHeap) stopHeap();
    if (g.grid.Rows() < 2) std::fprintf(stderr, "the grid was not filled\n");
    return times;
}

struct Result {
    int rows = 0;
    double plain = 0, query = 0, view = 0, fill = 0, total = 0;
    long long raw = 0, peak = 0, held = 0;
};

Result measure(const Platform::ConnectionInfo& info, int rows, int runs) {
    Result r;
    r.rows = rows;
    QVector<double> plain, query, view, fill, total;
    // The warm-up results are discarded.
    plainTimed(info); // warm both paths once: the file cache and the drivers
    throughGrid(info, false);
    // Each run times Qt SQL alone and then the grid path back to back, so slow spells on a shared
    // machine fall on both sides alike.
    for (int run = 0; run < runs; ++run) {
        plain << plainTimed(info);
        const PathTimes p = throughGrid(info, false);
        query << p.query;
        view << p.view;
        fill << p.fill;
        total << p.total;
    }
    r.plain = BenchReport::median(plain);
    r.query = BenchReport::median(query);
    r.view = BenchReport::median(view);
    r.fill = BenchReport::median(fill);
    r.total = BenchReport::median(total);
    // The heap figures come from separate passes after the timed runs, so counting is off during
    // every timed span.
    r.raw = plainHeld(info);
    const PathTimes m = throughGrid(info, true);
    r.peak = m.peak;
    r.held = m.held;
    return r;
}

QString mib(long long bytes) {
    // 1048576 bytes to the MiB, shown with one decimal: 3,670,016 bytes prints as 3.5.
    return QString::number(bytes / 1048576.0, 'f', 1);
}

void printDetail(QTextStream& out, const QString& engine, const Result& r, int runs) {
    out << QStringLiteral("\n%1, %2 rows x %3 columns, median of %4 alternating runs\n")
               .arg(engine)
               .arg(r.rows)
               .arg(Columns)
               .arg(runs);
    auto line = [&](const char* what, double ms) {
        // A width of -44 left-aligns the label in 44 columns so the figures line up.
        out << QStringLiteral("  %1 %2 ms\n").arg(QString::fromLatin1(what), -44).arg(ms, 8, 'f', 1);
    };
    line("Qt SQL alone (query, every value read):", r.plain);
    line("recordset (Connection::query):", r.query);
    line("DataSpy read (GetRecordSet):", r.view);
    line("grid fill and paint (FillContent):", r.fill);
    line("query to painted grid, total (one span):", r.total);
    out << QStringLiteral("  %1 %2 x\n")
               .arg(QStringLiteral("ratio total / Qt SQL alone:"), -44)
               .arg(r.total / r.plain, 8, 'f', 2);
    out << QStringLiteral("  %1 %2 MiB\n")
               .arg(QStringLiteral("raw rows held (QVector<QVariant>):"), -44)
               .arg(mib(r.raw), 8);
    out << QStringLiteral("  %1 %2 MiB  (%3 x raw)\n")
               .arg(QStringLiteral("peak heap, query to painted grid:"), -44)
               .arg(mib(r.peak), 8)
               .arg(double(r.peak) / r.raw, 0, 'f', 2);
    out << QStringLiteral("  %1 %2 MiB  (%3 x raw)\n")
               .arg(QStringLiteral("held by the filled grid afterwards:"), -44)
               .arg(mib(r.held), 8)
               .arg(double(r.held) / r.raw, 0, 'f', 2);
    out.flush();
}

void printTable(QTextStream& out, const QString& engine, const QVector<Result>& results) {
    out << QStringLiteral("\n%1 scaling (ms are medians; bytes per row from the heap)\n").arg(engine);
    out << QStringLiteral("  %1 %2 %3 %4 %5 %6 %7 %8 %9 %10\n")
               .arg(QStringLiteral("rows"), 7)
               .arg(QStringLiteral("QtSQL"), 8)
               .arg(QStringLiteral("query"), 8)
               .arg(QStringLiteral("DataSpy"), 8)
               .arg(QStringLiteral("fill"), 8)
               .arg(QStringLiteral("total"), 8)
               .arg(QStringLiteral("ratio"), 6)
               .arg(QStringLiteral("raw B/row"), 10)
               .arg(QStringLiteral("peak B/row"), 11)
               .arg(QStringLiteral("x raw"), 6);
    // Per-row bytes divide the whole heap figure by the row count: a 7,340,032-byte peak over
    // 50,000 rows prints as 147.
    for (const Result& r : results)
        out << QStringLiteral("  %1 %2 %3 %4 %5 %6 %7 %8 %9 %10\n")
                   .arg(r.rows, 7)
                   .arg(r.plain, 8, 'f', 1)
                   .arg(r.query, 8, 'f', 1)
                   .arg(r.view, 8, 'f', 1)
                   .arg(r.fill, 8, 'f', 1)
                   .arg(r.total, 8, 'f', 1)
                   .arg(r.total / r.plain, 6, 'f', 2)
                   .arg(double(r.raw) / r.rows, 10, 'f', 0)
                   .arg(double(r.peak) / r.rows, 11, 'f', 0)
                   .arg(double(r.peak) / r.raw, 6, 'f', 2);
    out.flush();
}

Platform::ConnectionInfo postgresInfo(const QString& database) {
    Platform::ConnectionInfo info;
    info.kind = Platform::DbPostgres;
    // Host and port are joined into server as host:port.
    info.server = env("MIRT_TEST_PG_HOST") + QLatin1Char(':') + env("MIRT_TEST_PG_PORT");
    info.user = env("MIRT_TEST_PG_USER");
    info.password = env("MIRT_TEST_PG_PASSWORD");
    info.database = database;
    return info;
}

// The first fill of a new process against Qt SQL's first read in a new process, alternating.
struct FirstFill {
    double plain = 0, grid = 0;
};

FirstFill measureFirst(const QStringList& where, int runs) {
    QVector<double> plain, grid;
    for (int run = 0; run < runs; ++run) {
        // Each run starts a fresh process for each side in turn; the arguments select main's
        // --first branch there, which reports one figure through BenchReport::answer.
        plain << BenchReport::inNewProcess(QStringList{QStringLiteral("--first"), QStringLiteral("plain")} +
                                           where);
        grid << BenchReport::inNewProcess(QStringList{QStringLiteral("--first"), QStringLiteral("grid")} +
                                          where);
    }
    return {BenchReport::median(plain), BenchReport::median(grid)};
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QVector<int> sizes;
    int runs = 7; // the machine may be shared: medians of several alternating runs
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("--first")) {
        // One measurement in this new process: "--first grid|plain --sqlite FILE | --postgres DATABASE".
        const Platform::ConnectionInfo info = [&] {
            // Anything other than --postgres at index 2 is read as SQLite, with index 3 as the
            // file path.
            if (args.value(2) == QLatin1String("--postgres")) return postgresInfo(args.value(3));
            Platform::ConnectionInfo i;
            i.kind = Platform::DbSqlite;
            i.filePath = args.value(3);
            return i;
        }();
        // Any value other than grid at index 1 takes the Qt SQL side.
        BenchReport::answer(args.value(1) == QLatin1String("grid") ? throughGrid(info, false).total
                                                                   : plainTimed(info));
        return 0;
    }
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            runs = qMax(5, args[++i].toInt());
        else if (args[i].toInt() > 0)
            sizes << args[i].toInt();
    }
    if (sizes.isEmpty()) sizes = {5000, 50000, 200000};
    // The detailed report, the first-fill timing and the goals use 50,000 rows when that size is
    // measured, and otherwise the first size given.
    const int detailRows = sizes.contains(50000) ? 50000 : sizes.first();
    QTextStream& out = BenchReport::out();
    const bool postgres = BenchReport::postgresGiven();
    const QString engine = QString::fromLatin1(BenchReport::engineName(postgres));

    // SQLite: a file per size. PostgreSQL: one scratch database, the table made again for each size.
    QTemporaryDir dir;
    Platform::Connection admin;
    QString pgDatabase;
    if (postgres) {
        Platform::ConnectionInfo a = postgresInfo(
            env("MIRT_TEST_PG_ADMINDB").isEmpty() ? QStringLiteral("postgres") : env("MIRT_TEST_PG_ADMINDB"));
        admin.open(a);
        // A fresh name each run: mirt_bench_ followed by the first 12 hex digits of a UUID, which
        // Id128 gives without braces or dashes.
        pgDatabase = QStringLiteral("mirt_bench_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(12));
        // template0 lets the UTF8 encoding be chosen whatever encoding the default template has.
        admin.execute(
            QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(pgDatabase));
    }

    QVector<Result> results;
    FirstFill first;
    for (int rows : sizes) {
        Platform::ConnectionInfo info;
        QStringList where;
        if (postgres) {
            info = postgresInfo(pgDatabase);
            // A separate connection for loading the table, closed when c leaves the block.
            Platform::Connection c;
            c.open(info);
            createPostgres(c, rows);
            where = {QStringLiteral("--postgres"), pgDatabase};
        } else {
            info.kind = Platform::DbSqlite;
            // One file per size inside the temporary directory, deleted with the directory when
            // main returns.
            info.filePath = dir.filePath(QStringLiteral("bench%1.db").arg(rows));
            createSqlite(info.filePath, rows);
            where = {QStringLiteral("--sqlite"), info.filePath};
        }
        results << measure(info, rows, runs);
        // The first-fill children run while this size's table still exists, which matters on
        // PostgreSQL, where the next size replaces the table.
        if (rows == detailRows) {
            printDetail(out, engine, results.last(), runs);
            first = measureFirst(where, runs);
        }
    }
    printTable(out, engine, results);
    // WITH (FORCE) drops the database even if a connection to it is still open.
    if (postgres) admin.execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(pgDatabase));

    out << QStringLiteral("\n%1, %2 rows, first fill in a new process, median of %3 alternating runs\n")
               .arg(engine)
               .arg(detailRows)
               .arg(runs);
    BenchReport::stage(QStringLiteral("Qt SQL alone, first read of the process"), first.plain);
    BenchReport::stage(QStringLiteral("query to painted grid, first of the process"), first.grid);
    out << QStringLiteral("\nGoals\n");
    BenchReport::peakMemory();
    // Both lookups return 0 when the size was not measured.
    auto ratioAt = [&](int rows) {
        for (const Result& r : results)
            if (r.rows == rows) return r.total / r.plain;
        return 0.0;
    };
    auto heapAt = [&](int rows) {
        for (const Result& r : results)
            if (r.rows == rows) return double(r.peak) / r.raw;
        return 0.0;
    };
    // The 5,000-row goal is reported only when that size was measured.
    if (sizes.contains(5000))
        BenchReport::sideRatio(QStringLiteral("list fill, 5,000 rows"), ratioAt(5000), 1.5);
    BenchReport::sideRatio(QStringLiteral("peak heap of the fill / raw rows, %1 rows").arg(detailRows),
                           heapAt(detailRows), 2.0);
    BenchReport::sideRatio(QStringLiteral("first fill in a new process, %1 rows").arg(detailRows),
                           first.grid / first.plain, 1.5);
    // The fill goal allows 1.3 on PostgreSQL and 1.2 on SQLite, and the same limit is passed to
    // BenchReport::ratio.
    BenchReport::sideRatio(QStringLiteral("list fill, %1 rows").arg(detailRows), ratioAt(detailRows),
                           postgres ? 1.3 : 1.2);
    BenchReport::ratio(ratioAt(detailRows), postgres ? 1.3 : 1.2);
    return 0;
}
