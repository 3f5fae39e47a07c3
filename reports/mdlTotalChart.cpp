/*
 * Headcount queries on MIRTPEOPLE, all run through countOf, which binds parameters and turns a
 * DbError or an empty result into 0. fnGetAgeCount builds its birth-date limits from
 * Platform::today() on each call. fnReadRatioCounts runs its five counts as separate queries, so
 * they are not one snapshot.
 */
#include "reports/mdlTotalChart.h"

#include "data/DbError.h"
#include "shell/mdlDefineValue.h"
#include "ui/Clock.h"

#include <QDate>

namespace MirtManage {

namespace {

// The first column of the first row of a bound count query; 0 when the query fails.
int countOf(const QString& sql, const QVariantList& params = {}) {
    try {
        Platform::Recordset rs = cnnMain.query(sql, params);
        if (rs.eof()) return 0;
        return rs.value(0).toInt();
    } catch (const Platform::DbError&) {
        return 0;
    }
}

// Every suffix added to this text begins with AND.
const QString kOnBooks = QStringLiteral("SELECT COUNT(ID) AS RSCOUNT FROM MIRTPEOPLE WHERE YXX=0 AND RYZT=1");

} // namespace

int fnGetAgeCount(const QString& strKey) {
    static const QStringList keys = {QStringLiteral("two"),  QStringLiteral("three"), QStringLiteral("four"),
                                     QStringLiteral("five"), QStringLiteral("six"),   QStringLiteral("seven"),
                                     QStringLiteral("eight")};
    const QString base = QStringLiteral("select count(*) as i_count from MIRTPEOPLE where YXX=0 AND RYZT=1");
    if (strKey == QLatin1String("all")) return countOf(base);
    // The band index runs from 0 ("two") to 6 ("eight").
    const int band = int(keys.indexOf(strKey));
    if (band < 0) return 0;
    // Band i lies between today 10*(i+1) and 10*(i+2) years earlier; addYears keeps 29 February as the 28th.
    const QDate today = Platform::today();
    QString sql = base;
    QVariantList params;
    // For "four" (band 2) this gives CSRQ < today minus 30 years and CSRQ >= today minus 40 years.
    // "two" gets only the lower limit and "eight" only the upper one.
    if (band > 0) {
        sql += QStringLiteral(" and CSRQ < ?");
        params << today.addYears(-10 * (band + 1));
    }
    if (band < 6) {
        sql += QStringLiteral(" and CSRQ>=?");
        params << today.addYears(-10 * (band + 2));
    }
    return countOf(sql, params);
}

int fnGetXlCount(int intCode) {
    return countOf(kOnBooks + QStringLiteral(" AND XL=?"), {intCode});
}

int fnGetRyztCount(int intCode) {
    // There is no RYZT=1 filter here, because the status itself is the bound value.
    return countOf(QStringLiteral("SELECT COUNT(ID) AS RSCOUNT FROM MIRTPEOPLE WHERE YXX=0 AND RYZT=?"),
                   {intCode});
}

int fnGetJkcjCount(int intValue) {
    return countOf(kOnBooks + QStringLiteral(" AND JKCJ=?"), {intValue});
}

int fnGetRylxCount(int intValue) {
    return countOf(kOnBooks + QStringLiteral(" AND RYLX=?"), {intValue});
}

int fnGetTotalCount() {
    return countOf(kOnBooks);
}

RatioCounts fnReadRatioCounts() {
    RatioCounts c;
    c.total = fnGetTotalCount();
    c.disabled = fnGetJkcjCount(0);
    c.healthy = fnGetJkcjCount(1);
    c.production = fnGetRylxCount(0);
    c.nonProduction = fnGetRylxCount(1);
    return c;
}

} // namespace MirtManage
