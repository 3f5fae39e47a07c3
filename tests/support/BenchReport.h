#pragma once
// What every benchmark prints, in one form: its stages, the peak memory of the process and, as the last
// line, "ratio <number> (goal <number>)". Also the engine it measures (SQLite unless the test server's
// MIRT_TEST_PG_* are set, as tools/with-postgres.sh sets them) and a run of the benchmark in a new process,
// for figures that include what a process pays the first time.
#include "data/Connection.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QVector>
#include <algorithm>
#include <sys/resource.h>

namespace BenchReport {

inline bool postgresGiven() {
    return !qEnvironmentVariable("MIRT_TEST_PG_HOST").isEmpty() &&
           !qEnvironmentVariable("MIRT_TEST_PG_PORT").isEmpty();
}

inline const char* engineName(bool postgres) {
    return postgres ? "PostgreSQL" : "SQLite";
}

inline double median(QVector<double> v) {
    if (v.isEmpty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The most memory the process has held so far (resident), in MiB.
inline double peakResidentMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// A connection of Qt SQL alone to the benchmark's database, opened before any timing: the other side of each
// ratio, a program that uses Qt SQL and nothing of ours.
inline QSqlDatabase plainDatabase(const Platform::ConnectionInfo& info, const QString& name) {
    QSqlDatabase db = QSqlDatabase::addDatabase(
        info.kind == Platform::DbSqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"), name);
    if (info.kind == Platform::DbSqlite) {
        db.setDatabaseName(info.filePath);
    } else {
        db.setHostName(info.host());
        db.setPort(info.port());
        db.setDatabaseName(info.database);
        db.setUserName(info.user);
        db.setPassword(info.password);
    }
    db.open();
    return db;
}

inline QTextStream& out() {
    static QTextStream stream(stdout);
    return stream;
}

inline void stage(const QString& what, double ms) {
    out() << QStringLiteral("  %1 %2 ms\n").arg(what + QLatin1Char(':'), -48).arg(ms, 9, 'f', 1);
    out().flush();
}

inline void figure(const QString& what, double value, const QString& unit) {
    out() << QStringLiteral("  %1 %2 %3\n").arg(what + QLatin1Char(':'), -48).arg(value, 9, 'f', 2).arg(unit);
    out().flush();
}

inline void peakMemory() {
    figure(QStringLiteral("peak memory of the process (resident)"), peakResidentMiB(), QStringLiteral("MiB"));
}

// A ratio that is not the benchmark's main figure.
inline void sideRatio(const QString& what, double ratio, double goal) {
    out() << QStringLiteral("  %1 %2 (goal %3)\n")
                 .arg(what + QLatin1Char(':'), -48)
                 .arg(ratio, 9, 'f', 2)
                 .arg(goal);
    out().flush();
}

// The last line.
inline void ratio(double value, double goal) {
    out() << QStringLiteral("ratio %1 (goal %2)\n").arg(value, 0, 'f', 2).arg(goal);
    out().flush();
}

// Runs this program again with `arguments` and reads the number it prints last; -1 when it fails.
inline double inNewProcess(const QStringList& arguments) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(), arguments);
    if (!p.waitForFinished(600000) || p.exitCode() != 0) return -1;
    const QList<QByteArray> lines = p.readAllStandardOutput().trimmed().split('\n');
    bool ok = false;
    const double v = lines.isEmpty() ? 0 : lines.last().trimmed().toDouble(&ok);
    return ok ? v : -1;
}

// The answer of a run in a new process.
inline void answer(double ms) {
    out() << QString::number(ms, 'f', 3) << '\n';
    out().flush();
}

} // namespace BenchReport
