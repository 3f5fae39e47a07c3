#include "Forms.h"
#include "Behaviours.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTimer>

namespace Platform {

FormBase::~FormBase() = default;

namespace {
ModalDriver* activeDriver = nullptr;
bool leaveOpenAsked = false; // set by the check running now

// A window that opens without a focus gets it on its first field the operator types into, in tab order,
// so that typing right away is not lost.
void focusFirstField(QWidget* form) {
    QWidget* w = form;
    for (int guard = 0; guard < 10000; ++guard) {
        w = w->nextInFocusChain();
        if (!w || w == form) return;
        if (!form->isAncestorOf(w) || !(w->focusPolicy() & Qt::TabFocus) || !w->isEnabled() ||
            !w->isVisibleTo(form) || !isTypingField(w))
            continue;
        w->setFocus(Qt::TabFocusReason);
        return;
    }
}
} // namespace

// Owns the registry of default instances and turns Qt's events into the hooks of FormBase.
class FormHost : public QObject {
public:
    struct Entry {
        QByteArray type;
        QPointer<QWidget> widget;
        FormBase* hooks = nullptr;
        bool unloading = false;
        bool checking = false;
        bool checked = false; // passed its check (a window loaded by hiddenForm has not yet)
    };

    static FormHost& instance() {
        static FormHost* host = new FormHost; // lives as long as the program
        return *host;
    }

    Entry* find(const QObject* widget) {
        prune();
        for (Entry& e : m_entries)
            if (e.widget == widget) return &e;
        return nullptr;
    }

    Entry* findType(const char* type) {
        prune();
        for (Entry& e : m_entries)
            if (e.type == type) return &e;
        return nullptr;
    }

    QList<QWidget*> widgets() {
        prune();
        QList<QWidget*> list;
        for (const Entry& e : m_entries)
            list << e.widget.data();
        return list;
    }

    bool adopt(const char* type, QWidget* widget, FormBase* hooks, bool check) {
        // The check comes before anything is loaded: a refused window has read nothing and is never shown.
        bool allowed = true;
        try {
            if (check) allowed = hooks->formCheck();
        } catch (...) {
            widget->deleteLater();
            throw;
        }
        if (!allowed) {
            widget->deleteLater();
            return false;
        }
        m_entries.append({QByteArray(type), widget, hooks, false, false, check});
        widget->installEventFilter(this);
        installSelectOnEntry();
        try {
            hooks->formLoad();
        } catch (...) {
            // A window that failed to load is not left half made.
            forget(widget);
            widget->deleteLater();
            throw;
        }
        return true;
    }

    bool unload(QWidget* widget) {
        Entry* e = find(widget);
        if (!e || e->unloading) return true;
        FormBase* hooks = e->hooks;
        if (!hooks->formQueryUnload(UnloadReason::Code)) return false;
        e = find(widget); // the hook may have changed the registry
        if (!e) return true;
        e->unloading = true;
        finish(widget, hooks);
        if (auto* sub = qobject_cast<QMdiSubWindow*>(widget->parentWidget())) {
            sub->close();
            sub->deleteLater();
        } else {
            widget->close();
            widget->hide();
        }
        return true;
    }

    void destroyAll() {
        const QList<Entry> entries = m_entries;
        m_entries.clear();
        for (const Entry& e : entries) {
            if (!e.widget) continue;
            e.widget->removeEventFilter(this);
            if (auto* sub = qobject_cast<QMdiSubWindow*>(e.widget->parentWidget())) {
                sub->hide();
                sub->deleteLater();
            } else {
                e.widget->hide();
                e.widget->deleteLater();
            }
        }
        m_lastActive = nullptr;
    }

