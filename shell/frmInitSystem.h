#pragma once
// Turns a database of sample or old data into an empty working one. Operator 1 only.
#include "ui/Forms.h"

#include <QDialog>

class QPushButton;

namespace MirtManage {

class frmInitSystem : public QDialog, public Platform::FormBase {
    Q_OBJECT

public:
    frmInitSystem();

    QPushButton* cmdStart;

protected:
    void formActivate() override;

private:
    void cmdStart_Click();
    void fnInitData();
    bool fnRefused();
};

} // namespace MirtManage
