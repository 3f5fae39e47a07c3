#include "Behaviours.h"

#include "KeyQuiet.h"
#include "KeyedToolBar.h"
#include "LengthLimit.h"
#include "MsgBox.h"
#include "WholeWidget.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QShortcut>
#include <QSpinBox>
#include <QTextEdit>
#include <QWidget>
#include <algorithm>
#include <optional>

namespace Platform {

namespace {
bool finishSteppedTyping(QWidget* focus);

// A box whose text entering it leaves unselected.
constexpr char kKeepsCursor[] = "mirtKeepsCursorOnEntry";
// How often a window has been activated since it was shown.
constexpr char kActivations[] = "mirtActivationsSinceShown";
// The helper of a number box beside a spinner, on the box.
constexpr char kSteppedBox[] = "mirtSteppedBox";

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
            guardOneLine(watched);
            if (QLineEdit* line = enteredLine(watched)) {
                line->selectAll();
                m_clicked = reason == Qt::MouseFocusReason ? line : nullptr;
            }
        } else if (event->type() == QEvent::DragEnter) {
            guardOneLine(watched); // a drop needs no focus
        } else if (event->type() == QEvent::MouseButtonRelease && m_clicked && watched == m_clicked) {
            m_clicked = nullptr;
            QLineEdit* line = wholeAs<QLineEdit>(watched);
            if (line && !line->hasSelectedText()) line->selectAll();
        } else if (event->type() == QEvent::MouseButtonPress && m_clicked && watched != m_clicked &&
                   qobject_cast<QWidget*>(watched)) {
            m_clicked = nullptr; // the entering click ended elsewhere
        }
        return false;
    }

private:
    // A one-line box the operator enters or drops onto refuses a line break, whether or not its window
    // limits its length (LengthLimit.h). A number box beside a spinner takes its pastes itself.
    static void guardOneLine(QObject* watched) {
        auto* line = wholeAs<QLineEdit>(watched);
        if (line && isTypingField(line) && !line->property(kSteppedBox).value<QObject*>())
            refuseLineBreaks(line);
    }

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
                // The command reads what a number box holds: its typing is taken first, or refused.
                finishSteppedTyping(focus);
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
    // A command run here may raise a box: the key watch must have seen its key first.
    watchKeysFirst();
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

// A number typed or pasted: digits (of any script) with blanks around them and an optional sign; nullopt
// for anything else, or a number too long to be one.
std::optional<qlonglong> wholeNumber(const QString& typed) {
    const QString text = typed.trimmed();
    QString digits;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+'))) {
            digits += c;
        } else if (c.isDigit()) {
            digits += QChar(u'0' + c.digitValue());
        } else {
            return std::nullopt;
        }
    }
    bool ok = false;
    const qlonglong value = digits.toLongLong(&ok);
    return ok ? std::optional<qlonglong>(value) : std::nullopt;
}

class SteppedBox : public QObject {
public:
    // The helper is the box's child and keeps no pointer of the box's class: it takes its parent as a line
    // box for each use, and does nothing once the box or the spinner is being destroyed (WholeWidget.h).
    SteppedBox(QLineEdit* box, QSpinBox* spinner) : QObject(box), m_spinner(spinner) {
        box->setProperty(kSteppedBox, QVariant::fromValue<QObject*>(this));
        box->setReadOnly(false);
        box->setFocusPolicy(Qt::StrongFocus);
        // The spinner shows its arrows only: the box is where the value is typed and read.
        spinner->setFocusPolicy(Qt::NoFocus);
        if (QLineEdit* own = spinner->findChild<QLineEdit*>()) {
            own->setReadOnly(true);
            own->setFocusPolicy(Qt::NoFocus);
        }
        m_last = box->text();
        // A change not typed (the spinner's, the window's own) is the box's value from then on.
        connect(box, &QLineEdit::textEdited, this, [this] { m_typing = true; });
        connect(box, &QLineEdit::textChanged, this, [this](const QString& text) {
            if (!m_typing) m_last = text;
        });
        connect(spinner, &QSpinBox::valueChanged, this, [this](int value) { show(value); });
        box->installEventFilter(this);
        spinner->installEventFilter(this);
    }

