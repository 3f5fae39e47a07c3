#include "NumericText.h"

#include "ui/Behaviours.h"
#include "ui/Keys.h"
#include "ui/LengthLimit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QResizeEvent>

namespace MirtNumberText {

namespace {
using Platform::classicKeyCode;
using Platform::classicShift;

constexpr int kNoLimit = 32767;

bool isAsciiDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The number a text starts with, kept as its digits so that no length or precision is lost.
struct LeadingNumber {
    bool negative = false;
    QString whole;    // without leading zeros
    QString fraction; // without trailing zeros
    bool found = false;
};

LeadingNumber leadingNumber(const QString& text) {
    LeadingNumber n;
    qsizetype i = 0;
    const qsizetype size = text.size();
    while (i < size && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    if (i < size && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        n.negative = text[i] == QLatin1Char('-');
        ++i;
    }
    const qsizetype wholeStart = i;
    while (i < size && isAsciiDigit(text[i]))
        ++i;
    n.whole = text.mid(wholeStart, i - wholeStart);
    if (i < size && text[i] == QLatin1Char('.')) {
        const qsizetype fractionStart = ++i;
        while (i < size && isAsciiDigit(text[i]))
            ++i;
        n.fraction = text.mid(fractionStart, i - fractionStart);
    }
    n.found = !n.whole.isEmpty() || !n.fraction.isEmpty();
    qsizetype zeros = 0;
    while (zeros < n.whole.size() && n.whole[zeros] == QLatin1Char('0'))
        ++zeros;
    n.whole.remove(0, zeros);
    while (!n.fraction.isEmpty() && n.fraction.back() == QLatin1Char('0'))
        n.fraction.chop(1);
    return n;
}

// The leading number written out with its decimals; zero (and no number) gives empty text.
QString integerStyleText(const QString& text) {
    const LeadingNumber n = leadingNumber(text);
    if (n.whole.isEmpty() && n.fraction.isEmpty()) return {};
    QString out = n.negative ? QStringLiteral("-") : QString();
    out += n.whole.isEmpty() ? QStringLiteral("0") : n.whole;
    if (!n.fraction.isEmpty()) out += QLatin1Char('.') + n.fraction;
    return out;
}

// The leading number rounded to a whole number, halves to the even neighbour; zero gives empty text.
QString wholeNumberText(const QString& text) {
    const LeadingNumber n = leadingNumber(text);
    QString whole = n.whole.isEmpty() ? QStringLiteral("0") : n.whole;
    bool up = false;
    if (!n.fraction.isEmpty()) {
        const QChar first = n.fraction[0];
        if (first > QLatin1Char('5'))
            up = true;
        else if (first == QLatin1Char('5'))
            up = n.fraction.size() > 1 || (whole.back().unicode() - '0') % 2 == 1; // trailing zeros are gone
    }
    if (up) {
        qsizetype i = whole.size() - 1;
        while (i >= 0 && whole[i] == QLatin1Char('9'))
            whole[i--] = QLatin1Char('0');
        if (i < 0)
            whole.prepend(QLatin1Char('1'));
        else
            whole[i] = QChar(whole[i].unicode() + 1);
    }
    if (whole == QLatin1String("0")) return {};
    return n.negative ? QLatin1Char('-') + whole : whole;
}

QString moneyStyleText(const QString& text) {
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0) return text + QStringLiteral(".00");
    if (text.size() - dot - 1 == 1) return text + QLatin1Char('0');
    return text;
}

// The character a key types, as a character code; -1 for keys that type none. Ctrl with a letter types a
// control character (Ctrl-C 3, Ctrl-V 22), so copy and paste keys meet the filter like any other character.
int keyAscii(const QKeyEvent* e) {
    const QString t = e->text();
    if (t.isEmpty()) return -1;
    int c = t.at(0).unicode();
    if ((e->modifiers() & Qt::ControlModifier) && !(e->modifiers() & Qt::AltModifier)) {
        if (c >= 'a' && c <= 'z')
            c -= 'a' - 1;
        else if (c >= '@' && c <= '_')
            c -= '@';
    }
    return c;
}

} // namespace

// The inner box: hands its keys to the control's filter and passes its events on.
class NumericBox : public QLineEdit {
public:
    explicit NumericBox(NumericTextBase* owner) : QLineEdit(owner), m_owner(owner) {}
    void baseKeyPress(QKeyEvent* e) { QLineEdit::keyPressEvent(e); }

protected:
    void keyPressEvent(QKeyEvent* e) override { m_owner->boxKeyPress(e); }
    void keyReleaseEvent(QKeyEvent* e) override {
        QLineEdit::keyReleaseEvent(e);
        m_owner->boxKeyRelease(e);
    }
    void focusInEvent(QFocusEvent* e) override {
        QLineEdit::focusInEvent(e);
        // The text box selects its text on entry (installSelectOnEntry); the value box never does, though the
        // line edit selects on Tab by itself (keepCursorOnEntry).
        if (m_owner->m_face == NumericTextBase::Face::Value && hasSelectedText()) deselect();
    }
    void mousePressEvent(QMouseEvent* e) override {
        m_afterDoubleClick = false;
        QLineEdit::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        QLineEdit::mouseReleaseEvent(e);
        // The release that ends a double click is not a click of its own.
        if (m_afterDoubleClick)
            m_afterDoubleClick = false;
        else if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            emit m_owner->Click();
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        QLineEdit::mouseDoubleClickEvent(e);
        if (e->button() == Qt::LeftButton) {
            m_afterDoubleClick = true;
            emit m_owner->DblClick();
        }
    }

private:
    NumericTextBase* m_owner;
    bool m_afterDoubleClick = false;
};

NumericTextBase::NumericTextBase(Face face, QWidget* parent)
    : QWidget(parent), m_face(face), m_box(new NumericBox(this)) {
    m_box->setObjectName(QStringLiteral("txtNumeric"));
    m_box->setMaxLength(m_maxLength);
    Platform::guardLength(m_box);
    // Composed input would bypass the key filter; a number box needs none.
    m_box->setAttribute(Qt::WA_InputMethodEnabled, false);
    m_box->setAcceptDrops(false);
    setFocusProxy(m_box);
    setFocusPolicy(m_box->focusPolicy());
    setSizePolicy(m_box->sizePolicy());
    connect(m_box, &QLineEdit::textChanged, this, &NumericTextBase::Change);
    resize(m_box->sizeHint());
}

QLineEdit* NumericTextBase::txtNumeric() const {
    return m_box;
}

QSize NumericTextBase::sizeHint() const {
    return m_box->sizeHint();
}

void NumericTextBase::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_box->setGeometry(0, 0, width(), height());
}

