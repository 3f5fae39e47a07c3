#pragma once
// The control panel: the program's functions as image buttons in five groups, a clock and an exit
// image. It owns the module dispatcher fnExecuteModule, which every panel image and menu item calls.
//
// The dispatcher's table (moduleRoutes) names, per module key, the window, how it is shown and the
// properties set (in order) before an optional fnInitForm. A window is opened by its opener, found
// by window name in the table of built windows in frmFrame.cpp: the change that builds a window adds
// its opener there, e.g.
//   {"frmCodes", [](const ModuleRoute& r) { openModuleForm<frmCodes>(r); }},
// setting the properties from r.property(...) first where the route has any. A key whose window has
// no opener yet is answered with "该功能尚未完成".
#include "ui/Forms.h"

#include <QList>
#include <QPair>
#include <QVariant>
#include <QWidget>
#include <functional>

class QFrame;
class QLabel;
class QTimer;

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

class frmFrame : public QWidget, public Platform::FormBase {
    Q_OBJECT

public:
    frmFrame();

    void fnExecuteModule(const QString& strKey);

    static const QList<ModuleRoute>& moduleRoutes();
    // Whether the window named has been built (its key opens it instead of saying it is not done).
    static bool isBuilt(const QString& window);
    // Replaces the opener of a window (tests put a recording fake here); an empty opener restores
    // the built one.
    static void setModuleOpener(const QString& window, ModuleOpener opener);

protected:
    void formLoad() override;
    void showEvent(QShowEvent* event) override;

private:
    void fnInitPanel();
    void fnSetLabelColor(QLabel* label);
    void fnShowFrame(QFrame* frame);
    void fnTick();

    QLabel* m_headers[5] = {};
    QFrame* m_frames[5] = {};
    QLabel* m_time = nullptr;
    QTimer* m_timer = nullptr;
    bool m_placed = false;
};

} // namespace MirtManage
