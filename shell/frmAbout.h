#pragma once
// The About box: the banner, a few notices and which database the program is connected to.
#include "ui/Forms.h"

#include <QDialog>

class QLabel;

namespace MirtManage {

class frmAbout : public QDialog, public Platform::FormBase {
    Q_OBJECT

public:
    frmAbout();
    QString panelText(int panel) const; // status panels 1 to 3

protected:
    void formLoad() override;

private:
    QLabel* m_banner = nullptr;
    QLabel* m_panels[3] = {};
};

} // namespace MirtManage
