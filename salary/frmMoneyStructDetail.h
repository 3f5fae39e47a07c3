#pragma once
// Adds a salary item or changes the name and width of one. The list sets the properties and calls
// fnInitFrom before showing it; a save writes the row into the list's grid and closes the dialog.
#include "data/DialogSave.h"
#include "data/LoadedRow.h"
#include "ui/Forms.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace MirtManage {

class frmMoneyStructDetail : public QDialog, public Platform::FormBase {
    Q_OBJECT

public:
    frmMoneyStructDetail();

    struct State {
        bool IsNew = true;
        int StructId = 0;
        QString StructName;
        int ColWidth = 0;
    };
    static bool IsNew() { return Platform::formState<frmMoneyStructDetail>().IsNew; }
    static void setIsNew(bool v) { Platform::formState<frmMoneyStructDetail>().IsNew = v; }
    static int StructId() { return Platform::formState<frmMoneyStructDetail>().StructId; }
    static void setStructId(int v) { Platform::formState<frmMoneyStructDetail>().StructId = v; }
    static QString StructName() { return Platform::formState<frmMoneyStructDetail>().StructName; }
    static void setStructName(const QString& v) {
        Platform::formState<frmMoneyStructDetail>().StructName = v;
    }
    static int ColWidth() { return Platform::formState<frmMoneyStructDetail>().ColWidth; }
    static void setColWidth(int v) { Platform::formState<frmMoneyStructDetail>().ColWidth = v; }

    QLabel* Label2;
    QLineEdit* txtName;
    QLabel* Label1;
    QLineEdit* txtWidth;
    QSpinBox* UpDown1;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

    void fnInitFrom();

protected:
    void formUnload() override;

private:
    void txtName_Change();
    void fnSaveStruct();
    Platform::LoadedRow structRow(int id) const;

    Platform::LoadedRow m_loaded; // the item as it stood when the dialog opened

    // A save whose outcome was unknown: the item as it left the row and the name and width it saved.
    // Settled stored, the next press writes over it (an add becomes an edit of the item it added).
    Platform::DialogSave m_save; // met unknown, the list reads its items again on closing
};

} // namespace MirtManage
