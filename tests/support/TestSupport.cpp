/*
 * Sets up what the tests run against: private settings folders, temporary application folders, and
 * throwaway databases on SQLite or on the PostgreSQL server named by MIRT_TEST_PG_*. ScratchDb
 * creates an empty database and removes it when destroyed; DeliveredDb builds on it, copying the
 * delivered SQLite file or, on PostgreSQL, cloning a template that DeliveredTemplate fills once
 * per server with mirtdb init and drops as the application object goes.
 */
#include "TestSupport.h"
#include "data/DbError.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QUuid>

namespace TestSupport {

namespace {
// An unset variable reads as an empty string, which the checks below treat as absent.
QString env(const char* name) {
    return qEnvironmentVariable(name);
}

Platform::ConnectionInfo pgInfo(const QString& database) {
    Platform::ConnectionInfo info;
    info.kind = Platform::DbPostgres;
    info.server = env("MIRT_TEST_PG_HOST") + QLatin1Char(':') + env("MIRT_TEST_PG_PORT");
    info.database = database;
    info.user = env("MIRT_TEST_PG_USER");
    info.password = env("MIRT_TEST_PG_PASSWORD");
    return info;
}

void copyTree(const QString& from, const QString& to) {
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QString src = it.next();
        QString dst = to + QLatin1Char('/') + QDir(from).relativeFilePath(src);
        if (it.fileInfo().isDir())
            QDir().mkpath(dst);
        else
            QFile::copy(src, dst);
        // Owner write is added to each copy so tests can change the files and the temporary folder
        // can remove them, whatever the delivered files' modes.
        QFile::setPermissions(dst, QFile::permissions(dst) | QFile::WriteOwner);
    }
}
} // namespace

QString deliveredDir() {
    return QStringLiteral(MIRT_DELIVERED_DIR);
}

void usePrivateSettings() {
    // The static folder lives until the program exits, and the user scope of both formats points
    // into it, so tests read and write settings only there.
    static QTemporaryDir folder;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
}

TempHome::TempHome(bool delivered) {
    if (delivered) copyTree(deliveredDir(), m_dir.path());
    for (const char* sub : {"mdb", "report", "relationreport", "reportupload"})
        QDir(m_dir.path()).mkpath(sub);
}

bool postgresAvailable() {
    return !env("MIRT_TEST_PG_HOST").isEmpty() && !env("MIRT_TEST_PG_PORT").isEmpty();
}

ScratchDb::ScratchDb(int kind, const QString& pgTemplate, bool marks) {
    if (kind == Platform::DbSqlite) {
        m_dir = std::make_unique<QTemporaryDir>();
        m_info.kind = Platform::DbSqlite;
        m_info.filePath = m_dir->filePath(QStringLiteral("scratch.db"));
        QFile f(m_info.filePath);
        f.open(QIODevice::WriteOnly); // an empty file is an empty SQLite database
        return;
    }
    // The name is mirt_t_ followed by 16 hex digits of a fresh UUID, so scratch databases made
    // together on one server do not collide.
    m_pgName = QStringLiteral("mirt_t_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(16));
    Platform::Connection admin;
    admin.open(pgInfo(env("MIRT_TEST_PG_ADMINDB").isEmpty() ? QStringLiteral("postgres")
                                                            : env("MIRT_TEST_PG_ADMINDB")));
    admin.execute(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE %2")
                      .arg(m_pgName, pgTemplate.isEmpty() ? QStringLiteral("template0") : pgTemplate));
    m_info = pgInfo(m_pgName);
    // It stands for a database of the system, where the program's start makes the save marks' table.
    if (marks && pgTemplate.isEmpty()) {
        Platform::Connection c;
        c.open(m_info);
        Platform::createSaveMarks(c);
    }
}

ScratchDb::~ScratchDb() {
    // The database goes: so do the writing connections kept for it.
    Platform::closeKeptConnections();
    if (m_pgName.isEmpty()) return;
    try {
        Platform::Connection admin;
        admin.open(pgInfo(env("MIRT_TEST_PG_ADMINDB").isEmpty() ? QStringLiteral("postgres")
                                                                : env("MIRT_TEST_PG_ADMINDB")));
        // WITH (FORCE) ends sessions still connected, which would otherwise make the drop fail;
        // any error is swallowed.
        admin.execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_pgName));
    } catch (const Platform::DbError&) {
        // a leftover scratch database dies with the throwaway server
    }
}

