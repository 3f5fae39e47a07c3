/*
 * Counts valid MIRTPEOPLE records for the monthly reports by running COUNT queries on the shared
 * connection cnnMain. Date texts pass through boundDate and are bound as QDate parameters, and
 * countOf runs a count and reads its first column. The single-count functions (period, hires and
 * leavers, department, by sex) each issue one query. fnCountEach instead folds several conditions
 * into one SELECT of COUNT(CASE ...) columns, so fnCountPeriodKinds and fnCountMonthBySexAll read
 * all their figures in one pass. The three by-period functions turn a DbError into an empty or
 * zero result; the rest let it propagate.
 */
#include "reports/mdlTotalReport.h"

#include "shell/mdlDefineValue.h"

#include "data/DbError.h"

#include <QDate>
#include <QHash>

namespace MirtManage {

namespace {

// Only a strict yyyy-MM-dd text parses after trimming; any other text, or an impossible day,
// throws DbError(-1) naming the text, so no query runs with a bad bound.
QDate boundDate(const QString& text) {
    const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) throw Platform::DbError(-1, QStringLiteral("日期无效：") + text);
    return d;
}

// The first column of the first row of a count; throws Platform::DbError.
int countOf(const QString& sql, const QVariantList& params) {
    Platform::Recordset rs = cnnMain.query(sql, params);
    // A query that returns no row counts as 0.
    if (rs.eof()) return 0;
    return rs.value(0).toInt();
}

// The period-on-the-books count with one more condition; empty on any failure.
std::optional<int> periodCount(const QString& strStart, const QString& strEnd, const QString& extra,
                               const QVariantList& extraParams) {
    // A failure of either date or of the query is caught below, so callers get an empty result
    // rather than an exception.
    try {
        QVariantList params = extraParams;
        // The extra condition's own values come first because its "?" marks stand before the
        // period test in the SQL; the period then takes the end date for JCRQ<=? and the start
        // date for LCRQ>?.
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
    // A failure and a genuine zero both come back as 0 here.
    return periodCount(strStartDate, strEndDate, QString(), {}).value_or(0);
}

QVector<int> fnCountEach(const QStringList& strConditions, const QVariantList& params,
                         const QString& strExtra) {
    QStringList counts;
    for (const QString& condition : strConditions)
        counts << QStringLiteral("COUNT(CASE WHEN ") + condition + QStringLiteral(" THEN 1 END)");
    // The values bind the conditions' marks in list order, then any marks in strExtra, which
    // follows them in the SQL.
    const Platform::Recordset rs =
        cnnMain.query(QStringLiteral("SELECT ") + counts.join(QLatin1Char(',')) +
                          QStringLiteral(" FROM MIRTPEOPLE WHERE YXX=0") + strExtra,
                      params);
    // Sized to the conditions, so every index the caller reads exists; the values stay 0 if no row
    // came back.
    QVector<int> result(strConditions.size());
    for (int i = 0; i < result.size() && !rs.eof(); ++i)
        result[i] = rs.value(i).toInt();
    return result;
}

std::optional<PeriodCounts> fnCountPeriodKinds(const QString& strStartDate, const QString& strEndDate) {
    try {
        // The period is tested in each count, not in WHERE: nearly every row matches it, and the date index
        // would make the one pass over the table a lookup per row.
        const QDate start = boundDate(strStartDate), end = boundDate(strEndDate);
        const QString period = QStringLiteral("JCRQ<=? AND LCRQ>?");
        // Four conditions with two marks each take eight values, end then start for each, in the
        // order of the struct's fields: RYLX 0, RYLX 1, JKCJ 0, then all.
        const QVector<int> n =
            fnCountEach({period + QStringLiteral(" AND RYLX=0"), period + QStringLiteral(" AND RYLX=1"),
                         period + QStringLiteral(" AND JKCJ=0"), period},
                        {end, start, end, start, end, start, end, start});
        return PeriodCounts{n[0], n[1], n[2], n[3]};
    } catch (const Platform::DbError&) {
        return std::nullopt;
    }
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
    // An unknown key throws before any date is parsed or any query runs.
    if (it == conditions.constEnd()) unknownKey(strKey);
    // Only the "in" keys begin with "in", so the prefix selects hires by entry date and otherwise
    // leavers by leave date with status 1 to 3; both ranges include the first and last day.
    const bool hires = strKey.startsWith(QLatin1String("in"));
    const QString sql =
        hires
            ? QStringLiteral(
                  "SELECT COUNT(*) AS INTCOUNT FROM MIRTPEOPLE WHERE YXX=0 AND JCRQ>=? AND JCRQ<=?")
            : QStringLiteral("SELECT COUNT(*) AS INTCOUNT FROM MIRTPEOPLE WHERE YXX=0 AND LCRQ>=? AND LCRQ<=?"
                             " AND RYZT IN(1,2,3)");
    // The kind condition is appended after the range, so the two dates are the only parameters.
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
    // End first and start second, matching JCRQ<=? AND LCRQ>?; the department, when given, binds
    // last.
    QVariantList params{boundDate(strEndDate), boundDate(strStartDate)};
    // Zero or a negative department adds no BM test, so the whole company is counted.
    if (intBm >= 1) {
        sql += QStringLiteral(" AND BM=?");
        params << intBm;
    }
    return countOf(sql, params);
}

namespace {

// The groups of the monthly counts by sex: which bounds each compares with (S start, E end), and how.
struct SexGroup {
    const char* key;
    const char* condition;
    // Whether the condition's first and second "?" take the start date (true) or the end date
    // (false); i_prev_month binds the start twice, testing entry before the first day and leaving
    // on or after it.
    bool startFirst, startSecond;
};
const SexGroup kSexGroups[] = {
    {"i_prev_month", "JCRQ<? AND LCRQ>=?", true, true},
    {"i_this_month_new", "JCRQ>=? AND JCRQ<=?", true, false},
    {"i_this_month_exit", "LCRQ>=? AND LCRQ<=? AND RYZT IN(2,3,4)", true, false},
    {"i_this_month", "JCRQ<=? AND LCRQ>?", false, false},
};
// The key suffix and the condition it adds; the first entry, with an empty suffix and no
// condition, is the all-staff kind.
const char* const kHealthKinds[][2] = {{"", ""}, {"_jk", " AND JKCJ=1"}, {"_cj", " AND JKCJ=0"}};

void addGroupBounds(QVariantList& params, const SexGroup& g, const QDate& start, const QDate& end) {
    params << (g.startFirst ? start : end) << (g.startSecond ? start : end);
}

} // namespace

int fnCountMonthBySex(const QString& strStartDate, const QString& strEndDate, const QString& strKey,
                      int intXb) {
    for (const SexGroup& g : kSexGroups)
        for (const auto& kind : kHealthKinds) {
            // Keys are compared whole, so "i_this_month" never matches "i_this_month_new". For
            // example, "i_this_month_cj" selects the fourth group with JKCJ=0 and binds end, end,
            // then intXb.
            if (strKey != QLatin1String(g.key) + QLatin1String(kind[0])) continue;
            QVariantList params;
            addGroupBounds(params, g, boundDate(strStartDate), boundDate(strEndDate));
            params << intXb;
            return countOf(QStringLiteral("SELECT COUNT(*) AS INTCOUNT FROM MIRTPEOPLE WHERE ") +
                               QLatin1String(g.condition) + QStringLiteral(" AND YXX=0") +
                               QLatin1String(kind[1]) + QStringLiteral(" AND XB=?"),
                           params);
        }
    // Reached only when no combination of group and kind spells the key.
    unknownKey(strKey);
}

MonthBySexCounts fnCountMonthBySexAll(const QString& strStartDate, const QString& strEndDate) {
    const QDate start = boundDate(strStartDate), end = boundDate(strEndDate);
    QStringList conditions;
    QVariantList params;
    for (const SexGroup& g : kSexGroups)
        for (const auto& kind : kHealthKinds)
            for (int sex = 0; sex < 2; ++sex) {
                // The sex is written into the SQL as 0 or 1 from the loop rather than bound, so
                // only the group's two dates go into params: 4 groups × 3 kinds × 2 sexes give 24
                // columns and 48 values.
                conditions << QLatin1String(g.condition) + QLatin1String(kind[1]) +
                                  QStringLiteral(" AND XB=%1").arg(sex);
                addGroupBounds(params, g, start, end);
            }
    const QVector<int> n = fnCountEach(conditions, params);
    MonthBySexCounts result;
    int column = 0;
    // The loops nest in the same group, kind, sex order in which the conditions were built, so
    // column k lands in the matching [group][kind][sex] cell.
    for (auto& group : result.count)
        for (auto& kind : group)
            for (int& count : kind)
                count = n[column++];
    return result;
}

} // namespace MirtManage
