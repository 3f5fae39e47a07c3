#pragma once
// Leaving and retirement of one person: the date, the reason and whether it is a retirement. Opened by
// the personnel list's "Retire" command, new on the in-service tab, as a correction on the others.
#include "data/DialogSave.h"
#include "data/LoadedRow.h"
#include "ui/Forms.h"

#include <QDialog>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace MirtManage {

class frmRetire : public QDialog, public Platform::FormBase {
    Q_OBJECT

public:
    struct State {
        bool IsNew = false;
        qint32 PeopleId = 0;
        QString PeopleName;
    };
    static bool IsNew() { return Platform::formState<frmRetire>().IsNew; }
    static void setIsNew(bool v) { Platform::formState<frmRetire>().IsNew = v; }
    static qint32 PeopleId() { return Platform::formState<frmRetire>().PeopleId; }
    static void setPeopleId(qint32 v) { Platform::formState<frmRetire>().PeopleId = v; }
    static QString PeopleName() { return Platform::formState<frmRetire>().PeopleName; }
    static void setPeopleName(const QString& v) { Platform::formState<frmRetire>().PeopleName = v; }

    frmRetire();
    void fnIintNew();
    void fnInitEdit();

    QLabel* Label1;
    QLineEdit* txtName;
    QLabel* Label2;
    QDateEdit* dtLzDate;
    QLabel* Label3;
    QLineEdit* txtLzCause;
    QCheckBox* chkTx;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

private:
    void cmdOK_Click();

    Platform::LoadedRow m_loaded; // the person's leaving data and status as the dialog opened or last saved
    // A save whose outcome could not be learned, and the row as it left it: found stored, the next press
    // is a correction of that leaving, judged against the row as it left it.
    Platform::DialogSave m_save;
    bool m_ownLeaving = false; // the leaving of this dialog is stored: the person is no longer in service
};

} // namespace MirtManage
