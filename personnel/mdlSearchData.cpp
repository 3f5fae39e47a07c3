/*
 * Reads single columns of one MIRTPEOPLE row through cnnMain and builds the SQL condition
 * fragments for the period and roster date queries. Column names enter the statement text only
 * from fixed literals or after isNumberColumn accepts them, and searched values are bound as
 * parameters. The lookups catch Platform::DbError and show a message box; only fnGetGzStructCount
 * lets the error reach its caller.
 */
#include "personnel/mdlSearchData.h"
#include "data/DbError.h"
#include "shell/mdlDefineValue.h"
#include "shell/mdlPublicFunction.h"
#include "ui/MsgBox.h"

namespace MirtManage {

using Platform::DbError;
using Platform::Recordset;

namespace {

// The identity columns a caller may name; anything else never reaches a statement.
bool isNumberColumn(const QString& field) {
    return field == QLatin1String("SFZH") || field == QLatin1String("CJZH") || field == QLatin1String("SGZH");
}

// One column of the person's row: Null when there is no row or the column is Null. False when the
// query failed.
bool readColumn(qint32 id, const char* column, QVariant& value) {
    // Cleared first, so a missing row leaves Null and callers can treat it the same as a Null
    // column.
    value = QVariant();
    try {
        // ID is selected ahead of the column, so the wanted value sits at index 1.
        Recordset rs = cnnMain.query(
            QStringLiteral("SELECT ID,%1 FROM MIRTPEOPLE WHERE ID=?").arg(QLatin1String(column)), {id});
        if (rs.recordCount() > 0) value = rs.value(1);
        return true;
    } catch (const DbError&) {
        return false;
    }
}

int codeColumn(qint32 id, const char* column, const QString& failure) {
    QVariant v;
    if (!readColumn(id, column, v)) {
        inform(failure, Platform::MsgExclamation);
        return -1;
    }
    // A failed read and an absent or Null value both give -1, so callers cannot tell them apart by
    // the result alone.
    return v.isNull() ? -1 : v.toInt();
}
} // namespace

QString fnSearchPeople(const QString& strField, const QString& strValue, QString& strName, qint32& lngId) {
    try {
        // A column name that is not accepted is turned into a DbError, so it takes the same
        // message path as a failed query.
        if (!isNumberColumn(strField)) throw DbError(-1, QStringLiteral("unknown column"));
        Recordset rs = cnnMain.query(
            QStringLiteral("SELECT ID,XM,%1 FROM MIRTPEOPLE WHERE %1=? ORDER BY ID").arg(strField),
            {strValue});
        // Because of ORDER BY ID, the first record is the lowest ID when several rows share the
        // number.
        if (rs.recordCount() == 0) {
            strName.clear();
            lngId = 0;
        } else {
            strName = fnExchangeNull(rs.value(QStringLiteral("XM"))).toString();
            lngId = rs.value(QStringLiteral("ID")).toInt();
        }
    } catch (const DbError&) {
        inform(QStringLiteral("取姓名失败!"), Platform::MsgExclamation);
    }
    return QString();
}

QString fnGetPeopleName(qint32 lngId) {
    QVariant v;
    if (!readColumn(lngId, "XM", v)) {
        inform(QStringLiteral("取姓名失败!"), Platform::MsgExclamation);
        return QString();
    }
    return fnExchangeNull(v).toString();
}

QDate fnGetPeopleJcrq(qint32 lngId) {
    QVariant v;
    if (!readColumn(lngId, "JCRQ", v)) {
        inform(QStringLiteral("取进厂日期失败!"), Platform::MsgExclamation);
        return QDate();
    }
    return v.toDate();
}

int fnGetPeopleRylx(qint32 lngId) {
    return codeColumn(lngId, "RYLX", QStringLiteral("取人员类型失败!"));
}

int fnGetPeopleJkcj(qint32 lngId) {
    return codeColumn(lngId, "JKCJ", QStringLiteral("取健康残疾失败!"));
}

int fnGetGzStructCount() {
    Recordset rs = cnnMain.query(QStringLiteral("SELECT COUNT(ID) AS ROWS1 FROM GZ_STRUCT WHERE STATE='1'"));
    // COUNT without GROUP BY yields one row even when no item matches; a Null is still turned into
    // 0.
    return fnExchangeNull(rs.value(QStringLiteral("ROWS1")), 0).toInt();
}

bool fnFindNumberOwner(const QString& strField, const QString& strValue, qint32 lngOwnId,
                       const QString& strOwnName, QString& strOwner) {
    strOwner.clear();
    // An empty number is no number: the rows without one (every healthy person) share it.
    if (fnTrimBlanks(strValue).isEmpty()) return true;
    try {
        if (!isNumberColumn(strField)) throw DbError(-1, QStringLiteral("unknown column"));
        // Every holder of the number counts, not only the first row the database happens to return.
        Recordset rs = cnnMain.query(
            QStringLiteral("SELECT ID,XM FROM MIRTPEOPLE WHERE %1=? AND ID<>? AND ID<>0 ORDER BY ID")
                .arg(strField),
            {strValue, lngOwnId});
        // Names are compared with the owner's name trimmed, so another row of the same person
        // under the same name does not count as a different owner; rows with no name are skipped
        // as well.
        const QString own = strOwnName.trimmed();
        // The loop stops at the first qualifying row, which the ORDER BY makes the lowest such ID.
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            const QString name = fnExchangeNull(rs.value(1)).toString();
            if (!name.isEmpty() && name != own) {
                strOwner = name;
                break;
            }
        }
        return true;
    } catch (const DbError&) {
        inform(QStringLiteral("取姓名失败!"), Platform::MsgExclamation);
        return false;
    }
}

QString fnOnBooksCondition(const QDate& dtStart, const QDate& dtEnd) {
    // 1=0 makes any query that appends it return no rows, instead of comparing against an empty
    // date.
    if (!dtStart.isValid() || !dtEnd.isValid()) return QStringLiteral("1=0");
    // A person entering on the period's last day is counted, but one leaving on its first day is
    // not, because LCRQ must be strictly later than the start.
    return QStringLiteral("JCRQ<=") + fnSqlStr(fnFormatDate(dtEnd)) + QStringLiteral(" AND LCRQ>") +
           fnSqlStr(fnFormatDate(dtStart));
}

QString fnDateTotalCondition(int intTotalType, int intOption, const QDate& dtBefore, const QDate& dtAfter,
                             const QDate& dtStart, const QDate& dtEnd) {
    QString column;
    switch (intTotalType) {
    case 0:
        column = QStringLiteral("HTJSRQ");
        break;
    case 1:
        column = QStringLiteral("SYKSRQ");
        break;
    case 2:
    case 3:
        column = QStringLiteral("LCRQ");
        break;
    default:
        return QString(); // no column to compare
    }
    auto date = [](const QDate& d) { return fnSqlStr(fnFormatDate(d)); };
    switch (intOption) {
    case DateTotalBefore:
        return QStringLiteral(" AND ") + column + QStringLiteral("<= ") + date(dtBefore);
    case DateTotalAfter:
        return QStringLiteral(" AND ") + column + QStringLiteral(">=") + date(dtAfter);
    // Start is inclusive and end exclusive, so periods placed end to start never count a day
    // twice.
    case DateTotalBeside:
        return QStringLiteral(" AND ") + column + QStringLiteral(">=") + date(dtStart) +
               QStringLiteral(" AND ") + column + QStringLiteral("<") + date(dtEnd);
    default:
        return QString();
    }
}

} // namespace MirtManage
