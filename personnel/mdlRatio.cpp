/*
 * Turns the integer head counts into the ratio figures and message texts without floating point: a
 * share is multiplied up by 100 and a power of ten, divided with halves rounded to even, and
 * written back as shortest decimal text.
 */
#include "personnel/mdlRatio.h"

#include <QtGlobal>

namespace MirtManage {

namespace {

// num / den rounded to the nearest whole number, halves to even. den > 0.
qint64 divideHalfEven(qint64 num, qint64 den) {
    // The magnitude is rounded and the sign put back, so -5/2 gives -2 just as 5/2 gives 2.
    const bool negative = num < 0;
    const qint64 a = negative ? -num : num;
    qint64 q = a / den;
    const qint64 r = a % den;
    // Rounds up past the half, or on an exact half only when q is odd: 10000 over 800 (1 of 800 in
    // hundredths) gives q 12 and r 400, and since 2r equals den and 12 is even, 12 stays and is
    // shown as 0.12.
    if (2 * r > den || (2 * r == den && (q % 2) != 0)) ++q;
    return negative ? -q : q;
}

qint64 pow10(int decimals) {
    qint64 p = 1;
    for (int i = 0; i < decimals; ++i)
        p *= 10;
    return p;
}

// A scaled whole number (value * 10^decimals) as decimal text without trailing zeros.
QString scaledText(qint64 scaled, int decimals) {
    const bool negative = scaled < 0;
    const qint64 a = negative ? -scaled : scaled;
    const qint64 p = pow10(decimals);
    QString text = QString::number(a / p);
    // 3330 at 2 places gives 33 and the fraction 30, which is trimmed to 3 and shown as 33.3; a
    // whole result such as 5000 stays 50.
    if (decimals > 0 && a % p != 0) {
        QString fraction = QString::number(a % p).rightJustified(decimals, QLatin1Char('0'));
        while (fraction.endsWith(QLatin1Char('0')))
            fraction.chop(1);
        text += QLatin1Char('.') + fraction;
    }
    return negative && a != 0 ? QLatin1Char('-') + text : text;
}

// n / total * 100 scaled by 10^decimals and rounded; a total of 0 divides by 1.
qint64 scaledShare(qint64 n, qint64 total, int decimals) {
    return divideHalfEven(n * 100 * pow10(decimals), total == 0 ? 1 : total);
}

} // namespace

QString fnShareText(qint64 n, qint64 total, int decimals) {
    return scaledText(scaledShare(n, total, decimals), decimals);
}

RatioOutcome fnComputeRatio(const RatioCounts& counts, int ceiling) {
    RatioOutcome r;
    const qint64 total = counts.total == 0 ? 1 : counts.total;
    r.shareHundredths = scaledShare(counts.nonProduction, total, 2);
    r.strShare = scaledText(r.shareHundredths, 2);
    // The ceiling is a whole percent, so it is scaled to hundredths to be compared with the
    // rounded share: 35 becomes 3500, so 80 of 200 (4000) exceeds it and moves 500 × 200 / 10000 =
    // 10.
    const qint64 ceilingHundredths = qint64(ceiling) * 100;
    r.blnExceeded = r.shareHundredths > ceilingHundredths;
    // (share - ceiling) / 100 * total, with the share in hundredths: over 10000.
    if (r.blnExceeded) r.moved = divideHalfEven((r.shareHundredths - ceilingHundredths) * total, 10000);
    r.adjustedProduction = counts.production + r.moved;
    // The disabled share is taken of production after the move, so the reminder counts the moved
    // staff as production.
    r.strDisabledPercent = fnShareText(counts.disabled, r.adjustedProduction, 2);

    r.strReminder = QStringLiteral("提醒：公司现有残疾人员") + QString::number(counts.disabled) +
                    QStringLiteral("人，健康人员") + QString::number(counts.healthy) +
                    QStringLiteral("人，生产人员") + QString::number(r.adjustedProduction) +
                    QStringLiteral("人，残疾人员占生产人员的") + r.strDisabledPercent + QStringLiteral("%");
    if (r.blnExceeded)
        r.strWarning = QStringLiteral("注：按非生产人员占总职工的上限") + QString::number(ceiling) +
                       QStringLiteral("%计算，非生产人员将扣除") + QString::number(r.moved) +
                       QStringLiteral("人计入生产人员中，生产人员为") +
                       QString::number(r.adjustedProduction) + QStringLiteral("人");
    return r;
}

} // namespace MirtManage
