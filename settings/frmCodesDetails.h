#pragma once
// Adds or edits one code item. Mode, type and item come from the edit-dialog hand-over values; a saved
// item goes back through strEditValues. Adding stays open for the next item and appends each saved item
// to frmCodes' grid itself.
#include "data/DialogSave.h"
#include "data/LoadedRow.h"
#include "ui/Forms.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace MirtManage {

class frmCodesDetails : public QDialog, public Platform::FormBase {
    Q_OBJECT

public:
    frmCodesDetails();

    QLabel* Label1;
    QLineEdit* txtCodeType;
    QLabel* Label2;
    QLineEdit* txtCodeName;
    QLabel* Label3;
    QLineEdit* txtPYCode;
    QLabel* Label4;
    QLineEdit* txtWBCode;
    QLabel* Label5;
    QLineEdit* txtOtherCode;
    QLineEdit* txtCodeID;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    bool IsLoad() const { return m_isLoad; }
    void setIsLoad(bool value) { m_isLoad = value; }
    // Whether an entry field changed since the dialog filled itself or last saved.
    bool isModified() const { return blnModified; }

protected:
    void formLoad() override;
    bool formQueryUnload(Platform::UnloadReason reason) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fnLoadCode();
    Platform::LoadedRow codeRow(int intType, qint32 lngId) const;
    bool fnSaveCode();
    // Learns what became of the last save when its outcome was unknown; stored, this save goes over what
    // it left (an add edits the item it added). False when it cannot be learned now (the clerk was told).
    bool fnSettleSave();
    void fnReturnRow();
    void fieldChanged(QLineEdit* box, int limit);
    void nameEntered();
    void cmdOK_Click();

    bool m_isLoad = false;
    bool blnModified = false;
    Platform::LoadedRow m_loaded; // the item as opened for editing, or as this add stored it
    // The last save while its outcome is unknown: the item as it left it.
    Platform::DialogSave m_save;
    qint32 m_addedId = 0; // adding: the item an earlier press stored, which this press edits
};

} // namespace MirtManage