    // Ends the typing: takes the number typed, or refuses it. False when it was refused.
    bool finishTyping() {
        QLineEdit* box = this->box();
        if (!m_typing || !box) return true;
        return take(box->text());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        QLineEdit* box = this->box(event);
        if (!box || !spinner()) return false;
        if (watched != box) {
            // An arrow of the spinner steps from the number typed, once it is taken.
            if (event->type() == QEvent::MouseButtonPress) finishTyping();
            return false;
        }
        switch (event->type()) {
        case QEvent::KeyPress:
            return keyPress(static_cast<QKeyEvent*>(event));
        case QEvent::ShortcutOverride:
            // A command key (OK's Alt+O) reads the box, as a click does: what was typed is taken, or refused
            // and the last value shown again, first.
            if (static_cast<QKeyEvent*>(event)->modifiers() & Qt::AltModifier) finishTyping();
            return false;
        case QEvent::FocusOut:
            if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason &&
                static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason)
                finishTyping();
            return false;
        case QEvent::ContextMenu:
            contextMenu(static_cast<QContextMenuEvent*>(event));
            return true;
        default:
            return false;
        }
    }

private:
    bool keyPress(QKeyEvent* key) {
        const bool shiftInsert = key->key() == Qt::Key_Insert && key->modifiers() == Qt::ShiftModifier;
        if (key->matches(QKeySequence::Paste) || shiftInsert) {
            paste();
            return true;
        }
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        int steps = 0;
        switch (key->key()) {
        case Qt::Key_Up:
            steps = 1;
            break;
        case Qt::Key_Down:
            steps = -1;
            break;
        case Qt::Key_PageUp:
            steps = 10;
            break;
        case Qt::Key_PageDown:
            steps = -10;
            break;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // A refused number keeps the focus here, to be typed again.
            return !finishTyping();
        default:
            break;
        }
        if (steps != 0 && mods == Qt::NoModifier) {
            if (spinner()->isEnabled() && finishTyping() && spinner() && box()) {
                spinner()->stepBy(steps);
                box()->selectAll();
            }
            return true;
        }
        const QString text = key->text();
        if (!(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) && !text.isEmpty() &&
            text.at(0).isPrint()) {
            if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isDigit(); })) return false;
            QApplication::beep(); // only digits are typed into a number box
            return true;
        }
        return false;
    }

    void paste() {
        const QString text = QGuiApplication::clipboard()->text().trimmed();
        if (!text.isEmpty()) take(text);
    }

    void contextMenu(QContextMenuEvent* event) {
        // The box's own menu, with its paste taking the number whole.
        popupWithOwnPaste(box()->createStandardContextMenu(), event, this, [this] {
            if (box()) paste();
        });
    }

    // Takes `text` as the box's number, or refuses it and shows the last value again, selected whole so that
    // the next key typed replaces it: the window may get its focus back only after the message has gone,
    // and entering it then is no entry that selects.
    bool take(const QString& text) {
        m_typing = false;
        QSpinBox* spinner = this->spinner();
        const std::optional<qlonglong> number = wholeNumber(text);
        if (!spinner || !number || *number < spinner->minimum() || *number > spinner->maximum()) {
            const int low = spinner ? spinner->minimum() : 0, high = spinner ? spinner->maximum() : 0;
            box()->setText(m_last);
            box()->selectAll();
            const QString shown = text.trimmed();
            QPointer<SteppedBox> self(this);
            msgBox(QStringLiteral("数值输入有误：") +
                       (shown.size() > 12 ? shown.left(12) + QStringLiteral("…") : shown) +
                       QStringLiteral("\n请输入%1到%2之间的整数！").arg(low).arg(high),
                   MsgOkOnly, MsgExclamation, kMsgTitle);
            if (self && box()) box()->selectAll(); // the message may have moved the cursor
            return false;
        }
        spinner->setValue(int(*number));
        show(int(*number)); // also when the spinner held it already
        return true;
    }

    void show(int value) {
        m_typing = false;
        if (QLineEdit* box = this->box()) box->setText(QString::number(value));
    }

    QLineEdit* box(const QEvent* event = nullptr) const { return wholeAs<QLineEdit>(parent(), event); }
    QSpinBox* spinner() const { return wholeAs<QSpinBox>(m_spinner.data()); }

    QPointer<QObject> m_spinner;
    QString m_last;        // the value the box shows when no typing is under way
    bool m_typing = false; // typed or pasted into since the value was last taken
};

// Ends the typing in a stepped box that has the focus; false when what was typed there was refused.
bool finishSteppedTyping(QWidget* focus) {
    auto* box = focus ? dynamic_cast<SteppedBox*>(focus->property(kSteppedBox).value<QObject*>()) : nullptr;
    return !box || box->finishTyping();
}
} // namespace

