#include "TestSupport.h"
#include "data/DbError.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QUuid>

namespace TestSupport {

namespace {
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
        QFile::setPermissions(dst, QFile::permissions(dst) | QFile::WriteOwner);
    }
}
} // namespace

QString deliveredDir() {
    return QStringLiteral(MIRT_DELIVERED_DIR);
}

void usePrivateSettings() {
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

ScratchDb::ScratchDb(int kind) {
    if (kind == Platform::DbSqlite) {
        m_dir = std::make_unique<QTemporaryDir>();
        m_info.kind = Platform::DbSqlite;
        m_info.filePath = m_dir->filePath(QStringLiteral("scratch.db"));
        QFile f(m_info.filePath);
        f.open(QIODevice::WriteOnly); // an empty file is an empty SQLite database
        return;
    }
    m_pgName = QStringLiteral("mirt_t_%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(16));
    Platform::Connection admin;
    admin.open(pgInfo(env("MIRT_TEST_PG_ADMINDB").isEmpty() ? QStringLiteral("postgres")
                                                            : env("MIRT_TEST_PG_ADMINDB")));
    admin.execute(QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(m_pgName));
    m_info = pgInfo(m_pgName);
}

ScratchDb::~ScratchDb() {
    // The database goes: so do the writing connections kept for it.
    Platform::closeKeptConnections();
    if (m_pgName.isEmpty()) return;
    try {
        Platform::Connection admin;
        admin.open(pgInfo(env("MIRT_TEST_PG_ADMINDB").isEmpty() ? QStringLiteral("postgres")
                                                                : env("MIRT_TEST_PG_ADMINDB")));
        admin.execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_pgName));
    } catch (const Platform::DbError&) {
        // a leftover scratch database dies with the throwaway server
    }
}

DeliveredDb::DeliveredDb(int kind) : m_db(kind) {
    if (kind == Platform::DbSqlite) {
        QString src = deliveredDir() + QStringLiteral("/mdb/mirtmanage.db");
        QFile::remove(m_db.info().filePath);
        if (!QFile::copy(src, m_db.info().filePath))
            throw Platform::DbError(-1,
                                    QStringLiteral("cannot copy the delivered database from %1").arg(src));
        QFile::setPermissions(m_db.info().filePath, QFile::ReadOwner | QFile::WriteOwner);
        return;
    }
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("PGPASSWORD"), m_db.info().password);
    p.setProcessEnvironment(e);
    p.start(QStringLiteral(MIRT_BIN_DIR "/mirtdb"),
            {QStringLiteral("init"), QStringLiteral("--host"), m_db.info().host(), QStringLiteral("--port"),
             QString::number(m_db.info().port()), QStringLiteral("--db"), m_db.info().database,
             QStringLiteral("--user"), m_db.info().user});
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw Platform::DbError(
            -1, QStringLiteral("mirtdb init failed: %1").arg(QString::fromUtf8(p.readAllStandardError())));
}

void addEngineRows() {
    QTest::addColumn<int>("kind");
    QTest::newRow("sqlite") << int(Platform::DbSqlite);
    QTest::newRow("postgres") << int(Platform::DbPostgres);
}

bool postgresRequired() {
    return env("MIRT_TEST_REQUIRE_PG") == QLatin1String("1");
}

} // namespace TestSupport
