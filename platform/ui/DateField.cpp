#include "DateField.h"

#include <QCalendarWidget>
#include <QKeyEvent>

#include "Clock.h"

namespace Platform {

// The editor's lowest date stands for "empty" and shows as a blank; real dates start the day after.
QDate DateField::emptyMark() { return QDate(1752, 9, 14); }

DateField::DateField(QWidget* parent) : QDateEdit(parent) {
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setCalendarPopup(true);
    setMinimumDate(emptyMark());
    setMaximumDate(QDate(9999, 12, 31));
    setSpecialValueText(QStringLiteral(" "));
    setDate(emptyMark());
    connect(this, &QDateEdit::dateChanged, this, [this](const QDate&) { emit valueChanged(value()); });
}

QDate DateField::value() const { return isEmpty() ? QDate() : date(); }

void DateField::setValue(const QDate& d) { setDate(d.isValid() && d > emptyMark() ? d : emptyMark()); }

bool DateField::isEmpty() const { return date() <= emptyMark(); }

void DateField::clear() { setDate(emptyMark()); }

void DateField::keyPressEvent(QKeyEvent* event) {
    // Delete empties the field; typing into an empty field starts from today's date.
    if (event->key() == Qt::Key_Delete) {
        clear();
        return;
    }
    if (isEmpty() && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down || !event->text().isEmpty()) &&
        event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter && event->key() != Qt::Key_Tab &&
        event->key() != Qt::Key_Escape)
        setDate(Platform::today());
    QDateEdit::keyPressEvent(event);
}

void DateField::mousePressEvent(QMouseEvent* event) {
    QDateEdit::mousePressEvent(event);
    // The calendar of an empty field opens on this month, not on the empty mark's.
    if (isEmpty() && calendarWidget()) {
        const QDate today = Platform::today();
        calendarWidget()->setCurrentPage(today.year(), today.month());
    }
}

} // namespace Platform
