#pragma once
// The record editor: one person record, new or edited, on three tabs.
#include "data/LoadedRow.h"
#include "data/UnsettledSave.h"
#include "ui/Forms.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QFrame;
class QLineEdit;
class QPlainTextEdit;
class QTabBar;

namespace Platform {
class DateField;
class KeyedToolBar;
} // namespace Platform
namespace MirtComboRelation {
class cmbRelationLink;
}
namespace MirtNumberText {
class NumericText;
}

namespace MirtManage {

class HumanCard;

class frmPeopleModify : public QDialog, public Platform::FormBase {
    Q_OBJECT

public:
    struct State {
        bool IsNew = true;
        qint32 PeopleId = 0;
        bool IsNewJk = true;
    };
    static bool IsNew() { return Platform::formState<frmPeopleModify>().IsNew; }
    static void setIsNew(bool v) { Platform::formState<frmPeopleModify>().IsNew = v; }
    static qint32 PeopleId() { return Platform::formState<frmPeopleModify>().PeopleId; }
    static void setPeopleId(qint32 v) { Platform::formState<frmPeopleModify>().PeopleId = v; }
    static bool IsNewJk() { return Platform::formState<frmPeopleModify>().IsNewJk; }
    static void setIsNewJk(bool v) { Platform::formState<frmPeopleModify>().IsNewJk = v; }
    bool FromBuffer() const { return m_fromBuffer; }
    void setFromBuffer(bool v) { m_fromBuffer = v; }

    frmPeopleModify();

    void fnInitForm();
    void fnEditForm();

    QWidget* CoolBar1;
    Platform::KeyedToolBar* Toolbar1;
    QTabBar* Tab1;
    QFrame* frmBaseInfo;
    QFrame* frmOtherInfo;
    QFrame* frmCjInfo;

    QComboBox* cmbJkcj;
    QLineEdit* txtXM;
    QLineEdit* txtZGBM;
    MirtComboRelation::cmbRelationLink* cmbBm;
    MirtComboRelation::cmbRelationLink* cmbGZ;
    QComboBox* cmbRYLX;
    QComboBox* cmbXB;
    HumanCard* txtSFZH;
    MirtNumberText::NumericText* txtNL;
    Platform::DateField* dtCSRQ;
    MirtComboRelation::cmbRelationLink* cmbHYZK;
    MirtComboRelation::cmbRelationLink* cmbZZMM;
    MirtComboRelation::cmbRelationLink* cmbMZ;
    MirtComboRelation::cmbRelationLink* cmbSF;
    MirtComboRelation::cmbRelationLink* cmbJG;
    MirtComboRelation::cmbRelationLink* cmbZC;
    MirtComboRelation::cmbRelationLink* cmbXL;
    QLineEdit* txtZY;
    QLineEdit* txtLXDH;
    MirtComboRelation::cmbRelationLink* cmbRYZT;
    QLineEdit* txtBYXX;
    QLineEdit* txtJTZZ;

    Platform::DateField* dtJCRQ;
    Platform::DateField* dtSYKSRQ;
    Platform::DateField* dtSYJSRQ;
    Platform::DateField* dtHTKSRQ;
    Platform::DateField* dtHTJSRQ;
    MirtNumberText::NumericText* txtPXF;
    QLineEdit* txtYHZH;
    QPlainTextEdit* txtGZJL;
    QPlainTextEdit* txtBZ;

    MirtNumberText::NumericText* txtCJZH;
    QLineEdit* txtSGZH;
    QLineEdit* txtCJQK;
    QLineEdit* txtCJCD;
    QLineEdit* txtCJYY;
    MirtComboRelation::cmbRelationLink* cmbYGFS;
    MirtComboRelation::cmbRelationLink* cmbYGQX;
    Platform::DateField* dtHDRQ;
    QLineEdit* txtBXJH;
    QLineEdit* txtDJBH;
    MirtComboRelation::cmbRelationLink* cmbSGZFZJG;
    Platform::DateField* dtSGZFZRQ;
    MirtComboRelation::cmbRelationLink* cmbCJZFZJG;
    Platform::DateField* dtCJZFZRQ;
    Platform::DateField* dtBXJCSRQ;

protected:
    void formLoad() override;
    bool formCheck() override;

private:
    void fnClickToolBar(const QString& key);
    void cmbJkcj_Click();
    void Tab1_Click();
    void fnCardFill();
    // False when the window has no such tab.
    bool selectTab(const QString& key);
    // Fills a code combo; a code the loaded list does not hold selects the blank item.
    void fillCode(MirtComboRelation::cmbRelationLink* combo, const QVariant& code, const QString& condition);
    QString fnCheckData(bool& blnLookupFailed);
    // Shows the first date fnCheckData found empty, on its tab.
    void focusEmptyDate();
    void fnSaveData();
    // The person's row as a save writes it, named for a refusal by the labels of the boxes.
    Platform::LoadedRow personRow(qint32 id) const;
    // The row this window writes: the edited person, or the one its add stored while the form still shows
    // them (0: a new person).
    qint32 ownRow() const { return IsNew() ? m_addedId : PeopleId(); }

    bool m_fromBuffer = false;
    Platform::DateField* m_emptyDate = nullptr;
    QList<MirtComboRelation::cmbRelationLink*> m_codes;
    Platform::LoadedRow m_loaded; // the edited person as loaded or last saved, for the columns a save writes
    // A save whose outcome could not be learned, and the row as it left it (the key an add used): found
    // stored, that is what the next press continues from, while the form still shows that save.
    Platform::UnsettledSave m_unsettled;
    Platform::LoadedRow m_written;
    qint32 m_writtenId = 0;
    bool m_writtenShown = false;
    qint32 m_addedId = 0;
};

} // namespace MirtManage
