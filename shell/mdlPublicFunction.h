#pragma once
// Small helpers for building SQL text, for input handling and for the system's messages.
#include "ui/MsgBox.h"

#include <QDate>
#include <QString>
#include <QVariant>

namespace MirtManage {

// The value itself unless it is Null; for Null the default ("" when none is given).
QVariant fnExchangeNull(const QVariant& value, const QVariant& defaultValue = QString());

// The text without the blanks before and after it (other white space stays).
QString fnTrimBlanks(const QString& text);

// For a text whose trimmed form is longer than `limit` characters: the first `limit` of them; else a null
// text. Counted in characters, so a cut never splits one.
QString fnCutText(const QString& text, int limit);

// A text literal: the text without leading and trailing spaces, apostrophes doubled, between apostrophes.
QString fnSqlStr(const QString& text);

// yyyy-mm-dd, the year as its plain number ("" for an invalid date).
QString fnFormatDate(const QDate& date);

// For 13 (Enter) moves the focus to the next control of the active window, as a Tab keystroke would.
void fnEnterToTab(int keyCode);

// One blank after every character: "ABC" gives "A B C ".
QString fnSpaceOut(const QString& text);

// "" for 0, else the number as text.
QString fnZeroToEmpty(float value);

// 1 for 0, else the number.
int fnZeroToOne(int value);

// The text itself unless empty; for an empty text " " on the SQLite database (intDbType 0), else "".
QString fnBlankIfEmpty(const QString& text);

// The title of the system's messages and questions: the platform's one constant.
using Platform::kMsgTitle;

// A message with an OK button, titled "提示信息" unless another title is given.
void inform(const QString& text, int icon = Platform::MsgInformation, const QString& title = kMsgTitle);

// A question with Yes and No, titled "提示信息"; true for Yes.
bool ask(const QString& text);

// A whole number typed as text, blanks around it allowed; 0 for anything else.
int numberOf(const QString& text);

} // namespace MirtManage
