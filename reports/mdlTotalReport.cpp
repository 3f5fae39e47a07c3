#include "reports/mdlTotalReport.h"

#include "shell/mdlDefineValue.h"

#include "data/DbError.h"

#include <QDate>
#include <QHash>

namespace MirtManage {

namespace {

QDate boundDate(const QString& text) {
    const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) throw Platform::DbError(-1, QStringLiteral("日期无效：") + text);
    return d;
}

// The first column of the first row of a count; throws Platform::DbError.
int countOf(const QString& sql, const QVariantList& params) {
    Platform::Recordset rs = cnnMain.query(sql, params);
    if (rs.eof()) return 0;
    return rs.value(0).toInt();
}

// The period-on-the-books count with one more condition; empty on any failure.
std::optional<int> periodCount(const QString& strStart, const QString& strEnd, const QString& extra,
                               const QVariantList& extraParams) {
    try {
        QVariantList params = extraParams;
        params << boundDate(strEnd) << boundDate(strStart);
        return countOf(QStringLiteral("SELECT COUNT(ID) AS RSCOUNT FROM MIRTPEOPLE WHERE YXX=0") + extra +
                           QStringLiteral(" AND JCRQ<=? AND LCRQ>?"),
                       params);
    } catch (const Platform::DbError&) {
        return std::nullopt;
    }
}

[[noreturn]] void unknownKey(const QString& key) {
    throw Platform::DbError(-1, QStringLiteral("未知的统计项目：") + key);
}

} // namespace

std::optional<int> fnCountJkcjInPeriod(const QString& strStartDate, const QString& strEndDate, int intJkcj) {
    return periodCount(strStartDate, strEndDate, QStringLiteral(" AND JKCJ=?"), {intJkcj});
}

std::optional<int> fnCountRylxInPeriod(const QString& strStartDate, const QString& strEndDate, int intRylx) {
    return periodCount(strStartDate, strEndDate, QStringLiteral(" AND RYLX=?"), {intRylx});
}

int fnCountAllInPeriod(const QString& strStartDate, const QString& strEndDate) {
    return periodCount(strStartDate, strEndDate, QString(), {}).value_or(0);
}

int fnCountInOut(const QString& strStartDate, const QString& strEndDate, const QString& strKey) {
    static const QHash<QString, QString> conditions = {
        {QStringLiteral("in"), QString()},
        {QStringLiteral("in_sc"), QStringLiteral(" AND RYLX=0")},
        {QStringLiteral("in_fsc"), QStringLiteral(" AND RYLX=1")},
        {QStringLiteral("in_jk"), QStringLiteral(" AND JKCJ=1")},
        {QStringLiteral("in_cj"), QStringLiteral(" AND JKCJ=0")},
        {QStringLiteral("out"), QString()},
        {QStringLiteral("out_sc"), QStringLiteral(" AND RYLX=0")},
        {QStringLiteral("out_fsc"), QStringLiteral(" AND RYLX=1")},
        {QStringLiteral("out_jk"), QStringLiteral(" AND JKCJ=1")},
        {QStringLiteral("out_cj"), QStringLiteral(" AND JKCJ=0")},
    };
    const auto it = conditions.constFind(strKey);
    if (it == conditions.constEnd()) unknownKey(strKey);
    const bool hires = strKey.startsWith(QLatin1String("in"));
    const QString sql =
        hires
            ? QStringLiteral(
                  "SELECT COUNT(*) AS INTCOUNT FROM MIRTPEOPLE WHERE YXX=0 AND JCRQ>=? AND JCRQ<=?")
            : QStringLiteral("SELECT COUNT(*) AS INTCOUNT FROM MIRTPEOPLE WHERE YXX=0 AND LCRQ>=? AND LCRQ<=?"
                             " AND RYZT IN(1,2,3)");
    return countOf(sql + *it, {boundDate(strStartDate), boundDate(strEndDate)});
}

int fnCountDeptPeople(const QString& strStartDate, const QString& strEndDate, int intBm,
                      const QString& strKey) {
    static const QHash<QString, QString> conditions = {
        {QStringLiteral("all"), QString()},
        {QStringLiteral("fsc"), QStringLiteral(" AND RYLX=1")},
        {QStringLiteral("sc"), QStringLiteral(" AND RYLX=0")},
        {QStringLiteral("jk"), QStringLiteral(" AND JKCJ=1")},
        {QStringLiteral("cj"), QStringLiteral(" AND JKCJ=0")},
    };
    const auto it = conditions.constFind(strKey);
    if (it == conditions.constEnd()) unknownKey(strKey);
    QString sql =
        QStringLiteral("SELECT COUNT(*) AS INTCOUNT FROM MIRTPEOPLE WHERE JCRQ<=? AND LCRQ>? AND YXX=0") +
        *it;
    QVariantList params{boundDate(strEndDate), boundDate(strStartDate)};
    if (intBm >= 1) {
        sql += QStringLiteral(" AND BM=?");
        params << intBm;
    }
    return countOf(sql, params);
}

int fnCountMonthBySex(const QString& strStartDate, const QString& strEndDate, const QString& strKey,
                      int intXb) {
    // Which bound each key compares with, and how.
    static const QHash<QString, QString> periods = {
        {QStringLiteral("i_prev_month"), QStringLiteral("JCRQ<? AND LCRQ>=?")},      // S, S
        {QStringLiteral("i_this_month"), QStringLiteral("JCRQ<=? AND LCRQ>?")},      // E, E
        {QStringLiteral("i_this_month_new"), QStringLiteral("JCRQ>=? AND JCRQ<=?")}, // S, E
        {QStringLiteral("i_this_month_exit"),
         QStringLiteral("LCRQ>=? AND LCRQ<=? AND RYZT IN(2,3,4)")}, // S, E
    };
    QString base = strKey;
    QString health;
    if (strKey.endsWith(QLatin1String("_jk"))) {
        base.chop(3);
        health = QStringLiteral(" AND JKCJ=1");
    } else if (strKey.endsWith(QLatin1String("_cj"))) {
        base.chop(3);
        health = QStringLiteral(" AND JKCJ=0");
    }
    const auto it = periods.constFind(base);
    if (it == periods.constEnd()) unknownKey(strKey);
    const QDate start = boundDate(strStartDate), end = boundDate(strEndDate);
    QVariantList params;
    if (base == QLatin1String("i_prev_month"))
        params << start << start;
    else if (base == QLatin1String("i_this_month"))
        params << end << end;
    else
        params << start << end;
    params << intXb;
    return countOf(QStringLiteral("SELECT COUNT(*) AS INTCOUNT FROM MIRTPEOPLE WHERE ") + *it +
                       QStringLiteral(" AND YXX=0") + health + QStringLiteral(" AND XB=?"),
                   params);
}

} // namespace MirtManage
