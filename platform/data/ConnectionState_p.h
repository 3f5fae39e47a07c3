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
    bool readOnly = false; // SQLite file or folder not writable: opened for reading only
    // SQLite keeps dates as text; the declared column kind tells which columns are dates, and which
    // numeric columns the driver would otherwise report as text (DOUBLE PRECISION, BIGINT, DECIMAL).
    QHash<QString, QHash<QString, QMetaType::Type>> sqliteColumnTypes;

    QSqlDatabase db() const { return QSqlDatabase::database(name, false); }
    const QHash<QString, QMetaType::Type>& columnTypesOf(const QString& table);
    Recordset run(const QString& sql, const QVariantList& params);
};

} // namespace Platform
