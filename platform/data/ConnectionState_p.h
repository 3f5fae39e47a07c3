#pragma once
#include "Connection.h"
#include "DbError.h"
#include <QHash>
#include <QSet>
#include <QSqlDatabase>

namespace Platform {

struct ConnectionState {
    QString name;
    ConnectionInfo info;
    bool open = false;
    bool inTransaction = false;
    bool readOnly = false;  // SQLite file or folder not writable: opened for reading only
    bool immutable = false; // SQLite file read as it stands (a folder without room for its index)
    // SQLite keeps dates as text; the declared column kind tells which columns are dates, and which
    // numeric columns the driver would otherwise report as text (DOUBLE PRECISION, BIGINT, DECIMAL).
    QHash<QString, QHash<QString, QMetaType::Type>> sqliteColumnTypes;
    // PostgreSQL: this link's session, and whether its saves can store their mark (the SAVEMARK table is
    // there and may be written).
    int sessionPid = 0;
    QString sessionStart;
    bool marksSaves = false;
    // Whether the open transaction sent anything but reads: one that wrote nothing needs no mark.
    bool wrote = false;

    QSqlDatabase db() const { return QSqlDatabase::database(name, false); }
    const QHash<QString, QMetaType::Type>& columnTypesOf(const QString& table);

    // Opens the driver's connection under a new name and prepares its session. Throws DbError, with
    // nothing left registered.
    void connect();
    void disconnect();

    // A statement that reads, run once more on a reopened connection when the server dropped the link.
    Recordset read(const QString& sql, const QVariantList& params);
    // A statement that may write: sent only over a link not known to be dropped, never sent twice.
    int write(const QString& sql, const QVariantList& params);
    // One try, as it stands.
    Recordset run(const QString& sql, const QVariantList& params);
    // COMMIT of the open transaction. On PostgreSQL the transaction stores its save mark in the same
    // message as its COMMIT; a COMMIT whose answer the dropped link took is found out on a new link from
    // that mark, once the old session can no longer commit: stored returns, not stored throws the link's
    // failure, and an outcome that cannot be learned yet throws DbError::OutcomeUnknown.
    void commit();

    // Whether this link's saves can be marked (throws DbError).
    void readMarks();

private:
    int writeOnce(const QString& sql, const QVariantList& params);
    int writeAlone(const QString& sql, const QVariantList& params);
    void prepareSession();
    bool learnCommitted(const SaveMark& mark, const DbError& lost);
    void revive();
    void reopen();
    bool linkDown();
    bool linkLost() const;
    DbError lostError(const DbError& error) const;
};

} // namespace Platform