namespace {
// `mirtdb init` into a database of its own, at most once per server and program: each PostgreSQL DeliveredDb
// is a copy of it (the same schema and rows, at a fraction of the cost). No one connects to it, so it can
// always be copied; it is dropped as the application object goes, while the database layer still works.
class DeliveredTemplate {
public:
    QString name() {
        const QString server = env("MIRT_TEST_PG_HOST") + QLatin1Char(':') + env("MIRT_TEST_PG_PORT");
        // The template is rebuilt when the environment's host and port differ from those it was
        // built on, so a copy is always taken from a database on the current server.
        if (m_name.isEmpty() || m_server != server) build(server);
        return m_name;
    }

private:
    static void drop(const QString& name) {
        try {
            Platform::Connection admin;
            admin.open(adminInfo());
            admin.execute(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
        } catch (const Platform::DbError&) {
            // it dies with the throwaway server
        }
    }
    static Platform::ConnectionInfo adminInfo() {
        return pgInfo(env("MIRT_TEST_PG_ADMINDB").isEmpty() ? QStringLiteral("postgres")
                                                            : env("MIRT_TEST_PG_ADMINDB"));
    }
    void build(const QString& server) {
        // Cleared first so that a throw below leaves no name and the next call tries again.
        m_name.clear();
        const QString name =
            QStringLiteral("mirt_delivered_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(16));
        Platform::Connection admin;
        admin.open(adminInfo());
        admin.execute(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(name));
        const Platform::ConnectionInfo info = pgInfo(name);
        QProcess p;
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("PGPASSWORD"), info.password);
        p.setProcessEnvironment(e);
        p.start(QStringLiteral(MIRT_BIN_DIR "/mirtdb"),
                {QStringLiteral("init"), QStringLiteral("--host"), info.host(), QStringLiteral("--port"),
                 QString::number(info.port()), QStringLiteral("--db"), name, QStringLiteral("--user"),
                 info.user});
        // mirtdb gets five minutes (300000 ms); a timeout, crash or non-zero exit drops the
        // half-made database and throws with its error output.
        if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            drop(name);
            throw Platform::DbError(-1, QStringLiteral("mirtdb init failed: %1")
                                            .arg(QString::fromUtf8(p.readAllStandardError())));
        }
        // Not even autovacuum connects: a copy is refused while anyone is connected to its source.
        admin.execute(QStringLiteral("ALTER DATABASE %1 WITH ALLOW_CONNECTIONS false").arg(name));
        m_name = name;
        m_server = server;
        // Every template built is recorded and the post routine is registered only with the first,
        // so all of them are dropped once, when QCoreApplication is destroyed.
        static QStringList built;
        if (built.isEmpty()) qAddPostRoutine([] {
            for (const QString& n : std::as_const(built))
                drop(n);
        });
        built << name;
    }

    QString m_name, m_server;
};
} // namespace

DeliveredDb::DeliveredDb(int kind)
    : m_db(kind, kind == Platform::DbSqlite ? QString() : [] {
          // One function-local template serves every PostgreSQL DeliveredDb in the program, built
          // on first use.
          static DeliveredTemplate delivered;
          return delivered.name();
      }()) {
    if (kind != Platform::DbSqlite) return;
    QString src = deliveredDir() + QStringLiteral("/mdb/mirtmanage.db");
    // The empty file ScratchDb made is replaced by a copy of the delivered database; QFile::copy
    // does not overwrite an existing file, hence the remove.
    QFile::remove(m_db.info().filePath);
    if (!QFile::copy(src, m_db.info().filePath))
        throw Platform::DbError(-1, QStringLiteral("cannot copy the delivered database from %1").arg(src));
    // Owner read and write only, so a read-only source still yields a writable copy.
    QFile::setPermissions(m_db.info().filePath, QFile::ReadOwner | QFile::WriteOwner);
}

void addEngineRows() {
    QTest::addColumn<int>("kind");
    // The postgres row is added whether or not a server is available.
    QTest::newRow("sqlite") << int(Platform::DbSqlite);
    QTest::newRow("postgres") << int(Platform::DbPostgres);
}

bool postgresRequired() {
    // Only the exact text 1 counts; any other value, or none, does not.
    return env("MIRT_TEST_REQUIRE_PG") == QLatin1String("1");
}

} // namespace TestSupport
