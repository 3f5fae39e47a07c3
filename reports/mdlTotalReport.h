#pragma once
// Headcounts of MIRTPEOPLE in an accounting period, for the two monthly reports. Period bounds are
// yyyy-MM-dd texts (the first and last day, both inside the period); every value is bound.
//
// "On the books in the period": entered on or before the last day and left after the first day.
// Hires enter, and leavers leave, from the first through the last day, so a month balances:
// start + hires - leavers = end.
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>
#include <optional>

namespace MirtManage {

// The valid records (YXX=0, and `strExtra`) meeting each of `strConditions`, counted in one pass over
// MIRTPEOPLE; the conditions' "?" take `params` in order. Throws Platform::DbError.
QVector<int> fnCountEach(const QStringList& strConditions, const QVariantList& params,
                         const QString& strExtra = QString());

// Valid records on the books in the period with JKCJ (1 healthy, 0 disabled); empty when the query fails.
std::optional<int> fnCountJkcjInPeriod(const QString& strStartDate, const QString& strEndDate, int intJkcj);
// The same by RYLX (0 production, 1 non-production); empty when the query fails.
std::optional<int> fnCountRylxInPeriod(const QString& strStartDate, const QString& strEndDate, int intRylx);
// All valid records on the books in the period; 0 when the query fails.
int fnCountAllInPeriod(const QString& strStartDate, const QString& strEndDate);

// The four counts above (RYLX 0 and 1, JKCJ 0, all) in one pass over the table; empty when the query fails.
struct PeriodCounts {
    int production = 0, nonProduction = 0, disabled = 0, total = 0;
};
std::optional<PeriodCounts> fnCountPeriodKinds(const QString& strStartDate, const QString& strEndDate);

// Valid hires ("in", "in_sc", "in_fsc", "in_jk", "in_cj") or leavers with status 1-3 ("out", "out_sc",
// "out_fsc", "out_jk", "out_cj") of the period. Throws Platform::DbError on a failure or an unknown key.
int fnCountInOut(const QString& strStartDate, const QString& strEndDate, const QString& strKey);

// Valid records of department intBm (below 1: the whole company) on the books in the period: "all",
// "fsc", "sc", "jk", "cj". Throws Platform::DbError on a failure or an unknown key.
int fnCountDeptPeople(const QString& strStartDate, const QString& strEndDate, int intBm,
                      const QString& strKey);

// Valid records of sex intXb: on the books at the period's start ("i_prev_month") or end ("i_this_month"),
// hired ("i_this_month_new") or left with status 2-4 ("i_this_month_exit") in it; each key also with
// "_jk" (healthy) or "_cj" (disabled). Throws Platform::DbError on a failure or an unknown key.
int fnCountMonthBySex(const QString& strStartDate, const QString& strEndDate, const QString& strKey,
                      int intXb);

// Every count of fnCountMonthBySex in one pass over the table: [group][kind][sex] with the groups
// "i_prev_month", "i_this_month_new", "i_this_month_exit", "i_this_month", the kinds all, "_jk", "_cj" and
// sexes 0 and 1. Throws Platform::DbError on a failure.
struct MonthBySexCounts {
    int count[4][3][2] = {};
};
MonthBySexCounts fnCountMonthBySexAll(const QString& strStartDate, const QString& strEndDate);

} // namespace MirtManage
