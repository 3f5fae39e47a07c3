#pragma once
// Date boxes shown as yyyy-MM-dd: DateEdit always holds a date, DateField can also stay empty.
#include "platform_export.h"

#include <QDate>
#include <QDateEdit>

namespace Platform {

// A date box typed as it is displayed. Digits typed anywhere in it start a new date, "yyyy-MM-dd" with or
// without the dashes; the date is taken as soon as its day has two digits, or when the typing ends (Tab,
// Enter, leaving the box, any other key). An impossible or incomplete date is refused with a message and the
// box keeps its last valid date; no other character is taken. A pasted date (Ctrl+V, Shift+Insert or the
// context menu) is taken the same way, as if typed whole. Tab leaves the box instead of moving between its
// parts. Up and Down step the part under the cursor as usual; the wheel never changes the date.
// editShownText() edits the shown date as text instead (a grid cell's double-click): Backspace, Delete,
// digits and dashes at the caret, Left, Right, Home and End move it; the whole text is judged as a date
// when the typing ends, as a typed one is.
class PLATFORM_EXPORT DateEdit : public QDateEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);

    void editShownText(int caret);
    // Ends the typing now: takes the date typed, or refuses it with a message. False when it was refused.
    bool commitTyping() { return finishTyping(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // The wheel never steps the date (a change may be written at once): it goes on to what holds the box.
    void wheelEvent(QWheelEvent* event) override;

    bool isTyping() const { return !m_typed.isEmpty() || m_inText; }
    // Drops what was typed and shows the date again.
    void cancelTyping();

private:
    // Ends the typing: takes the date typed, or refuses it with a message. False when it was refused.
    bool finishTyping();
    void showTyped();
    // Takes the clipboard's text as a date typed whole.
    void pasteDate();
    void refuse(const QString& shown);

    bool editInText(QKeyEvent* event);

    QString m_typed;       // the digits and dashes typed since the typing began
    bool m_inText = false; // editShownText: m_typed is the shown text, edited at the caret
};

// A date box that can also stay empty (a Null date column).
class PLATFORM_EXPORT DateField : public DateEdit {
    Q_OBJECT
public:
    explicit DateField(QWidget* parent = nullptr);

    // The date shown, or a null QDate while the field is empty.
    QDate value() const;
    // An invalid date empties the field.
    void setValue(const QDate& date);
    bool isEmpty() const;
    void clear() override;

signals:
    // Emitted for every change, a null date when the field was emptied.
    void valueChanged(const QDate& date);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    static QDate emptyMark();
};

// Turns the wheel off over a box whose change is written at once (a stepper, a list): turned over it, the
// wheel does nothing there, so a clerk who meant to scroll changes nothing.
PLATFORM_EXPORT void keepWheelOff(QWidget* box);

} // namespace Platform