    void activated(QWidget* widget) {
        if (!widget || widget == m_lastActive) return;
        // The frame coming back (a message box closed, the desktop gave the program the focus again) leaves
        // its current child the window in use: the child's check ran when it was activated, and must not run
        // again when the area activates the same child once more.
        if (m_area && widget == m_area->window() && m_lastActive && isAreaChild(m_lastActive)) return;
        Entry* e = find(widget);
        if (!e || e->unloading || e->checking) return; // the check's own message activates windows again
        m_lastActive = widget;
        if (!check(widget)) return;
        if ((e = find(widget))) e->hooks->formActivate();
    }

    // Runs the window's check; a refused window is unloaded.
    bool check(QWidget* widget) {
        Entry* e = find(widget);
        FormBase* hooks = e->hooks;
        e->checking = true;
        const bool outer = leaveOpenAsked; // checks nest through the refusal's own event loop
        leaveOpenAsked = false;
        const bool allowed = hooks->formCheck();
        const bool leaveOpen = leaveOpenAsked;
        leaveOpenAsked = outer;
        e = find(widget); // the check may have changed the registry
        if (!e) return false;
        e->checking = false;
        e->checked = e->checked || allowed;
        if (!allowed && !leaveOpen) unload(widget);
        return allowed;
    }

    QWidget* checked(const char* type, bool& refused) {
        Entry* e = findType(type);
        if (!e) return nullptr;
        QWidget* widget = e->widget;
        if (e->checked || e->checking || e->unloading) return widget;
        refused = !check(widget);
        return refused ? nullptr : widget;
    }

    void setArea(QMdiArea* area) {
        if (m_area) disconnect(m_area, nullptr, this, nullptr);
        m_area = area;
        if (area)
            connect(area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
                if (sub) activated(sub->widget());
            });
    }
    QMdiArea* area() const { return m_area; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Close:
            return closing(static_cast<QWidget*>(watched), event);
        case QEvent::KeyPress:
            return closingKey(static_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event));
        case QEvent::Show: {
            auto* w = static_cast<QWidget*>(watched);
            if (!w->focusWidget()) focusFirstField(w);
            break;
        }
        case QEvent::WindowActivate: {
            // MDI children hear their main window's activation too; their own comes from the area.
            auto* w = static_cast<QWidget*>(watched);
            if (w->isWindow()) activated(w);
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    // Ctrl+F4 closes every window but the main one, through its close hooks. Esc in a dialog only presses
    // its cancel button (setCancelButton, which has had the key already): a dialog without one stays open
    // with what was typed, where Qt would hide it.
    static bool closingKey(QWidget* widget, QKeyEvent* key) {
        const bool dialog = qobject_cast<QDialog*>(widget) != nullptr;
        const bool esc = key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
        const bool ctrlF4 = key->key() == Qt::Key_F4 && key->modifiers() == Qt::ControlModifier;
        if (dialog && esc) return true;
        if (dialog ? !ctrlF4 : !ctrlF4 || qobject_cast<QMainWindow*>(widget)) return false;
        if (auto* sub = qobject_cast<QMdiSubWindow*>(widget->parentWidget()))
            sub->close();
        else
            widget->close();
        return true;
    }

    bool closing(QWidget* widget, QEvent* event) {
        Entry* e = find(widget);
        if (!e || e->unloading) return false;
        FormBase* hooks = e->hooks;
        if (!hooks->formQueryUnload(UnloadReason::User)) {
            event->ignore();
            return true;
        }
        e = find(widget);
        if (!e) return false;
        e->unloading = true;
        finish(widget, hooks);
        if (auto* sub = qobject_cast<QMdiSubWindow*>(widget->parentWidget())) sub->deleteLater();
        return false;
    }

    // The window is going: its unload hook runs and it leaves the registry at once, so that the next
    // form<T>() makes a new one even before this one is deleted.
    void finish(QWidget* widget, FormBase* hooks) {
        hooks->formUnload();
        forget(widget);
        if (m_lastActive == widget) m_lastActive = nullptr;
        widget->deleteLater();
    }

    void forget(QWidget* widget) {
        m_entries.removeIf([widget](const Entry& e) { return e.widget == widget; });
    }

    void prune() {
        m_entries.removeIf([](const Entry& e) { return e.widget.isNull(); });
    }

    bool isAreaChild(const QWidget* widget) const {
        auto* sub = qobject_cast<QMdiSubWindow*>(widget->parentWidget());
        return sub && sub->mdiArea() == m_area;
    }

    QList<Entry> m_entries;
    QPointer<QWidget> m_lastActive;
    QPointer<QMdiArea> m_area;
};

void leaveRefusedWindowOpen() {
    leaveOpenAsked = true;
}

namespace detail {
QWidget* findForm(const char* type) {
    FormHost::Entry* e = FormHost::instance().findType(type);
    return e ? e->widget.data() : nullptr;
}

QWidget* checkedForm(const char* type, bool& refused) {
    return FormHost::instance().checked(type, refused);
}

bool adoptForm(const char* type, QWidget* window, FormBase* hooks, bool check) {
    return FormHost::instance().adopt(type, window, hooks, check);
}
} // namespace detail

bool unloadForm(QWidget* window) {
    return window ? FormHost::instance().unload(window) : true;
}

QList<QWidget*> loadedForms() {
    return FormHost::instance().widgets();
}

void destroyAllForms() {
    FormHost::instance().destroyAll();
}

// --- modal and modeless showing ---

namespace {
// Ends a local event loop when the watched window hides or goes away.
class HideWatcher : public QObject {
public:
    HideWatcher(QWidget* window, QEventLoop* loop) : m_loop(loop) {
        window->installEventFilter(this);
        connect(window, &QObject::destroyed, loop, &QEventLoop::quit);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide) m_loop->quit();
        return false;
    }

private:
    QEventLoop* m_loop;
};
} // namespace

