#pragma once
// The control panel: the program's functions as image buttons in five groups, a clock and an exit
// image. It owns the module dispatcher fnExecuteModule, which every panel image and menu item calls.
//
// The keys and the windows they open are in ModuleRoutes.h.
#include "ui/Forms.h"

#include <QWidget>

class QFrame;
class QLabel;
class QTimer;

namespace MirtManage {

class frmFrame : public QWidget, public Platform::FormBase {
    Q_OBJECT

public:
    frmFrame();

    void fnExecuteModule(const QString& strKey);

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
