#pragma once
// The enterprise's master data: the text and date columns of the one COMPANYINFO row.
#include "data/DialogSave.h"
#include "data/LoadedRow.h"
#include "ui/Forms.h"

#include <QDialog>
#include <QList>

class QLineEdit;
class QPushButton;

namespace Platform {
class DateField;
}

namespace MirtManage {

class frmCompanyInfo : public QDialog, public Platform::FormBase {
    Q_OBJECT

public:
    frmCompanyInfo();

    QLineEdit *txtGSMC, *txtDZ, *txtFRDB, *txtQYXZ, *txtZBDW;
    Platform::DateField* dtZCRQ;
    QLineEdit *txtDH, *txtCZ, *txtYB, *txtFLZSH, *txtNSRSBH, *txtGSDJZH, *txtSWDJZH, *txtQYBM, *txtCQZDMJ,
        *txtJZMJ;
    Platform::DateField* dtJCNY;
    QLineEdit *txtZCZJ, *txtBZ;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    // The 19 fields in their tab (and Enter) order.
    const QList<QWidget*>& fields() const { return m_fields; }

protected:
    void formLoad() override;
    bool formCheck() override;

private:
    void fnLoadCompanyInfo();
    void fnSaveCompanyInfo();
    void cmdCancel_Click();

    QList<QWidget*> m_fields;
    Platform::LoadedRow m_loaded; // the row as the boxes show it
    // The last save while its outcome is unknown, and the row as it left it.
    Platform::DialogSave m_save;
};

} // namespace MirtManage
