#include "shell/mdlPublicFunction.h"
#include "shell/mdlDefineValue.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <charconv>

namespace MirtManage {

// Only blanks are cut, as the operator typed them; other white space belongs to the text.
QString fnTrimBlanks(const QString& text) {
    qsizetype first = 0, last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

QString fnCutText(const QString& text, int limit) {
    const QList<uint> chars = fnTrimBlanks(text).toUcs4();
    if (chars.size() <= limit) return QString();
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), limit);
}

QVariant fnExchangeNull(const QVariant& value, const QVariant& defaultValue) {
    return value.isNull() ? defaultValue : value;
}

QString fnSqlStr(const QString& text) {
    QString body = fnTrimBlanks(text);
    // Doubling the apostrophe keeps any text a single literal on both engines.
    body.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + body + QLatin1Char('\'');
}

QString fnFormatDate(const QDate& date) {
    if (!date.isValid()) return QString();
    return QStringLiteral("%1-%2-%3")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

void fnEnterToTab(int keyCode) {
    if (keyCode != 13) return;
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    QWidget* window = QApplication::activeWindow();
    if (!window) return;
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    QCoreApplication::sendEvent(target, &press);
    // The focus has moved; the release goes where a real one would.
    QWidget* now = window->focusWidget() ? window->focusWidget() : window;
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    QCoreApplication::sendEvent(now, &release);
}

QString fnSpaceOut(const QString& text) {
    QString out;
    out.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        out += text.at(i);
        // A character outside the basic plane is two code units; keep them together.
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            out += text.at(++i);
        out += QLatin1Char(' ');
    }
    return out;
}

QString fnZeroToEmpty(float value) {
    if (value == 0) return QString();
    // The shortest text of the single-precision value: 1.1f gives "1.1", not its double expansion.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return QString::fromLatin1(buf, qsizetype(res.ptr - buf));
}

int fnZeroToOne(int value) {
    return value == 0 ? 1 : value;
}

QString fnBlankIfEmpty(const QString& text) {
    if (!text.isEmpty()) return text;
    // An empty text, not a null one: bound, a null string would store Null.
    return intDbType == 0 ? QStringLiteral(" ") : QStringLiteral("");
}

void inform(const QString& text, int icon, const QString& title) {
    Platform::msgBox(text, Platform::MsgOkOnly, icon, title);
}

bool ask(const QString& text) {
    return Platform::msgBox(text, Platform::MsgYesNo, Platform::MsgQuestion, kMsgTitle) == Platform::MsgYes;
}

int numberOf(const QString& text) {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

} // namespace MirtManage
