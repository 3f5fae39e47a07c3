#pragma once
#include "platform_export.h"
#include <QDate>
#include <QString>
#include <QVariant>

namespace Platform {

// The leading number of a text: leading blanks skipped, then an optional sign, digits,
// an optional fraction and exponent; no number gives 0 ("12abc" gives 12, "abc" 0).
PLATFORM_EXPORT double leadingNumber(const QString& text);

// Rounds to the nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
PLATFORM_EXPORT double roundHalfEven(double value);

// Rounds at the given number of decimals, halves to even, on the number's shortest decimal text
// (so 0.125 -> 0.12 and 2.675 -> 2.68 as written, not as the binary fraction happens to fall).
PLATFORM_EXPORT double roundHalfEven(double value, int decimals);

// The shortest decimal text that reads back as the same number: 1.5 -> "1.5", 3 -> "3", 0.1 -> "0.1".
PLATFORM_EXPORT QString numberText(double value);

// Money and shares as shown and printed: at most the given decimals (half to even), no trailing zeros,
// never exponent form: 1234567.891 -> "1234567.89", 3.5 -> "3.5", 12345678 -> "12345678".
PLATFORM_EXPORT QString amountText(double value, int decimals = 2);

// Whether a text reads as a calendar date: yyyy-M-d, yyyy/M/d or yyyy.M.d, or yyyyMMdd.
PLATFORM_EXPORT bool isDate(const QString& text);
PLATFORM_EXPORT QDate parseDate(const QString& text); // invalid when isDate() is false

} // namespace Platform
