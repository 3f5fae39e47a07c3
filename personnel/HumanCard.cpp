/*
 * Implements an 18-box identity-number entry. CardRules holds each box's text and derives the
 * birth date, age, whole value and error state from it. HumanCard shows those texts in
 * one-character line edits and handles their keys in an event filter. Typed and pasted characters
 * pass CardRules::typedText and are written to a box with setText, and that box's textChanged
 * handler stores them in the rules. showBoxes writes the rules back into the boxes with m_showing
 * set, so those writes are not taken as typing.
 */
#include "personnel/HumanCard.h"
#include "ui/Behaviours.h"
#include "ui/Clock.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>

namespace MirtManage {

namespace {
// True only for one ASCII digit; an empty box, two characters or an "X" all fail.
bool isDigit(const QString& s) {
    return s.size() == 1 && s.at(0) >= QLatin1Char('0') && s.at(0) <= QLatin1Char('9');
}
// The numeric value of a box written as decimal: an empty box or a non-digit gives 0.
QString digitOf(const QString& s) {
    return isDigit(s) ? s : QStringLiteral("0");
}
} // namespace

// Example: '7' in any box gives "7"; 'x' in box 17 gives "X"; 'x' in box 16 gives empty, so the
// key is dropped.
QString CardRules::typedText(int i, QChar c) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return QString(c);
    if (i == kBoxes - 1 && (c == QLatin1Char('x') || c == QLatin1Char('X'))) return QStringLiteral("X");
    return QString();
}

// At the ends the focus stays put: Left in box 0 and Right in box 17 return i.
int CardRules::arrowTarget(int i, int key) {
    if ((key == Qt::Key_Left || key == Qt::Key_Up) && i >= 1) return i - 1;
    if ((key == Qt::Key_Right || key == Qt::Key_Down) && i < kBoxes - 1) return i + 1;
    return i;
}

// Box 17 alone being filled, as fnInitCard does with "0", already makes the card an 18-digit one.
bool CardRules::fifteen() const {
    return m_boxes[15].isEmpty() && m_boxes[16].isEmpty() && m_boxes[17].isEmpty();
}

void CardRules::dateParts(QString& year, QString& month, QString& day) const {
    // Joins boxes from..to inclusive and reads each empty or non-digit box as 0, so every part has
    // its full length.
    auto join = [this](int from, int to) {
        QString s;
        for (int i = from; i <= to; ++i)
            s += digitOf(m_boxes[size_t(i)]);
        return s;
    };
    // Example: boxes 6-11 "800115" on a 15-digit card give 1980, 01 and 15; boxes 6-13 "19800115"
    // on an 18-digit card give the same.
    if (fifteen()) {
        year = QStringLiteral("19") + join(6, 7);
        month = join(8, 9);
        day = join(10, 11);
    } else {
        year = join(6, 9);
        month = join(10, 11);
        day = join(12, 13);
    }
}

bool CardRules::repairsNeeded(const QString& year, const QString& month, const QString& day) {
    const int y = year.toInt(), m = month.toInt(), d = day.toInt();
    // toInt of "0000" is 0, so a year from empty boxes always fails; the day check stops at 31 and
    // leaves month lengths to QDate in IsError.
    return y < 1900 || y > 2500 || m < 1 || m > 12 || d < 1 || d > 31;
}

QString CardRules::fnGetDate() {
    m_flag = false;
    QString year, month, day;
    dateParts(year, month, day);
    // Each part is repaired on its own: year 0000, month 05 and day 40 come out as 1980-05-01.
    if (year.toInt() < 1900 || year.toInt() > 2500) year = QStringLiteral("1980");
    if (month.toInt() < 1 || month.toInt() > 12) month = QStringLiteral("01");
    if (day.toInt() < 1 || day.toInt() > 31) day = QStringLiteral("01");
    return year + QLatin1Char('-') + month + QLatin1Char('-') + day;
}

int CardRules::fnGetAge() {
    // A repaired date can still be no calendar date, such as 1980-02-30, which QDate rejects,
    // giving age 0.
    const QDate birth = QDate::fromString(fnGetDate(), QStringLiteral("yyyy-MM-dd"));
    if (!birth.isValid()) return 0;
    // Only the years are subtracted, so the age does not drop by one before this year's birthday.
    return Platform::today().year() - birth.year();
}

QString CardRules::fnGetCardValue() const {
    QString s;
    for (const QString& b : m_boxes)
        s += b;
    return s;
}

void CardRules::fnInitCard() {
    for (QString& b : m_boxes)
        b.clear();
    m_boxes[6] = QStringLiteral("1");
    m_boxes[7] = QStringLiteral("9");
    m_boxes[17] = QStringLiteral("0");
}

void CardRules::fnSetCard(const QString& text) {
    // Copies at most 18 characters from box 0 on; boxes past the end of a shorter text keep what
    // they held.
    for (int i = 0; i < text.size() && i < kBoxes; ++i)
        m_boxes[size_t(i)] = text.at(i);
}