namespace {
// A modal window opens on the screen as a whole: no larger than its free area and, the first time, in its
// middle (a window manager would place a tall one partly below the screen's edge).
void fitOnScreen(QWidget* window) {
    QWidget* over = QApplication::activeWindow();
    QScreen* screen = (over ? over : window)->screen();
    if (!screen) return;
    const QRect avail = screen->availableGeometry();
    const QSize frame(16, 48); // room for a window manager's title bar and borders
    const QSize fitted = window->size().boundedTo(avail.size() - frame).expandedTo(window->minimumSize());
    if (fitted != window->size()) window->resize(fitted);
    if (!window->testAttribute(Qt::WA_Moved) && !qobject_cast<QDialog*>(window))
        window->move(avail.x() + qMax(0, (avail.width() - window->width() - frame.width()) / 2),
                     avail.y() + qMax(0, (avail.height() - window->height() - frame.height()) / 2));
}
} // namespace

int showModal(QWidget* window) {
    if (!window) return 0;
    QPointer<QWidget> guard(window);
    if (ModalDriver* driver = activeDriver) {
        driver->m_shown << QString::fromLatin1(window->metaObject()->className());
        window->show();
        window->raise();
        window->activateWindow();
        QCoreApplication::processEvents(); // lets the activation arrive, as it would in a real loop
        if (guard && driver->m_drive) driver->m_drive(guard);
        if (guard && guard->isVisible()) guard->hide();
        auto* dialog = qobject_cast<QDialog*>(guard.data());
        return dialog ? dialog->result() : 0;
    }
    if (!window->isWindow()) window->setWindowFlag(Qt::Window);
    fitOnScreen(window);
    if (auto* dialog = qobject_cast<QDialog*>(window)) return dialog->exec();

    window->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    HideWatcher watcher(window, &loop);
    window->show();
    window->raise();
    window->activateWindow();
    if (guard && guard->isVisible()) loop.exec(QEventLoop::DialogExec);
    if (guard) {
        guard->removeEventFilter(&watcher);
        guard->setWindowModality(Qt::NonModal);
    }
    return 0;
}

