#include "LoadedRow.h"
#include "DbError.h"
#include "SqlNames.h"

namespace Platform {

namespace {
bool sameValue(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    return a == b;
}
} // namespace

DbError LoadedRow::changedError() {
    return DbError(Changed, QStringLiteral("此记录在打开之后已被其他操作员修改，请关闭窗口后重新打开！"));
}

LoadedRow::LoadedRow(QString table, QStringList columns, QString keyCondition, QVariantList keyValues)
    : m_table(std::move(table)), m_columns(std::move(columns)), m_keyCondition(std::move(keyCondition)),
      m_keyValues(std::move(keyValues)) {}

QVariantList LoadedRow::read(const Connection& conn, bool lock) const {
    bool plain = isPlainName(m_table) && !m_columns.isEmpty();
    for (const QString& c : m_columns)
        plain = plain && isPlainName(c);
    if (!plain) throw DbError(-1, QStringLiteral("表名或字段名无效：%1").arg(m_table));
    QString sql =
        QStringLiteral("SELECT ") + m_columns.join(QLatin1Char(',')) + QStringLiteral(" FROM ") + m_table;
    if (!m_keyCondition.isEmpty()) sql += QStringLiteral(" WHERE ") + m_keyCondition;
    // SQLite's writing transaction already holds the whole file.
    if (lock && conn.kind() == DbPostgres) sql += QStringLiteral(" FOR UPDATE");
    Recordset rs = conn.query(sql, m_keyValues);
    if (rs.recordCount() != 1) return {};
    QVariantList values;
    for (int i = 0; i < rs.fieldCount(); ++i)
        values << rs.value(i);
    return values;
}

void LoadedRow::load(const Connection& conn) {
    m_values = read(conn, false);
    m_loaded = !m_values.isEmpty();
}

void LoadedRow::take(const Recordset& rs) {
    m_values.clear();
    m_loaded = false;
    if (rs.bof() || rs.eof()) return;
    for (const QString& c : m_columns) {
        if (rs.fieldIndex(c) < 0) throw DbError(-1, QStringLiteral("字段不存在：%1").arg(c));
        m_values << rs.value(c);
    }
    m_loaded = true;
}

QVariant LoadedRow::value(const QString& column) const {
    const qsizetype i = m_columns.indexOf(column, Qt::CaseInsensitive);
    return m_loaded && i >= 0 && i < m_values.size() ? m_values.at(i) : QVariant();
}

LoadedRow LoadedRow::only(const QStringList& columns) const {
    LoadedRow row(m_table, {}, m_keyCondition, m_keyValues);
    row.m_loaded = m_loaded;
    for (const QString& c : columns) {
        const qsizetype i = m_columns.indexOf(c, Qt::CaseInsensitive);
        if (i < 0) throw DbError(-1, QStringLiteral("字段不存在：%1").arg(c));
        row.m_columns << c;
        if (m_loaded) row.m_values << m_values.at(i);
    }
    return row;
}

QString LoadedRow::sameAs(int kind, const QString& column) {
    if (!isPlainName(column)) throw DbError(-1, QStringLiteral("字段名无效：%1").arg(column));
    return column +
           (kind == DbPostgres ? QStringLiteral(" IS NOT DISTINCT FROM ?") : QStringLiteral(" IS ?"));
}

LoadedRow LoadedRow::reloaded(const Connection& conn) const {
    LoadedRow row = *this;
    row.load(conn);
    return row;
}

void LoadedRow::requireUnchanged(Connection& conn) const {
    if (!conn.inTransaction()) throw DbError(-1, QStringLiteral("检查记录须在写入的事务中进行"));
    // Nothing to compare with: the row could not be read when the dialog opened.
    if (!m_loaded) throw DbError(-1, QStringLiteral("打开时未能读取此记录"));
    const QVariantList now = read(conn, true);
    bool same = now.size() == m_values.size();
    for (qsizetype i = 0; same && i < now.size(); ++i)
        same = sameValue(now.at(i), m_values.at(i));
    if (!same) throw changedError();
}

} // namespace Platform
