#pragma once
#include "platform_export.h"
#include <QDate>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

class QSqlQuery;

namespace Platform {

class Connection;
struct ConnectionState;

// A fully fetched, read-only snapshot of a query result. Positions are 0-based;
// BOF is "before the first row", EOF "after the last". Field names match
// case-insensitively (PostgreSQL folds unquoted names to lower case).
class PLATFORM_EXPORT Recordset {
public:
    Recordset();

    bool isOpen() const { return m_open; }
    void close();

    int recordCount() const { return int(m_view.size()); }
    bool bof() const { return m_view.isEmpty() || m_pos < 0; }
    bool eof() const { return m_view.isEmpty() || m_pos >= int(m_view.size()); }
    int position() const { return m_pos; }

    void moveFirst() { m_pos = 0; }
    void moveLast() { m_pos = int(m_view.size()) - 1; }
    void moveNext();
    void movePrevious();
    void moveTo(int position); // clamps to BOF (-1) / EOF (count)

    int fieldCount() const { return int(m_names.size()); }
    QString fieldName(int index) const;
    QMetaType::Type fieldType(int index) const;
    int fieldIndex(const QString& name) const; // -1 when absent
    const QStringList& fieldNames() const { return m_names; }

    // Current row; throw DbError at BOF/EOF or for an unknown field.
    QVariant value(int index) const;
    QVariant value(const QString& name) const;
    QVariant operator[](const QString& name) const { return value(name); }
    // Any row, without moving.
    const QVariant& valueAt(int row, int index) const; // a Null value outside the rows

    // Restricts the visible rows. Accepts "FIELD = 'text'" or "FIELD = number" terms joined by AND;
    // an empty text removes the filter. Throws DbError for an expression it cannot read.
    void setFilter(const QString& expression);
    void setFilter(std::function<bool(const Recordset&, int row)> predicate);
    QString filter() const { return m_filterText; }

    // Runs the statement again on the connection that produced the snapshot.
    void requery();

    // Builds a snapshot from ready rows (tests, in-memory views).
    static Recordset fromRows(const QStringList& names, const QVector<QMetaType::Type>& types,
                              const QVector<QVector<QVariant>>& rows);

private:
    friend class Connection;
    friend struct ConnectionState;
    void applyFilter();
    int rowIndex() const;
    // Reads every row of an executed query; dateColumns are SQLite's date texts.
    void fetch(QSqlQuery& query, const QVector<bool>& dateColumns);

    bool m_open = false;
    // The values, row after row, fieldCount() to a row, in blocks of BlockRows rows: no object per row,
    // and no growing copy of the whole result that would briefly hold it twice.
    static constexpr int BlockRows = 1024;
    const QVariant& cell(int row, int index) const {
        return m_blocks[row / BlockRows][qsizetype(row % BlockRows) * m_names.size() + index];
    }
    // Starts a row of `columns` values: its values are then appended to m_blocks.last().
    void startRow(int columns, int expectedRows = 0);

    QStringList m_names;
    QVector<QMetaType::Type> m_types;
    QVector<QVector<QVariant>> m_blocks;
    int m_rowCount = 0;
    QVector<int> m_view; // rows that pass the filter
    int m_pos = 0;
    QString m_filterText;
    std::function<bool(const Recordset&, int)> m_filter;
    // What requery needs.
    std::weak_ptr<ConnectionState> m_source;
    QString m_sql;
    QVariantList m_params;
};

} // namespace Platform
