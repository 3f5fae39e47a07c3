#pragma once
// Year counts and sums of the yearly reports: person records on the books at the year's end and at each
// month's end, and the year's salary and attendance totals from GZKQ by kind of staff.
//
// Kinds: "all", "jk" (healthy), "cj" (disabled), "sc" (production), "fsc" (non-production); compared
// exactly. Only valid records (YXX 0) count; a record is on the books at D when JCRQ <= D and LCRQ > D.
// Every routine throws Platform::DbError: a failing statement, a kind it does not take, or a month the
// year lacks in MONTHDATE ("<year>年的月份设置不完整").
#include <QString>

namespace MirtManage {

// Last month counted by fnFillMonthCounts; the builders set it before they count.
extern int intLastMonth;
// Month-end headcount and period end (yyyy-MM-dd) of month i at index i (1..12).
extern int intMonthCount[14];
extern QString strMonthEnd[14];

// The report year of a year text (frmPreview::CurrentYear); a text that is no whole number throws.
int fnReportYear(const QString& strYear);

// The period end of month 12, yyyy-MM-dd.
QString fnGetYearEndDate(int intYear);
// Records of the kind on the books at the year's end.
int fnCountAtYearEnd(const QString& strKind, int intYear);
// Fills strMonthEnd (1..12) and intMonthCount (1..intLastMonth; 0 up to 12 otherwise); the sum of the
// counts of months 1..intLastMonth.
int fnFillMonthCounts(const QString& strKind, int intYear);
// The year's "s_money" (all twelve salaries), "s_ycq" (fnSumYearYcq) or "s_sjcq" (fnSumYearSjcq) over the
// records of the kind that have a GZKQ row for the year; 0 when none has one. Other items give 0.
double fnSumYearGzkq(const QString& strKind, int intYear, const QString& strItem);
// The required days of all twelve months.
int fnSumYearYcq(int intYear);
// The actual days of the year over the records of the kind ("all", "jk", "cj").
double fnSumYearSjcq(const QString& strKind, int intYear);

} // namespace MirtManage
