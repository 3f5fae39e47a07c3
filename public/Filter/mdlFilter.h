#pragma once
// The library's shared state, the field-entry routines, the recordset opener of the dialog and its
// code combos, and the building of the condition text from the dialog's rows.
//
// A field entry is a column name, optionally followed by a bracket list: NAME[CODES|t] offers the
// names of code type t, NAME[TABLE|fill|key] the rows of another table.
#include "filter_export.h"

#include "data/Connection.h"
#include "data/Recordset.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace MirtFilter {

// What InitFilter keeps for the dialog. One set for the user-interface thread, shared by every clsdll.
struct MIRTFILTER_EXPORT FilterState {
    QStringList captions;
    QStringList specs;
    QStringList types;                    // "0" text, "1" number, "2" date
    Platform::Connection* conn = nullptr; // the caller's; never owned
    QString dbType = QStringLiteral("MSSQL");
    int modalityTypeCode = 0;
    bool confirmed = false;
    QString result;
};

MIRTFILTER_EXPORT FilterState& g_filterState();

// The text before the first "["; the whole entry when it has none.
MIRTFILTER_EXPORT QString g_fnGetRealFieldName(const QString& strFieldName);
// Element intElement of the bracket list (the text between the first "[" and the entry's last character,
// split at "|"); empty text when the entry has no "[" or the list has no such element.
MIRTFILTER_EXPORT QString g_fnGetRelaTableValue(const QString& strFieldName, int intElement);
MIRTFILTER_EXPORT bool g_fnIsRelaTable(const QString& strFieldName);
MIRTFILTER_EXPORT bool g_fnIsFromCODES(const QString& strFieldName);
// Runs a statement on the library's connection: 0, or the error number of the failure, whose description
// goes to `reason` where given. Shows nothing.
MIRTFILTER_EXPORT int g_fnGetRecordset(const QString& strSql, Platform::Recordset& rsResult,
                                       QString* reason = nullptr);

// Operator captions in the order the dialog offers them, and their symbols.
MIRTFILTER_EXPORT const QStringList& fnOperatorCaptions();
MIRTFILTER_EXPORT QString fnOperatorSymbol(int index);
// Index 0 to 5 of an operator caption (exact comparison); 0 for any other text.
MIRTFILTER_EXPORT int fnGetOperator(const QString& strCaption);
// The link captions the dialog offers: empty, "与", "或者".
MIRTFILTER_EXPORT const QStringList& fnLinkCaptions();

// One row of the dialog's grid, as its four cells read.
struct FilterRow {
    QString field; // caption
    QString op;    // operator caption
    QString value;
    QString link; // link caption to the next row
};

// The key a bracketed field's value stands for; a null QVariant when there is none. `row` is the 0-based
// index into the rows handed to fnBuildCondition, `field` the index of the field in the lists.
using KeyResolver = std::function<QVariant(int row, int field, const QString& value)>;

// The condition text of the rows, without WHERE; building stops at the first row whose field is empty.
// Every value becomes a literal that no typed text can break out of.
MIRTFILTER_EXPORT QString fnBuildCondition(const FilterState& fields, const QList<FilterRow>& rows,
                                           const KeyResolver& resolveKey);

// How the dialog writes a date into its value cell.
MIRTFILTER_EXPORT QString fnDateText(const QDate& date);

} // namespace MirtFilter
