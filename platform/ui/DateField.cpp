#include "DateField.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QStringList>
#include <QWheelEvent>
#include <optional>

#include "Behaviours.h"
#include "Clock.h"
#include "MsgBox.h"

namespace Platform {

namespace {

// Year, month and day as far as they were typed. A part ends at its full length (four digits for the
// year, two for the month and day) or at a dash; a dash right after a full part is that same separator.
struct TypedDate {
    QStringList parts{QString()};
    bool open = true;         // the last part takes more digits
    bool dashAllowed = false; // the last part ended by its length

    bool complete() const { return parts.size() == 3 && parts[2].size() == 2; }
    QString shown() const {
        return parts.join(QLatin1Char('-')) + (!open && parts.size() < 3 ? QStringLiteral("-") : QString());
    }
    QDate date() const {
        if (parts.size() != 3 || parts[0].size() != 4 || parts[1].isEmpty() || parts[2].isEmpty()) return {};
        return QDate(parts[0].toInt(), parts[1].toInt(), parts[2].toInt());
    }
};

// nullopt when the characters cannot begin a date.
std::optional<TypedDate> readTyped(const QString& typed) {
    static const int full[] = {4, 2, 2};
    TypedDate t;
    for (QChar c : typed) {
        if (c == QLatin1Char('-')) {
            if (t.open) {
                if (t.parts.last().isEmpty() || t.parts.size() == 3) return std::nullopt;
                t.open = false;
            } else if (!t.dashAllowed || t.parts.size() == 3) {
                return std::nullopt;
            }
            t.dashAllowed = false;
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            if (!t.open) {
                if (t.parts.size() == 3) return std::nullopt;
                t.parts << QString();
                t.open = true;
            }
            t.parts.last() += c;
            if (t.parts.last().size() == full[t.parts.size() - 1]) {
                t.open = false;
                t.dashAllowed = true;
            }
        } else {
            return std::nullopt;
        }
    }
    return t;
}

} // namespace

DateEdit::DateEdit(QWidget* parent) : QDateEdit(parent) {
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setCalendarPopup(true);
    // The date changes when a typed date is complete, never on the way to it.
    setKeyboardTracking(false);
}

namespace {
class WheelOff : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::Wheel; }
};
} // namespace

void keepWheelOff(QWidget* box) {
    static WheelOff* filter = new WheelOff;
    box->installEventFilter(filter);
    for (QWidget* part : box->findChildren<QWidget*>())
        part->installEventFilter(filter);
}

void DateEdit::wheelEvent(QWheelEvent* event) {
    event->ignore();
}

void DateEdit::showTyped() {
    lineEdit()->setText(readTyped(m_typed)->shown());
    lineEdit()->setCursorPosition(int(lineEdit()->text().size()));
}

void DateEdit::cancelTyping() {
    m_typed.clear();
    m_inText = false;
    setDate(date()); // shows the date again; it has not changed, so nothing is emitted
}

bool DateEdit::finishTyping() {
    if (!isTyping()) return true;
    const bool inText = std::exchange(m_inText, false);
    const std::optional<TypedDate> read = readTyped(m_typed);
    const QString shown = read ? read->shown() : m_typed;
    const QDate typed = read ? read->date() : QDate();
    m_typed.clear();
    if (inText && shown.isEmpty()) { // everything taken away: the date stays as it was
        setDate(date());
        return true;
    }
    // The lowest date of a box with a text for it stands for "empty": a typed date is above it.
    const bool inRange = typed.isValid() && typed <= maximumDate() &&
                         (typed > minimumDate() || (typed == minimumDate() && specialValueText().isEmpty()));
    if (inRange) {
        setDate(typed);
        return true;
    }
    refuse(shown);
    return false;
}

// The last valid date shows again selected whole, as the next key typed starts a new date.
void DateEdit::refuse(const QString& shown) {
    setDate(date());
    selectAll();
    QPointer<DateEdit> self(this);
    msgBox(QStringLiteral("日期输入有误：") + shown, MsgOkOnly, MsgExclamation, kMsgTitle);
    if (self) selectAll();
}

void DateEdit::pasteDate() {
    const QString text = QGuiApplication::clipboard()->text().trimmed();
    if (text.isEmpty()) return;
    m_typed.clear();
    m_inText = false;
    if (!readTyped(text)) {
        // Not a date at all: said so, with no more of the text than a date's length.
        refuse(text.size() > 12 ? text.left(12) + QStringLiteral("…") : text);
        return;
    }
    m_typed = text;
    finishTyping();
}

void DateEdit::contextMenuEvent(QContextMenuEvent* event) {
    // The line's own menu, with its paste taking the date as typed; the line would refuse a date without
    // dashes and half take an impossible one.
    popupWithOwnPaste(lineEdit()->createStandardContextMenu(), event, this, [this] { pasteDate(); });
}

void DateEdit::editShownText(int caret) {
    m_typed = lineEdit()->text();
    m_inText = true;
    lineEdit()->deselect();
    lineEdit()->setCursorPosition(qBound(0, caret, int(m_typed.size())));
}