void NumericTextBase::setAppearance(TxtAppearance value) {
    m_appearance = value;
    m_box->setFrame(value != txtFlat);
}

void NumericTextBase::setMaxLength(int value) {
    if (value < 0) return;
    m_maxLength = value;
    applyMaxLength(int(m_box->text().size()));
}

// The limit holds the operator's typing; a longer value given by the program is shown whole.
void NumericTextBase::applyMaxLength(int textLength) {
    const int limit = m_maxLength == 0 ? kNoLimit : m_maxLength;
    m_box->setMaxLength(qMax(limit, textLength));
}

QFont NumericTextBase::Font() const {
    return m_box->font();
}

void NumericTextBase::setFont(const QFont& font) {
    QWidget::setFont(font);
    m_box->setFont(font);
}

void NumericTextBase::SetFocus() {
    m_box->setFocus(Qt::OtherFocusReason);
}

// A value the program shows while the operator is in the box (the last valid one, after the host refused
// what was typed) is selected whole, so that the next key replaces it rather than extends it.
void NumericTextBase::showValue(const QString& value) {
    const QString text = normalized(value);
    applyMaxLength(int(text.size()));
    m_box->setText(text);
    if (m_face == Face::Text && m_box->window()->focusWidget() == m_box) m_box->selectAll();
}

QString NumericTextBase::boxText() const {
    return m_box->text();
}

QString NumericTextBase::normalized(const QString& text) const {
    if (m_face == Face::Value) return m_contentStyle == txtInteger ? wholeNumberText(text) : QString();
    switch (m_contentStyle) {
    case txtInteger:
        return integerStyleText(text);
    case txtNumber:
        return text;
    case txtMoney:
        return moneyStyleText(text);
    }
    return {};
}

int NumericTextBase::filterKey(int key, bool* beep) const {
    *beep = false;
    if (key >= '0' && key <= '9') return key;
    if (m_face == Face::Value) {
        if (key == 8 || key == 13 || key == 9) {
            *beep = true;
            return key;
        }
        return 0;
    }
    const QString text = m_box->text();
    bool pass = false;
    if (key == '.')
        pass = m_contentStyle == txtInteger || !text.contains(QLatin1Char('.'));
    else if (key == 8 || key == 13)
        pass = true;
    else if (key == '-')
        pass = m_isFz && !text.contains(QLatin1Char('-'));
    if (pass) return key;
    *beep = true;
    return 0;
}

void NumericTextBase::boxKeyPress(QKeyEvent* e) {
    int code = classicKeyCode(e);
    int shift = classicShift(e->modifiers());
    const int codeGiven = code;
    emit KeyDown(code, shift);

    // Select-all types no character: the filter below, which refuses control characters, never sees it, or
    // a Backspace after it would take one character where the operator meant the whole text.
    if (code != 0 && e->matches(QKeySequence::SelectAll)) {
        m_box->selectAll();
        e->accept();
        return;
    }
    const int typed = keyAscii(e);
    if (typed < 0) {
        if (codeGiven != 0 && code == 0)
            e->accept(); // the host took the key
        else
            m_box->baseKeyPress(e);
        return;
    }

    bool beep = false;
    int key = filterKey(typed, &beep);
    if (beep) QApplication::beep();
    emit KeyPress(key);

    if (key == typed) {
        // A character the length limit would drop is refused aloud, as the filter's refusals are.
        if (key >= 32 && !m_box->hasSelectedText() && m_box->text().size() >= m_box->maxLength())
            QApplication::beep();
        m_box->baseKeyPress(e);
    } else if (key == 0) {
        e->ignore(); // a refused Enter or Escape still reaches the window
    } else {
        if (key == 8)
            m_box->backspace();
        else if (key >= 32)
            m_box->insert(QString(QChar(key)));
        e->accept();
    }
}

void NumericTextBase::boxKeyRelease(QKeyEvent* e) {
    if (e->isAutoRepeat()) return;
    emit KeyUp(classicKeyCode(e), classicShift(e->modifiers()));
}

NumericText::NumericText(QWidget* parent) : NumericTextBase(Face::Text, parent) {
    Platform::installSelectOnEntry();
}

QString NumericText::Text() const {
    return normalized(boxText());
}

void NumericText::setText(const QString& value) {
    showValue(value);
}

bool NumericText::Enabled() const {
    return txtNumeric()->isEnabled();
}

void NumericText::setEnabled(bool value) {
    txtNumeric()->setEnabled(value);
}

NumericValueText::NumericValueText(QWidget* parent) : NumericTextBase(Face::Value, parent) {
    Platform::keepCursorOnEntry(txtNumeric());
}

} // namespace MirtNumberText
