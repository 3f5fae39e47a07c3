/*
 * Yearly report figures: the headcount at the year's end, monthly headcounts written into the
 * globals intMonthCount and strMonthEnd, and the year's GZKQ money and attendance sums. Month end
 * dates come from the year's MONTHDATE rows, and a missing month throws DbError -1. An unaccepted
 * kind throws code 5. Query errors are not caught, so they reach the caller. intLastMonth sets how
 * many months fnFillMonthCounts needs and counts.
 */
#include "mdlTotalExportReport.h"
#include "mdlTotalReport.h"

#include "salary/mdlGzkq.h"
#include "shell/mdlDefineValue.h"

#include "data/DbError.h"

#include <QDate>

namespace MirtManage {

// Read by fnFillMonthCounts, where values above 12 act as 12. The arrays are indexed by month from
// 1 to 12; index 0 of intMonthCount is only zeroed.
int intLastMonth = 12;
int intMonthCount[14] = {};
QString strMonthEnd[14];

namespace {

Platform::DbError incompleteYear(int intYear) {
    return Platform::DbError(-1, QString::number(intYear) + QStringLiteral("年的月份设置不完整"));
}

Platform::DbError badKind(const QString& strKind) {
    return Platform::DbError(5, QStringLiteral("无效的过程调用或参数：") + strKind);
}

// The condition a kind adds to the valid records; `kinds` lists the kinds the caller takes.
QString kindCondition(const QString& strKind, std::initializer_list<const char*> kinds) {
    static const QHash<QString, QString> conditions = {
        {QStringLiteral("all"), QString()},
        {QStringLiteral("jk"), QStringLiteral(" AND JKCJ=1")},
        {QStringLiteral("cj"), QStringLiteral(" AND JKCJ=0")},
        {QStringLiteral("sc"), QStringLiteral(" AND RYLX=0")},
        {QStringLiteral("fsc"), QStringLiteral(" AND RYLX=1")},
    };
    for (const char* k : kinds)
        if (strKind == QLatin1String(k)) return conditions.value(strKind);
    throw badKind(strKind);
}

// The year's MONTHDATE rows keyed by month.
struct YearMonths {
    // present is kept apart from end because a month's row can exist with a JSRQ that is not a
    // valid date.
    QDate end[13];
    QVariant ycq[13];
    bool present[13] = {};
};

YearMonths readMonths(int intYear) {
    YearMonths months;
    Platform::Recordset rs =
        cnnMain.query(QStringLiteral("SELECT YF,JSRQ,YCQ FROM MONTHDATE WHERE YD=? ORDER BY YF"), {intYear});
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const int m = rs.value(QStringLiteral("YF")).toInt();
        // Months outside 1 to 12 are skipped; a later row for the same month overwrites an earlier
        // one.
        if (m < 1 || m > 12) continue;
        months.present[m] = true;
        months.end[m] = rs.value(QStringLiteral("JSRQ")).toDate();
        months.ycq[m] = rs.value(QStringLiteral("YCQ"));
    }
    return months;
}

// The same day is bound twice: JCRQ on or before it, and LCRQ after it.
int countOnBooks(const QString& condition, const QDate& day) {
    Platform::Recordset rs = cnnMain.query(
        QStringLiteral("SELECT COUNT(*) AS I_COUNT FROM MIRTPEOPLE WHERE YXX=0 AND JCRQ<=? AND LCRQ>?") +
            condition,
        {day, day});
    return rs.value(0).toInt();
}

const QString kGzkqJoin =
    QStringLiteral(" FROM GZKQ,MIRTPEOPLE WHERE GZKQ.PEOPLEID=MIRTPEOPLE.ID AND YXX=0 AND MONEYYEAR=?");

// COALESCE(<stem>1,0)+...+COALESCE(<stem>12,0)
QString yearSumOf(const QString& stem) {
    QStringList parts;
    for (int m = 1; m <= 12; ++m)
        parts << QStringLiteral("COALESCE(") + fnGzkqField(stem, m) + QStringLiteral(",0)");
    return parts.join(QLatin1Char('+'));
}

} // namespace

// The text is trimmed first, so " 12 " gives 12; any text that is not a number throws code 13.
int fnReportYear(const QString& strYear) {
    bool ok = false;
    const int year = strYear.trimmed().toInt(&ok);
    if (!ok) throw Platform::DbError(13, QStringLiteral("类型不匹配"));
    return year;
}

