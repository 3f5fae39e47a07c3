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

// The shortest decimal text that reads back as the same number: 1.5 -> "1.5", 3 -> "3", 0.1 -> "0.1".
PLATFORM_EXPORT QString numberText(double value);

// Whether a text reads as a calendar date: yyyy-M-d, yyyy/M/d or yyyy.M.d, or yyyyMMdd.
PLATFORM_EXPORT bool isDate(const QString& text);
PLATFORM_EXPORT QDate parseDate(const QString& text); // invalid when isDate() is false

} // namespace Platform
