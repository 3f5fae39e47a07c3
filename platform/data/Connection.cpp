#include "Connection.h"
#include "ConnectionState_p.h"
#include "DbError.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QSet>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QUrl>

#include <libpq-fe.h>

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace Platform {

namespace {
QAtomicInt connectionCounter;

constexpr int kStatementLimitMs = 30 * 60 * 1000;
// A link idle this long is probed; one unanswered for the count of probes is given up (a real partition).
constexpr int kKeepaliveIdleS = 10;
constexpr int kKeepaliveIntervalS = 5;
constexpr int kKeepaliveCount = 3;
// How often the server looks, while a statement runs, whether its client is still there.
constexpr int kConnectionCheckMs = 10000;

QString nextName() {
    return QStringLiteral("mirt-%1").arg(connectionCounter.fetchAndAddRelaxed(1));
}

void bindAll(QSqlQuery& q, const QVariantList& params, int kind) {
    for (const QVariant& v : params) {
        if (kind == DbSqlite && v.typeId() == QMetaType::QDate && !v.isNull())
            q.addBindValue(v.toDate().toString(QStringLiteral("yyyy-MM-dd")));
        else
            q.addBindValue(v);
    }
}

// Qt's own rewrite of "?" into PostgreSQL's "$1", "$2" ...: outside quotes only.
QString numberedPlaceholders(const QString& sql) {
    QString out;
    out.reserve(sql.size() + 8);
    QChar closing;
    int count = 0;
    for (const QChar ch : sql) {
        if (!closing.isNull()) {
            if (ch == closing) closing = QChar();
            out += ch;
        } else if (ch == QLatin1Char('?')) {
            out += QLatin1Char('$') + QString::number(++count);
        } else {
            if (ch == QLatin1Char('\'') || ch == QLatin1Char('"') || ch == QLatin1Char('`')) closing = ch;
            out += ch;
        }
    }
    return out;
}

// libpq's own connection behind a PostgreSQL connection; nullptr for another engine or none open.
PGconn* pgConnOf(const QSqlDatabase& db) {
    if (!db.isValid() || !db.driver()) return nullptr;
    const QVariant handle = db.driver()->handle();
    // The driver's handle type is named after libpq's struct.
    if (!handle.isValid() ||
        (qstrcmp(handle.typeName(), "PGconn*") != 0 && qstrcmp(handle.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn* const*>(handle.constData());
}

// One thread watches every wait on a PostgreSQL server. A call that has had no answer within its bound has
// its socket shut down, so libpq returns at once with a lost link: a relay that stops forwarding (a
// partition, neither side closed) is seen by no keepalive, and libpq itself would wait for ever. The thread
// looks a few times a second and is never woken by a call: a call costs two short locks, nothing more.
class WaitWatch {
public:
    // Never destroyed: a connection closed while the program ends (a global one) may still roll back.
    static WaitWatch& instance() {
        static WaitWatch* const watch = new WaitWatch;
        return *watch;
    }
    quint64 start(int socket, int ms) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_started) {
            std::thread([this] { run(); }).detach();
            m_started = true;
        }
        const quint64 id = ++m_next;
        m_waits.emplace(id, Wait{socket, Clock::now() + std::chrono::milliseconds(ms), false});
        return id;
    }
    // Whether the wait was given up.
    bool finish(quint64 id) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_waits.find(id);
        if (it == m_waits.end()) return false;
        const bool fired = it->second.fired;
        m_waits.erase(it);
        return fired;
    }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kLook{200};
    struct Wait {
        int socket;
        Clock::time_point deadline;
        bool fired;
    };
    void run() {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            const auto now = Clock::now();
            // Under the lock: the caller's socket is still open until its wait is finished.
            for (auto& [id, wait] : m_waits) {
                if (wait.fired || wait.deadline > now) continue;
                ::shutdown(wait.socket, SHUT_RDWR);
                wait.fired = true;
            }
            m_wake.wait_for(lock, kLook);
        }
    }
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::map<quint64, Wait> m_waits;
    quint64 m_next = 0;
    bool m_started = false;
};

// A statement may wait for a lock as long as the busy wait allows before the server answers: the bound lies
// above it.
int waitBound(const ConnectionInfo& info) {
    return qMax(qMax(1, info.waitBoundMs), info.busyTimeoutMs + 1000);
}

// Whether the last bounded wait of this thread was given up: a lost link then names the silence as its
// reason.
thread_local bool lastWaitGivenUp = false;

// Bounds one call into libpq on a PostgreSQL link (nothing for another engine).
class BoundedWait {
public:
    BoundedWait(PGconn* conn, int ms) {
        lastWaitGivenUp = false;
        const int socket = conn ? PQsocket(conn) : -1;
        if (socket >= 0 && ms > 0) m_id = WaitWatch::instance().start(socket, ms);
    }
    ~BoundedWait() {
        if (m_id && WaitWatch::instance().finish(m_id)) lastWaitGivenUp = true;
    }
    BoundedWait(const BoundedWait&) = delete;
    BoundedWait& operator=(const BoundedWait&) = delete;

private:
    quint64 m_id = 0;
};

// PostgreSQL runs every statement of a text sent without bound values, and Qt's prepare sends
// "PREPARE ... AS <text>" the same way, so a text holding ";" is first parsed by the server through the
// protocol's own prepare, which refuses a second statement and runs nothing. No ";", no second statement.
void requireOneStatement(const QSqlDatabase& db, const QString& sql, bool bound) {
    if (!sql.contains(QLatin1Char(';'))) return;
    PGconn* conn = pgConnOf(db);
    if (!conn) throw DbError(-1, QStringLiteral("一次只能执行一条 SQL 语句"));
    const QByteArray text = (bound ? numberedPlaceholders(sql) : sql).toUtf8();
    PGresult* result = PQprepare(conn, "", text.constData(), 0, nullptr);
    const bool refused = PQresultStatus(result) != PGRES_COMMAND_OK &&
                         qstrcmp(PQresultErrorField(result, PG_DIAG_SQLSTATE), "42601") == 0;
    const QString reason = QString::fromUtf8(PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY));
    PQclear(result);
    // Other failures (an unknown table, a parameter type the server cannot guess) are left to the run itself.
    if (refused) throw DbError(-1, reason.isEmpty() ? QStringLiteral("一次只能执行一条 SQL 语句") : reason);
}

