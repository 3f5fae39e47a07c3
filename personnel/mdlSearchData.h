#pragma once
// Lookups of one value of one person record, the owner test of the identity numbers and the date
// condition of the roster date query. The person lookups ignore YXX and RYZT: deleted, left and retired
// records are found as well.
#include <QDate>
#include <QString>

namespace MirtManage {

// First row (lowest ID) of MIRTPEOPLE whose strField (SFZH, CJZH or SGZH) equals strValue (untrimmed):
// its name and ID; no row gives "" and 0. A failed query shows "取姓名失败!" and leaves both as they
// were. The result is always empty.
QString fnSearchPeople(const QString& strField, const QString& strValue, QString& strName, qint32& lngId);

// XM of the person; "" for no row or Null. A failed query shows "取姓名失败!".
QString fnGetPeopleName(qint32 lngId);
// JCRQ of the person; a null date for no row or Null. A failed query shows "取进厂日期失败!".
QDate fnGetPeopleJcrq(qint32 lngId);
// RYLX of the person; -1 for no row or Null. A failed query shows "取人员类型失败!".
int fnGetPeopleRylx(qint32 lngId);
// JKCJ of the person; -1 for no row or Null. A failed query shows "取健康残疾失败!".
int fnGetPeopleJkcj(qint32 lngId);

// Number of active salary items (Null as 0). A failure reaches the caller as Platform::DbError.
int fnGetGzStructCount();

// Whether the number strValue of strField (SFZH, CJZH or SGZH) belongs to somebody else: any row, deleted
// and left ones included, whose ID is neither lngOwnId nor 0 and whose name is neither empty nor the
// trimmed strOwnName. strOwner gets that row's name (lowest ID), "" when the number is free; an empty or
// blank number is always free. A failed lookup shows "取姓名失败!" and gives false.
bool fnFindNumberOwner(const QString& strField, const QString& strValue, qint32 lngOwnId,
                       const QString& strOwnName, QString& strOwner);

// The people on the books in the period from dtStart to dtEnd: entered on or before its end and leaving
// after its start. "JCRQ<='2004-03-31' AND LCRQ>'2004-03-01'"; without both dates a condition nobody meets.
// Every list and sum over a period's people takes it, so the salary sheet and the headcounts agree.
QString fnOnBooksCondition(const QDate& dtStart, const QDate& dtEnd);

// The roster date query: which option of the window is chosen.
enum DateTotalOption { DateTotalNone = 0, DateTotalBefore = 1, DateTotalAfter = 2, DateTotalBeside = 3 };

// The condition appended to the list's query for TOTALTYPE intTotalType (0 contract end, 1 probation
// start, 2 and 3 leaving date): " AND HTJSRQ<= '2004-12-31'" and the like; "" with no option or an
// unknown type. "Beside" includes dtStart and excludes dtEnd.
QString fnDateTotalCondition(int intTotalType, int intOption, const QDate& dtBefore, const QDate& dtAfter,
                             const QDate& dtStart, const QDate& dtEnd);

} // namespace MirtManage
