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
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QShortcut>
#include <QTextEdit>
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

namespace {

// The letter of an Alt+letter press; null for other keys and other modifiers (AltGr is not Alt).
QChar altLetter(const QKeyEvent* key) {
    const Qt::KeyboardModifiers mods = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (mods != Qt::AltModifier) return {};
    const int k = key->key();
    if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9)) return QChar(k);
    return {};
}

// Whether `w` belongs to the MDI child holding `focus`, or to no MDI child at all (the main window's own
// bars): a toolbar of another child must not answer.
bool sameChild(const QWidget* w, const QWidget* focus) {
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (auto* sub = qobject_cast<const QMdiSubWindow*>(p)) return sub->isAncestorOf(focus);
    return true;
}

// The command Alt+letter runs from `focus`: a toolbar button, then a "(X)" button; those with "&X" Qt
// runs itself. The focus's own MDI child comes before the main window's bars.
std::function<void()> mnemonicCommand(QWidget* focus, QChar letter) {
    QWidget* window = focus->window();
    std::function<void()> outer;
    for (KeyedToolBar* bar : window->findChildren<KeyedToolBar*>()) {
        if (!bar->isVisible() || !sameChild(bar, focus)) continue;
        for (int i = 0; i < bar->buttonCount(); ++i) {
            QAction* b = bar->buttonAt(i);
            if (!b || b->isSeparator() || !b->isVisible() || !b->isEnabled() ||
                mnemonicOf(b->text()) != letter)
                continue;
            QPointer<QAction> action(b);
            std::function<void()> run = [action] {
                if (action) action->trigger();
            };
            bool inChild = false;
            for (const QWidget* p = bar; p && !inChild; p = p->parentWidget())
                inChild = qobject_cast<const QMdiSubWindow*>(p) != nullptr;
            if (inChild) return run;
            if (!outer) outer = run;
        }
    }
    if (outer) return outer;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (!b->isVisible() || !b->isEnabled() || !sameChild(b, focus) ||
            b->text().contains(QLatin1Char('&')) || mnemonicOf(b->text()) != letter)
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
            // Seen before the shortcuts (the menu bar's Alt+letter among them): a command found here wins,
            // and its key press, which then follows, is dropped.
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

void setCancelButton(QWidget* window, QAbstractButton* button) {
    auto* shortcut = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    shortcut->setContext(Qt::WindowShortcut);
    QPointer<QAbstractButton> target(button);
    QObject::connect(shortcut, &QShortcut::activated, window, [target] {
        if (target && target->isEnabled() && target->isVisible()) target->click();
    });
}

} // namespace Platform
