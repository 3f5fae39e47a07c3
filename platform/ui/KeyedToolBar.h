#pragma once
// A toolbar whose buttons are known by key. Each button has a key, a caption, a tag text and an
// optional drop-down menu whose entries have keys too; pressing a button or choosing a menu entry
// emits buttonClicked with that key. Buttons are QActions named by their key; separators are buttons
// with an empty key. Enabled and visible are set per button: isButtonVisible() is the button's own
// flag, whether or not the toolbar itself is shown.
#include "platform_export.h"

#include <QIcon>
#include <QToolBar>
#include <functional>

class QMenu;

namespace Platform {

class PLATFORM_EXPORT KeyedToolBar : public QToolBar {
    Q_OBJECT

public:
    explicit KeyedToolBar(QWidget* parent = nullptr);

    QAction* addButton(const QString& key, const QString& caption, const QIcon& icon = QIcon(),
                       const QString& toolTip = QString(), const QString& tag = QString());
    QAction* addSeparatorButton();
    // Adds an entry to the drop-down menu of the button `buttonKey` (the menu is made on first use).
    QAction* addMenuEntry(const QString& buttonKey, const QString& key, const QString& caption);

    // Buttons by position (separators included), from 0.
    int buttonCount() const;
    QAction* buttonAt(int index) const;
    QAction* button(const QString& key) const; // a button or a menu entry; nullptr when unknown
    QMenu* buttonMenu(const QString& key) const;

    static QString keyOf(const QAction* button);
    static QString captionOf(const QAction* button);
    static QString tagOf(const QAction* button);

    // Use these rather than the action's own setters: a hidden action reports itself disabled.
    void setButtonEnabled(const QString& key, bool enabled);
    bool isButtonEnabled(const QString& key) const;
    void setButtonVisible(const QString& key, bool visible);
    bool isButtonVisible(const QString& key) const;

    // A toolbar kept outside the inner window whose commands it carries (the main window's toolbar of one
    // list): its keys act only while that window is the active inner window.
    void setServedWindow(std::function<QWidget*()> served) { m_served = std::move(served); }
    bool servesAWindow() const { return bool(m_served); }
    QWidget* servedWindow() const { return m_served ? m_served() : nullptr; }
    // Asked with the button's key (a menu entry's button for an entry) before a press emits anything;
    // false drops the press.
    void setPressCheck(std::function<bool(const QString& key)> check) { m_pressCheck = std::move(check); }
    // Whether a press would run the button's command now: enabled, and its press check agrees. For
    // commands reached another way (a double click that edits).
    bool mayPress(const QString& key) const { return isButtonEnabled(key) && pressAllowed(key); }

signals:
    void buttonClicked(const QString& key);

private:
    bool pressAllowed(const QString& key) const { return !m_pressCheck || m_pressCheck(key); }
    QList<QAction*> m_buttons;
    std::function<QWidget*()> m_served;
    std::function<bool(const QString&)> m_pressCheck;
};

} // namespace Platform