// Only a statement that reads may be sent again after the link dropped under it: a write may have been
// done before the answer was lost.
bool onlyReads(const QString& sql) {
    return sql.trimmed().startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive);
}

// Notes a message of the server that ends the session (FATAL, PANIC) arriving on an idle link.
void noteSessionEnd(void* ending, const PGresult* message) {
    const char* severity = PQresultErrorField(message, PG_DIAG_SEVERITY_NONLOCALIZED);
    if (!severity) severity = PQresultErrorField(message, PG_DIAG_SEVERITY);
    if (severity && (qstrcmp(severity, "FATAL") == 0 || qstrcmp(severity, "PANIC") == 0))
        *static_cast<bool*>(ending) = true;
}

QString firstLine(const QString& text) {
    return text.trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
}

// The caller holds a BoundedWait for as long as the query lives: the driver sends DEALLOCATE when a prepared
// query goes.
QSqlQuery prepared(const QSqlDatabase& db, const QString& sql, const QVariantList& params, int kind,
                   bool heard = true) {
    if (heard) StatementObserver::heard(sql, params);
    if (kind == DbPostgres) requireOneStatement(db, sql, !params.isEmpty());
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
// The first value of a statement of the data layer's own bookkeeping (not heard by observers).
QVariant ownValue(const QSqlDatabase& db, int bound, const QString& sql, const QVariantList& params = {}) {
    const BoundedWait wait(pgConnOf(db), bound);
    QSqlQuery q = prepared(db, sql, params, DbPostgres, false);
    const QVariant value = q.next() ? q.value(0) : QVariant();
    q.finish();
    return value;
}

// Ends the open transaction of a link; a link already gone took it with it. Never throws, never waits past
// the bound.
void rollBackOwn(const QSqlDatabase& db, int bound) {
    if (!db.isValid() || !db.isOpen()) return;
    const BoundedWait wait(pgConnOf(db), bound);
    QSqlQuery q(db);
    q.exec(QStringLiteral("ROLLBACK"));
    q.finish();
}

// A plain write outside a transaction runs on PostgreSQL as a short transaction of its own, so that its
// outcome can be found out like any other. Statements that may not run in a transaction stay as they are.
bool plainWrite(const QString& sql) {
    const QString text = sql.trimmed();
    for (const char* verb : {"INSERT", "UPDATE", "DELETE"})
        if (text.startsWith(QLatin1String(verb), Qt::CaseInsensitive)) return true;
    return false;
}

// The mark table: MARK is a save's own token; STORED is 0 for a token placed by the program itself once it
// learned that save could no longer be stored (so the old transaction can never store it later).
// The statements of db/schema.sql, their one definition (given by the build). Old marks are found by their
// day without reading the others.
const QString kSaveMarkTable = QStringLiteral(MIRT_SAVEMARK_TABLE);
const QString kSaveMarkIndex = QStringLiteral(MIRT_SAVEMARK_INDEX);
const QString kMarksUsable =
    QStringLiteral("COALESCE(has_table_privilege(to_regclass('savemark'), 'INSERT') AND "
                   "has_table_privilege(to_regclass('savemark'), 'SELECT'), false)");
constexpr int kMarkRemovalLimitMs = 50;
constexpr int kMarksRemovedAtOnce = 1000;

QString newMarkToken() {
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char*>(words), sizeof words).toHex();
}

