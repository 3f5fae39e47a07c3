#pragma once
// The module dispatcher's tables: per module key the window it opens (routes), and per window how it is
// opened (openers). This is the one place of the program that knows every window the dispatcher reaches;
// the control panel's fnExecuteModule looks keys up here.
//
// A route names the window, how it is shown and the properties set (in order) before an optional
// fnInitForm. A new window gets its route and its opener in ModuleRoutes.cpp, e.g.
//   {"frmCodes", [](const ModuleRoute& r) { openModuleForm<frmCodes>(r); }},
// setting the properties from r.property(...) first where the route has any.
#include "ui/Forms.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <functional>

namespace MirtManage {

struct ModuleRoute {
    QString key;
    QString window; // class name of the target window
    bool modal = false;
    QList<QPair<QString, QVariant>> properties; // set in this order before showing
    bool initForm = false;                      // fnInitForm is called after the properties
    QVariant property(const QString& name) const;
};

using ModuleOpener = std::function<void(const ModuleRoute&)>;

// Shows the default instance of T as the route says: fnInitForm first when the route asks for it,
// then modally or as an MDI child. A window its rights refuse is neither initialised nor shown.
template <class T> void openModuleForm(const ModuleRoute& route) {
    T* window = Platform::form<T>();
    if (!window) return;
    if constexpr (requires(T * t) { t->fnInitForm(); })
        if (route.initForm) window->fnInitForm();
    if (route.modal)
        Platform::showModal(window);
    else
        Platform::showMdiChild(window);
}

// Every module key the dispatcher answers, in menu order.
const QList<ModuleRoute>& moduleRoutes();
// The opener of a window; empty for a name no route uses.
ModuleOpener moduleOpener(const QString& window);
// Replaces the opener of a window (tests put a recording fake here); an empty opener restores the real one.
void setModuleOpener(const QString& window, ModuleOpener opener);

} // namespace MirtManage
