#pragma once
// The logged-in operator changes their own password.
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
};

} // namespace MirtManage
