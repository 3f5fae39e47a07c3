/*
 * Keeps a snapshot of chosen columns of one row, found by a key condition with bound values, and
 * later checks that the row still holds them. load or take fills the snapshot, only narrows it to
 * some columns, and nameAs and markDeletedBy supply the record name, captions and soft-delete
 * column used in messages. requireUnchanged rereads the row locked inside the caller's writing
 * transaction. A missing row, a changed mark or changed fields become a Changed DbError whose text
 * names the field captions.
 */
#include "LoadedRow.h"
#include "DbError.h"
#include "SqlNames.h"

#include <QRegularExpression>

namespace Platform {

namespace {
// A null matches only another null; two non-null values are compared by QVariant equality.
bool sameValue(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    return a == b;
}

// A label's text as a message names it: "姓    名" is 姓名, "代码名称:" 代码名称, "保存(&S)" 保存.
QString plainCaption(QString caption) {
    // Strips mnemonic markers such as "(&S)", any lone ampersand, and all whitespace including the
    // ideographic space. The loop then chops any number of trailing ASCII or full-width colons.
    static const QRegularExpression marks(QStringLiteral("\\(&.\\)|&|[\\s\\x{3000}]"));
    caption.remove(marks);
    while (caption.endsWith(QLatin1Char(':')) || caption.endsWith(QChar(0xFF1A)))
        caption.chop(1);
    return caption;
}

QString orThisRecord(const QString& record) {
    return record.isEmpty() ? QStringLiteral("此记录") : record;
}
} // namespace

DbError LoadedRow::changedError() {
    return DbError(Changed, QStringLiteral("此记录在打开之后已被其他操作员修改，请关闭窗口后重新打开！"));
}

DbError LoadedRow::changedError(const QString& record, const QStringList& captions) {
    // Captions are reduced to plain text, and empty or repeated ones are dropped while order is
    // kept. If none are left, the generic message is used.
    QStringList named;
    for (const QString& c : captions) {
        const QString plain = plainCaption(c);
        if (!plain.isEmpty() && !named.contains(plain)) named << plain;
    }
    if (named.isEmpty()) return changedError();
    return DbError(Changed, QStringLiteral("%1的“%2”在打开之后已被其他操作员修改，您所做的更改未保存，"
                                           "请关闭窗口后重新打开！")
                                .arg(orThisRecord(record), named.join(QStringLiteral("”、“"))));
}

DbError LoadedRow::deletedError(const QString& record) {
    return DbError(Changed,
                   QStringLiteral("%1已被其他操作员删除，您所做的更改未保存！").arg(orThisRecord(record)));
}

LoadedRow::LoadedRow(QString table, QStringList columns, QString keyCondition, QVariantList keyValues)
    : m_table(std::move(table)), m_columns(std::move(columns)), m_keyCondition(std::move(keyCondition)),
      m_keyValues(std::move(keyValues)) {}

QVariantList LoadedRow::read(const Connection& conn, bool lock) const {
    // Table and column names are pasted into the SQL text, and only the key values are bound. So
    // every name must pass isPlainName, and an empty column list is refused too.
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
    // No match, or a key condition matching several rows, gives an empty list. Callers read that
    // as the row being gone.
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
    // An empty recordset, or a cursor outside its rows, leaves the row unloaded with no values.
    if (rs.bof() || rs.eof()) return;
    for (const QString& c : m_columns) {
        if (rs.fieldIndex(c) < 0) throw DbError(-1, QStringLiteral("字段不存在：%1").arg(c));
        m_values << rs.value(c);
    }
    m_loaded = true;
}

QVariant LoadedRow::value(const QString& column) const {
    // Column lookup ignores case. An unknown column or an unloaded row yields a null QVariant.
    const qsizetype i = m_columns.indexOf(column, Qt::CaseInsensitive);
    return m_loaded && i >= 0 && i < m_values.size() ? m_values.at(i) : QVariant();
}

LoadedRow LoadedRow::only(const QStringList& columns) const {
    // The copy keeps the key, loaded state and naming. Its columns, captions and values are
    // rebuilt in the order asked. A missing caption becomes empty through value(i).
    LoadedRow row(m_table, {}, m_keyCondition, m_keyValues);
    row.m_loaded = m_loaded;
    row.m_record = m_record;
    row.m_nameColumn = m_nameColumn;
    for (const QString& c : columns) {
        const qsizetype i = m_columns.indexOf(c, Qt::CaseInsensitive);
        if (i < 0) throw DbError(-1, QStringLiteral("字段不存在：%1").arg(c));
        row.m_columns << c;
        row.m_captions << m_captions.value(i);
        if (m_loaded) row.m_values << m_values.at(i);
    }
    // The record's name is read with the row only while its column stays among the checked ones.
    if (!m_nameColumn.isEmpty() && !columns.contains(m_nameColumn, Qt::CaseInsensitive)) {
        row.m_record = recordName();
        row.m_nameColumn.clear();
    }
    // The soft-delete check survives only if its column is among the chosen ones.
    if (columns.contains(m_markColumn, Qt::CaseInsensitive)) {
        row.m_markColumn = m_markColumn;
        row.m_markDeleted = m_markDeleted;
    }
    return row;
}

void LoadedRow::nameAs(const QString& record, const QStringList& captions, const QString& nameColumn) {
    m_record = record;
    m_captions = captions;
    m_nameColumn = nameColumn;
}

void LoadedRow::markDeletedBy(const QString& column, const QVariant& deleted) {
    m_markColumn = column;
    m_markDeleted = deleted;
}

QString LoadedRow::recordName() const {
    if (m_nameColumn.isEmpty()) return m_record;
    return m_record + QStringLiteral("（") + value(m_nameColumn).toString() + QStringLiteral("）");
}

DbError LoadedRow::changeRefusal(const QStringList& columns) const {
    QStringList captions;
    for (const QString& c : columns)
        captions << m_captions.value(m_columns.indexOf(c, Qt::CaseInsensitive));
    return changedError(recordName(), captions);
}

DbError LoadedRow::deletionRefusal() const {
    return deletedError(recordName());
}

QString LoadedRow::sameAs(int kind, const QString& column) {
    if (!isPlainName(column)) throw DbError(-1, QStringLiteral("字段名无效：%1").arg(column));
    // A null-aware equality for a bound value: both engines treat two NULLs as equal here, unlike
    // "=".
    return column +
           (kind == DbPostgres ? QStringLiteral(" IS NOT DISTINCT FROM ?") : QStringLiteral(" IS ?"));
}

LoadedRow LoadedRow::reloaded(const Connection& conn) const {
    LoadedRow row = *this;
    row.load(conn);
    return row;
}

void LoadedRow::requireUnchanged(Connection& conn) const {
    // The FOR UPDATE lock in read only holds within a transaction, so the check is refused outside
    // one.
    if (!conn.inTransaction()) throw DbError(-1, QStringLiteral("检查记录须在写入的事务中进行"));
    // Nothing to compare with: the row could not be read when the dialog opened.
    if (!m_loaded) throw DbError(-1, QStringLiteral("打开时未能读取此记录"));
    const QVariantList now = read(conn, true);
    // The snapshot is non-empty here, so an empty reread counts as deleted. For example, three
    // stored values against zero read.
    if (now.size() != m_values.size()) throw deletionRefusal();
    // The soft-delete mark is checked before the other fields. Now equal to the deleted value
    // means deleted; any other change of the mark is reported as restored.
    const qsizetype mark = m_markColumn.isEmpty() ? -1 : m_columns.indexOf(m_markColumn, Qt::CaseInsensitive);
    if (mark >= 0 && !sameValue(now.at(mark), m_values.at(mark))) {
        if (sameValue(now.at(mark), m_markDeleted)) throw deletionRefusal();
        throw DbError(Changed, QStringLiteral("%1在打开之后已被其他操作员恢复，您所做的更改未保存，"
                                              "请关闭窗口后重新打开！")
                                   .arg(orThisRecord(recordName())));
    }
    QStringList changed;
    // Every differing column is collected, so the refusal names all changed fields at once.
    for (qsizetype i = 0; i < now.size(); ++i)
        if (!sameValue(now.at(i), m_values.at(i))) changed << m_columns.at(i);
    if (!changed.isEmpty()) throw changeRefusal(changed);
}

} // namespace Platform
