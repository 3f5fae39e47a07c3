#pragma once
#include "Connection.h"
#include "DbError.h"
#include "platform_export.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace Platform {

// What a dialog loaded of one row, for the columns it writes back. The write checks it inside its own
// transaction, so a row another operator changed (or deleted) since it was loaded is never overwritten.
// A change to a column the dialog does not write does not stop the write.
class PLATFORM_EXPORT LoadedRow {
public:
    // The number of the DbError a write gets when the row was changed or deleted since it was loaded.
    static constexpr int Changed = 3197;
    static bool isChanged(const DbError& error) { return error.number() == Changed; }

    LoadedRow() = default;
    // The row keyCondition finds (all of the table's one row when empty); column and table names are the
    // caller's own, never input.
    LoadedRow(QString table, QStringList columns, QString keyCondition = QString(),
              QVariantList keyValues = {});

    // Reads the values the row holds now. Load before the dialog reads the row for its boxes: a change in
    // between then stops the save instead of slipping through. Throws DbError.
    void load(const Connection& conn);
    // Takes the values from the current record of what the dialog itself read (it holds the columns and
    // found the row by the key): the boxes and the check see the same values.
    void take(const Recordset& rs);
    bool isLoaded() const { return m_loaded; }
    // The loaded value of one of the columns (any case); Null when not loaded or no such column.
    QVariant value(const QString& column) const;
    // The same row as the write just left it, read on the writing transaction's connection: what the dialog
    // holds once that transaction commits.
    LoadedRow reloaded(const Connection& conn) const;

    // Inside the writing transaction: locks the row and throws DbError(Changed) when it is gone
    // or holds other values than were loaded. A row that could not be loaded is never written.
    void requireUnchanged(Connection& conn) const;

private:
    QVariantList read(const Connection& conn, bool lock) const;

    QString m_table;
    QStringList m_columns;
    QString m_keyCondition;
    QVariantList m_keyValues;
    QVariantList m_values;
    bool m_loaded = false;
};

} // namespace Platform
