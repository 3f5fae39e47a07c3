#include "Behaviours.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QKeyEvent>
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
} // namespace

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