// The failure a libpq result (or the link, when there is none) reports, as the driver would give it.
QSqlError pgFailure(PGconn* conn, const PGresult* result) {
    const char* code = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const QString text =
        QString::fromUtf8(result ? PQresultErrorMessage(result) : (conn ? PQerrorMessage(conn) : ""));
    return QSqlError(QString(), text, QSqlError::TransactionError, QString::fromLatin1(code ? code : ""));
}

// Held in a function so that a hook installed while the libraries load is not reset after.
ConnectionNote& connectionNote() {
    static ConnectionNote note;
    return note;
}
} // namespace

const QString kOldSessionLives = QStringLiteral("保存所用的数据库会话仍未结束");
const QString kRestoredNote = QStringLiteral("保存时与数据库的连接断开，现已重新连接：这次保存已经完成。");
const QString kOutcomeUnknown =
    QStringLiteral("保存时与数据库的连接断开，无法确定这次保存是否已经完成，请查看窗口中已保存的数据。");
const QString kSaveNotMarked = QStringLiteral("这次保存没有留下保存标记（数据库中没有 SAVEMARK "
                                              "表，或当前数据库用户无权使用它），它的结果以后也无法查明："
                                              "请重新打开窗口，查看这次输入的内容是否已经保存，没有保存的请重"
                                              "新输入；并请系统管理员按说明建立 SAVEMARK 表。");

QString noAnswerWithin(int ms) {
    return QStringLiteral("数据库在%1秒内没有回应，已放弃这次连接").arg(qMax(1, (ms + 999) / 1000));
}

void setConnectionNote(ConnectionNote note) {
    connectionNote() = std::move(note);
}

void tellNote(const QString& text) {
    if (connectionNote()) connectionNote()(text);
}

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
    const BoundedWait wait(info.kind == DbPostgres ? pgConnOf(db()) : nullptr, waitBound(info));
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

void ConnectionState::connect() {
    name = nextName();
    QSqlDatabase db;
    if (info.kind == DbSqlite) {
        const QFileInfo file(info.filePath);
        if (info.filePath.isEmpty() || !file.isFile()) {
            name.clear();
            throw DbError(-1, QStringLiteral("数据库文件不存在：%1").arg(info.filePath));
        }
        // A file or folder we may not write is opened for reading only, so it can still be looked up in.
        readOnly = !file.isWritable() || !QFileInfo(file.absolutePath()).isWritable();
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(qMax(0, info.busyTimeoutMs));
        if (readOnly) options += QStringLiteral(";QSQLITE_OPEN_READONLY");
        if (immutable) {
            options += QStringLiteral(";QSQLITE_OPEN_URI");
            db.setDatabaseName(QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded) +
                               QStringLiteral("?immutable=1"));
        } else {
            db.setDatabaseName(info.filePath);
        }
        db.setConnectOptions(options);
    } else if (info.kind == DbPostgres) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(info.host());
        db.setPort(info.port());
        db.setDatabaseName(info.database);
        db.setUserName(info.user);
        db.setPassword(info.password);
        // Keepalive and the user timeout give up a link to a server cut off by a real partition; the
        // program's own bound (see BoundedWait) sees a link that went silent with both sides open.
        db.setConnectOptions(QStringLiteral("connect_timeout=%1;keepalives=1;keepalives_idle=%2;"
                                            "keepalives_interval=%3;keepalives_count=%4;tcp_user_timeout=%5")
                                 .arg(qMax(1, info.connectTimeout))
                                 .arg(kKeepaliveIdleS)
                                 .arg(kKeepaliveIntervalS)
                                 .arg(kKeepaliveCount)
                                 .arg(qMax(1, waitBound(info))));
    } else {
        name.clear();
        throw DbError(-1, QStringLiteral("不支持的数据库类型：%1").arg(info.kind));
    }
    if (!db.open()) {
        DbError error = DbError::fromSql(db.lastError());
        db = QSqlDatabase();
        disconnect();
        throw error;
    }
    try {
        if (info.kind == DbSqlite) {
            if (!readOnly) run(QStringLiteral("PRAGMA journal_mode=WAL"), {});
            run(QStringLiteral("PRAGMA foreign_keys=ON"), {});
            run(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"), {}); // an unreadable file fails here
        } else {
            prepareSession();
        }
    } catch (...) {
        db = QSqlDatabase(); // no handle may outlive the removal of the connection
        disconnect();
        throw;
    }
}

