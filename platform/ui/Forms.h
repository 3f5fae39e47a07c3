#pragma once
// The window framework every window of the program is built on.
//
// Default instances
//   Each window class has one default instance. form<T>() returns it, creating it on first use;
//   unloadForm<T>() destroys it (a window that is not loaded is left alone); isLoaded<T>() and
//   loadedForm<T>() ask without creating. A window unloads itself with unloadForm(this).
//   Always go through form<T>(): only instances made there get the hooks below. hiddenForm<T>() is
//   the one exception, for work done with a window that stays hidden (a print without its preview):
//   it loads the window without its check, which then runs when form<T>() is next asked for it or
//   the window is activated.
//
// Hooks
//   A window derives from its Qt class (QMainWindow, QDialog, or QWidget for an MDI child) and from
//   FormBase, and overrides what it needs:
//     formCheck()                a guarded window's rights: asked before formLoad and before every
//                                formActivate. Refused before loading, the window is never loaded nor
//                                shown and form<T>() returns nullptr; refused on activation, it unloads
//                                (or, after leaveRefusedWindowOpen(), stays as it is, not activated).
//     formLoad()                 once, right after form<T>() created the window (and it passed its check)
//     formActivate()             each time it becomes the active window (or the active MDI child)
//     formQueryUnload(reason)    before it closes; false keeps it open. The reason tells the close
//                                box (or any close by the window system) from unloading by code.
//     formUnload()               when it is going away (after the query agreed)
//   Windows do not override closeEvent(); closing by any road runs the hooks above.
//
// Properties
//   Public properties keep their values while the window is unloaded and loaded again, and can be
//   set before the window exists. A window keeps them in a State struct held by formState<T>():
//     struct State { int TotalTypeChart = 0; };
//     static void setTotalTypeChart(int v) { Platform::formState<frmTotalChart>().TotalTypeChart = v; }
//   so setting a property does not load the window.
//
// Modal and modeless
//   showModal(w) is the one way to show a window modally; it returns when the window has been
//   hidden or unloaded. A ModalDriver (tests) takes the showing over: the window is shown without
//   blocking, the driver's callback works it (ModalDriver::click presses a button by name), and the
//   call returns. showMdiChild(w) shows a modeless window inside the main window's MDI area
//   (setMdiArea), bringing it to the front when it is there already; without an area it shows the
//   window on its own. A child is kept inside the area, a modal window inside the screen.
//
// Keyboard
//   A window that opens without a focus gets it on its first field to type into (isTypingField). Esc in
//   a dialog presses its cancel button (setCancelButton) and does nothing in a dialog without one;
//   Ctrl+F4 closes any other window but the main one, through the hooks above. A one-line box entered
//   by click, Tab or Enter selects its text (installSelectOnEntry, installed with the first window).
//
// Controls
//   formControls<C>(w) lists a window's own controls of one kind, inside containers too, but not
//   those of other windows it hosts (MDI children). setTag()/tag() carry a control's tag text;
//   isOwnVisible() is a control's own visibility flag, whatever its parents show.
//   KeyedToolBar (KeyedToolBar.h), Enter-to-Tab and Esc-to-Cancel (Behaviours.h), twips
//   (Behaviours.h), file dialogs (FileDialogs.h), message boxes (MsgBox.h) and the clock (Clock.h)
//   complete the set.
#include "platform_export.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <type_traits>
#include <typeinfo>

class QDialog;
class QMdiArea;
class QAbstractButton;

