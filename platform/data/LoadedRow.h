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
    // The error of a write refused because the row is no longer as it was loaded (the changed-record
    // message), for a check of the caller's own.
    static DbError changedError();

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
    // The loaded value of one of the columns (any case); Null when it is not one of them or nothing was loaded.
    QVariant value(const QString& column) const;
    // The check of only these columns (a subset of the loaded ones), for a write that replaces no other:
    // a change elsewhere in the row then does not stop it.
    LoadedRow only(const QStringList& columns) const;
    // The same row as the write just left it, read on the writing transaction's connection: what the dialog
    // holds once that transaction commits.
    LoadedRow reloaded(const Connection& conn) const;

    // Inside the writing transaction: locks the row and throws DbError(Changed) when it is gone
    // or holds other values than were loaded. A row that could not be loaded is never written.
    void requireUnchanged(Connection& conn) const;

    // The condition "column holds the value bound to its ?", Null equal to Null, on the engine of kind:
    // a write's own check of the one value it replaces, in its WHERE.
    static QString sameAs(int kind, const QString& column);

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