void ConnectionState::disconnect() {
    if (name.isEmpty()) return;
    {
        QSqlDatabase db = this->db();
        if (db.isValid()) db.close();
    }
    QSqlDatabase::removeDatabase(name);
    name.clear();
}

// Whether the server has ended this idle link. A session the server ends (a restart, a backend ended)
// has sent why and closed its side, so an idle link with something to read is looked at before anything
// is sent: a statement is never sent into a link already gone.
bool ConnectionState::linkDown() {
    PGconn* conn = pgConnOf(db());
    if (!conn || PQstatus(conn) == CONNECTION_BAD) return true;
    const int socket = PQsocket(conn);
    if (socket < 0) return true;
    pollfd waiting{socket, POLLIN, 0};
    if (::poll(&waiting, 1, 0) <= 0) return false;
    // What an idle link hears is the server's reason for ending the session (its closing may follow a
    // moment later), or a notice of no matter.
    bool ending = false;
    const PQnoticeReceiver previous = PQsetNoticeReceiver(conn, noteSessionEnd, &ending);
    const bool read = PQconsumeInput(conn) != 0;
    if (read) PQisBusy(conn);                     // parses what was read
    PQsetNoticeReceiver(conn, previous, nullptr); // libpq's own receiver takes no argument
    return !read || ending || PQstatus(conn) == CONNECTION_BAD;
}

// After a failed statement: whether the link went with it.
bool ConnectionState::linkLost() const {
    if (info.kind != DbPostgres) return false;
    PGconn* conn = pgConnOf(db());
    return !conn || PQstatus(conn) == CONNECTION_BAD;
}

DbError ConnectionState::lostError(const DbError& error) const {
    QString reason = lastWaitGivenUp ? noAnswerWithin(waitBound(info)) : firstLine(error.description());
    // A link found gone before sending leaves the driver without a text of its own: libpq has one.
    if (reason.isEmpty() || reason == QLatin1String("未知数据库错误"))
        if (PGconn* conn = pgConnOf(db())) reason = firstLine(QString::fromLocal8Bit(PQerrorMessage(conn)));
    return DbError(DbError::Disconnected, QStringLiteral("与数据库的连接已断开\n") + reason);
}

void ConnectionState::reopen() {
    disconnect();
    try {
        connect();
    } catch (const DbError& e) {
        throw DbError(DbError::Disconnected,
                      QStringLiteral("连接数据库失败!\n") + firstLine(e.description()));
    }
}

// A PostgreSQL link the server dropped is opened again before the next statement; never inside a
// transaction, whose work went with the link.
void ConnectionState::revive() {
    if (info.kind != DbPostgres || inTransaction || !linkDown()) return;
    reopen();
}

Recordset ConnectionState::read(const QString& sql, const QVariantList& params) {
    if (!open) throw DbError(-1, QStringLiteral("数据库连接未打开"));
    revive();
    if (inTransaction && !onlyReads(sql)) wrote = true;
    try {
        return run(sql, params);
    } catch (const DbError& e) {
        if (!linkLost()) throw;
        if (inTransaction || !onlyReads(sql)) throw lostError(e);
    }
    // The link dropped under a read (the network, or a restart not yet heard of): once more, anew.
    reopen();
    try {
        return run(sql, params);
    } catch (const DbError& e) {
        if (linkLost()) throw lostError(e);
        throw;
    }
}

int ConnectionState::writeOnce(const QString& sql, const QVariantList& params) {
    const BoundedWait wait(info.kind == DbPostgres ? pgConnOf(db()) : nullptr, waitBound(info));
    QSqlQuery q = prepared(db(), sql, params, info.kind);
    const int affected = q.numRowsAffected();
    q.finish();
    return affected;
}

int ConnectionState::write(const QString& sql, const QVariantList& params) {
    if (!open) throw DbError(-1, QStringLiteral("数据库连接未打开"));
    revive();
    if (inTransaction) wrote = true;
    if (info.kind == DbPostgres && !inTransaction && plainWrite(sql)) return writeAlone(sql, params);
    try {
        return writeOnce(sql, params);
    } catch (const DbError& e) {
        if (linkLost()) throw lostError(e);
        throw;
    }
}

