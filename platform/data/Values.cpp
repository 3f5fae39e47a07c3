#include "Values.h"

#include <QRegularExpression>
#include <charconv>
#include <cmath>

namespace Platform {

double leadingNumber(const QString& text) {
    static const QRegularExpression re(QStringLiteral(R"(^[ \t]*([-+]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][-+]?[0-9]+)?))"));
    auto m = re.match(text);
    if (!m.hasMatch()) return 0;
    bool ok = false;
    double v = m.captured(1).toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

double roundHalfEven(double value) {
    if (!std::isfinite(value)) return value;
    double r = std::nearbyint(value); // the default rounding mode is to nearest, ties to even
    return r == 0 ? 0 : r;
}

QString numberText(double value) {
    if (!std::isfinite(value)) return QString::number(value);
    if (value == 0) return QStringLiteral("0");
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    QString s = QString::fromLatin1(buf, int(res.ptr - buf));
    // to_chars may choose exponent form for very large or small numbers; spell them out plainly.
    if (s.contains(QLatin1Char('e'))) {
        res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
        if (res.ec == std::errc()) s = QString::fromLatin1(buf, int(res.ptr - buf));
    }
    return s;
}

QDate parseDate(const QString& text) {
    static const QRegularExpression sep(QStringLiteral(R"(^\s*(\d{4})[-/.](\d{1,2})[-/.](\d{1,2})\s*$)"));
    static const QRegularExpression compact(QStringLiteral(R"(^\s*(\d{4})(\d{2})(\d{2})\s*$)"));
    auto m = sep.match(text);
    if (!m.hasMatch()) m = compact.match(text);
    if (!m.hasMatch()) return {};
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

bool isDate(const QString& text) { return parseDate(text).isValid(); }

} // namespace Platform