namespace Platform {

enum class UnloadReason {
    User, // the close box, or another close from the window system
    Code  // unloadForm()
};

class PLATFORM_EXPORT FormBase {
public:
    virtual ~FormBase();

protected:
    virtual bool formCheck() { return true; }
    virtual void formLoad() {}
    virtual void formActivate() {}
    virtual bool formQueryUnload(UnloadReason) { return true; }
    virtual void formUnload() {}

private:
    friend class FormHost;
};

namespace detail {
PLATFORM_EXPORT QWidget* findForm(const char* type);
// The loaded window of `type` after its check (run now when it was loaded without one); nullptr with
// `refused` set when that check refused it (it is unloaded), nullptr alone when none is loaded.
PLATFORM_EXPORT QWidget* checkedForm(const char* type, bool& refused);
PLATFORM_EXPORT bool adoptForm(const char* type, QWidget* window, FormBase* hooks, bool check);
} // namespace detail

// Called by a formCheck that refuses for a reason outside the window (the logged-in operator is no longer
// valid): refused on an activation, the window is then left open as it is, only not activated, so that
// the refusal does not move on to the window activated next.
PLATFORM_EXPORT void leaveRefusedWindowOpen();

template <class T> T* loadedForm() {
    return static_cast<T*>(detail::findForm(typeid(T).name()));
}

template <class T> bool isLoaded() {
    return loadedForm<T>() != nullptr;
}

// The default instance, loaded on first use; nullptr when a guarded window refused to open.
template <class T> T* form() {
    static_assert(std::is_base_of_v<QWidget, T> && std::is_base_of_v<FormBase, T>,
                  "a window derives from a QWidget class and from FormBase");
    bool refused = false;
    if (QWidget* existing = detail::checkedForm(typeid(T).name(), refused)) return static_cast<T*>(existing);
    if (refused) return nullptr;
    T* window = new T;
    return detail::adoptForm(typeid(T).name(), window, window, true) ? window : nullptr;
}

template <class T> T* hiddenForm() {
    if (T* existing = loadedForm<T>()) return existing;
    T* window = new T;
    detail::adoptForm(typeid(T).name(), window, window, false);
    return window;
}

// Unloads a window: asks formQueryUnload(Code), runs formUnload, hides it and deletes it once control
// returns to the event loop. Returns false when the query kept it open; true otherwise, also when
// there was nothing to unload.
PLATFORM_EXPORT bool unloadForm(QWidget* window);

template <class T> bool unloadForm() {
    QWidget* window = detail::findForm(typeid(T).name());
    return window ? unloadForm(window) : true;
}

// Every loaded window, in the order they were created.
PLATFORM_EXPORT QList<QWidget*> loadedForms();
// Destroys every loaded window without running any hook (the end of the program).
PLATFORM_EXPORT void destroyAllForms();

template <class T> typename T::State& formState() {
    static typename T::State state;
    return state;
}

// --- modal and modeless showing ---

// Shows the window modally and returns when it is hidden or unloaded: a QDialog's result, else 0.
PLATFORM_EXPORT int showModal(QWidget* window);

// While alive, showModal() shows windows without blocking and hands them to `drive`, which presses
// their buttons; when drive returns and the window is still shown, it is hidden. Drivers nest.
class PLATFORM_EXPORT ModalDriver {
public:
    explicit ModalDriver(std::function<void(QWidget*)> drive = {});
    ~ModalDriver();
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;

    // Class names of the windows shown modally so far, in order.
    const QStringList& shown() const { return m_shown; }
    // Clicks the enabled button named `name` inside `window`; false when there is none.
    static bool click(QWidget* window, const QString& name);

private:
    friend PLATFORM_EXPORT int showModal(QWidget*);
    std::function<void(QWidget*)> m_drive;
    QStringList m_shown;
    ModalDriver* m_previous;
};

PLATFORM_EXPORT void setMdiArea(QMdiArea* area);
PLATFORM_EXPORT QMdiArea* mdiArea();
// Shows a modeless window as a child of the MDI area and makes it the active child.
PLATFORM_EXPORT void showMdiChild(QWidget* window);

// --- controls ---

// Every widget of the window in creation order, without child windows (dialogs, menus, MDI children).
PLATFORM_EXPORT QList<QWidget*> formWidgets(QWidget* window);

template <class C> QList<C*> formControls(QWidget* window) {
    QList<C*> found;
    for (QWidget* w : formWidgets(window))
        if (C* c = qobject_cast<C*>(w)) found << c;
    return found;
}

PLATFORM_EXPORT void setTag(QObject* control, const QString& tag);
PLATFORM_EXPORT QString tag(const QObject* control);
PLATFORM_EXPORT bool isOwnVisible(const QWidget* control);

} // namespace Platform
