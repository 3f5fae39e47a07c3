/*
 * Holds a query result fully read into memory as blocks of QVariant cells, with a view of the row
 * indices that pass the filter and a cursor over that view. fetch reads each row of an executed
 * query and calls startRow to make room for it. On SQLite it reads every row after the first
 * straight from the driver's statement. setFilter builds a predicate from a text or takes one as
 * given, and applyFilter rebuilds the view and puts the cursor back on its first entry. Positions
 * count only visible rows, and cell maps a raw row index to its place in a block.
 */
#include "Recordset.h"
#include "Connection.h"
#include "ConnectionState_p.h"
#include "DbError.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

#include <sqlite3.h>

namespace Platform {

Recordset::Recordset() = default;

void Recordset::close() {
    *this = Recordset();
}

void Recordset::moveNext() {
    // The cursor stops one past the last visible row (EOF), and movePrevious stops at -1 (BOF), so
    // repeated moves never leave that range.
    if (m_pos < int(m_view.size())) ++m_pos;
}

void Recordset::movePrevious() {
    if (m_pos >= 0) --m_pos;
}

void Recordset::moveTo(int position) {
    // With 3 visible rows, moveTo(7) lands on 3 (EOF) and moveTo(-5) lands on -1 (BOF).
    m_pos = qBound(-1, position, int(m_view.size()));
}

QString Recordset::fieldName(int index) const {
    return m_names.value(index);
}

QMetaType::Type Recordset::fieldType(int index) const {
    return index >= 0 && index < m_types.size() ? m_types[index] : QMetaType::UnknownType;
}

int Recordset::fieldIndex(const QString& name) const {
    for (int i = 0; i < m_names.size(); ++i)
        if (m_names[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int Recordset::rowIndex() const {
    // The cursor is a position in m_view, and the entry there is the raw row index that cell
    // expects.
    if (bof() || eof())
        throw DbError(3021, QStringLiteral("BOF 或 EOF 中有一个是“真”，或者当前的记录已被删除"));
    return m_view[m_pos];
}

QVariant Recordset::value(int index) const {
    int row = rowIndex();
    // The row is checked before the field, so at BOF or EOF a bad index still throws 3021 rather
    // than 3265.
    if (index < 0 || index >= m_names.size())
        throw DbError(3265, QStringLiteral("在集合中找不到项目：%1").arg(index));
    return cell(row, index);
}

QVariant Recordset::value(const QString& name) const {
    int index = fieldIndex(name);
    if (index < 0) throw DbError(3265, QStringLiteral("在集合中找不到项目：%1").arg(name));
    return value(index);
}

const QVariant& Recordset::valueAt(int row, int index) const {
    static const QVariant null;
    // The row here is a visible position, not a raw index. Anything out of range gets a reference
    // to one static Null, so callers never hold a dangling reference.
    if (row < 0 || row >= m_view.size() || index < 0 || index >= m_names.size()) return null;
    return cell(m_view[row], index);
}

namespace {
// A date text as the date it stands for; anything else stays as it is. The plain yyyy-MM-dd form is
// read digit by digit: the general parser costs more than the rest of the fetch.
QVariant sqliteDate(QVariant v) {
    if (v.typeId() == QMetaType::QString) {
        const QString& s = *static_cast<const QString*>(v.constData());
        auto digit = [&](int i) { return s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9'); };
        // Fast path for texts whose first ten characters have the exact yyyy-MM-dd shape. A day
        // that does not exist in its month makes an invalid QDate and falls through to the general
        // parser.
        if (s.size() >= 10 && digit(0) && digit(1) && digit(2) && digit(3) && s[4] == QLatin1Char('-') &&
            digit(5) && digit(6) && s[7] == QLatin1Char('-') && digit(8) && digit(9)) {
            auto number = [&](int from, int count) {
                int n = 0;
                for (int i = from; i < from + count; ++i)
                    n = n * 10 + (s[i].unicode() - '0');
                return n;
            };
            const QDate d(number(0, 4), number(5, 2), number(8, 2));
            if (d.isValid()) return d;
        }
    }
    // Other values are compared through their first ten characters. Anything that does not parse
    // is returned unchanged.
    const QDate d = QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
    return d.isValid() ? QVariant(d) : v;
}

struct Term {
    int field;
    QString op;
    QVariant value;
};

bool compare(const QVariant& left, const QString& op, const QVariant& right) {
    int c;
    // A Null field matches only "= NULL" and "<>" against a non-Null literal. Every ordering
    // operator is false for it.
    if (left.isNull())
        return op == QLatin1String("<>") ? !right.isNull() : right.isNull() && op == QLatin1String("=");
    // A numeric literal makes the comparison numeric. A field whose text is not a number then
    // fails every term, whatever the operator.
    if (right.typeId() == QMetaType::Double) {
        bool ok = false;
        double l = left.toDouble(&ok);
        if (!ok) return false;
        double r = right.toDouble();
        c = l < r ? -1 : (l > r ? 1 : 0);
    } else {
        // Dates are compared as yyyy-MM-dd text, the same form a quoted literal would use,
        // case-insensitively.
        QString l = left.typeId() == QMetaType::QDate ? left.toDate().toString(QStringLiteral("yyyy-MM-dd"))
                                                      : left.toString();
        c = l.compare(right.toString(), Qt::CaseInsensitive);
    }
    if (op == QLatin1String("=")) return c == 0;
    if (op == QLatin1String("<>")) return c != 0;
    if (op == QLatin1String("<")) return c < 0;
    if (op == QLatin1String(">")) return c > 0;
    if (op == QLatin1String("<=")) return c <= 0;
    // Only six operators pass the filter grammar, so what remains here is ">=".
    return c >= 0;
}

// The statement under a SQLite query, positioned on the row the query stands on; null when the query is
// not on such a statement.
sqlite3_stmt* sqliteStatement(const QSqlQuery& q) {
    const QVariant handle = q.result() ? q.result()->handle() : QVariant();
    // The type name tells whether the driver is SQLite. The column counts agree only while the
    // statement stands on a row of this same result.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0) return nullptr;
    sqlite3_stmt* stmt = *static_cast<sqlite3_stmt* const*>(handle.constData());
    return stmt && sqlite3_data_count(stmt) == q.record().count() ? stmt : nullptr;
}

// A value as the SQLite driver gives it (Null stays invalid), read straight from the statement: text
// from its stored UTF-8, without the driver's UTF-16 copy and per-value cache.
QVariant sqliteValue(sqlite3_stmt* stmt, int i) {
    // The default branch covers SQLITE_TEXT.
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, i));
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, i)),
                                   sqlite3_column_bytes(stmt, i)));
    default: {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        if (!text) return QVariant(QString()); // out of memory in SQLite: read as the driver would
        return QVariant(QString::fromUtf8(QByteArrayView(text, sqlite3_column_bytes(stmt, i))));
    }
    }
}
} // namespace

