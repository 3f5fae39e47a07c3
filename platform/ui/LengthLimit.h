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

// Limits `box` to `limit` characters. A character typed at the limit is not taken (with a beep); a paste
// (Ctrl+V, Shift+Insert, the context menu, the middle button), a drop or a composed text that would not fit
// whole is refused with a message naming the limit, and the box keeps its text. The box never holds part of
// what was entered.
PLATFORM_EXPORT void limitLength(QLineEdit* box, int limit);

// The same guard for a box whose length limit is set, and changed, by its owner (QLineEdit::maxLength at
// the time of each input). Idempotent.
PLATFORM_EXPORT void guardLength(QLineEdit* box);

// The same for a text area of `limit` characters (line ends count one each).
PLATFORM_EXPORT void limitLength(QPlainTextEdit* box, int limit);

// The refusal's text for a box of `limit` characters.
PLATFORM_EXPORT QString tooLongMessage(int limit);

} // namespace Platform
