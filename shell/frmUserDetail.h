#pragma once
// Adds or edits one operator. Mode, group and operator come from the edit-dialog hand-over values; a
// saved operator goes back through strEditValues. Adding keeps the dialog open for the next operator
// of the same group and puts each saved one into the operators window's grid.
#include "data/DialogSave.h"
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
    bool fnSettle();
    QStringList formValues() const;
    // The operator the next save writes over: the one edited, or the one this dialog's add stored; 0 for
    // a new one.
    int savedId() const;
    Platform::LoadedRow operatorRow(int id) const;
    void fieldChanged();
    void cmdOK_Click();
    void cmdCancel_Click();
    bool isAdding() const;

    bool m_active = false;
    bool m_changed = false;
    bool m_filling = false;
    Platform::LoadedRow m_loaded; // the operator as opened for editing

    // A save whose outcome was unknown, with the operator as it left the row and the boxes it saved.
    // Settled stored, the next press writes over it (an add becomes an edit of the operator it added).
    // Met, the operators window re-reads its list on closing.
    Platform::DialogSave m_save;
};

} // namespace MirtManage
