#pragma once
// Data access on the shared connection. The routines return error numbers instead of showing
// messages, so that each caller words its own failure message.
#include "data/Connection.h"
#include "data/DbError.h"
#include "data/DialogSave.h"
#include "data/LoadedRow.h"
#include "data/Recordset.h"
#include "data/UnsettledSave.h"
#include "ui/MsgBox.h"

#include <QString>
#include <QStringList>
#include <QVariant>

namespace MirtManage {

// Opens rs with strSql on cnnMain (closing it first when open). 0, or the error number with rs closed.
int fnGetRecordset(const QString& strSql, Platform::Recordset& rs);

// Executes strSql on cnnMain. 0, or the error number.
int fnExecuteSql(const QString& strSql);

// The next key of strTable: the largest strField (of the rows strCondition finds, with vntValues bound)
// plus 1; 1 when there is none. Only inside objConn's writing transaction, which from here on holds the
// table's keys until it ends (PostgreSQL: a lock keyed by the table; SQLite: the file's write lock, taken
// when the transaction began), so two clients adding at once never take the same key. Throws
// Platform::DbError.
qint32 fnGetMaxId(Platform::Connection& objConn, const QString& strTable, const QString& strField,
                  const QString& strCondition = QString(), const QVariantList& vntValues = {});

// Shows a failed write: the text with its reason (Platform::withReason), or, when the record was changed by
// another operator since it was loaded, that message alone (titled "提示信息").
void fnShowDbFailure(const QString& strText, const Platform::DbError& objError,
                     int intIcon = Platform::MsgExclamation, const QString& strTitle = Platform::kMsgTitle);

// The reason a write of a row a list showed is refused when the row is gone, or no longer in the state
// the list showed: another operator removed or changed it since the list was filled.
extern const QString kListRowChanged;

// Throws DbError(LoadedRow::Changed, strReason, kListRowChanged when empty) unless the write changed
// exactly one row: a write that matched none is a failure, never a success.
void fnExpectOne(int intAffected, const QString& strReason = QString());

// Settles a dialog's save of unknown outcome before its next press (Platform::DialogSave), its failure
// shown as the dialog shows its save's (fnShowDbFailure) while that cannot be learned yet (false). Stored,
// the row as that save left it is what the next press is judged against.
bool fnSettleDialogSave(Platform::DialogSave& objSave, Platform::LoadedRow& objLoaded,
                        const QString& strText = QStringLiteral("保存数据失败！"),
                        int intIcon = Platform::MsgExclamation,
                        const QString& strTitle = Platform::kMsgTitle);

// "Each of strColumns holds the value bound to its ?" (Null equal to Null), joined by AND, on the engine
// of intKind: added to a write that finds its row by a number, with the values the clerk saw of that row.
// Numbers are handed out as the largest plus one, so a row deleted elsewhere may give its number to a new
// one; the write then matches no row and fnExpectOne refuses it. Column names are the caller's own.
QString fnSameAsShown(int intKind, const QStringList& strColumns);

// Whether a row of strTable has strField equal to vntValue (and meets strCondition when given).
// With blnQuote the value is written as a quoted text literal, otherwise it must be a number.
// Errors show "查询内容错误！" and give false. objConn is accepted and not used.
bool fnIsValueExist(const QString& strField, const QVariant& vntValue, const QString& strTable,
                    const QString& strCondition = QString(), Platform::Connection* objConn = nullptr,
                    bool blnQuote = true);

// Copies the twelve accounting months of the template year 2003 to strYear (a four-digit year that has
// no months yet), all or nothing. 0 on success, else non-zero.
int fnCreateYearMonths(const QString& strYear);

// Creates the index of the personnel table that a database made by an older release lacks (department),
// the same as the schema's. Run after connecting; an index that exists is left
// alone and takes no lock. An index that cannot be made (a read-only file, a server account without the
// right) is left out: the program works without it, only slower.
void fnEnsureIndexes();

// strColumn as an ORDER BY key on cnnMain's engine, Null below every value as SQLite orders it (first
// ascending, last descending), so a list comes out alike on both engines. strColumn is the caller's own
// column name, never input.
QString fnOrderKey(const QString& strColumn, bool blnDescending = false);

} // namespace MirtManage
