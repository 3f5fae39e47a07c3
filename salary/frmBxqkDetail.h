#pragma once
// Records the insurance policies of one year: pick a department and a person, the dialog loads the
// person's policy of the year or prepares a new one, and Save checks and writes it. It stays open for
// the next person.
#include "data/LoadedRow.h"
#include "data/UnsettledSave.h"
#include "ui/Forms.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace MirtComboRelation {
class cmbRelationLink;
}
namespace Platform {
class DateField;
}

namespace MirtManage {

class frmBxqkDetail : public QDialog, public Platform::FormBase {
    Q_OBJECT

public:
    frmBxqkDetail();

    struct State {
        int CurrentYear = 0;
        bool IsNew = true;
        qint32 CurrentId = 0;
        QString PreBxdh;
    };
    static int CurrentYear() { return Platform::formState<frmBxqkDetail>().CurrentYear; }
    static void setCurrentYear(int v) { Platform::formState<frmBxqkDetail>().CurrentYear = v; }
    static bool IsNew() { return Platform::formState<frmBxqkDetail>().IsNew; }
    static void setIsNew(bool v) { Platform::formState<frmBxqkDetail>().IsNew = v; }
    static qint32 CurrentId() { return Platform::formState<frmBxqkDetail>().CurrentId; }
    static void setCurrentId(qint32 v) { Platform::formState<frmBxqkDetail>().CurrentId = v; }
    static QString PreBxdh() { return Platform::formState<frmBxqkDetail>().PreBxdh; }
    static void setPreBxdh(const QString& v) { Platform::formState<frmBxqkDetail>().PreBxdh = v; }

    QGroupBox* Frame2;
    MirtComboRelation::cmbRelationLink* cmbDepartment;
    QListWidget* lstPeople;
    QGroupBox* addnew;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLineEdit* txtBdbh;
    MirtComboRelation::cmbRelationLink* cmbCbZl;
    Platform::DateField* dt_cbDate;
    QLineEdit* txtCbje;
    MirtComboRelation::cmbRelationLink* cmbBxgs;
    QPushButton* cmbSave;
    QPushButton* cmdExit;

protected:
    void formLoad() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fnInitForm();
    void fnFillPeople(int intDepartment);
    void fnLoadPolicy(qint32 lngPeopleId);
    // The failed checks, one message; empty when the input is valid. blnStop is set when the number
    // could not be checked (its message is shown already).
    QString fnCheckData(bool& blnStop);
    void fnSaveData();
    // Learns what became of the dialog's last save when its outcome was unknown; where it is stored and
    // the dialog still shows that policy, the dialog continues from what the save left. False when it
    // cannot be learned now (the clerk was told).
    bool fnSettleSave();
    qint32 fnCurrentPerson() const; // the person chosen in the list, 0 for none
    void cmbSave_Click();
    void loadFailed(const QString& description);
    QString fnDuplicateText(const QString& strNumber) const;

    int m_rowAtPress = -1;
    Platform::LoadedRow m_loaded; // the policy as shown, when it is not new
    int m_loads = 0;              // policies loaded so far: a load since a save leaves that save behind

    // The last save, while its outcome is unknown: the policy it added (or edited), what it replaced and
    // what it left.
    Platform::UnsettledSave m_unsettled;
    struct {
        bool added = false;
        qint32 id = 0;
        qint32 person = 0;
        int loads = 0;
        Platform::LoadedRow before, written;
    } m_lastSave;
};

} // namespace MirtManage