void Recordset::startRow(int columns, int expectedRows) {
    // Every row is counted, but a zero-column result stores no cells.
    ++m_rowCount;
    if (columns == 0) return;
    const qsizetype full = qsizetype(BlockRows) * columns;
    // A block holds BlockRows * columns cells, for example 3072 for 3 columns, and rows keep going
    // into the last block until it is full.
    if (!m_blocks.isEmpty() && m_blocks.last().size() < full) return;
    // The first block grows as a small result needs; once it is full, every further block is made full size.
    if (!m_blocks.isEmpty()) m_blocks.last().squeeze();
    m_blocks.append(QVector<QVariant>());
    if (m_blocks.size() > 1)
        m_blocks.last().reserve(full);
    else if (expectedRows > 0)
        m_blocks.last().reserve(qMin(qsizetype(expectedRows), qsizetype(BlockRows)) * columns);
}

void Recordset::fetch(QSqlQuery& q, const QVector<bool>& dateColumns) {
    const int columns = int(dateColumns.size());
    // q.size() is -1 when the driver cannot tell, and then no space is reserved up front.
    const int expected = q.size(); // known on PostgreSQL
    auto add = [&](int i, QVariant&& v) {
        if (v.isNull())
            m_blocks.last().emplace_back(); // Null is an invalid QVariant
        else
            m_blocks.last().append(dateColumns[i] ? sqliteDate(std::move(v)) : std::move(v));
    };
    sqlite3_stmt* stmt = nullptr;
    while (q.next()) {
        startRow(columns, expected);
        for (int i = 0; i < columns; ++i)
            add(i, q.value(i));
        // SQLite: the first row came through the driver, the rest are read from its statement.
        if (m_rowCount == 1 && (stmt = sqliteStatement(q))) break;
    }
    if (!stmt) return;
    int step;
    while ((step = sqlite3_step(stmt)) == SQLITE_ROW) {
        startRow(columns);
        for (int i = 0; i < columns; ++i)
            add(i, sqliteValue(stmt, i));
    }
    // On a step error the query is finished before throwing, with SQLite's extended code and
    // message.
    if (step != SQLITE_DONE) {
        const DbError error(sqlite3_extended_errcode(sqlite3_db_handle(stmt)),
                            QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(stmt))));
        q.finish();
        throw error;
    }
}

