#include "Connection.h"
#include "DbError.h"
#include "ConnectionState_p.h"

#include <QAtomicInt>
#include <QDate>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

namespace Platform {


namespace {
QAtomicInt connectionCounter;

QString nextName() { return QStringLiteral("mirt-%1").arg(connectionCounter.fetchAndAddRelaxed(1)); }

void bindAll(QSqlQuery& q, const QVariantList& params, int kind) {
    for (const QVariant& v : params) {
        if (kind == DbSqlite && v.typeId() == QMetaType::QDate && !v.isNull())
            q.addBindValue(v.toDate().toString(QStringLiteral("yyyy-MM-dd")));
        else
            q.addBindValue(v);
    }
}

QSqlQuery prepared(const QSqlDatabase& db, const QString& sql, const QVariantList& params, int kind) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    bool ok;
    if (params.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        if (ok) {
            bindAll(q, params, kind);
            ok = q.exec();
        }
    }
    if (!ok) {
        DbError error = DbError::fromSql(q.lastError());
        q.finish();
        throw error;
    }
    return q;
}
} // namespace

QString ConnectionInfo::host() const {
    int colon = server.lastIndexOf(QLatin1Char(':'));
    return colon > 0 ? server.left(colon).trimmed() : server.trimmed();
}

int ConnectionInfo::port() const {
    int colon = server.lastIndexOf(QLatin1Char(':'));
    if (colon > 0) {
        bool ok = false;
        int p = server.mid(colon + 1).trimmed().toInt(&ok);
        if (ok && p > 0 && p < 65536) return p;
    }
    return 5432;
}

const QHash<QString, QMetaType::Type>& ConnectionState::columnTypesOf(const QString& table) {
    auto it = sqliteColumnTypes.find(table);
    if (it != sqliteColumnTypes.end()) return *it;
    QHash<QString, QMetaType::Type> cols;
    QSqlQuery q(db());
    // The table name comes from the driver, not from input; quote it as an identifier anyway.
    QString quoted = table;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    if (q.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(quoted))) {
        while (q.next()) {
            const QString declared = q.value(2).toString().trimmed().toUpper();
            const QString column = q.value(1).toString().toLower();
            if (declared == QLatin1String("DATE"))
                cols.insert(column, QMetaType::QDate);
            else if (declared.contains(QLatin1String("INT")))
                cols.insert(column, QMetaType::LongLong);
            else if (declared.contains(QLatin1String("REAL")) || declared.contains(QLatin1String("FLOA")) ||
                     declared.contains(QLatin1String("DOUB")) ||
                     declared.startsWith(QLatin1String("DECIMAL")) ||
                     declared.startsWith(QLatin1String("NUMERIC")))
                cols.insert(column, QMetaType::Double);
        }
    }
    q.finish();
    return *sqliteColumnTypes.insert(table, cols);
}

Recordset ConnectionState::run(const QString& sql, const QVariantList& params) {
    if (!open) throw DbError(-1, QStringLiteral("数据库连接未打开"));
    QSqlQuery q = prepared(db(), sql, params, info.kind);
    Recordset rs;
    QSqlRecord rec = q.record();
    QVector<bool> isDate(rec.count(), false);
    for (int i = 0; i < rec.count(); ++i) {
        QSqlField f = rec.field(i);
        rs.m_names << f.name();
        auto type = QMetaType::Type(f.metaType().id());
        if (info.kind == DbSqlite && !f.tableName().isEmpty()) {
            auto declared = columnTypesOf(f.tableName()).value(f.name().toLower(), QMetaType::UnknownType);
            if (declared == QMetaType::QDate) {
                type = QMetaType::QDate;
                isDate[i] = true;
            } else if (declared != QMetaType::UnknownType && type == QMetaType::QString) {
                type = declared; // the driver reads only a few spellings of numeric types
            }
        }
        rs.m_types << type;
    }
    rs.fetch(q, isDate);
    // Finish at once so a second connection can commit (SQLite).
    q.finish();
    rs.m_open = true;
    rs.m_sql = sql;
    rs.m_params = params;
    rs.applyFilter();
    return rs;
}