bool CardRules::IsError() const {
    // A flag raised by setIsError wins over the content until a key in a box or fnGetDate clears
    // it.
    if (m_flag) return true;
    // Boxes 0-14 must hold digits on both lengths; the last three are checked only on an 18-digit
    // card.
    for (int i = 0; i <= 14; ++i)
        if (!isDigit(m_boxes[size_t(i)])) return true;
    if (!fifteen()) {
        if (!isDigit(m_boxes[15]) || !isDigit(m_boxes[16])) return true;
        if (!isDigit(m_boxes[17]) && m_boxes[17] != QLatin1String("X")) return true;
    }
    QString year, month, day;
    dateParts(year, month, day);
    if (repairsNeeded(year, month, day)) return true;
    // The ranges passed, so QDate decides month lengths and leap years, for example the 29th of
    // February only in a leap year.
    return !QDate(year.toInt(), month.toInt(), day.toInt()).isValid();
}

HumanCard::HumanCard(QWidget* parent) : QWidget(parent) {
    Picture1 = new QFrame(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(Picture1);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(0);
    QWidget* previous = nullptr;
    for (int i = 0; i < CardRules::kBoxes; ++i) {
        auto* box = new QLineEdit(Picture1);
        box->setObjectName(QStringLiteral("txtCard%1").arg(i));
        box->setMaxLength(1);
        // Pasting goes through the keys (fillFrom); a menu or a drop would cut the text to one character.
        box->setContextMenuPolicy(Qt::NoContextMenu);
        box->setAcceptDrops(false);
        box->setAlignment(Qt::AlignCenter);
        box->setFixedWidth(Platform::twips(195) + 6);
        // The card filters each box's events, so arrows, Enter, paste and typed characters are
        // handled before the line edit sees them.
        box->installEventFilter(this);
        connect(box, &QLineEdit::textChanged, this, [this, i](const QString& text) {
            // Skips the writes showBoxes makes; any other change, typed or pasted, is stored and
            // marks the card as changed since it was last read.
            if (m_showing) return;
            m_rules.setBox(i, text);
            m_typedSinceRead = true;
        });
        row->addWidget(box);
        if (previous) setTabOrder(previous, box);
        previous = box;
        txtCard[size_t(i)] = box;
    }
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Picture1);
    layout->addStretch();
    setFocusProxy(txtCard[0]);
    Platform::installSelectOnEntry();
    // A new box shows what the design shows: 1 and 9 in the year's first boxes.
    m_rules.setBox(6, QStringLiteral("1"));
    m_rules.setBox(7, QStringLiteral("9"));
    showBoxes();
}

void HumanCard::fnInitCard() {
    m_rules.fnInitCard();
    showBoxes();
}

void HumanCard::fnSetCard(const QString& text) {
    m_rules.fnSetCard(text);
    showBoxes();
}

void HumanCard::showBoxes() {
    m_typedSinceRead = false;
    // m_showing is set for exactly this loop, so the textChanged of each setText is ignored.
    m_showing = true;
    for (int i = 0; i < CardRules::kBoxes; ++i)
        txtCard[size_t(i)]->setText(m_rules.box(i));
    m_showing = false;
}

// A character typed into box i: whether the box took it.
bool HumanCard::typeInto(int i, QChar c) {
    const QString taken = CardRules::typedText(i, c);
    if (taken.isEmpty()) return false;
    // setText emits textChanged, whose handler stores the text in the rules.
    txtCard[size_t(i)]->setText(taken);
    return true;
}

// Pasted text: its characters as if typed one by one from box i on.
void HumanCard::fillFrom(int i, const QString& text) {
    for (const QChar c : text)
        if (typeInto(i, c)) i = CardRules::nextAfterTyping(i);
    txtCard[size_t(i)]->setFocus(Qt::OtherFocusReason);
}

int HumanCard::boxIndex(QObject* o) const {
    for (int i = 0; i < CardRules::kBoxes; ++i)
        if (txtCard[size_t(i)] == o) return i;
    return -1;
}

bool HumanCard::eventFilter(QObject* watched, QEvent* event) {
    const int i = boxIndex(watched);
    if (i < 0) return QWidget::eventFilter(watched, event);
    // Entering a box selects its digit (installSelectOnEntry), so the next digit replaces it.
    if (event->type() == QEvent::FocusOut) {
        auto* fe = static_cast<QFocusEvent*>(event);
        QWidget* now = QApplication::focusWidget();
        // LostFocus fires only when the focus goes to a widget outside this card, not when it
        // moves between boxes or the window or a popup takes it.
        if (fe->reason() != Qt::ActiveWindowFocusReason && fe->reason() != Qt::PopupFocusReason &&
            (!now || !isAncestorOf(now)))
            emit LostFocus();
    } else if (event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        const int key = ke->key();
        bool handled = true;
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            emit EnterKey();
        } else if (key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down) {
            txtCard[size_t(CardRules::arrowTarget(i, key))]->setFocus(Qt::OtherFocusReason);
        } else if (ke->matches(QKeySequence::Paste)) {
            fillFrom(i, QGuiApplication::clipboard()->text());
        } else if (key == Qt::Key_Backspace) {
            // discarded, as every character but a digit
        } else if (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) {
            handled = false; // shortcuts work as usual
        } else if (!ke->text().isEmpty() && ke->text().at(0).isPrint()) {
            // A rejected character is still swallowed, with handled true, so the line edit never
            // inserts it.
            if (typeInto(i, ke->text().at(0)))
                txtCard[size_t(CardRules::nextAfterTyping(i))]->setFocus(Qt::OtherFocusReason);
        } else {
            handled = false;
        }
        // Runs for every key press, handled or not, so any key clears the host's error flag.
        m_rules.keyDone();
        // Unhandled keys, such as shortcuts and non-printing keys, reach the line edit through the
        // base filter.
        if (handled) return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace MirtManage
