#pragma once
#include "Connection.h"
#include <QHash>
#include <QSet>
#include <QSqlDatabase>

namespace Platform {

struct ConnectionState {
    QString name;
    ConnectionInfo info;
    bool open = false;
    bool inTransaction = false;
    // SQLite keeps dates as text; the declared column kind tells which columns are dates.
    QHash<QString, QSet<QString>> sqliteDateColumns;

    QSqlDatabase db() const { return QSqlDatabase::database(name, false); }
    const QSet<QString>& dateColumnsOf(const QString& table);
    Recordset run(const QString& sql, const QVariantList& params);
};

} // namespace Platform
