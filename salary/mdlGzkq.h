#pragma once
// The salary and attendance rows (GZKQ, one per person record and year) and the accounting periods of
// the months (MONTHDATE).
#include <QString>

namespace MirtManage {

// The GZKQ column of one month: stem "YCQ" (required days), "SJCQ" (actual days) or "MONEY" (salary)
// followed by the month 1..12 ("MONEY3"). Any other stem or month gives "". Every statement that names a
// month column takes the name from here.
QString fnGzkqField(const QString& strStem, int intMonth);

// Whether the text is a month column name that fnGzkqField makes.
bool fnIsGzkqField(const QString& strField);

// The accounting period and required days of a month, dates as yyyy-MM-dd (NULL gives "", a NULL
// YCQ 0). Without a row the three keep the caller's values. A failing query throws Platform::DbError.
void fnGetMonthDate(int intYear, int intMonth, QString& strStartDate, QString& strEndDate, int& intYcq);

// Gives every person record without a row for the year its row (month columns NULL), whatever its
// status. A failure shows "初始化工资表失败!" and the statement.
void fnInitGzkq(int intYear);

// Writes one month value of one person record and year. A name that is not a month column, or a failing
// update, shows "保存数据失败！" and writes nothing; a missing row changes nothing. False on a failure.
bool fnSaveGzkq(const QString& strField, double dblValue, int intYear, qint32 lngPeopleId);

} // namespace MirtManage
