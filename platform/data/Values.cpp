/*
 * Converts between numbers, dates and their text for display. It reads the leading number of a
 * string, rounds half to even (to integers, or at a decimal place using the number's shortest
 * decimal spelling) and prints numbers without exponent form. amountText joins the decimal
 * rounding to numberText, which the decimal rounding also uses to get its digits.
 */
#include "Values.h"

#include <QRegularExpression>
#include <charconv>
#include <cmath>

namespace Platform {

double leadingNumber(const QString& text) {
    // The capture starts after leading spaces and tabs, so "  -1.5e3x" gives "-1.5e3", which is
    // -1500; "12." and ".5" also count as numbers.
    static const QRegularExpression re(
        QStringLiteral(R"(^[ \t]*([-+]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][-+]?[0-9]+)?))"));
    auto m = re.match(text);
    if (!m.hasMatch()) return 0;
    bool ok = false;
    double v = m.captured(1).toDouble(&ok);
    // A number that fails to convert or overflows to infinity gives 0, the same as a text with no
    // number.
    return ok && std::isfinite(v) ? v : 0;
}

double roundHalfEven(double value) {
    if (!std::isfinite(value)) return value;
    double r = std::nearbyint(value); // the default rounding mode is to nearest, ties to even
    // Turns -0, as from rounding -0.4, into +0.
    return r == 0 ? 0 : r;
}

QString numberText(double value) {
    if (!std::isfinite(value)) return QString::number(value);
    // This also catches -0, so it never prints as "-0".
    if (value == 0) return QStringLiteral("0");
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    QString s = QString::fromLatin1(buf, int(res.ptr - buf));
    // to_chars may choose exponent form for very large or small numbers; spell them out plainly.
    if (s.contains(QLatin1Char('e'))) {
        // Fixed form with no precision is still the shortest text that reads back, so 1e20 becomes
        // "100000000000000000000". If that does not fit the 64-byte buffer, the exponent text is
        // kept.
        res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
        if (res.ec == std::errc()) s = QString::fromLatin1(buf, int(res.ptr - buf));
    }
    return s;
}

double roundHalfEven(double value, int decimals) {
    if (!std::isfinite(value) || decimals < 0) return value;
    QString s = numberText(std::fabs(value));
    if (s.contains(QLatin1Char('e')) || s.contains(QLatin1Char('n')) || s.contains(QLatin1Char('i')))
        return value;
    int dot = int(s.indexOf(QLatin1Char('.')));
    // Nothing to round when the text is an integer or already has at most `decimals` fraction
    // digits.
    if (dot < 0 || s.size() - dot - 1 <= decimals) return value;
    // Decimal rounding on the digit string: no binary fraction enters the decision.
    QString digits = s.left(dot) + s.mid(dot + 1, decimals);
    // The rest is never empty here. For 2.675 at 2 decimals, digits is "267" and rest is "5".
    QString rest = s.mid(dot + 1 + decimals);
    bool up = false;
    if (rest[0] > QLatin1Char('5'))
        up = true;
    else if (rest[0] == QLatin1Char('5')) {
        bool beyond = false;
        for (int i = 1; i < rest.size(); ++i)
            if (rest[i] != QLatin1Char('0')) beyond = true;
        // An exact half rounds up only when the kept last digit is odd. "267" with "5" becomes
        // "268" (2.68), while 0.125 gives "012" with "5" and stays 0.12.
        up = beyond || (digits.back().digitValue() % 2 == 1);
    }
    if (up) {
        int i = int(digits.size()) - 1;
        // The carry runs through trailing nines, so "0999" becomes "1000"; if every digit is a
        // nine, a leading 1 is added.
        while (i >= 0 && digits[i] == QLatin1Char('9'))
            digits[i--] = QLatin1Char('0');
        if (i < 0)
            digits.prepend(QLatin1Char('1'));
        else
            digits[i] = QChar(digits[i].unicode() + 1);
    }
    if (decimals > 0) digits.insert(digits.size() - decimals, QLatin1Char('.'));
    double r = digits.toDouble();
    if (value < 0) r = -r;
    return r == 0 ? 0 : r;
}

QString amountText(double value, int decimals) {
    return numberText(roundHalfEven(value, decimals));
}

QDate parseDate(const QString& text) {
    static const QRegularExpression sep(QStringLiteral(R"(^\s*(\d{4})[-/.](\d{1,2})[-/.](\d{1,2})\s*$)"));
    static const QRegularExpression compact(QStringLiteral(R"(^\s*(\d{4})(\d{2})(\d{2})\s*$)"));
    auto m = sep.match(text);
    if (!m.hasMatch()) m = compact.match(text);
    if (!m.hasMatch()) return {};
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

bool isDate(const QString& text) {
    return parseDate(text).isValid();
}

} // namespace Platform
