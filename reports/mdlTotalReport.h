#pragma once
// Headcounts of MIRTPEOPLE in an accounting period, for the two monthly reports. Period bounds are
// yyyy-MM-dd texts (the first and last day, both inside the period); every value is bound.
//
// "On the books in the period": entered on or before the last day and left after the first day.
// Hires enter, and leavers leave, from the first through the last day, so a month balances:
// start + hires - leavers = end.
#include <QString>
#include <optional>

namespace MirtManage {

// Valid records on the books in the period with JKCJ (1 healthy, 0 disabled); empty when the query fails.
std::optional<int> fnCountJkcjInPeriod(const QString& strStartDate, const QString& strEndDate, int intJkcj);
// The same by RYLX (0 production, 1 non-production); empty when the query fails.
std::optional<int> fnCountRylxInPeriod(const QString& strStartDate, const QString& strEndDate, int intRylx);
// All valid records on the books in the period; 0 when the query fails.
int fnCountAllInPeriod(const QString& strStartDate, const QString& strEndDate);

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

} // namespace MirtManage
