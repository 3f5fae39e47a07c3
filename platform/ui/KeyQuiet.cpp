#include "KeyQuiet.h"

// Qt's private window-system interface: the one place a key sent to a window that a box blocks can be seen.
#include <QtGui/private/qwindow_p.h>
#include <qpa/qwindowsysteminterface_p.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

namespace Platform {

const int kKeyQuietMs = 500;

namespace {

qint64 now() {
    static QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    return clock.elapsed();
}

// When the clerk last pressed a key; long ago at first.
qint64 lastKeyAt = -3600 * 1000;
// Whether the clerk's last key or click was a command (a key with Alt or Ctrl, a click on a button, a
// choice in a menu): a box it raises was asked for, and its answer may come at once.
bool lastWasCommand = false;

// A name for a key that types nothing, as the clerk knows it from the keyboard.
QString keyName(int key, Qt::KeyboardModifiers mods) {
    mods &= ~Qt::KeypadModifier;
    QString name;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        name = QStringLiteral("回车");
        break;
    case Qt::Key_Space:
        name = QStringLiteral("空格");
        break;
    case Qt::Key_Backspace:
        name = QStringLiteral("退格");
        break;
    case Qt::Key_Up:
        name = QStringLiteral("↑");
        break;
    case Qt::Key_Down:
        name = QStringLiteral("↓");
        break;
    case Qt::Key_Left:
        name = QStringLiteral("←");
        break;
    case Qt::Key_Right:
        name = QStringLiteral("→");
        break;
    case Qt::Key_Backtab:
        return QStringLiteral("Shift+Tab");
    default:
        return QKeySequence(QKeyCombination(mods, Qt::Key(key))).toString(QKeySequence::PortableText);
    }
    // Ctrl+↓ and the like: the modifiers as a key sequence writes them.
    if (mods == Qt::NoModifier) return name;
    return QKeySequence(QKeyCombination(mods, Qt::Key_A)).toString(QKeySequence::PortableText).chopped(1) +
           name;
}

// A key the clerk can have meant for a box that is up: Enter, Esc, Space and Tab answer it or move between
// its buttons, and a key with Alt or Ctrl is a command (a button's letter, copying the text). Digits,
// letters, arrows and editing keys are the clerk still typing into the window behind.
bool answersBox(int key, Qt::KeyboardModifiers mods, const QString& text) {
    if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return true;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Space:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return false;
    default:
        // A key that types a character is typing; one that types nothing (F1, a modifier) passes.
        return text.isEmpty() || !text.at(0).isPrint();
    }
}

// Whether `w` is in a menu, the menu bar, or an open list.
bool inMenuOrList(const QWidget* w) {
    if (w->window()->windowType() == Qt::Popup) return true;
    for (; w && !w->isWindow(); w = w->parentWidget())
        if (qobject_cast<const QMenuBar*>(w)) return true;
    return false;
}

// Whether a click on `w` is a command: a button, or a choice in a menu or a list.
bool commandTarget(const QWidget* w) {
    if (inMenuOrList(w)) return true;
    for (; w && !w->isWindow(); w = w->parentWidget())
        if (qobject_cast<const QAbstractButton*>(w)) return true;
    return false;
}

bool isModifierKey(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr || key == Qt::Key_CapsLock || key == Qt::Key_NumLock ||
           key == Qt::Key_ScrollLock || key == Qt::Key_Super_L || key == Qt::Key_Super_R ||
           key == Qt::Key_unknown || key == 0;
}

class Guard : public QObject {
public:
    Guard(QWidget* box, std::function<void(const QString&)> say)
        : QObject(box), m_box(box), m_say(std::move(say)) {
        all().append(this);
    }
    ~Guard() override { all().removeAll(this); }

    static QList<Guard*>& all() {
        static QList<Guard*> guards;
        return guards;
    }
    static Guard* of(const QWidget* box) {
        for (Guard* g : all())
            if (g->m_box == box) return g;
        return nullptr;
    }

    // The box shows: typed into a moment ago, it waits for the keyboard to rest with it up; raised by the
    // clerk's own command, it was asked for and takes its answer at once.
    void shown() {
        const qint64 t = now();
        m_liveAt = !lastWasCommand && t - lastKeyAt < kKeyQuietMs ? t + kKeyQuietMs : t;
    }
    bool live() const { return now() >= m_liveAt; }
    // Typing is its answer (an input box's line): typed keys reach it once it takes keys.
    bool takesText() const {
        const QWidget* f = m_box ? m_box->focusWidget() : nullptr;
        return f && f->testAttribute(Qt::WA_InputMethodEnabled);
    }

