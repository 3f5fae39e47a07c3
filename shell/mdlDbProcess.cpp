/*
 * Shared database helpers over the main connection cnnMain. They run a query or statement and
 * reduce a failure to its error number, take the next key inside a write transaction, settle
 * dialog saves and show their failures, and check whether a value exists. They also create a
 * year's MONTHDATE rows from the 2003 template, add missing indexes and build ORDER BY keys. Most
 * helpers catch DbError and return its number or show a message; fnGetMaxId and fnExpectOne throw
 * instead, so that the caller's transaction rolls back.
 */
#include "shell/mdlDbProcess.h"
#include "data/DbError.h"
#include "data/LoadedRow.h"
#include "data/SqlNames.h"
#include "data/Values.h"
#include "shell/mdlDefineValue.h"
#include "shell/mdlPublicFunction.h"
#include "ui/MsgBox.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace MirtManage {

using Platform::DbError;
using Platform::Recordset;

namespace {
// Returned when nothing was created, distinct from 0 for success.
constexpr int kNothingCreated = -1;

// A value that will be joined into a statement unquoted: only a plain number is accepted, so the
// value can never carry SQL of its own.
bool numberLiteral(const QVariant& value, QString& literal) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::SChar:
        // Integer types print as plain digits, the same form that a text value has to match.
        literal = QString::number(value.toLongLong());
        return true;
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UChar:
        literal = QString::number(value.toULongLong());
        return true;
    case QMetaType::Double:
    case QMetaType::Float: {
        double d = value.toDouble();
        // Infinity and NaN have no SQL literal, so they are refused.
        if (!std::isfinite(d)) return false;
        literal = Platform::numberText(d);
        return true;
    }
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        static const QRegularExpression plain(
            QStringLiteral(R"(^ *([-+]?(?:[0-9]+(?:\.[0-9]*)?|\.[0-9]+)) *$)"));
        auto m = plain.match(value.toString());
        if (!m.hasMatch()) return false;
        literal = m.captured(1);
        return true;
    }
    default:
        return false;
    }
}

// The advisory lock that serialises the key allocations of one table on PostgreSQL: a stable hash of
// the table's name (FNV-1a), the same in every client.
qint64 tableLockKey(const QString& table) {
    quint64 hash = 14695981039346656037ull;
    // The name is upper-cased, so "usergroup" and "USERGROUP" share one lock.
    for (const char c : QByteArrayLiteral("mirt-key:") + table.toUpper().toLatin1()) {
        hash ^= quint8(c);
        hash *= 1099511628211ull;
    }
    // The unsigned hash is reinterpreted as the signed bigint that pg_advisory_xact_lock takes.
    return qint64(hash);
}

// The template's month and day in the new year. A period that ends on the last day of its month
// keeps ending there, so 29 February of a leap year is not left out.
QDate sameDayIn(int year, const QVariant& templateValue, bool keepMonthEnd) {
    QDate t = templateValue.toDate();
    if (!t.isValid()) return {};
    // Example: a template end of 28 February 2003, the month's last day, becomes 29 February for
    // 2004; an end of 30 April stays 30 April.
    if (keepMonthEnd && t.day() == t.daysInMonth()) {
        QDate first(year, t.month(), 1);
        return QDate(year, t.month(), first.daysInMonth());
    }
    // Other days keep their number; a day the new month lacks gives an invalid date, which the
    // caller rejects.
    return QDate(year, t.month(), t.day());
}
} // namespace

int fnGetRecordset(const QString& strSql, Recordset& rs) {
    // An earlier result is closed first, and rs is closed again on failure, so a non-zero return
    // leaves no open recordset.
    if (rs.isOpen()) rs.close();
    try {
        rs = cnnMain.query(strSql);
        return 0;
    } catch (const DbError& e) {
        rs.close();
        return e.number();
    }
}

int fnExecuteSql(const QString& strSql) {
    try {
        cnnMain.execute(strSql);
        return 0;
    } catch (const DbError& e) {
        return e.number();
    }
}

