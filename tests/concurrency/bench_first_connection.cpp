// The first connection of a program to a PostgreSQL database whose mark table holds many marks of the last
// month, beside one whose table is empty: paired rounds, each on fresh copies (a program removes old marks
// at its first connection to a database only). Prints the median of each and of the paired differences,
// and last the ratio of the two against the goal of 50 ms more at most.
// Not part of the tests. Run by hand through tools/with-postgres.sh:
//   build/bin/bench_first_connection [marks] [rounds]
#include "BenchReport.h"
#include "TestSupport.h"
#include "data/Connection.h"
#include "data/DbError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double firstOpen(const QString& templateName) {
    TestSupport::ScratchDb copy(Platform::DbPostgres, templateName);
    QElapsedTimer t;
    t.start();
    Platform::Connection c;
    c.open(copy.info());
    const double ms = t.nsecsElapsed() / 1e6;
    c.close();
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int marks = argc > 1 ? std::max(0, atoi(argv[1])) : 1000000;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 15;
    try {
        TestSupport::ScratchDb empty(Platform::DbPostgres);
        TestSupport::ScratchDb full(Platform::DbPostgres);
        {
            Platform::Connection c;
            c.open(full.info());
            c.execute(QStringLiteral("INSERT INTO SAVEMARK (MARK, MADE) SELECT md5(i::text), CURRENT_DATE - "
                                     "(i % 31) FROM generate_series(1, %1) AS i")
                          .arg(marks));
            c.execute(QStringLiteral("VACUUM ANALYZE SAVEMARK"));
        }
        // Nobody may be connected to a template.
        Platform::closeKeptConnections();
        std::vector<double> none, many, diff;
        for (int i = 0; i < rounds; ++i) {
            const bool fullFirst = i % 2 == 1;
            const double a = fullFirst ? 0 : firstOpen(empty.info().database);
            const double b = firstOpen(full.info().database);
            const double e = fullFirst ? firstOpen(empty.info().database) : a;
            none.push_back(e);
            many.push_back(b);
            diff.push_back(b - e);
        }
        const double noMarks = median(none), manyMarks = median(many);
        BenchReport::out() << "PostgreSQL, median of " << rounds << " paired rounds\n";
        BenchReport::stage(QStringLiteral("first connection, no marks"), noMarks);
        BenchReport::stage(QStringLiteral("first connection, %1 marks of the last month").arg(marks),
                           manyMarks);
        BenchReport::stage(QStringLiteral("paired difference"), median(diff));
        BenchReport::peakMemory();
        // The goal: within 50 ms of a database without marks.
        BenchReport::ratio(manyMarks / noMarks, (noMarks + 50) / noMarks);
    } catch (const Platform::DbError& e) {
        QTextStream(stderr) << e.description() << '\n';
        return 1;
    }
    return 0;
}
