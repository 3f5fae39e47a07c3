#pragma once
// The salary and attendance rows (GZKQ, one per person record and year) and the accounting periods of
// the months (MONTHDATE).
#include <QString>
#include <QVariant>

#include <functional>

namespace Platform {
class Connection;
class UnsettledSave;
} // namespace Platform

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
    GzkqFailed,  // not a month column, or the update failed; the known value is the stored one where it
                 // could be read again
    GzkqChanged, // another clerk changed the value since it was shown; the known value is the stored one
    GzkqGone,    // the row is gone (deleted, or the table initialised elsewhere); the known value is Null
    GzkqUnknown, // the answer was lost and what became of the write cannot be learned now: kept in
                 // `unsettled`, the known value as it was
};

// Writes one month value of one person record and year, only where the stored value is still vntKnown
// (what the sheet showed; Null equal to Null), so another clerk's value is never overwritten unseen.
// Shows no message: the sheet words every outcome, naming the cell, once the clerk's typing is done. A
// failure gives the database's reason in strReason. With `unsettled`, a write whose outcome cannot be learned
// is kept there (GzkqUnknown); without it, it is a failure.
GzkqSave fnSaveGzkq(const QString& strField, double dblValue, QVariant& vntKnown, int intYear,
                    qint32 lngPeopleId, QString* strReason = nullptr,
                    Platform::UnsettledSave* unsettled = nullptr);

// Copies the previous month's salaries (NULL as 0) into strField for every valid person record of the
// period (periodCondition, on MIRTPEOPLE), inside the caller's transaction on conn, but only into a cell
// that still holds what the sheet showed: shown(PEOPLEID) gives that value, Null for a record the sheet did
// not read. Returns how many cells were kept because another clerk changed them; `done`, where given, hears
// of every record: the salary the copy carried and whether it was written. Throws Platform::DbError.
int fnCopyGzkqMonth(Platform::Connection& conn, const QString& strField, const QString& strPrevious,
                    int intYear, const QString& strPeriodCondition,
                    const std::function<QVariant(qint32)>& shown,
                    const std::function<void(qint32, double, bool)>& done = {});

} // namespace MirtManage
