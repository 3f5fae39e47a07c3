#pragma once
// The warning line: the non-production ceiling and the disabled share, saved to COMPANYINFO and put in
// force at once (intFscRybl, intCjRybl).
#include "data/LoadedRow.h"
#include "ui/Forms.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QSpinBox;

namespace MirtManage {

class frmWarning : public QDialog, public Platform::FormBase {
    Q_OBJECT

public:
    frmWarning();

    QLineEdit* txt_fsc;
    QSpinBox* up_fsc;
    QLineEdit* txt_cj;
    QSpinBox* Up_cj;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

protected:
    void formLoad() override;
    bool formCheck() override;

private:
    void fnLoadWarning();
    void fnSaveWarning();
    void cmdCancel_Click();

    Platform::LoadedRow m_loaded; // the two values as stored when the dialog opened
    QList<int> m_shown;           // and as the boxes showed them
};

} // namespace MirtManage
