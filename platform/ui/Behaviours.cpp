#include "Behaviours.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QShortcut>
#include <QWidget>

namespace Platform {

namespace {
class EnterToTab : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier))
            return false;
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        // A date editor takes Tab for its own sections: its window moves the focus on instead.
        auto* date = qobject_cast<QDateTimeEdit*>(watched);
        QCoreApplication::sendEvent(date ? static_cast<QObject*>(date->window()) : watched, &tab);
        return true;
    }
};

bool isEnter(QEvent* event) {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
           !(key->modifiers() & ~Qt::KeypadModifier);
}

class EnterPresses : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!isEnter(event)) return false;
        if (auto* button = qobject_cast<QAbstractButton*>(watched); button && button->isEnabled())
            button->click();
        return true;
    }
};
class SelectOnEntry : public QObject {
public:
    explicit SelectOnEntry(QLineEdit* box) : QObject(box), m_box(box) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            // Coming back from a menu is not entering the box.
            if (reason == Qt::PopupFocusReason) return false;
            m_box->selectAll();
            m_clicked = reason == Qt::MouseFocusReason;
        } else if (event->type() == QEvent::MouseButtonRelease && m_clicked) {
            // The press that gave the focus has placed the cursor: the whole text is taken again.
            m_clicked = false;
            if (!m_box->hasSelectedText()) m_box->selectAll();
        }
        return false;
    }

private:
    QLineEdit* m_box;
    bool m_clicked = false;
};
} // namespace

void installSelectOnEntry(QLineEdit* box) {
    if (!box) return;
    auto* filter = new SelectOnEntry(box);
    box->installEventFilter(filter);
    // A combo's line edit gets its focus through the combo.
    if (QWidget* proxy = box->focusProxy()) proxy->installEventFilter(filter);
}

void selectWholeText(QWidget* editor) {
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(editor)) {
        spin->selectAll();
        return;
    }
    auto* box = qobject_cast<QLineEdit*>(editor);
    if (!box && editor) box = editor->findChild<QLineEdit*>();
    if (box) box->selectAll();
}

void installEnterPresses(const QList<QAbstractButton*>& buttons) {
    for (QAbstractButton* b : buttons)
        if (b) b->installEventFilter(new EnterPresses(b));
}

void installEnterToTab(QWidget* field) {
    if (!field) return;
    field->installEventFilter(new EnterToTab(field));
}

void installEnterToTab(const QList<QWidget*>& fields) {
    for (QWidget* f : fields)
        installEnterToTab(f);
}

void setCancelButton(QWidget* window, QAbstractButton* button) {
    auto* shortcut = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    shortcut->setContext(Qt::WindowShortcut);
    QPointer<QAbstractButton> target(button);
    QObject::connect(shortcut, &QShortcut::activated, window, [target] {
        if (target && target->isEnabled() && target->isVisible()) target->click();
    });
}

} // namespace Platform