    // A key the box did not take: the keyboard must rest again, and the box names it.
    void heldBack(const QString& text, int key, Qt::KeyboardModifiers mods) {
        m_liveAt = now() + kKeyQuietMs;
        const int before = m_names.count();
        m_names.addKey(text, key, mods);
        if (m_names.count() == before) return;
        m_line = line();
        if (m_say) m_say(m_line);
    }
    // Typing that names nothing new (a press named as its override, a composition under way): the box
    // waits on.
    void keepWaiting() { m_liveAt = now() + kKeyQuietMs; }

    QString m_line;

private:
    QString line() const {
        return QStringLiteral("本提示出现时的%1次按键未执行：%2\n请看清提示后再按键，需要的内容请重新输入！")
            .arg(m_names.count())
            .arg(m_names.names());
    }

    QPointer<QWidget> m_box;
    std::function<void(const QString&)> m_say;
    qint64 m_liveAt = 0;
    KeyNames m_names;
};

// A message box names the keys under its own text, after what it already says below it.
Guard* guardMessageBox(QMessageBox* box) {
    const QString before = box->informativeText();
    QPointer<QMessageBox> target(box);
    return new Guard(box, [target, before](const QString& line) {
        if (target) target->setInformativeText(before.isEmpty() ? line : before + QLatin1Char('\n') + line);
    });
}

// The guarded box a key sent to `w` is meant for: its own window's, or the box that blocks that window.
Guard* guardFor(QWidget* w) {
    QWidget* top = w->window();
    if (Guard* g = Guard::of(top)) return g;
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == top || top->windowType() == Qt::Popup) return nullptr;
    for (QWidget* p = top; p; p = p->parentWidget())
        if (p == modal) return nullptr; // the box's own window
    return Guard::of(modal);
}

// The one watch over the keyboard: when the clerk last typed, and the keys each box holds back.
class KeyWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type == QEvent::Show) {
            if (!watched->isWidgetType()) return false;
            auto* w = static_cast<QWidget*>(watched);
            if (!w->isWindow()) return false;
            Guard* g = Guard::of(w);
            if (!g)
                if (auto* box = qobject_cast<QMessageBox*>(w)) g = guardMessageBox(box);
            if (g) {
                g->shown();
                // While a box is up this watch sees its keys before any other filter does.
                qApp->installEventFilter(this);
            }
            return false;
        }
        if (type == QEvent::MouseButtonPress) {
            if (event->spontaneous() && watched->isWidgetType())
                lastWasCommand = commandTarget(static_cast<QWidget*>(watched));
            return false;
        }
        if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride &&
            type != QEvent::InputMethod)
            return false;
        // The press reaches the window before its widget: the widget's turn decides.
        const bool typing = type == QEvent::InputMethod
                                ? !static_cast<QInputMethodEvent*>(event)->commitString().isEmpty()
                                : type != QEvent::KeyRelease && event->spontaneous();
        if (typing || type == QEvent::ShortcutOverride) {
            lastKeyAt = now();
            if (type == QEvent::InputMethod) {
                lastWasCommand = false;
            } else if (watched->isWidgetType()) {
                auto* key = static_cast<QKeyEvent*>(event);
                // Enter in a menu or an open list chooses; other keys there are typing. Enter on a
                // focused button is not counted: it may be the second of two, meant for the box before.
                const bool choice = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                                    inMenuOrList(static_cast<QWidget*>(watched));
                if (!isModifierKey(key->key()))
                    lastWasCommand = choice || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
            }
        }
        if (!watched->isWidgetType()) return false;
        Guard* g = guardFor(static_cast<QWidget*>(watched));
        if (!g) {
            m_override = {};
            return false;
        }
        // Rested before this key, and a key the clerk can have meant for the box: the box takes it. A key
        // that types (the clerk still typing after a rest) is named instead, and the keyboard must rest
        // again.
        if (g->live() && !typesPast(g, event)) {
            m_override = {};
            return false;
        }
        event->accept();
        if (type == QEvent::KeyRelease) return true;
        if (type == QEvent::InputMethod) {
            const QString text = static_cast<QInputMethodEvent*>(event)->commitString();
            if (text.isEmpty())
                g->keepWaiting();
            else
                g->heldBack(text, Qt::Key_unknown, Qt::NoModifier);
            return true;
        }
        auto* key = static_cast<QKeyEvent*>(event);
        const Pending seen{watched, key->key(), key->modifiers()};
        if (type == QEvent::ShortcutOverride) {
            // Each press is first offered as an override; a window blocked by the box never gets the
            // press itself, so it is counted here and not again when it comes.
            m_override = seen;
            g->heldBack(key->text(), key->key(), key->modifiers());
            return true;
        }
        if (m_override == seen)
            g->keepWaiting();
        else
            g->heldBack(key->text(), key->key(), key->modifiers());
        m_override = {};
        return true;
    }

