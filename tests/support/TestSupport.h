#pragma once
// Fixtures shared by every test area: a temporary application home, a scratch database on
// either engine, and the engine rows that data-driven tests run over.
#include "data/Connection.h"
#include "data/DbError.h"

#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace TestSupport {

// A temporary application home. With `delivered` set it is filled like a first start:
// the delivered database and files are copied in (the build stages them).
class TempHome {
public:
    explicit TempHome(bool delivered = true);
    QString path() const { return m_dir.path(); }
    QString file(const QString& relative) const { return m_dir.filePath(relative); }
    QString databasePath() const { return file(QStringLiteral("mdb/mirtmanage.db")); }
    bool isValid() const { return m_dir.isValid(); }

private:
    QTemporaryDir m_dir;
};

QString deliveredDir();

// Points this test process's settings (QSettings) at a folder of its own, so tests that run at the same time
// never share the settings file.
void usePrivateSettings();

// Whether the throwaway PostgreSQL server of `make test` is reachable (MIRT_TEST_PG_* set).
bool postgresAvailable();

// A fresh, empty database on one engine, dropped again at the end of the scope. On PostgreSQL it may start as
// a copy of the database named by pgTemplate.
class ScratchDb {
public:
    // PostgreSQL: an empty database with the save marks' table (without, for a database not the system's).
    explicit ScratchDb(int kind, const QString& pgTemplate = QString(), bool marks = true);
    ~ScratchDb();
    const Platform::ConnectionInfo& info() const { return m_info; }
    int kind() const { return m_info.kind; }

private:
    Platform::ConnectionInfo m_info;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_pgName;
};

// A scratch database holding the delivered schema and rows on one engine: the SQLite kind is a copy of
// the delivered file, the PostgreSQL kind a copy of one built by `mirtdb init` (once per program and server).
class DeliveredDb {
public:
    explicit DeliveredDb(int kind);
    const Platform::ConnectionInfo& info() const { return m_db.info(); }
    int kind() const { return m_db.kind(); }

private:
    ScratchDb m_db;
};

// Adds the column "kind" and a row per engine ("sqlite", "postgres"). Call from a _data slot.
void addEngineRows();
// The error number a platform call fails with; 0 when it does not fail.
template <class F> int errorOf(F&& call) {
    try {
        call();
    } catch (const Platform::DbError& e) {
        return e.number();
    }
    return 0;
}

// Under `make test` (MIRT_TEST_REQUIRE_PG=1) a missing server fails the PostgreSQL rows instead of skipping
// them.
bool postgresRequired();

// A save refused because another clerk changed or deleted the record meanwhile, however the window names it.
inline bool isRefusal(const QString& text) {
    return text.contains(QStringLiteral("已被其他操作员")) &&
           text.contains(QStringLiteral("您所做的更改未保存"));
}

} // namespace TestSupport

// Skips (or, when required, fails) a test on PostgreSQL when no server is available.
#define MIRT_REQUIRE_ENGINE(kind)                                                                            \
    if ((kind) == Platform::DbPostgres && !TestSupport::postgresAvailable()) {                               \
        if (TestSupport::postgresRequired()) QFAIL("no PostgreSQL test server (MIRT_TEST_PG_*)");            \
        QSKIP("no PostgreSQL test server");                                                                  \
    }

// At the start of a test driven by addEngineRows(): declares `kind` as the engine of this row.
#define MIRT_FETCH_ENGINE(kind)                                                                              \
    QFETCH(int, kind);                                                                                       \
    MIRT_REQUIRE_ENGINE(kind)

// Fails the test when a platform call throws, showing the database's description.
#define MIRT_NOTHROW(expr)                                                                                   \
    do {                                                                                                     \
        try {                                                                                                \
            expr;                                                                                            \
        } catch (const Platform::DbError& e) {                                                               \
            QFAIL(qPrintable(QStringLiteral("DbError %1: %2").arg(e.number()).arg(e.description())));        \
        }                                                                                                    \
    } while (false)