void installSteppedBox(QLineEdit* box, QSpinBox* spinner) {
    if (box && spinner && !box->property(kSteppedBox).value<QObject*>()) new SteppedBox(box, spinner);
}

namespace {
constexpr char kBaseline[] = "mirtInputBaseline";
constexpr char kEscAsks[] = "mirtEscAsksWhenChanged";

// What the operator can change in a control, as text; null for a control that holds no input (or cannot be
// changed now: hidden, read-only).
QString inputOf(QWidget* w, QWidget* window) {
    if (!w->isVisibleTo(window)) return QString();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->isReadOnly() ? QString() : QStringLiteral("t") + e->text();
    if (auto* e = qobject_cast<QTextEdit*>(w))
        return e->isReadOnly() ? QString() : QStringLiteral("t") + e->toPlainText();
    if (auto* e = qobject_cast<QPlainTextEdit*>(w))
        return e->isReadOnly() ? QString() : QStringLiteral("t") + e->toPlainText();
    if (auto* e = qobject_cast<QComboBox*>(w))
        return QStringLiteral("c%1|").arg(e->currentIndex()) + e->currentText();
    if (auto* e = qobject_cast<QAbstractButton*>(w); e && e->isCheckable())
        return e->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    return QString();
}

// What a window's controls held when it was shown: Esc leaves it open while anything differs.
class InputBaseline : public QObject {
public:
    explicit InputBaseline(QWidget* window) : QObject(window), m_window(window) {
        window->setProperty(kBaseline, QVariant::fromValue<QObject*>(this));
        window->installEventFilter(this);
    }

    void take() {
        m_held.clear();
        for (QWidget* w : m_window->findChildren<QWidget*>())
            if (w->window() == m_window) m_held.append({w, inputOf(w, m_window)});
    }

    bool changed() const {
        for (const auto& [w, held] : m_held) {
            if (!w) continue;
            const QString now = inputOf(w, m_window);
            if (!now.isNull() && now != held) return true;
        }
        return false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Shown by the program (not restored from a minimised state): the input it opens with.
        if (watched == m_window && event->type() == QEvent::Show && !event->spontaneous()) take();
        return false;
    }

private:
    QWidget* m_window;
    QList<QPair<QPointer<QWidget>, QString>> m_held;
};

InputBaseline* baselineOf(QWidget* window) {
    return window ? dynamic_cast<InputBaseline*>(window->property(kBaseline).value<QObject*>()) : nullptr;
}
} // namespace

bool inputChanged(QWidget* window) {
    InputBaseline* baseline = baselineOf(window);
    return baseline && baseline->changed();
}

void markInputUnchanged(QWidget* window) {
    if (!window) return;
    InputBaseline* baseline = baselineOf(window);
    if (!baseline) baseline = new InputBaseline(window);
    baseline->take();
}

void popupWithOwnPaste(QMenu* menu, QContextMenuEvent* event, QObject* receiver,
                       const std::function<void()>& paste) {
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QString pasteText = QLineEdit::tr("&Paste");
    for (QAction* action : menu->actions()) {
        if (action->objectName() != QLatin1String("edit-paste") && !action->text().startsWith(pasteText))
            continue;
        action->setObjectName(QStringLiteral("edit-paste"));
        QObject::disconnect(action, &QAction::triggered, nullptr, nullptr);
        QObject::connect(action, &QAction::triggered, receiver, paste);
    }
    menu->popup(event->globalPos());
    event->accept();
}

void setCancelButton(QWidget* window, QAbstractButton* button, bool writesAsTyped) {
    if (!writesAsTyped && !baselineOf(window)) new InputBaseline(window);
    auto* shortcut = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    shortcut->setContext(Qt::WindowShortcut);
    QPointer<QAbstractButton> target(button);
    QPointer<QWidget> owner(window);
    QObject::connect(shortcut, &QShortcut::activated, window, [target, owner, writesAsTyped] {
        // Changed input stays; the cancel button still cancels, or asks first where it does.
        if (!owner || (!writesAsTyped && !owner->property(kEscAsks).toBool() && inputChanged(owner))) return;
        if (target && target->isEnabled() && target->isVisible()) target->click();
    });
}

void escAsksWhenChanged(QWidget* window) {
    if (window) window->setProperty(kEscAsks, true);
}

} // namespace Platform