private:
    // A key of the clerk still typing that a box that takes no text must not take.
    static bool typesPast(const Guard* g, QEvent* event) {
        if (g->takesText()) return false;
        if (event->type() == QEvent::InputMethod)
            return !static_cast<QInputMethodEvent*>(event)->commitString().isEmpty();
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        return !isModifierKey(key->key()) && !answersBox(key->key(), key->modifiers(), key->text());
    }

    struct Pending {
        const QObject* receiver = nullptr;
        int key = 0;
        Qt::KeyboardModifiers mods;
        bool operator==(const Pending& o) const {
            return receiver == o.receiver && key == o.key && mods == o.mods;
        }
    };
    Pending m_override;
};

// On a display the keys typed while a box comes up (during the save that raises it, before the window
// manager gives it the keyboard) are still addressed to the window behind it, and Qt drops a key sent to a
// window that a modal box blocks before any filter sees it. Such a key is handed to the guarded box, which
// names it, or takes it once it takes keys: no key is lost unseen.
class KeyHandover : public QWindowSystemEventHandler {
public:
    bool sendEvent(QWindowSystemInterfacePrivate::WindowSystemEvent* event) override {
        if (event->type == QWindowSystemInterfacePrivate::Key) {
            auto* key = static_cast<QWindowSystemInterfacePrivate::KeyEvent*>(event);
            if (QWindow* box = guardedBoxBlocking(key->window.data())) key->window = box;
        }
        return QWindowSystemEventHandler::sendEvent(event);
    }

private:
    static QWindow* guardedBoxBlocking(QWindow* w) {
        if (!w || !QWindowPrivate::get(w)->blockedByModalWindow || QApplication::activePopupWidget())
            return nullptr;
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || !Guard::of(modal)) return nullptr;
        return modal->windowHandle();
    }
};

KeyWatch* keyWatch() {
    static QPointer<KeyWatch> installed;
    if (!installed && qobject_cast<QApplication*>(QCoreApplication::instance()))
        installed = new KeyWatch(qApp);
    return installed;
}

void installKeyWatch() {
    static bool done = false;
    if (done) return;
    if (KeyWatch* watch = keyWatch()) {
        qApp->installEventFilter(watch);
        static KeyHandover handover;
        QWindowSystemInterfacePrivate::installWindowSystemEventHandler(&handover);
        done = true;
    }
}

} // namespace

void KeyNames::addKey(const QString& text, int key, Qt::KeyboardModifiers mods) {
    if (isModifierKey(key) && text.isEmpty()) return;
    const bool typed = !text.isEmpty() && text.at(0).isPrint() && key != Qt::Key_Space &&
                       !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (typed && m_inText)
        m_names.last() += text;
    else
        m_names << (typed ? text : keyName(key, mods));
    m_inText = typed;
    m_count += typed ? int(text.size()) : 1;
}

void KeyNames::addClick() {
    m_names << QStringLiteral("点击");
    m_inText = false;
    ++m_count;
}

QString KeyNames::names() const {
    const QString all = m_names.join(QLatin1Char(' '));
    return all.size() > 60 ? all.left(60) + QStringLiteral("…") : all;
}

// The watch must see the first keys the clerk types, so it starts with the application.
Q_COREAPP_STARTUP_FUNCTION(installKeyWatch)

void watchKeysFirst() {
    installKeyWatch();
    if (KeyWatch* watch = keyWatch()) qApp->installEventFilter(watch); // installed again: in front
}

void guardKeys(QWidget* box, std::function<void(const QString&)> say) {
    installKeyWatch();
    if (box && !Guard::of(box)) new Guard(box, std::move(say));
}

bool takesKeys(const QWidget* box) {
    const Guard* g = Guard::of(box);
    return !g || g->live();
}

QString keysNotTaken(const QWidget* box) {
    const Guard* g = Guard::of(box);
    return g ? g->m_line : QString();
}

} // namespace Platform