int ConnectionState::writeAlone(const QString& sql, const QVariantList& params) {
    try {
        ownValue(db(), waitBound(info), QStringLiteral("BEGIN"));
    } catch (const DbError&) {
        if (!linkLost()) throw;
        // Gone before the write was sent: it goes over a new link.
        reopen();
        try {
            ownValue(db(), waitBound(info), QStringLiteral("BEGIN"));
        } catch (const DbError& e) {
            if (linkLost()) throw lostError(e);
            throw;
        }
    }
    inTransaction = true;
    wrote = true;
    const auto rollBack = [this] {
        inTransaction = false;
        rollBackOwn(db(), waitBound(info));
    };
    int affected = 0;
    try {
        affected = writeOnce(sql, params);
    } catch (const DbError& e) {
        // No COMMIT was sent: the server keeps nothing of it.
        if (linkLost()) {
            inTransaction = false;
            throw lostError(e);
        }
        rollBack();
        throw;
    }
    try {
        commit();
    } catch (const DbError&) {
        if (inTransaction) rollBack();
        throw;
    }
    return affected;
}

void ConnectionState::commit() {
    if (info.kind != DbPostgres) {
        writeOnce(QStringLiteral("COMMIT"), {});
        inTransaction = false;
        return;
    }
    // The mark goes in the COMMIT's own message: it costs no round trip, and it is stored if and only if
    // the transaction is.
    SaveMark mark;
    QString text = QStringLiteral("COMMIT");
    if (marksSaves && wrote) {
        mark = {newMarkToken(), sessionPid, sessionStart};
        text = QStringLiteral("INSERT INTO SAVEMARK (MARK) VALUES ('%1');COMMIT").arg(mark.token);
    }
    StatementObserver::heard(QStringLiteral("COMMIT"));
    PGconn* conn = pgConnOf(db());
    PGresult* result = nullptr;
    if (conn) {
        // Given up, it is a COMMIT whose answer was lost: settled through its mark like any other.
        const BoundedWait wait(conn, waitBound(info));
        result = PQexec(conn, text.toUtf8().constData());
    }
    const bool done = result && PQresultStatus(result) == PGRES_COMMAND_OK;
    const QSqlError failure = done ? QSqlError() : pgFailure(conn, result);
    PQclear(result);
    if (done) {
        inTransaction = false;
        return;
    }
    // A failure on a live link leaves the transaction to be rolled back by its owner.
    const DbError error = DbError::fromSql(failure);
    if (!linkLost()) throw error;
    inTransaction = false;
    // Kept or not, a transaction that wrote nothing changed nothing: the next statement opens the link again.
    if (!wrote) return;
    const DbError lost = lostError(error);
    if (!learnCommitted(mark, lost)) throw lost;
    tellNote(kRestoredNote);
}

namespace {
// Microseconds since the epoch, as a whole number's text: the same under every TimeZone and number setting.
const QString kSessionStart =
    QStringLiteral("round(extract(epoch FROM backend_start) * 1000000)::bigint::text");

// What became of the save that left `mark`, asked on the live link db. The old session is ended first
// while it is still there (a plain role may end its own sessions). Then the mark is placed as "not stored"
// in a way that waits for a transaction still holding the save's own mark: placed, the save can never be
// stored (its transaction would meet this row); not placed, the row found says which. Unknown when the
// session lives on holding its mark past the lock wait, or, not stored, lives on holding the rows it wrote
// (it could not be ended): the window's next write would only wait for them. Throws DbError on any other
// failure.
Outcome markOutcome(const QSqlDatabase& db, int bound, const SaveMark& mark) {
    if (mark.isEmpty()) return Outcome::Unknown;
    // Without its start the session cannot be told from a later one given the same number: it is left to
    // end on its own (the server ends a session idle in a transaction, or whose client is gone).
    if (!mark.sessionStart.isEmpty())
        ownValue(db, bound,
                 QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_get_activity(?) WHERE ") +
                     kSessionStart + QStringLiteral(" = ?"),
                 {mark.sessionPid, mark.sessionStart});
    bool stored = false;
    ownValue(db, bound, QStringLiteral("BEGIN"));
    try {
        // Answers even where COMMIT waits on a standby that is absent.
        ownValue(db, bound, QStringLiteral("SET LOCAL synchronous_commit TO local"));
        const bool placed = ownValue(db, bound,
                                     QStringLiteral("INSERT INTO SAVEMARK (MARK, STORED) VALUES (?, 0) "
                                                    "ON CONFLICT (MARK) DO NOTHING RETURNING STORED"),
                                     {mark.token})
                                .isValid();
        stored = !placed && ownValue(db, bound, QStringLiteral("SELECT STORED FROM SAVEMARK WHERE MARK = ?"),
                                     {mark.token})
                                    .toInt() == 1;
        ownValue(db, bound, QStringLiteral("COMMIT"));
    } catch (const DbError& e) {
        rollBackOwn(db, bound);
        if (e.isBusy()) return Outcome::Unknown;
        throw;
    }
    if (stored) return Outcome::Stored;
    if (mark.sessionStart.isEmpty()) {
        try {
            // A session in a write transaction holds its transaction's own lock (and the number locks of
            // adds); a later session given the same number would only make this wait a little longer.
            if (ownValue(db, bound,
                         QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_locks WHERE pid = ? AND granted AND "
                                        "locktype IN ('transactionid', 'advisory'))"),
                         {mark.sessionPid})
                    .toBool())
                return Outcome::Unknown;
        } catch (const DbError&) {
            // The locks cannot be read: the outcome stands.
        }
    }
    return Outcome::NotStored;
}

} // namespace