Connection::Connection() : d(std::make_shared<ConnectionState>()) {}

Connection::~Connection() { close(); }

void Connection::open(const ConnectionInfo& info) {
    close();
    d = std::make_shared<ConnectionState>();
    d->info = info;
    d->name = nextName();
    QSqlDatabase db;
    if (info.kind == DbSqlite) {
        if (info.filePath.isEmpty() || !QFileInfo(info.filePath).isFile())
            throw DbError(-1, QStringLiteral("数据库文件不存在：%1").arg(info.filePath));
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), d->name);
        db.setDatabaseName(info.filePath);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    } else if (info.kind == DbPostgres) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), d->name);
        db.setHostName(info.host());
        db.setPort(info.port());
        db.setDatabaseName(info.database);
        db.setUserName(info.user);
        db.setPassword(info.password);
        db.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(qMax(1, info.connectTimeout)));
    } else {
        throw DbError(-1, QStringLiteral("不支持的数据库类型：%1").arg(info.kind));
    }
    if (!db.open()) {
        DbError error = DbError::fromSql(db.lastError());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(d->name);
        throw error;
    }
    d->open = true;
    try {
        if (info.kind == DbSqlite) {
            d->run(QStringLiteral("PRAGMA journal_mode=WAL"), {});
            d->run(QStringLiteral("PRAGMA foreign_keys=ON"), {});
        } else {
            d->run(QStringLiteral("SET standard_conforming_strings = on"), {});
            d->run(QStringLiteral("SET client_min_messages = warning"), {});
        }
    } catch (...) {
        close();
        throw;
    }
}

void Connection::close() {
    if (!d || d->name.isEmpty()) return;
    if (d->inTransaction) rollback();
    {
        QSqlDatabase db = d->db();
        if (db.isValid()) db.close();
    }
    QSqlDatabase::removeDatabase(d->name);
    d->open = false;
    d->name.clear();
}

bool Connection::isOpen() const { return d && d->open; }

const ConnectionInfo& Connection::info() const { return d->info; }

QSqlDatabase Connection::database() const { return d->db(); }

Recordset Connection::query(const QString& sql, const QVariantList& params) const {
    Recordset rs = d->run(sql, params);
    rs.m_source = d;
    return rs;
}

int Connection::execute(const QString& sql, const QVariantList& params) {
    if (!isOpen()) throw DbError(-1, QStringLiteral("数据库连接未打开"));
    QSqlQuery q = prepared(d->db(), sql, params, d->info.kind);
    int affected = q.numRowsAffected();
    q.finish();
    return affected;
}

void Connection::beginTransaction() {
    if (!isOpen()) throw DbError(-1, QStringLiteral("数据库连接未打开"));
    if (d->inTransaction) throw DbError(-1, QStringLiteral("事务已经开始"));
    // IMMEDIATE takes the write lock up front, so a writer never fails half way on a lock upgrade.
    execute(d->info.kind == DbSqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    d->inTransaction = true;
}

void Connection::commit() {
    if (!d->inTransaction) throw DbError(-1, QStringLiteral("没有进行中的事务"));
    execute(QStringLiteral("COMMIT"));
    d->inTransaction = false;
}

void Connection::rollback() {
    if (!d || !d->inTransaction) return;
    d->inTransaction = false;
    QSqlQuery q(d->db());
    q.exec(QStringLiteral("ROLLBACK"));
    q.finish();
}

bool Connection::inTransaction() const { return d && d->inTransaction; }

Transaction::Transaction(const ConnectionInfo& info) {
    m_conn.open(info);
    m_conn.beginTransaction();
}

Transaction::~Transaction() {
    if (!m_done) m_conn.rollback();
}

void Transaction::commit() {
    m_conn.commit();
    m_done = true;
}

void Transaction::rollback() {
    m_conn.rollback();
    m_done = true;
}

} // namespace Platform
