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
    // message), for a check of the caller's own that cannot say what changed.
    static DbError changedError();
    // The same refusal naming what changed: the record as the window names it (empty: "此记录") and the
    // caption of each changed value as the window labels its box.
    static DbError changedError(const QString& record, const QStringList& captions);
    // The refusal of a write to a record another operator deleted (or marked deleted) since it was loaded.
    static DbError deletedError(const QString& record);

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
    // The loaded value of one of the columns (any case); Null when it is not one of them or nothing was
    // loaded.
    QVariant value(const QString& column) const;
    // The check of only these columns (a subset of the loaded ones), for a write that replaces no other:
    // a change elsewhere in the row then does not stop it.
    LoadedRow only(const QStringList& columns) const;
    // The same row as the write just left it, read on the writing transaction's connection: what the dialog
    // holds once that transaction commits.
    LoadedRow reloaded(const Connection& conn) const;

    // How a refusal names what changed, in the window's words: the record (record + "（" + the loaded value
    // of nameColumn + "）" when nameColumn is given; empty: "此记录") and the caption of each column, in the
    // order of the columns, as the window labels its box (padding blanks, a colon and an & mark are
    // dropped). A column without a caption is not named.
    void nameAs(const QString& record, const QStringList& captions, const QString& nameColumn = QString());
    // The column that marks the record deleted when it holds `deleted` (rows flagged, never removed): the
    // mark set since loading is a deletion, the mark taken off a restoring.
    void markDeletedBy(const QString& column, const QVariant& deleted);
    // The record as nameAs names it (empty when it was not named), for a refusal of the caller's own.
    QString recordName() const;

    // Inside the writing transaction: locks the row and throws DbError(Changed) when it is gone
    // or holds other values than were loaded, naming what changed or that the record was deleted (as
    // changeRefusal and deletionRefusal). A row that could not be loaded is never written.
    void requireUnchanged(Connection& conn) const;
    // The refusal of a write because these of the loaded columns changed, named as nameAs says (the
    // unnamed changed-record message when none of them has a caption).
    DbError changeRefusal(const QStringList& columns) const;
    // The refusal of a write because the record was deleted since loading.
    DbError deletionRefusal() const;

    // The condition "column holds the value bound to its ?", Null equal to Null, on the engine of kind:
    // a write's own check of the one value it replaces, in its WHERE.
    static QString sameAs(int kind, const QString& column);

private:
    QVariantList read(const Connection& conn, bool lock) const;

    QString m_record;
    QStringList m_captions;
    QString m_nameColumn;
    QString m_markColumn;
    QVariant m_markDeleted;

    QString m_table;
    QStringList m_columns;
    QString m_keyCondition;
    QVariantList m_keyValues;
    QVariantList m_values;
    bool m_loaded = false;
};

} // namespace Platform