// A key while the shown date is edited as text; false for a key that ends the editing.
bool DateEdit::editInText(QKeyEvent* event) {
    QLineEdit* box = lineEdit();
    int caret = box->hasSelectedText() ? box->selectionStart() : box->cursorPosition();
    if (box->hasSelectedText()) {
        m_typed.remove(caret, box->selectedText().size());
        box->deselect();
    }
    const QString text = event->text();
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    switch (event->key()) {
    case Qt::Key_Backspace:
        if (caret > 0) m_typed.remove(--caret, 1);
        break;
    case Qt::Key_Delete:
        m_typed.remove(caret, 1);
        break;
    case Qt::Key_Left:
        caret = qMax(0, caret - 1);
        break;
    case Qt::Key_Right:
        caret = qMin(int(m_typed.size()), caret + 1);
        break;
    case Qt::Key_Home:
        caret = 0;
        break;
    case Qt::Key_End:
        caret = int(m_typed.size());
        break;
    default:
        if (!plain || text.size() != 1 || !text.at(0).isPrint()) return false;
        if (text.at(0).isDigit() || text.at(0) == QLatin1Char('-'))
            m_typed.insert(caret++, text);
        else
            QApplication::beep();
    }
    box->setText(m_typed);
    box->setCursorPosition(caret);
    return true;
}

void DateEdit::keyPressEvent(QKeyEvent* event) {
    if (m_inText && !event->matches(QKeySequence::Paste)) {
        if (event->key() == Qt::Key_Escape) {
            cancelTyping();
            event->accept();
            return;
        }
        if (editInText(event)) {
            event->accept();
            return;
        }
        if (!finishTyping()) {
            event->accept();
            return;
        }
        QDateEdit::keyPressEvent(event);
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        pasteDate();
        event->accept();
        return;
    }
    const QString text = event->text();
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (plain && text.size() == 1 && text.at(0).isPrint()) {
        // Every character typed goes to the date being typed, wherever the cursor stands.
        const QString next = m_typed + text;
        const std::optional<TypedDate> t = readTyped(next);
        if (!t) {
            QApplication::beep();
        } else {
            m_typed = next;
            if (t->complete())
                finishTyping();
            else
                showTyped();
        }
        event->accept();
        return;
    }
    if (isTyping()) {
        switch (event->key()) {
        case Qt::Key_Backspace:
            m_typed.chop(1);
            if (isTyping())
                showTyped();
            else
                cancelTyping();
            event->accept();
            return;
        case Qt::Key_Escape:
            cancelTyping();
            event->accept();
            return;
        default:
            // Any other key ends the typing first; a refused date keeps the focus here.
            if (!finishTyping()) {
                event->accept();
                return;
            }
        }
    }
    QDateEdit::keyPressEvent(event);
}

void DateEdit::focusInEvent(QFocusEvent* event) {
    QDateEdit::focusInEvent(event);
    selectAll();
}

void DateEdit::focusOutEvent(QFocusEvent* event) {
    finishTyping();
    QDateEdit::focusOutEvent(event);
}

void DateEdit::mousePressEvent(QMouseEvent* event) {
    finishTyping();
    QDateEdit::mousePressEvent(event);
}

bool DateEdit::focusNextPrevChild(bool next) {
    if (!finishTyping()) return true;
    // Tab leaves the box: its parts are not stops of their own.
    return QWidget::focusNextPrevChild(next);
}

// The editor's lowest date stands for "empty" and shows as a blank; real dates start the day after.
QDate DateField::emptyMark() {
    return QDate(1752, 9, 14);
}

DateField::DateField(QWidget* parent) : DateEdit(parent) {
    setMinimumDate(emptyMark());
    setMaximumDate(QDate(9999, 12, 31));
    setSpecialValueText(QStringLiteral(" "));
    setDate(emptyMark());
    connect(this, &QDateEdit::dateChanged, this, [this](const QDate&) { emit valueChanged(value()); });
}

QDate DateField::value() const {
    return isEmpty() ? QDate() : date();
}

void DateField::setValue(const QDate& d) {
    setDate(d.isValid() && d > emptyMark() ? d : emptyMark());
}

bool DateField::isEmpty() const {
    return date() <= emptyMark();
}

void DateField::clear() {
    setDate(emptyMark());
}

void DateField::keyPressEvent(QKeyEvent* event) {
    // Delete empties the field; stepping an empty field starts from today's date.
    if (event->key() == Qt::Key_Delete) {
        if (isTyping()) cancelTyping();
        clear();
        return;
    }
    if (!isTyping() && isEmpty() && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down))
        setDate(Platform::today());
    DateEdit::keyPressEvent(event);
}

void DateField::mousePressEvent(QMouseEvent* event) {
    DateEdit::mousePressEvent(event);
    // The calendar of an empty field opens on this month, not on the empty mark's.
    if (isEmpty() && calendarWidget()) {
        const QDate today = Platform::today();
        calendarWidget()->setCurrentPage(today.year(), today.month());
    }
}

} // namespace Platform