ModalDriver::ModalDriver(std::function<void(QWidget*)> drive)
    : m_drive(std::move(drive)), m_previous(activeDriver) {
    activeDriver = this;
}

ModalDriver::~ModalDriver() {
    activeDriver = m_previous;
}

bool ModalDriver::click(QWidget* window, const QString& name) {
    if (!window) return false;
    if (auto* button = window->findChild<QAbstractButton*>(name); button && button->isEnabled()) {
        button->click();
        return true;
    }
    // Toolbar buttons are actions named by their key.
    if (auto* action = window->findChild<QAction*>(name); action && action->isEnabled()) {
        action->trigger();
        return true;
    }
    return false;
}

void setMdiArea(QMdiArea* area) {
    // A maximised child (the rights editor opens so) must not maximise the child activated after it.
    if (area) area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    FormHost::instance().setArea(area);
}

QMdiArea* mdiArea() {
    return FormHost::instance().area();
}

namespace {
// A child larger than the area, or placed past its edge, hides its own edges (a count in a corner, the
// last rows): it is made to fit, down to its minimum size, and moved inside.
void keepInside(QMdiSubWindow* sub, QMdiArea* area) {
    if (!area->isVisible() || sub->isMaximized()) return;
    const QSize room = area->viewport()->size();
    const QSize fitted = sub->size().boundedTo(room).expandedTo(sub->minimumSize());
    if (fitted != sub->size()) sub->resize(fitted);
    const int x = qMax(0, qMin(sub->x(), room.width() - sub->width()));
    const int y = qMax(0, qMin(sub->y(), room.height() - sub->height()));
    if (QPoint(x, y) != sub->pos()) sub->move(x, y);
}
} // namespace

void showMdiChild(QWidget* window) {
    if (!window) return;
    QMdiArea* area = mdiArea();
    if (!area) {
        window->show();
        window->raise();
        window->activateWindow();
        return;
    }
    auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    if (!sub || sub->mdiArea() != area) {
        sub = area->addSubWindow(window);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        if (window->minimumSize() == window->maximumSize()) {
            // A fixed-size window cannot be maximised or resized inside the area either.
            sub->setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                Qt::WindowCloseButtonHint);
            sub->setOption(QMdiSubWindow::RubberBandResize, false);
        }
        // A window that set its own size keeps it (at least); the others take their natural size.
        const QSize wanted = window->testAttribute(Qt::WA_Resized) ? window->size() : QSize();
        sub->adjustSize();
        if (wanted.isValid()) sub->resize(sub->size() + (wanted - window->size()).expandedTo(QSize(0, 0)));
    }
    window->show();
    sub->show();
    if (sub->isMinimized()) sub->showNormal();
    keepInside(sub, area);
    // Once more after the pending layout: the area may still shrink (a toolbar shown with the window) and
    // the area may place a new child only now.
    QTimer::singleShot(0, sub, [sub, area = QPointer<QMdiArea>(area)] {
        if (area) keepInside(sub, area);
    });
    area->setActiveSubWindow(sub);
}

// --- controls ---

namespace {
void collect(QWidget* parent, QList<QWidget*>& out) {
    for (QObject* child : parent->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow() || dynamic_cast<FormBase*>(w)) continue;
        out << w;
        collect(w, out);
    }
}
} // namespace

QList<QWidget*> formWidgets(QWidget* window) {
    QList<QWidget*> out;
    if (window) collect(window, out);
    return out;
}

void setTag(QObject* control, const QString& tag) {
    control->setProperty("Tag", tag);
}

QString tag(const QObject* control) {
    return control->property("Tag").toString();
}

bool isOwnVisible(const QWidget* control) {
    // A control never hidden explicitly counts as visible, even while its window is not shown.
    return !(control->testAttribute(Qt::WA_WState_ExplicitShowHide) &&
             control->testAttribute(Qt::WA_WState_Hidden));
}

} // namespace Platform
