#pragma once
// The warning line: the non-production ceiling and the disabled share, saved to COMPANYINFO and put in
// force at once (intFscRybl, intCjRybl).
#include "settings/mdlCompanyInfo.h"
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

    SteppedRow m_row; // the values as stored when the dialog opened, and as the boxes showed them
};

} // namespace MirtManage
