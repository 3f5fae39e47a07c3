/*
 * The toolbar's buttons are QActions found by a key stored on each, with top-level buttons and
 * separators kept in m_buttons in the order added and menu entries reached only through their
 * owner's menu. Pressing a button or choosing an entry first asks pressAllowed and only then emits
 * buttonClicked with the key. Enabled state is stored in a property beside the action's own flag,
 * so a hidden button still reports what was asked for.
 */
#include "KeyedToolBar.h"

#include "Behaviours.h"
#include "Forms.h"

#include <QMenu>
#include <QToolButton>

namespace Platform {

namespace {
// keyOf reads this property, not the object name; a separator gets an empty string here, and
// button() rejects an empty key, so a separator is never found by key.
const char* const keyProperty = "Key";
// Qt reports a hidden action as disabled; the toolbar keeps what was asked for.
const char* const enabledProperty = "ButtonEnabled";
} // namespace

KeyedToolBar::KeyedToolBar(QWidget* parent) : QToolBar(parent) {
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIconSize(QSize(24, 24));
    toggleViewAction()->setVisible(false);
    installMnemonics();
}

QAction* KeyedToolBar::addButton(const QString& key, const QString& caption, const QIcon& icon,
                                 const QString& toolTip, const QString& tag) {
    auto* action = new QAction(icon, caption, this);
    action->setObjectName(key);
    action->setProperty(keyProperty, key);
    setTag(action, tag);
    if (!toolTip.isEmpty()) action->setToolTip(toolTip);
    // The key is captured by value, so each button emits its own key, and the press check runs at
    // trigger time, so a check set after the button was added still applies.
    connect(action, &QAction::triggered, this, [this, key] {
        if (pressAllowed(key)) emit buttonClicked(key);
    });
    addAction(action);
    m_buttons << action;
    return action;
}

QAction* KeyedToolBar::addSeparatorButton() {
    QAction* separator = addSeparator();
    separator->setProperty(keyProperty, QString());
    m_buttons << separator;
    return separator;
}

QAction* KeyedToolBar::addMenuEntry(const QString& buttonKey, const QString& key, const QString& caption) {
    QAction* owner = button(buttonKey);
    if (!owner) return nullptr;
    QMenu* menu = owner->menu();
    if (!menu) {
        menu = new QMenu(this);
        owner->setMenu(menu);
        // The button itself still acts; only its arrow opens the menu.
        if (auto* tb = qobject_cast<QToolButton*>(widgetForAction(owner)))
            tb->setPopupMode(QToolButton::MenuButtonPopup);
    }
    QAction* entry = menu->addAction(caption);
    entry->setObjectName(key);
    entry->setProperty(keyProperty, key);
    // An entry is checked with its owning button's key but emits its own key: an entry "export"
    // under button "file" asks pressAllowed("file") and emits "export".
    connect(entry, &QAction::triggered, this, [this, buttonKey, key] {
        if (pressAllowed(buttonKey)) emit buttonClicked(key);
    });
    return entry;
}

int KeyedToolBar::buttonCount() const {
    return int(m_buttons.size());
}

QAction* KeyedToolBar::buttonAt(int index) const {
    // An index outside 0..buttonCount()-1 gives nullptr.
    return index >= 0 && index < m_buttons.size() ? m_buttons.at(index) : nullptr;
}

// Buttons are searched in the order added, each followed by its menu's entries, so with a repeated
// key the first match wins; entries' own submenus are not searched.
QAction* KeyedToolBar::button(const QString& key) const {
    if (key.isEmpty()) return nullptr;
    for (QAction* b : m_buttons) {
        if (keyOf(b) == key) return b;
        if (QMenu* menu = b->menu())
            for (QAction* entry : menu->actions())
                if (keyOf(entry) == key) return entry;
    }
    return nullptr;
}

QMenu* KeyedToolBar::buttonMenu(const QString& key) const {
    QAction* b = button(key);
    return b ? b->menu() : nullptr;
}

QString KeyedToolBar::keyOf(const QAction* button) {
    return button ? button->property(keyProperty).toString() : QString();
}

QString KeyedToolBar::captionOf(const QAction* button) {
    return button && !button->isSeparator() ? button->text() : QString();
}

QString KeyedToolBar::tagOf(const QAction* button) {
    return button ? tag(button) : QString();
}

void KeyedToolBar::setButtonEnabled(const QString& key, bool enabled) {
    if (QAction* b = button(key)) {
        // The asked value is stored before setEnabled, so isButtonEnabled can return it even while
        // the action is hidden and Qt reports it disabled.
        b->setProperty(enabledProperty, enabled);
        b->setEnabled(enabled);
    }
}

bool KeyedToolBar::isButtonEnabled(const QString& key) const {
    QAction* b = button(key);
    if (!b) return false;
    QVariant asked = b->property(enabledProperty);
    // A button never set through setButtonEnabled counts as enabled while hidden, and otherwise
    // reports the action's own flag.
    return asked.isValid() ? asked.toBool() : b->isEnabled() || !b->isVisible();
}

void KeyedToolBar::setButtonVisible(const QString& key, bool visible) {
    if (QAction* b = button(key)) b->setVisible(visible);
}

bool KeyedToolBar::isButtonVisible(const QString& key) const {
    QAction* b = button(key);
    return b && b->isVisible();
}

} // namespace Platform
