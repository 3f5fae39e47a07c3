#pragma once
// The logged-in operator changes their own password.
#include "data/UnsettledSave.h"
#include "ui/Forms.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace MirtManage {

class frmChangePassword : public QDialog, public Platform::FormBase {
    Q_OBJECT

public:
    frmChangePassword();

    QLabel* Image2;
    QLabel* Label1;
    QLineEdit* txtOldPassword;
    QLabel* Label3;
    QLineEdit* txtNewPassword;
    QLabel* Label2;
    QLineEdit* txtReEnterPassword;
    QPushButton* cmdOk;
    QPushButton* cmdCancel;

protected:
    void formLoad() override;
    bool formCheck() override;

private:
    void cmdOk_Click();
    void cmdCancel_Click();
    QString fnCheckData(const QString& strStoredPass);
    bool fnSavePassword(const QString& strStoredPass, QString* reason);

    // A change whose outcome was unknown: the hash it wrote and the one it replaced. Settled stored, the
    // old password typed is checked against the one it replaced, and the same new password again is done.
    Platform::UnsettledSave m_unsettled;
    QString m_writtenHash;
    QString m_replacedHash;
};

} // namespace MirtManage