QString fnGetYearEndDate(int intYear) {
    const YearMonths months = readMonths(intYear);
    // Month 12 needs both a row and a valid JSRQ; the ISO text returned is parsed back by
    // fnCountAtYearEnd.
    if (!months.present[12] || !months.end[12].isValid()) throw incompleteYear(intYear);
    return months.end[12].toString(QStringLiteral("yyyy-MM-dd"));
}

int fnCountAtYearEnd(const QString& strKind, int intYear) {
    const QString condition = kindCondition(strKind, {"all", "jk", "cj", "sc", "fsc"});
    return countOnBooks(condition,
                        QDate::fromString(fnGetYearEndDate(intYear), QStringLiteral("yyyy-MM-dd")));
}

int fnFillMonthCounts(const QString& strKind, int intYear) {
    const QString condition = kindCondition(strKind, {"all", "jk", "cj", "sc", "fsc"});
    const YearMonths months = readMonths(intYear);
    for (int i = 1; i <= 12; ++i)
        strMonthEnd[i] =
            months.end[i].isValid() ? months.end[i].toString(QStringLiteral("yyyy-MM-dd")) : QString();
    // Counts are zeroed before counting, so after a throw the months past the last counted one
    // read 0.
    for (int i = 0; i <= 12; ++i)
        intMonthCount[i] = 0;
    // The months up to the first one missing are counted in one pass over the table; a missing month then
    // fails the call, as it would have reached it.
    int counted = 0;
    // With intLastMonth 6 and month 5 missing, counted stops at 4: months 1 to 4 are filled, then
    // the call throws.
    while (counted < qMin(intLastMonth, 12) && months.present[counted + 1] &&
           months.end[counted + 1].isValid())
        ++counted;
    int sum = 0;
    if (counted > 0) {
        QStringList conditions;
        QVariantList params;
        for (int i = 1; i <= counted; ++i) {
            conditions << QStringLiteral("JCRQ<=? AND LCRQ>?");
            params << months.end[i] << months.end[i];
        }
        // Entry i - 1 of the result belongs to condition i, that is, to the end date of month i.
        const QVector<int> n = fnCountEach(conditions, params, condition);
        for (int i = 1; i <= counted; ++i) {
            intMonthCount[i] = n[i - 1];
            // The return value is the sum of the monthly headcounts, not a count of distinct
            // persons.
            sum += intMonthCount[i];
        }
    }
    if (counted < qMin(intLastMonth, 12)) throw incompleteYear(intYear);
    return sum;
}

double fnSumYearGzkq(const QString& strKind, int intYear, const QString& strItem) {
    const QString condition = kindCondition(strKind, {"all", "jk", "cj", "sc"});
    Platform::Recordset rs =
        cnnMain.query(QStringLiteral("SELECT COUNT(*),SUM(") + yearSumOf(QStringLiteral("MONEY")) +
                          QLatin1Char(')') + kGzkqJoin + condition,
                      {intYear});
    // Unknown items also give 0. s_ycq ignores the kind, and s_sjcq reruns its own query with a
    // narrower kind list, so "sc" with s_sjcq throws code 5 there.
    if (rs.value(0).toInt() == 0) return 0; // no row: 0 for every item
    if (strItem == QLatin1String("s_money")) return rs.value(1).toDouble();
    if (strItem == QLatin1String("s_ycq")) return fnSumYearYcq(intYear);
    if (strItem == QLatin1String("s_sjcq")) return fnSumYearSjcq(strKind, intYear);
    return 0;
}

// All twelve months need a row and a non-null YCQ, whatever intLastMonth says.
int fnSumYearYcq(int intYear) {
    const YearMonths months = readMonths(intYear);
    int sum = 0;
    for (int m = 1; m <= 12; ++m) {
        if (!months.present[m]) throw incompleteYear(intYear);
        if (months.ycq[m].isNull()) throw Platform::DbError(94, QStringLiteral("无效使用 Null"));
        sum += months.ycq[m].toInt();
    }
    return sum;
}

double fnSumYearSjcq(const QString& strKind, int intYear) {
    const QString condition = kindCondition(strKind, {"all", "jk", "cj"});
    Platform::Recordset rs = cnnMain.query(QStringLiteral("SELECT SUM(") + yearSumOf(QStringLiteral("SJCQ")) +
                                               QLatin1Char(')') + kGzkqJoin + condition,
                                           {intYear});
    // SUM over no joined rows is NULL, which becomes 0 here.
    return rs.value(0).isNull() ? 0 : rs.value(0).toDouble();
}

} // namespace MirtManage
