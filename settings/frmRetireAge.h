#pragma once
// The enterprise's four retirement ages, saved to COMPANYINFO.
#include "settings/mdlCompanyInfo.h"
#include "ui/Forms.h"

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace MirtManage {

class frmRetireAge : public QDialog, public Platform::FormBase {
    Q_OBJECT

public:
    frmRetireAge();

    QGroupBox* Frame1;
    QLineEdit *txt_man_age, *txt_woman_age, *txt_cjr_man_age, *txt_cjr_woman_age;
    QSpinBox *up_man_age, *up_woman_age, *up_cjr_man_age, *up_cjr_woman_age;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

protected:
    void formLoad() override;
    bool formCheck() override;

private:
    void fnLoadRetireAge();
    void fnSaveRetireAge();
    QList<int> typedAges() const;
    void cmdCancel_Click();

    SteppedRow m_row; // the values as stored when the dialog opened, and as the boxes showed them
};

} // namespace MirtManage
