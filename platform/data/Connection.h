#pragma once
#include "DbError.h"
#include "Recordset.h"
#include "platform_export.h"
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

namespace Platform {

enum DbKind { DbSqlite = 0, DbPostgres = 1 };

constexpr int kWaitBoundMs = 60 * 1000;
constexpr int kIdleTransactionLimitMs = 5 * 60 * 1000;

// Everything a connection is opened from. Each value goes to its own driver
// setter, so no value can extend the description.
struct PLATFORM_EXPORT ConnectionInfo {
    int kind = DbSqlite;
    QString filePath; // kind 0
    QString server;   // kind 1: host, or host:port
    QString database; // kind 1
    QString user;     // kind 1
    QString password; // kind 1; never logged or shown
    int connectTimeout = 15;
    // How long a statement waits for a lock another client holds before it fails as busy, on both engines.
    int busyTimeoutMs = 10000;
    // PostgreSQL: how long one call waits for the server's answer before the link is given up (a link that
    // went silent, neither side closed, is seen by nothing else), and how long the server lets a session
    // of ours sit idle inside a transaction before it ends it (one whose client is gone, rows locked).
    int waitBoundMs = kWaitBoundMs;
    int idleTransactionLimitMs = kIdleTransactionLimitMs;

    bool operator==(const ConnectionInfo&) const = default;
    QString host() const;
    int port() const;
};

struct ConnectionState;
class Connection;
PLATFORM_EXPORT void createSaveMarks(Connection& conn);
PLATFORM_EXPORT void ensureSaveMarks(Connection& conn);

class PLATFORM_EXPORT Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void open(const ConnectionInfo& info); // throws DbError
    void close();
    bool isOpen() const;
    bool isReadOnly() const; // a SQLite file that could only be opened for reading
    const ConnectionInfo& info() const;
    int kind() const { return info().kind; }

    Recordset query(const QString& sql, const QVariantList& params = {}) const; // throws DbError
    int execute(const QString& sql, const QVariantList& params = {});           // rows affected; throws

    void beginTransaction(); // on this connection (throws)
    void commit();
    void rollback(); // never throws
    bool inTransaction() const;

    QSqlDatabase database() const;

private:
    void openWith(const ConnectionInfo& info, bool immutable);
    friend class Recordset;
    friend void createSaveMarks(Connection& conn);
    friend void ensureSaveMarks(Connection& conn);
    std::shared_ptr<ConnectionState> d;
};

// While alive, keeps the text and values of every statement any connection runs, in order (tests see
// what a window reads and when). Observers nest: the newest one hears.
class PLATFORM_EXPORT StatementObserver {
public:
    StatementObserver();
    ~StatementObserver();
    StatementObserver(const StatementObserver&) = delete;
    StatementObserver& operator=(const StatementObserver&) = delete;

    const QStringList& statements() const { return m_statements; }
    // The values bound to each statement, in the same order.
    const QList<QVariantList>& values() const { return m_values; }
    void clear() {
        m_statements.clear();
        m_values.clear();
    }

    static void heard(const QString& sql, const QVariantList& values = {});

private:
    QStringList m_statements;
    QList<QVariantList> m_values;
    StatementObserver* m_previous;
};

// A unit of work on this thread's kept writing connection for the description: opened on first use,
// opened again once when the server dropped it, and reused by every later transaction, so a save costs
// what its statements cost. A transaction begun while another on the same description is still open
// gets a connection of its own for its lifetime and never joins the first one's work.
// Rolls back on destruction unless committed.
class PLATFORM_EXPORT Transaction {
public:
    explicit Transaction(const ConnectionInfo& info); // throws DbError
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    Connection& connection() { return *m_conn; }
    Recordset query(const QString& sql, const QVariantList& params = {}) {
        return m_conn->query(sql, params);
    }
    int execute(const QString& sql, const QVariantList& params = {}) { return m_conn->execute(sql, params); }
    void commit();
    void rollback();
    bool committed() const { return m_done; }

private:
    std::shared_ptr<Connection> m_conn;
    bool m_done = false;
};

// Closes the calling thread's kept writing connections (after a change of database, and at the end of
// the program); a transaction still open keeps its connection until it ends. The next transaction opens
// a fresh one.
PLATFORM_EXPORT void closeKeptConnections();

// What a clerk is told by the data layer itself (the link dropped while a COMMIT was under way and a new
// link showed the work was kept; what became of an earlier save): said through this hook, which the
// window layer installs and which never shows a box from inside the work. No hook, no note.
using ConnectionNote = std::function<void(const QString& text)>;
PLATFORM_EXPORT void setConnectionNote(ConnectionNote note);
// Hands a note to the installed hook (nothing without one).
PLATFORM_EXPORT void tellNote(const QString& text);
PLATFORM_EXPORT extern const QString kRestoredNote;
// Why an outcome cannot be learned yet: the save's old session lives on, holding its mark.
PLATFORM_EXPORT extern const QString kOldSessionLives;
// The first line of a DbError::OutcomeUnknown description.
PLATFORM_EXPORT extern const QString kOutcomeUnknown;
// The reason line of an OutcomeUnknown for a save that left no mark: its outcome can never be learned.
PLATFORM_EXPORT extern const QString kSaveNotMarked;
// The reason line of a link given up after waitBoundMs without an answer.
PLATFORM_EXPORT QString noAnswerWithin(int ms);

// What became of a save whose outcome was unknown, asked again once the server answers.
enum class Outcome { Stored, NotStored, Unknown };
// Learns the outcome of the save an OutcomeUnknown error names from its own mark: the old session is ended
// first when it is still there, and the mark is then read in a way that waits for any transaction still
// holding it. Unknown while that session cannot be ended (or for SQLite, or an error naming no mark).
// Throws DbError when the server cannot be reached.
PLATFORM_EXPORT Outcome askOutcome(const ConnectionInfo& info, const DbError& unknown);

// The table of save marks and its index on the day each was made, made by the database builder. Throws
// DbError.
PLATFORM_EXPORT void createSaveMarks(Connection& conn);
// For a PostgreSQL database that the program's own checks found to be the system's: the mark table (or
// only its index) is made where it is missing and the role may; otherwise saves go unmarked. Never throws.
PLATFORM_EXPORT void ensureSaveMarks(Connection& conn);
// Marks older than this are removed when a program first connects to the database.
constexpr int kSaveMarkKeptDays = 31;

} // namespace Platform