void Recordset::setFilter(const QString& expression) {
    m_filterText = expression.trimmed();
    if (m_filterText.isEmpty()) {
        m_filter = nullptr;
        applyFilter();
        return;
    }
    // Each term is a name, an operator and a literal: a quoted text with '' as an escaped quote, a
    // signed decimal number, or NULL.
    static const QRegularExpression termRe(
        QStringLiteral(
            R"(^\s*([A-Za-z_][A-Za-z0-9_]*)\s*(<>|<=|>=|=|<|>)\s*('((?:[^']|'')*)'|[-+]?[0-9]+(?:\.[0-9]+)?|NULL)\s*$)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression andRe(QStringLiteral(R"(\s+AND\s+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    QVector<Term> terms;
    // Terms may only be joined by AND, separated by whitespace, in any letter case.
    for (const QString& part : m_filterText.split(andRe)) {
        auto m = termRe.match(part);
        if (!m.hasMatch()) throw DbError(3001, QStringLiteral("筛选条件无效：%1").arg(m_filterText));
        int field = fieldIndex(m.captured(1));
        if (field < 0) throw DbError(3265, QStringLiteral("在集合中找不到项目：%1").arg(m.captured(1)));
        QVariant value;
        QString literal = m.captured(3);
        // For example 'it''s' becomes the text it's.
        if (literal.startsWith(QLatin1Char('\'')))
            value = m.captured(4).replace(QLatin1String("''"), QLatin1String("'"));
        else if (literal.compare(QLatin1String("NULL"), Qt::CaseInsensitive) != 0)
            value = literal.toDouble();
        terms << Term{field, m.captured(2), value};
    }
    // The terms are copied into the predicate, and a row passes only when every term holds.
    m_filter = [terms](const Recordset& rs, int row) {
        for (const Term& t : terms)
            if (!compare(rs.cell(row, t.field), t.op, t.value)) return false;
        return true;
    };
    applyFilter();
}

void Recordset::setFilter(std::function<bool(const Recordset&, int)> predicate) {
    m_filterText.clear();
    m_filter = std::move(predicate);
    applyFilter();
}

void Recordset::applyFilter() {
    m_view.clear();
    m_view.reserve(m_rowCount);
    for (int i = 0; i < m_rowCount; ++i)
        if (!m_filter || m_filter(*this, i)) m_view << i;
    // The cursor returns to the first visible row, which is EOF when nothing passes.
    m_pos = 0;
}

void Recordset::requery() {
    auto source = m_source.lock();
    // The snapshot holds only a weak reference to its connection state. Once that state is gone,
    // requery throws 3704.
    if (!source) throw DbError(3704, QStringLiteral("对象关闭时，不允许操作"));
    Recordset fresh = source->read(m_sql, m_params);
    m_names = fresh.m_names;
    m_types = fresh.m_types;
    m_blocks = fresh.m_blocks;
    m_rowCount = fresh.m_rowCount;
    m_open = true;
    // The statement, parameters and filter are kept, and the filter is run again over the new
    // rows.
    applyFilter();
}

Recordset Recordset::fromRows(const QStringList& names, const QVector<QMetaType::Type>& types,
                              const QVector<QVector<QVariant>>& rows) {
    Recordset rs;
    rs.m_names = names;
    rs.m_types = types;
    // Pads or cuts the types to one per name.
    rs.m_types.resize(names.size());
    const int columns = int(names.size());
    for (const auto& row : rows) {
        // Passing the row count sizes the first block for small inputs, and row.value(i) fills
        // missing cells of a short row with Null.
        rs.startRow(columns, int(rows.size()));
        for (int i = 0; i < columns; ++i)
            rs.m_blocks.last().append(row.value(i));
    }
    rs.m_open = true;
    rs.applyFilter();
    return rs;
}

} // namespace Platform
