#pragma once
// Data access on the shared connection. The routines return error numbers instead of showing
// messages, so that each caller words its own failure message.
#include "data/Connection.h"
#include "data/Recordset.h"

#include <QString>
#include <QVariant>

namespace MirtManage {

// Opens rs with strSql on cnnMain (closing it first when open). 0, or the error number with rs closed.
int fnGetRecordset(const QString& strSql, Platform::Recordset& rs);

// Executes strSql on cnnMain. 0, or the error number.
int fnExecuteSql(const QString& strSql);

// The largest value of strField in strTable plus 1; 1 for an empty table. Throws Platform::DbError.
qint32 fnGetMaxId(const QString& strTable, const QString& strField);
// The same, read on objConn: inside a writing transaction the key is read where the row goes in.
qint32 fnGetMaxId(const Platform::Connection& objConn, const QString& strTable, const QString& strField);

// Whether a row of strTable has strField equal to vntValue (and meets strCondition when given).
// With blnQuote the value is written as a quoted text literal, otherwise it must be a number.
// Errors show "查询内容错误！" and give false. objConn is accepted and not used.
bool fnIsValueExist(const QString& strField, const QVariant& vntValue, const QString& strTable,
                    const QString& strCondition = QString(), Platform::Connection* objConn = nullptr,
                    bool blnQuote = true);

// Copies the twelve accounting months of the template year 2003 to strYear (a four-digit year that has
// no months yet), all or nothing. 0 on success, else non-zero.
int fnCreateYearMonths(const QString& strYear);

// Creates the indexes of the personnel table that a database made by an older release lacks (entry and
// leaving date, department), the same as the schema's. Run after connecting; an index that exists is left
// alone and takes no lock. An index that cannot be made (a read-only file, a server account without the
// right) is left out: the program works without it, only slower.
void fnEnsureIndexes();

} // namespace MirtManage