Outcome askOutcome(const ConnectionInfo& info, const DbError& unknown) {
    if (info.kind != DbPostgres || !unknown.isOutcomeUnknown() || unknown.saveMark().isEmpty())
        return Outcome::Unknown;
    Connection conn;
    try {
        conn.open(info);
        return markOutcome(conn.database(), waitBound(info), unknown.saveMark());
    } catch (const DbError& e) {
        throw DbError(e.number(), QStringLiteral("无法查明上次保存的结果\n") + firstLine(e.description()));
    }
}

void createSaveMarks(Connection& conn) {
    conn.execute(kSaveMarkTable);
    conn.execute(kSaveMarkIndex);
    if (conn.kind() == DbPostgres) conn.d->readMarks();
}

void ensureSaveMarks(Connection& conn) {
    if (!conn.isOpen() || conn.kind() != DbPostgres || conn.inTransaction()) return;
    // The data layer's own bookkeeping: heard by no observer.
    const QSqlDatabase db = conn.d->db();
    const int bound = waitBound(conn.d->info);
    try {
        // CREATE INDEX locks the table even where the index exists: look first.
        const auto present = [&](const char* name) {
            return ownValue(db, bound, QStringLiteral("SELECT to_regclass(?) IS NOT NULL"),
                            {QLatin1String(name)})
                .toBool();
        };
        if (present("savemark_made")) return;
        if (!present("savemark")) ownValue(db, bound, kSaveMarkTable);
        // Only the table's owner may add the index to a table made before it: the removal of old marks is
        // then bounded instead.
        ownValue(db, bound, kSaveMarkIndex);
    } catch (const DbError&) {
        // No right to create it: saves go unmarked, and a lost answer is told as one that cannot be learned.
    }
    try {
        conn.d->readMarks();
    } catch (const DbError&) {
    }
}

// Whether this link's saves can be marked: the table is there and may be written.
void ConnectionState::readMarks() {
    marksSaves = ownValue(db(), waitBound(info), QStringLiteral("SELECT ") + kMarksUsable).toBool();
}

