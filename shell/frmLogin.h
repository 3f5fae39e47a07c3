#pragma once
// The first window: connects with the stored settings, offers the connection panel when that fails,
// and logs an operator in.
#include "ui/Forms.h"

#include <QDialog>

class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace MirtManage {

class frmLogin : public QDialog, public Platform::FormBase {
    Q_OBJECT
public:
    frmLogin();

    bool SelectDb() const { return m_selectDb; }
    void setSelectDb(bool value) { m_selectDb = value; }
    bool HasGetUserName() const { return m_hasGetUserName; }
    void setHasGetUserName(bool value) { m_hasGetUserName = value; }

    // The window's outer heights in twips: with and without the connection panel.
    static constexpr int ExpandedHeight = 5340;
    static constexpr int CollapsedHeight = 3280;

protected:
    void formLoad() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void reject() override;
    bool formQueryUnload(Platform::UnloadReason reason) override;

private:
    void fnLinkDb();
    QString fnGetUserName(const QString& strCode);
    bool fnCheckPassword(const QString& strCode, const QString& strPass);
    void fnEnterSystem();
    void setHeightTwips(int twipsHeight);
    void setLoginEnabled(bool enabled);
    void cmbDataBaseType_Click();
    void cmdLink_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void txtUseCode_Enter();
    void txtPassword_Enter();

    bool m_selectDb = false;
    bool m_hasGetUserName = false;
    QString m_dbError; // the database's reason when the last lookup or check could not read USERS
    bool reportDbError();

    QLabel* Image2;
    QLabel* Image1;
    QLineEdit* txtUseCode;
    QLineEdit* txUserName;
    QLineEdit* txtPassword;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QPushButton* cmdLink;
    QGroupBox* Frame1;
    QComboBox* cmbDataBaseType;
    QLineEdit* txtServerName;
    QLineEdit* txtDbName;
    QLineEdit* txtDbUser;
    QLineEdit* txtDbPassword;
};

} // namespace MirtManage
