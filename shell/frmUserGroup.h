#pragma once
// Adds or edits one operator group. Mode and key come from the edit-dialog hand-over values; a saved
// group goes back through them (strEditKey, strEditName, blnDataChanged).
#include "data/DialogSave.h"
#include "data/LoadedRow.h"
#include "ui/Forms.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace MirtManage {

class frmUserGroup : public QDialog, public Platform::FormBase {
    Q_OBJECT

public:
    frmUserGroup();

    QLabel* Label1;
    QLineEdit* txtGroup;
    QLabel* Label2;
    QPlainTextEdit* txtDescribe;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    // Whether a field was edited since the dialog filled itself or last saved.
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
    bool fnCheckAndSave();
    bool fnSettle();
    // The group the next save writes over: the one edited, or the one this dialog's add stored; 0 for a
    // new one.
    qint32 savedId() const;
    Platform::LoadedRow groupRow(qint32 id) const;
    void fieldChanged();
    void cmdOK_Click();
    void cmdCancel_Click();

    bool m_active = false;
    bool m_changed = false;
    bool m_filling = false;
    Platform::LoadedRow m_loaded; // the group as opened for editing

    // A save whose outcome was unknown, with the group as it left the row and the boxes it saved. Settled
    // stored, the next press writes over it (an add becomes an edit of the group it added). Met, the
    // operators window reads its groups again on closing.
    Platform::DialogSave m_save;
};

} // namespace MirtManage
