#pragma once
// The salary and attendance rows (GZKQ, one per person record and year) and the accounting periods of
// the months (MONTHDATE).
#include <QString>
#include <QVariant>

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

enum GzkqSave {
    GzkqSaved,   // written; the known value is the new one
    GzkqFailed,  // not a month column, or the update failed: "保存数据失败！" was shown
    GzkqChanged, // another clerk changed the value since it was shown; the known value is the stored one
    GzkqGone,    // the row is gone (deleted, or the table initialised elsewhere); the known value is Null
};

// Writes one month value of one person record and year, only where the stored value is still vntKnown
// (what the sheet showed; Null equal to Null), so another clerk's value is never overwritten unseen.
// Shows a message only for GzkqFailed; the sheet words the others, naming the cell.
GzkqSave fnSaveGzkq(const QString& strField, double dblValue, QVariant& vntKnown, int intYear,
                    qint32 lngPeopleId);

} // namespace MirtManage