// Sets this link up and reads its session and whether its saves can be marked, in one round trip. Old
// marks go at the program's first connection, within a bound of their own.
void ConnectionState::prepareSession() {
    // A row locked by another client fails within the wait SQLite allows, not after it is released; the
    // statement limit lies far above any report's run. The server ends the session when its client is
    // gone (keepalive, user timeout, the check while a statement runs) or when it sits idle inside a
    // transaction longer than any of ours does (a client cut off behind a silent link).
    const int bound = waitBound(info);
    const QString settings =
        QStringLiteral(
            "set_config('standard_conforming_strings', 'on', false), "
            "set_config('client_min_messages', 'warning', false), "
            "set_config('lock_timeout', '%1', false), set_config('statement_timeout', '%2', false), "
            "set_config('tcp_keepalives_idle', '%3', false), "
            "set_config('tcp_keepalives_interval', '%4', false), "
            "set_config('tcp_keepalives_count', '%5', false), set_config('tcp_user_timeout', '%6', false), "
            "set_config('client_connection_check_interval', '%7', false), "
            "set_config('idle_in_transaction_session_timeout', '%8', false), ")
            .arg(qMax(1, info.busyTimeoutMs))
            .arg(kStatementLimitMs)
            .arg(kKeepaliveIdleS)
            .arg(kKeepaliveIntervalS)
            .arg(kKeepaliveCount)
            .arg(bound)
            .arg(kConnectionCheckMs)
            .arg(qMax(bound, info.idleTransactionLimitMs));
    const auto select = [&](const QString& head, const QString& start) {
        const BoundedWait wait(pgConnOf(db()), bound);
        QSqlQuery q = prepared(db(),
                               QStringLiteral("SELECT ") + head + QStringLiteral("pg_backend_pid(), ") +
                                   start + QStringLiteral(", ") + kMarksUsable,
                               {}, DbPostgres, false);
        const int at = int(head.count(QLatin1String("set_config(")));
        if (q.next()) {
            sessionPid = q.value(at).toInt();
            sessionStart = q.value(at + 1).toString();
            marksSaves = q.value(at + 2).toBool();
        }
        q.finish();
    };
    try {
        select(settings, QStringLiteral("(SELECT ") + kSessionStart +
                             QStringLiteral(" FROM pg_stat_get_activity(pg_backend_pid()))"));
    } catch (const DbError&) {
        // Where the session's own activity may not be read, its start stays unknown: the saves are still
        // marked, only an old session that lives on cannot be ended.
        ownValue(db(), bound, QStringLiteral("SELECT ") + settings.chopped(2));
        select(QString(), QStringLiteral("NULL"));
    }
    // Once per database a program connects to.
    static QMutex removedLock;
    static QSet<QString> removedIn;
    bool first = false;
    if (marksSaves) {
        const QMutexLocker locker(&removedLock);
        const QString where = info.server + QLatin1Char('/') + info.database;
        first = !removedIn.contains(where);
        removedIn.insert(where);
    }
    if (first) {
        // A few old marks at a time, given up past a short limit of its own: a start never waits on a table
        // that grew (without the index, which only the table's owner may add, it may never get to them).
        const auto limit = [&](int ms) {
            ownValue(db(), bound,
                     QStringLiteral("SELECT set_config('statement_timeout', '%1', false)").arg(ms));
        };
        try {
            limit(kMarkRemovalLimitMs);
            ownValue(db(), bound,
                     QStringLiteral("DELETE FROM SAVEMARK WHERE MARK IN (SELECT MARK FROM SAVEMARK WHERE "
                                    "MADE < CURRENT_DATE - %1 LIMIT %2)")
                         .arg(kSaveMarkKeptDays)
                         .arg(kMarksRemovedAtOnce));
        } catch (const DbError&) {
            // Left for the next program's start.
        }
        limit(kStatementLimitMs);
    }
}

// Learns on a new link whether the dropped session's transaction stored its mark. Throws
// DbError::OutcomeUnknown when that cannot be learned yet.
bool ConnectionState::learnCommitted(const SaveMark& mark, const DbError& lost) {
    const QString reason = lost.description().section(QLatin1Char('\n'), 1).trimmed();
    const auto unknown = [&](const QString& why) {
        DbError error(DbError::OutcomeUnknown,
                      kOutcomeUnknown + QLatin1Char('\n') + (why.isEmpty() ? reason : why));
        return error.pending(mark);
    };
    // Unmarked (no mark table, or no right to it): the outcome can never be learned, and the clerk is told
    // what to look at.
    if (mark.isEmpty()) throw unknown(kSaveNotMarked);
    try {
        reopen();
    } catch (const DbError& e) {
        throw unknown(e.description().section(QLatin1Char('\n'), 1).trimmed());
    }
    Outcome outcome;
    try {
        outcome = markOutcome(db(), waitBound(info), mark);
    } catch (const DbError& e) {
        throw unknown(firstLine(e.description()));
    }
    if (outcome == Outcome::Unknown) throw unknown(kOldSessionLives);
    return outcome == Outcome::Stored;
}

Connection::Connection() : d(std::make_shared<ConnectionState>()) {}

Connection::~Connection() {
    close();
}

void Connection::open(const ConnectionInfo& info) {
    try {
        openWith(info, false);
    } catch (const DbError&) {
        // A folder we may not write cannot hold the index SQLite needs to read a file in WAL mode: the file
        // is then read as it stands.
        if (info.kind != DbSqlite || !d || !d->readOnly) throw;
        openWith(info, true);
    }
}

void Connection::openWith(const ConnectionInfo& info, bool immutable) {
    close();
    d = std::make_shared<ConnectionState>();
    d->info = info;
    d->immutable = immutable;
    d->connect();
    d->open = true;
}

void Connection::close() {
    if (!d) return;
    if (d->inTransaction) rollback();
    d->disconnect();
    d->open = false;
}

bool Connection::isOpen() const {
    return d && d->open;
}

