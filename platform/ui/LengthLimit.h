#pragma once
// Length limits of one-line boxes that never cut what the operator enters.
#include "platform_export.h"

#include <QString>

class QLineEdit;
class QPlainTextEdit;

namespace Platform {

// The longest password an operator may have, in every box where one is typed (setting it, changing it,
// logging in with it): a box that held fewer characters than another would store or check a different
// password from the one typed.
constexpr int kPasswordLength = 20;

// Limits `box` to `limit` characters. A character typed past the limit is not taken, with the message naming
// the limit (once until the box changes, a beep after that); a paste (Ctrl+V, Shift+Insert, the context menu,
// the middle button), a drop or a composed text that would not fit whole is refused with the message, and the
// box keeps its text. A composed text is judged by what the box would hold after it (it may replace the
// selection and text the input method names). A one-line box refuses, the same ways, any text holding a line
// break: it would hold a break it shows as a blank. The box never holds part of what was entered.
PLATFORM_EXPORT void limitLength(QLineEdit* box, int limit);

// The same guard for a box whose length limit is set, and changed, by its owner (QLineEdit::maxLength at
// the time of each input). Idempotent.
PLATFORM_EXPORT void guardLength(QLineEdit* box);

// The line-break rule alone, for a one-line box whose length its owner sees to: text holding a line break is
// refused whole, with a message. The window kit gives every one-line box the operator enters this rule.
PLATFORM_EXPORT void refuseLineBreaks(QLineEdit* box);

// The same for a text area of `limit` characters (line ends count one each).
PLATFORM_EXPORT void limitLength(QPlainTextEdit* box, int limit);

// The refusal's text for a box of `limit` characters.
PLATFORM_EXPORT QString tooLongMessage(int limit);
// The refusal's text for a line break entered into a one-line box.
PLATFORM_EXPORT QString lineBreakMessage();

} // namespace Platform
