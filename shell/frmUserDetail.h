#pragma once
// Adds or edits one operator. Mode, group and operator come from the edit-dialog hand-over values; a
// saved operator goes back through strEditValues. Adding keeps the dialog open for the next operator
// of the same group and puts each saved one into the operators window's grid.
#include "data/LoadedRow.h"
#include "ui/Forms.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace MirtManage {

class frmUserDetail : public QDialog, public Platform::FormBase {
    Q_OBJECT

public:
    frmUserDetail();

    QLabel* Label1;
    QLineEdit* txtgroup;
    QLabel* Label2;
    QLineEdit* txtUserCode;
    QLabel* Label3;
    QLineEdit* txtUserName;
    QLabel* Label4;
    QLineEdit* txtUserPass;
    QLabel* Label5;
    QLineEdit* txtPassAgain;
    QLineEdit* txtUserID;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    bool isChanged() const { return m_changed; }

protected:
    void formLoad() override;
    void formActivate() override;
    bool formQueryUnload(Platform::UnloadReason reason) override;
    void formUnload() override;

private:
    void fnInitForm();
    QString fnCheckData();
    bool fnSaveData();
    bool fnCodeTaken(const QString& strCode) const;
    void fnGetValues();
    bool fnCheckAndSave();
    void fieldChanged();
    void cmdOK_Click();
    void cmdCancel_Click();
    bool isAdding() const;

    bool m_active = false;
    bool m_changed = false;
    bool m_filling = false;
    Platform::LoadedRow m_loaded; // the operator as opened for editing
};

} // namespace MirtManage