qint32 fnGetMaxId(Platform::Connection& objConn, const QString& strTable, const QString& strField,
                  const QString& strCondition, const QVariantList& vntValues) {
    // Table and field are joined into the statement text, so only plain names pass.
    if (!Platform::isPlainName(strTable) || !Platform::isPlainName(strField, true))
        throw DbError(-1, QStringLiteral("表名或字段名无效：%1.%2").arg(strTable, strField));
    // The key has to be taken in the transaction that writes it, or another writer could read the
    // same maximum before this row goes in.
    if (!objConn.inTransaction()) throw DbError(-1, QStringLiteral("新编号须在写入的事务中取得"));
    if (objConn.kind() == Platform::DbPostgres)
        objConn.query(QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {tableLockKey(strTable)});
    QString sql = QStringLiteral("select MAX(") + strField + QStringLiteral(") as MaxId from ") + strTable;
    if (!strCondition.isEmpty()) sql += QStringLiteral(" where ") + strCondition;
    Recordset rs = objConn.query(sql, vntValues);
    // An empty table gives Null, which is taken as 0, so the first key is 1.
    QVariant maxId = fnExchangeNull(rs.value(QStringLiteral("MaxId")), 0);
    rs.close();
    bool ok = false;
    double next = maxId.toDouble(&ok);
    if (!ok) throw DbError(13, QStringLiteral("类型不匹配"));
    // Example: a maximum of 41 gives 42; a maximum of 41.5 gives 42.5, which rounds half to even
    // to 42.
    next = Platform::roundHalfEven(next + 1);
    // An out-of-range key throws instead of wrapping around.
    if (next < std::numeric_limits<qint32>::min() || next > std::numeric_limits<qint32>::max())
        throw DbError(6, QStringLiteral("溢出"));
    return qint32(next);
}

const QString kListRowChanged =
    QStringLiteral("此记录在列表显示之后已被其他操作员删除或修改，列表已重新显示");

void fnExpectOne(int intAffected, const QString& strReason) {
    // Any count but one, including 0 for a deleted row, raises the changed-row error, with the
    // list text when no reason is given.
    if (intAffected != 1)
        throw DbError(Platform::LoadedRow::Changed, strReason.isEmpty() ? kListRowChanged : strReason);
}

bool fnSettleDialogSave(Platform::DialogSave& objSave, Platform::LoadedRow& objLoaded, const QString& strText,
                        int intIcon, const QString& strTitle) {
    try {
        objSave.settle(strConnection, objLoaded);
    } catch (const DbError& e) {
        fnShowDbFailure(strText, e, intIcon, strTitle);
        return false;
    }
    return true;
}

QString fnSameAsShown(int intKind, const QStringList& strColumns) {
    QStringList conditions;
    for (const QString& column : strColumns)
        conditions << Platform::LoadedRow::sameAs(intKind, column);
    return conditions.join(QStringLiteral(" AND "));
}

void fnShowDbFailure(const QString& strText, const DbError& objError, int intIcon, const QString& strTitle) {
    // A changed-row error is shown as it stands, with a fixed icon and title; any other error is
    // prefixed with strText and uses the caller's icon and title.
    if (Platform::LoadedRow::isChanged(objError))
        Platform::msgBox(objError.description(), Platform::MsgOkOnly, Platform::MsgExclamation,
                         Platform::kMsgTitle);
    else
        Platform::msgBox(Platform::withReason(strText, objError.description()), Platform::MsgOkOnly, intIcon,
                         strTitle);
}

bool fnIsValueExist(const QString& strField, const QVariant& vntValue, const QString& strTable,
                    const QString& strCondition, Platform::Connection* objConn, bool blnQuote) {
    // Every query runs on cnnMain, whatever connection is passed.
    Q_UNUSED(objConn);
    // An empty condition becomes an always-true one, so the statement can still append its AND.
    const QString condition = strCondition.isEmpty() ? QStringLiteral("1 = 1") : strCondition;
    QString value, reason;
    bool result = false;
    bool failed = false;
    if (!Platform::isPlainName(strTable) || !Platform::isPlainName(strField, true)) {
        failed = true;
        reason = QStringLiteral("表名或字段名无效：%1.%2").arg(strTable, strField);
    } else if (blnQuote) {
        // Quoted values go through fnSqlStr; unquoted ones must pass numberLiteral.
        value = fnSqlStr(vntValue.toString());
    } else if (!numberLiteral(vntValue, value)) {
        // A refused number leaves reason empty, so the message shows no cause.
        failed = true;
    }
    if (!failed) {
        // The condition is the caller's whole text; the data layer runs it as one statement only.
        const QString sql = QStringLiteral("SELECT ") + strField + QStringLiteral(" FROM ") + strTable +
                            QStringLiteral(" WHERE ") + condition + QStringLiteral(" AND ") + strField +
                            QStringLiteral("=") + value;
        try {
            result = cnnMain.query(sql).recordCount() >= 1;
        } catch (const DbError& e) {
            failed = true;
            reason = e.description();
        }
    }
    if (failed) {
        inform(Platform::withReason(QStringLiteral("查询内容错误！"), reason), Platform::MsgExclamation);
        return false;
    }
    return result;
}

