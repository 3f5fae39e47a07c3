/*
 * Turns the dialog's rows into a SQL condition and keeps what the dialog and its entry share.
 * Field entries are parsed here: the name before "[" is the column, and the "|" list inside the
 * brackets names a code type or a related table. fnBuildCondition writes one term per row up to
 * the first row without a field, escaping text, reducing numbers to their digits and writing dates
 * for the server type, and joins terms by the previous row's link. The shared state is per thread
 * and holds the fields, the connection and the result.
 */
#include "mdlFilter.h"

#include "data/DbError.h"
#include "data/Values.h"

#include <QRegularExpression>

namespace MirtFilter {

namespace {

// Parallel to fnOperatorCaptions: the caption at index i stands for the symbol at index i.
const QStringList kOperatorSymbols = {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral(">"),
                                      QStringLiteral("<"), QStringLiteral(">="), QStringLiteral("<=")};

QString quoted(QString text) {
    // Single quotes are doubled. Example: O'Hara becomes 'O''Hara'.
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// "Contains" pattern of a typed text. The wildcards and the escape character are taken literally, so the
// pattern matches exactly the typed text; the ESCAPE clause is only written when it is needed.
QString likePattern(const QString& value) {
    if (value.isEmpty()) return QStringLiteral("'% %'");
    static const QRegularExpression special(QStringLiteral(R"([\\%_])"));
    if (!value.contains(special)) return quoted(QLatin1Char('%') + value + QLatin1Char('%'));
    QString escaped;
    for (const QChar c : value) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    // Example: "5%" becomes '%5\%%' ESCAPE '\', so the percent sign matches only itself.
    return quoted(QLatin1Char('%') + escaped + QLatin1Char('%')) + QStringLiteral(" ESCAPE '\\'");
}

// The number the text starts with, written with its digits only: nothing but a number reaches the
// statement, and no length or precision is lost. No number gives 0.
QString numberLiteral(const QString& value) {
    // Captures the sign, the digits before the point and the digits after it; anything after those
    // is ignored.
    static const QRegularExpression re(QStringLiteral(R"(^[ \t]*([-+]?)([0-9]*)(?:\.([0-9]*))?)"));
    const auto m = re.match(value);
    QString whole = m.captured(2);
    QString fraction = m.captured(3);
    while (whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    // Example: " -007.250kg" gives "-7.25"; "abc" and "-0" give "0"; "+3" gives "3" and ".5" gives
    // "0.5".
    if (whole.isEmpty() && fraction.isEmpty()) return QStringLiteral("0");
    QString out = m.captured(1) == QLatin1String("-") ? QStringLiteral("-") : QString();
    out += whole.isEmpty() ? QStringLiteral("0") : whole;
    if (!fraction.isEmpty()) out += QLatin1Char('.') + fraction;
    return out;
}

// A date as 'yyyy-mm-dd'; a text that is no date selects nothing.
QString dateLiteral(const QString& value, const QString& dbType) {
    const QDate date = Platform::parseDate(value);
    // A comparison with NULL is never true in SQL, so the row selects nothing.
    if (!date.isValid()) return QStringLiteral("NULL");
    const QString text = fnDateText(date);
    if (dbType == QLatin1String("ORACLE"))
        return QStringLiteral("TO_DATE('") + text + QStringLiteral("','YYYY-MM-DD')");
    return quoted(text);
}

QString linkSymbol(const QString& caption) {
    // Two conditions with no link between them would not be a statement; they are joined by AND.
    return caption == QStringLiteral("或者") ? QStringLiteral("OR") : QStringLiteral("AND");
}

} // namespace

FilterState& g_filterState() {
    // Each thread has its own state, created on first use.
    thread_local FilterState state;
    return state;
}

QString g_fnGetRealFieldName(const QString& strFieldName) {
    const qsizetype at = strFieldName.indexOf(QLatin1Char('['));
    return at < 0 ? strFieldName : strFieldName.left(at);
}

QString g_fnGetRelaTableValue(const QString& strFieldName, int intElement) {
    const qsizetype at = strFieldName.indexOf(QLatin1Char('['));
    // An entry without "[" has no list; a negative element gives empty text.
    if (at < 0 || intElement < 0) return {};
    // The entry's last character closes the list, whatever it is.
    const QString list = strFieldName.mid(at + 1, strFieldName.size() - at - 2);
    // An element past the end of the list gives empty text.
    return list.split(QLatin1Char('|')).value(intElement);
}

bool g_fnIsRelaTable(const QString& strFieldName) {
    return strFieldName.contains(QLatin1Char('['));
}

bool g_fnIsFromCODES(const QString& strFieldName) {
    // Looks for "CODES" anywhere in the entry, the name before the brackets included.
    return strFieldName.contains(QLatin1String("CODES"));
}

int g_fnGetRecordset(const QString& strSql, Platform::Recordset& rsResult, QString* reason) {
    Platform::Connection* conn = g_filterState().conn;
    try {
        // Outside InitFilter no connection is set, and this gives -1 with its message.
        if (!conn) throw Platform::DbError(-1, QStringLiteral("数据库连接未打开"));
        rsResult = conn->query(strSql);
        // 0 means success; any other result is the error number, with the description in reason
        // when reason is given. Errors other than DbError are not caught here.
        return 0;
    } catch (const Platform::DbError& e) {
        if (reason) *reason = e.description();
        return e.number();
    }
}

const QStringList& fnOperatorCaptions() {
    static const QStringList captions = {QStringLiteral("等于"),     QStringLiteral("不等于"),
                                         QStringLiteral("大于"),     QStringLiteral("小于"),
                                         QStringLiteral("大于等于"), QStringLiteral("小于等于")};
    return captions;
}

QString fnOperatorSymbol(int index) {
    // An index out of range gives "=".
    return kOperatorSymbols.value(index, kOperatorSymbols.first());
}

int fnGetOperator(const QString& strCaption) {
    // An unknown caption gives index 0, the equals operator.
    return qMax(0, int(fnOperatorCaptions().indexOf(strCaption)));
}

const QStringList& fnLinkCaptions() {
    static const QStringList captions = {QString(), QStringLiteral("与"), QStringLiteral("或者")};
    return captions;
}

QString fnDateText(const QDate& date) {
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString fnBuildCondition(const FilterState& fields, const QList<FilterRow>& rows,
                         const KeyResolver& resolveKey) {
    QString result;
    for (int i = 0; i < rows.size(); ++i) {
        const FilterRow& row = rows[i];
        // Rows after the first one without a field are never read.
        if (row.field.trimmed().isEmpty()) break;
        // An unknown caption falls back to the first field.
        const int field = qMax(0, int(fields.captions.indexOf(row.field.trimmed())));
        const QString spec = fields.specs.value(field);
        const QString type = fields.types.value(field).trimmed();
        QString op = fnOperatorSymbol(fnGetOperator(row.op));
        QString value;
        if (g_fnIsRelaTable(spec)) {
            // Keys come from the database as numbers; an empty combo gives no key at all.
            const QVariant key = resolveKey ? resolveKey(i, field, row.value) : QVariant();
            bool ok = false;
            const qlonglong number = key.toLongLong(&ok);
            if (key.isNull() || !ok)
                value = QStringLiteral("NULL");
            else if (!g_fnIsFromCODES(spec) && type == QLatin1String("0"))
                value = quoted(QString::number(number));
            else
                value = QString::number(number);
        } else if (type == QLatin1String("0")) {
            // An equals on text becomes a "contains" match; other operators compare the quoted
            // text as it is.
            if (op == QLatin1String("=")) {
                op = QStringLiteral("LIKE");
                value = likePattern(row.value);
            } else {
                value = quoted(row.value);
            }
        } else if (type == QLatin1String("1")) {
            value = numberLiteral(row.value);
        } else if (type == QLatin1String("2")) {
            value = dateLiteral(row.value, fields.dbType);
        } else {
            value = QStringLiteral("NULL");
        }
        const QString term = g_fnGetRealFieldName(spec) + QLatin1Char(' ') + op + QLatin1Char(' ') + value;
        if (i == 0)
            result = term;
        else
            result += QLatin1Char(' ') + linkSymbol(rows[i - 1].link) + QLatin1Char(' ') + term;
    }
    return result;
}

} // namespace MirtFilter
