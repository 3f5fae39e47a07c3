#pragma once
// Transfer of the person selected in the personnel list to another department and work type.
#include "personnel/mdlPeopleSaveData.h"
#include "ui/Forms.h"

#include <QDialog>

class QDateEdit;
class QLabel;
class QPushButton;

namespace MirtComboRelation {
class cmbRelationLink;
}

namespace MirtManage {

class frmTurn : public QDialog, public Platform::FormBase {
    Q_OBJECT

public:
    struct State {
        qint32 PeopleId = 0;
        QString PeopleName;
        int SourceBm = 0;
        int SourceGz = 0;
    };
    static qint32 PeopleId() { return Platform::formState<frmTurn>().PeopleId; }
    static void setPeopleId(qint32 v) { Platform::formState<frmTurn>().PeopleId = v; }
    static QString PeopleName() { return Platform::formState<frmTurn>().PeopleName; }
    static void setPeopleName(const QString& v) { Platform::formState<frmTurn>().PeopleName = v; }
    // The codes the person holds when the window opens (the transfer itself records what the row holds).
    static int SourceBm() { return Platform::formState<frmTurn>().SourceBm; }
    static void setSourceBm(int v) { Platform::formState<frmTurn>().SourceBm = v; }
    static int SourceGz() { return Platform::formState<frmTurn>().SourceGz; }
    static void setSourceGz(int v) { Platform::formState<frmTurn>().SourceGz = v; }

    frmTurn();
    void fnIintForm();

    QLabel* lblXM;
    MirtComboRelation::cmbRelationLink* cmbBm;
    MirtComboRelation::cmbRelationLink* cmbGZ;
    QDateEdit* dtTurnDate;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

private:
    void cmdOK_Click();

    OwnChange m_own; // what this window's transfer stored, for a press again
};

} // namespace MirtManage
