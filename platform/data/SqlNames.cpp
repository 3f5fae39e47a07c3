/*
 * Decides whether a text may be joined into a statement as a name by checking each dot-separated
 * part character by character. Only an unqualified name or one qualified pair is accepted.
 */
#include "SqlNames.h"

namespace Platform {

namespace {
bool isPlainPart(QStringView part) {
    if (part.isEmpty() || part.size() > 63) return false; // 63: the longest name PostgreSQL keeps
    for (qsizetype i = 0; i < part.size(); ++i) {
        const char16_t c = part[i].unicode();
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        // A digit passes only after the first character: "a1" is accepted and "1a" is not.
        if (!letter && !(digit && i > 0)) return false;
    }
    return true;
}
} // namespace

bool isPlainName(const QString& text, bool allowQualified) {
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    // Only the first dot splits the text, so "a.b.c" fails because its second part "b.c" contains
    // a dot.
    if (dot < 0) return isPlainPart(text);
    if (!allowQualified) return false;
    return isPlainPart(QStringView(text).left(dot)) && isPlainPart(QStringView(text).mid(dot + 1));
}

} // namespace Platform