int fnCreateYearMonths(const QString& strYear) {
    // Exactly four digits: "$" alone would also match before a final line break ("2030\n").
    static const QRegularExpression fourDigits(QStringLiteral("\\A[1-9][0-9]{3}\\z"));
    // Example: "2030" passes, while "0999", "203" and "2030\n" give kNothingCreated.
    if (!fourDigits.match(strYear).hasMatch()) return kNothingCreated;
    const int year = strYear.toInt();

    Recordset rs;
    int err = fnGetRecordset(QStringLiteral("SELECT * FROM MONTHDATE WHERE YD=2003 ORDER BY YF"), rs);
    if (err != 0) return err;
    // The 2003 rows are the template and must be exactly twelve; otherwise nothing is created.
    if (rs.recordCount() != 12) return kNothingCreated;

    try {
        Platform::ConnectionInfo info = strConnection;
        info.connectTimeout = 30;
        Platform::Transaction trans(info); // rolls back unless committed
        // Checked inside the transaction so the answer still holds when the rows go in.
        Recordset existing =
            trans.query(QStringLiteral("SELECT COUNT(*) AS N FROM MONTHDATE WHERE YD=") + strYear);
        // A year that already has any MONTHDATE row is left alone, and the early return rolls the
        // transaction back.
        if (existing.value(0).toLongLong() != 0) return kNothingCreated;

        int i = 0;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            // Months are numbered 1 to 12 in template order, whatever YF values the template
            // holds.
            ++i;
            QDate start = sameDayIn(year, rs.value(QStringLiteral("KSRQ")), false);
            QDate end = sameDayIn(year, rs.value(QStringLiteral("JSRQ")), true);
            // One unreadable template date aborts the whole year, and nothing is committed.
            if (!start.isValid() || !end.isValid()) throw DbError(13, QStringLiteral("类型不匹配"));
            trans.execute(QStringLiteral("insert into monthdate(yf,ksrq,jsrq,yd,ycq) values(") +
                          QString::number(i) + QLatin1Char(',') + fnSqlStr(fnFormatDate(start)) +
                          QLatin1Char(',') + fnSqlStr(fnFormatDate(end)) + QLatin1Char(',') + strYear +
                          QStringLiteral(",24)"));
        }
        trans.commit();
        return 0;
    } catch (const DbError& e) {
        // Any rows already inserted are rolled back with the uncommitted transaction.
        return e.number();
    }
}

void fnEnsureIndexes() {
    static const char* const indexes[][2] = {{"MIRTPEOPLE_BM", "BM"}};
    const bool sqlite = cnnMain.kind() == Platform::DbSqlite;
    // A read-only SQLite file cannot take an index, so nothing is tried.
    if (sqlite && cnnMain.isReadOnly()) return;
    for (const auto& index : indexes) {
        const QString name = QLatin1String(index[0]);
        try {
            // PostgreSQL locks the table for CREATE INDEX even when the index exists: look first.
            const Recordset rs =
                sqlite ? cnnMain.query(
                             QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='index' AND "
                                            "name=?"),
                             {name})
                       : cnnMain.query(
                             QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE tablename='mirtpeople' "
                                            "AND indexname=?"),
                             {name.toLower()});
            // PostgreSQL keeps unquoted names in lower case, hence the lowered index and table
            // names in its look-up.
            if (rs.value(0).toInt() > 0) continue;
            // A DbError from the look-up or the create is swallowed, and the loop moves on to the
            // next index.
            cnnMain.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS ") + name +
                            QStringLiteral(" ON MIRTPEOPLE (") + QLatin1String(index[1]) + QLatin1Char(')'));
        } catch (const DbError&) {
        }
    }
}

QString fnOrderKey(const QString& strColumn, bool blnDescending) {
    // PostgreSQL counts Null above every value; SQLite below.
    if (cnnMain.kind() != Platform::DbPostgres)
        return blnDescending ? strColumn + QStringLiteral(" DESC") : strColumn;
    // Both engines thus put Null first when ascending and last when descending. Example: ascending
    // on PostgreSQL gives "BM NULLS FIRST".
    return strColumn + (blnDescending ? QStringLiteral(" DESC NULLS LAST") : QStringLiteral(" NULLS FIRST"));
}

} // namespace MirtManage
