#include "Behaviours.h"

#include "KeyedToolBar.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QShortcut>
#include <QTextEdit>
#include <QWidget>

namespace Platform {

namespace {
// A box whose text entering it leaves unselected.
constexpr char kKeepsCursor[] = "mirtKeepsCursorOnEntry";
// How often a window has been activated since it was shown.
constexpr char kActivations[] = "mirtActivationsSinceShown";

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
// The line edit a focus change enters: a line edit itself, or the line of a spin box or editable combo (the
// focus may land on either). None for boxes that cannot be typed into or that keep their cursor.
QLineEdit* enteredLine(QObject* target) {
    QLineEdit* line = qobject_cast<QLineEdit*>(target);
    if (!line) {
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(target)) {
            if (spin->isReadOnly()) return nullptr;
            line = spin->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
        } else if (auto* combo = qobject_cast<QComboBox*>(target)) {
            line = combo->lineEdit();
        }
    }
    if (!line || line->isReadOnly() || line->property(kKeepsCursor).toBool()) return nullptr;
    return line;
}

// Entering a one-line box selects its whole text, so that what is typed replaces it; the program installs
// it once for every box. A window opening with the focus in a box enters it; coming back from a menu or
// another window (a message) is not entering the box, so text half typed stays as it is. The press of a
// click that enters a box places the cursor: its release selects again, unless the press dragged out a
// selection; a second click places the cursor.
class SelectOnEntry : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide || event->type() == QEvent::WindowActivate) {
            // Counts the activations since the window was shown; the focus follows its activation.
            auto* w = qobject_cast<QWidget*>(watched);
            if (w && w->isWindow())
                w->setProperty(kActivations, event->type() == QEvent::Hide
                                                 ? QVariant()
                                                 : QVariant(w->property(kActivations).toInt() + 1));
        } else if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::PopupFocusReason) return false;
            if (reason == Qt::ActiveWindowFocusReason &&
                static_cast<QWidget*>(watched)->window()->property(kActivations).toInt() > 1)
                return false;
            if (QLineEdit* line = enteredLine(watched)) {
                line->selectAll();
                m_clicked = reason == Qt::MouseFocusReason ? line : nullptr;
            }
        } else if (event->type() == QEvent::MouseButtonRelease && m_clicked && watched == m_clicked) {
            QLineEdit* line = m_clicked;
            m_clicked = nullptr;
            if (!line->hasSelectedText()) line->selectAll();
        } else if (event->type() == QEvent::MouseButtonPress && m_clicked && watched != m_clicked &&
                   qobject_cast<QWidget*>(watched)) {
            m_clicked = nullptr; // the entering click ended elsewhere
        }
        return false;
    }

private:
    QPointer<QLineEdit> m_clicked;
};
} // namespace

void installSelectOnEntry() {
    static QPointer<SelectOnEntry> installed;
    if (installed || !qApp) return;
    installed = new SelectOnEntry(qApp);
    qApp->installEventFilter(installed);
}

void keepCursorOnEntry(QLineEdit* box) {
    if (box) box->setProperty(kKeepsCursor, true);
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

namespace {

// The letter of an Alt+letter press; null for other keys and other modifiers (AltGr is not Alt).
QChar altLetter(const QKeyEvent* key) {
    const Qt::KeyboardModifiers mods = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (mods != Qt::AltModifier) return {};
    const int k = key->key();
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)) return QChar(k);
    return {};
}

// The inner (MDI) window `w` lives in; nullptr for a top-level window's own controls and bars.
QMdiSubWindow* innerWindowOf(const QWidget* w) {
    for (const QWidget* p = w; p && !p->isWindow(); p = p->parentWidget())
        if (auto* sub = qobject_cast<const QMdiSubWindow*>(p)) return const_cast<QMdiSubWindow*>(sub);
    return nullptr;
}

// The inner window the operator works in: the one holding the focus, else the active one of the window's
// area (the focus may rest on the area itself).
QMdiSubWindow* activeInnerWindow(QWidget* focus) {
    if (QMdiSubWindow* sub = innerWindowOf(focus)) return sub;
    for (QMdiArea* area : focus->window()->findChildren<QMdiArea*>())
        if (!innerWindowOf(area) && area->activeSubWindow()) return area->activeSubWindow();
    return nullptr;
}

// Whether a control answers keys pressed in `focus`: shown in the active window and, inside the main window,
// in the active inner window. A bar of the main window answers only for the inner window it serves, or
// while no inner window is active.
bool answersKeysOf(const QWidget* w, QWidget* focus, const KeyedToolBar* bar = nullptr) {
    if (w->window() != focus->window() || !w->isVisible() || !w->isEnabled()) return false;
    QMdiSubWindow* active = activeInnerWindow(focus);
    if (QMdiSubWindow* own = innerWindowOf(w)) return own == active;
    if (bar && bar->servesAWindow()) {
        const QWidget* served = bar->servedWindow();
        return served && active && active->widget() == served;
    }
    return !active;
}