bool Connection::isReadOnly() const {
    return d && d->readOnly;
}

const ConnectionInfo& Connection::info() const {
    return d->info;
}

QSqlDatabase Connection::database() const {
    return d->db();
}

Recordset Connection::query(const QString& sql, const QVariantList& params) const {
    Recordset rs = d->read(sql, params);
    rs.m_source = d;
    return rs;
}

int Connection::execute(const QString& sql, const QVariantList& params) {
    return d->write(sql, params);
}

void Connection::beginTransaction() {
    if (!isOpen()) throw DbError(-1, QStringLiteral("数据库连接未打开"));
    if (d->inTransaction) throw DbError(-1, QStringLiteral("事务已经开始"));
    // IMMEDIATE takes the write lock up front, so a writer never fails half way on a lock upgrade.
    execute(d->info.kind == DbSqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
    d->inTransaction = true;
    d->wrote = false;
}

void Connection::commit() {
    if (!d->inTransaction) throw DbError(-1, QStringLiteral("没有进行中的事务"));
    if (!isOpen()) throw DbError(-1, QStringLiteral("数据库连接未打开"));
    d->commit();
}

void Connection::rollback() {
    if (!d || !d->inTransaction) return;
    d->inTransaction = false;
    // A link already gone took its transaction with it.
    rollBackOwn(d->db(), waitBound(d->info));
}

bool Connection::inTransaction() const {
    return d && d->inTransaction;
}

namespace {
// The kept writing connections of one thread: a Qt SQL connection serves only the thread that opened it.
struct KeptConnections {
    std::vector<std::shared_ptr<Connection>> list;
};
thread_local KeptConnections kept;

// The connection timeout only matters while opening: a description differing in it alone is the same
// database.
bool sameDatabase(const ConnectionInfo& a, const ConnectionInfo& b) {
    return a.kind == b.kind && a.filePath == b.filePath && a.server == b.server && a.database == b.database &&
           a.user == b.user && a.password == b.password && a.busyTimeoutMs == b.busyTimeoutMs &&
           a.waitBoundMs == b.waitBoundMs && a.idleTransactionLimitMs == b.idleTransactionLimitMs;
}

std::shared_ptr<Connection> keptFor(const ConnectionInfo& info) {
    for (const auto& c : kept.list)
        if (sameDatabase(c->info(), info)) return c;
    return nullptr;
}

void forget(const std::shared_ptr<Connection>& conn) {
    kept.list.erase(std::remove(kept.list.begin(), kept.list.end(), conn), kept.list.end());
}

std::shared_ptr<Connection> openKept(const ConnectionInfo& info) {
    static QAtomicInt closesAtExit;
    auto conn = std::make_shared<Connection>();
    conn->open(info);
    kept.list.push_back(conn);
    // The program's own thread closes its connections while Qt's database registry still exists.
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread() && closesAtExit.testAndSetRelaxed(0, 1))
        qAddPostRoutine(closeKeptConnections);
    return conn;
}
} // namespace

void closeKeptConnections() {
    // A connection in use by a transaction closes when that transaction lets go of it.
    kept.list.clear();
}

Transaction::Transaction(const ConnectionInfo& info) {
    std::shared_ptr<Connection> conn = keptFor(info);
    if (conn && conn->inTransaction()) {
        m_conn = std::make_shared<Connection>();
        m_conn->open(info);
        m_conn->beginTransaction();
        return;
    }
    const bool reused = conn != nullptr;
    if (!reused) conn = openKept(info);
    try {
        conn->beginTransaction();
    } catch (const DbError& e) {
        // A lock held elsewhere is an answer; anything else on a reused connection may be a server that
        // dropped it since its last use: open it again, once.
        if (!reused || e.isBusy()) throw;
        forget(conn);
        conn = openKept(info);
        conn->beginTransaction();
    }
    m_conn = conn;
}

Transaction::~Transaction() {
    if (!m_done) m_conn->rollback();
}

void Transaction::commit() {
    m_conn->commit();
    m_done = true;
}

void Transaction::rollback() {
    m_conn->rollback();
    m_done = true;
}

namespace {
StatementObserver* activeObserver = nullptr;
}

StatementObserver::StatementObserver() : m_previous(activeObserver) {
    activeObserver = this;
}

StatementObserver::~StatementObserver() {
    activeObserver = m_previous;
}

void StatementObserver::heard(const QString& sql, const QVariantList& values) {
    if (!activeObserver) return;
    activeObserver->m_statements << sql;
    activeObserver->m_values << values;
}

} // namespace Platform
