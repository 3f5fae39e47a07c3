#pragma once
// The main window: menus leading to every module, the personnel toolbar (hidden until the personnel
// list opens), the status bar and the MDI area in which the control panel and the other child windows
// open. Closing it asks first and then ends the program. Ctrl+F4 closes the active inner window; a closing
// inner window hands over to the one active before it.
#include "ui/Forms.h"

#include <QMainWindow>
#include <functional>

class QLabel;
class QMdiArea;
class QStatusBar;
class QToolBar;
class QTimer;

namespace Platform {
class KeyedToolBar;
}

namespace MirtManage {

class frmMain : public QMainWindow, public Platform::FormBase {
    Q_OBJECT

public:
    frmMain();

    QToolBar* CoolBar1() const { return m_coolBar; }
    Platform::KeyedToolBar* Toolbar1() const { return m_toolbar; }
    QStatusBar* StatusBar1() const { return m_statusBar; }
    QMdiArea* MdiArea() const { return m_area; }
    QString panelText(int panel) const; // status panels 1 to 4

    // The personnel toolbar's keys (buttons and drop-down entries) go here; by default (and after an
    // empty handler) to the personnel list's commands.
    static void setToolbarHandler(std::function<void(const QString&)> handler);
    // How the program ends; the start-up module installs its shutdown here.
    static void setExitHandler(std::function<void()> handler);
    // Ends the program through the exit handler, without asking.
    static void exitSystem();

protected:
    void formLoad() override;
    bool formQueryUnload(Platform::UnloadReason reason) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fnBuildMenus();
    void fnBuildToolbar();
    void fnBuildStatusBar();
    void fnShowDate();
    void fnOpenHelp(const QString& strFile);
    void fnPlaceWindow();
    void fnSaveWindow();
    void fnBuildArea();
    void fnKeepFocusInside();

    QToolBar* m_coolBar = nullptr;
    Platform::KeyedToolBar* m_toolbar = nullptr;
    QStatusBar* m_statusBar = nullptr;
    QLabel* m_panels[4] = {};
    QMdiArea* m_area = nullptr;
    QTimer* m_dateTimer = nullptr;
};

} // namespace MirtManage