// Whether the window's menu bar has a menu title with Alt+letter: the menu opens rather than a command runs.
bool menuBarTakes(QWidget* focus, QChar letter) {
    const QKeySequence pressed(QKeyCombination(Qt::AltModifier, Qt::Key(letter.unicode())));
    for (QMenuBar* bar : focus->window()->findChildren<QMenuBar*>()) {
        if (!bar->isVisible() || !bar->isEnabled() || innerWindowOf(bar)) continue;
        for (QAction* title : bar->actions())
            if (title->isVisible() && title->isEnabled() && QKeySequence::mnemonic(title->text()) == pressed)
                return true;
    }
    return false;
}

// The command Alt+letter runs from `focus`: a toolbar button, then a "(X)" button, of the active window only;
// those with "&X" Qt runs itself, scoped the same way.
std::function<void()> mnemonicCommand(QWidget* focus, QChar letter) {
    QWidget* window = focus->window();
    for (KeyedToolBar* bar : window->findChildren<KeyedToolBar*>()) {
        if (!answersKeysOf(bar, focus, bar)) continue;
        for (int i = 0; i < bar->buttonCount(); ++i) {
            QAction* b = bar->buttonAt(i);
            if (!b || b->isSeparator() || !b->isVisible() || !b->isEnabled() ||
                mnemonicOf(b->text()) != letter)
                continue;
            QPointer<QAction> action(b);
            return [action] {
                if (action) action->trigger();
            };
        }
    }
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (!answersKeysOf(b, focus) || b->text().contains(QLatin1Char('&')) ||
            mnemonicOf(b->text()) != letter)
            continue;
        QPointer<QAbstractButton> button(b);
        return [button] {
            if (button) button->click();
        };
    }
    return {};
}

class Mnemonics : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) return false;
        auto* focus = qobject_cast<QWidget*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        const QChar letter = focus ? altLetter(key) : QChar();
        if (letter.isNull()) return false;
        if (event->type() == QEvent::ShortcutOverride) {
            // Seen before the shortcuts: a menu title with the letter is left to the menu bar; else a command
            // found here runs, and its key press, which then follows, is dropped.
            if (menuBarTakes(focus, letter)) return false;
            if (std::function<void()> run = mnemonicCommand(focus, letter)) {
                event->accept();
                m_swallow = letter;
                run();
                return true;
            }
            return false;
        }
        // A key press: one whose command already ran, or an Alt+letter nothing took.
        const bool ours = m_swallow == letter;
        m_swallow = QChar();
        return ours || isTypingField(focus);
    }

private:
    QChar m_swallow;
};
} // namespace

bool isTypingField(const QWidget* w) {
    // The line inside a spin box or a combo box counts as its box.
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return !e->isReadOnly() && !qobject_cast<const QAbstractSpinBox*>(w->parentWidget()) &&
               !qobject_cast<const QComboBox*>(w->parentWidget());
    if (auto* e = qobject_cast<const QAbstractSpinBox*>(w)) return !e->isReadOnly();
    if (auto* e = qobject_cast<const QTextEdit*>(w)) return !e->isReadOnly();
    if (auto* e = qobject_cast<const QPlainTextEdit*>(w)) return !e->isReadOnly();
    if (auto* e = qobject_cast<const QComboBox*>(w)) return e->isEditable();
    return false;
}

QChar mnemonicOf(const QString& caption) {
    static const QRegularExpression marked(QStringLiteral("&([A-Za-z0-9])"));
    static const QRegularExpression bracketed(QStringLiteral("\\(([A-Za-z0-9])\\)"));
    QString text = caption;
    text.replace(QLatin1String("&&"), QString());
    QRegularExpressionMatch m = marked.match(text);
    if (!m.hasMatch()) m = bracketed.match(text);
    return m.hasMatch() ? m.captured(1).at(0).toUpper() : QChar();
}

void installMnemonics() {
    static QPointer<Mnemonics> installed;
    if (installed || !qApp) return;
    installed = new Mnemonics(qApp);
    qApp->installEventFilter(installed);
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

namespace {
class SpinnerKeys : public QObject {
public:
    SpinnerKeys(QWidget* box, QAbstractSpinBox* spinner) : QObject(box), m_spinner(spinner) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !m_spinner || !m_spinner->isEnabled()) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() & ~Qt::KeypadModifier) return false;
        if (key->key() == Qt::Key_Up) {
            m_spinner->stepUp();
            return true;
        }
        if (key->key() == Qt::Key_Down) {
            m_spinner->stepDown();
            return true;
        }
        return false;
    }

private:
    QPointer<QAbstractSpinBox> m_spinner;
};
} // namespace

void installSpinnerKeys(QWidget* box, QAbstractSpinBox* spinner) {
    if (box && spinner) box->installEventFilter(new SpinnerKeys(box, spinner));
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
