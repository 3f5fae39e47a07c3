#include "frmChangePassword.h"
#include "mdlDbProcess.h"
#include "mdlDefineValue.h"
#include "mdlPublicFunction.h"
#include "mdlRule.h"

#include "data/DbError.h"
#include "data/PasswordHash.h"
#include "ui/Behaviours.h"
#include "ui/FieldRows.h"
#include "ui/LengthLimit.h"
#include "ui/MsgBox.h"
#include "ui/WindowKit.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace MirtManage {

namespace {

QLineEdit* passwordBox(const char* name, QWidget* parent) {
    QLineEdit* box = Platform::makeLineEdit(parent, name);
    box->setEchoMode(QLineEdit::Password);
    Platform::limitLength(box, Platform::kPasswordLength);
    return box;
}
} // namespace

frmChangePassword::frmChangePassword() {
    setObjectName(QStringLiteral("frmChangePassword"));
    setWindowTitle(QStringLiteral("修改密码"));

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setFixedSize(Platform::twips(5145), Platform::twips(780));
    Image2->setScaledContents(true);

    Label1 = Platform::makeLabel(this, "Label1", QStringLiteral("请输入原密码："));
    txtOldPassword = passwordBox("txtOldPassword", this);
    Label3 = Platform::makeLabel(this, "Label3", QStringLiteral("请输入新密码："));
    txtNewPassword = passwordBox("txtNewPassword", this);
    Label2 = Platform::makeLabel(this, "Label2", QStringLiteral("请重输新密码："));
    txtReEnterPassword = passwordBox("txtReEnterPassword", this);

    cmdOk = Platform::makeButton(this, "cmdOk", QStringLiteral("(&O)确定"));
    cmdCancel = Platform::makeButton(this, "cmdCancel", QStringLiteral("(&C)取消"));

    QGridLayout* fields = Platform::fieldRows(
        {{Label1, txtOldPassword}, {Label3, txtNewPassword}, {Label2, txtReEnterPassword}});
    fields->setContentsMargins(Platform::twips(600), Platform::twips(200), Platform::twips(600), 0);

    QHBoxLayout* buttons = Platform::buttonRow({cmdOk, cmdCancel});
    buttons->setContentsMargins(0, 0, Platform::twips(300), Platform::twips(200));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Image2);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(txtOldPassword, txtNewPassword);
    setTabOrder(txtNewPassword, txtReEnterPassword);
    setTabOrder(txtReEnterPassword, cmdOk);
    setTabOrder(cmdOk, cmdCancel);
    Platform::installEnterToTab({txtOldPassword, txtNewPassword, txtReEnterPassword});
    Platform::installEnterPresses({cmdOk, cmdCancel});
    Platform::setCancelButton(this, cmdCancel);

    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmChangePassword::formLoad() {
    QPixmap banner;
    if (banner.load(QDir(strAppPath).filePath(QStringLiteral("login.bmp")))) Image2->setPixmap(banner);
}

bool frmChangePassword::formCheck() {
    return fnCheckRight(this, intGroupId);
}

QString frmChangePassword::fnCheckData(const QString& strStoredPass) {
    QString message;
    // The login trims what is typed before it checks, so the old password is read the same way.
    if (!Platform::verifyPassword(fnTrimBlanks(txtOldPassword->text()), strStoredPass))
        message += QStringLiteral("原密码输入不正确！\r\n");
    if (txtNewPassword->text() != txtReEnterPassword->text())
        message += QStringLiteral("两次密码输入不一致!");
    return message;
}

bool frmChangePassword::fnSavePassword(const QString& strStoredPass, QString* reason) {
    // Stored as the login will compare it: trimmed, then hashed. No hash, no change. Hashed before the
    // transaction, which then holds its lock only for the write.
    const QString hash = Platform::hashPassword(fnTrimBlanks(txtNewPassword->text()));
    if (hash.isEmpty()) return false;
    try {
        Platform::Transaction t(strConnection);
        // The operator's number and code together, and the password just checked: a number reused by
        // another operator, or a password changed meanwhile, matches no row and nothing is written.
        if (t.execute(QStringLiteral(
                          "UPDATE USERS SET USER_PASS=? WHERE USER_ID=? AND USER_CODE=? AND USER_PASS=?"),
                      {hash, intUserId, strUserCode, strStoredPass}) != 1) {
            *reason = kOperatorChanged;
            return false;
        }
        t.commit();
        return true;
    } catch (const Platform::DbError& e) {
        if (m_unsettled.keep(e)) {
            m_writtenHash = hash;
            m_replacedHash = strStoredPass;
        }
        *reason = e.description();
        return false;
    }
}

void frmChangePassword::cmdOk_Click() {
    bool earlierStored = false;
    if (m_unsettled.pending()) {
        try {
            earlierStored = m_unsettled.settle(strConnection) == Platform::Outcome::Stored;
        } catch (const Platform::DbError& e) {
            inform(Platform::withReason(QStringLiteral("修改密码失败！"), e.description()));
            return;
        }
    }
    QString stored;
    try {
        Platform::Recordset rs =
            cnnMain.query(QStringLiteral("SELECT USER_PASS FROM USERS WHERE USER_ID=? AND USER_CODE=?"),
                          {intUserId, strUserCode});
        // Without the operator's own row nothing can be checked or changed.
        if (rs.recordCount() == 0) throw Platform::DbError(-1, kOperatorChanged);
        stored = rs.value(QStringLiteral("USER_PASS")).toString();
    } catch (const Platform::DbError& e) {
        inform(Platform::withReason(QStringLiteral("修改密码失败！"), e.description()));
        return;
    }
    // The row still holds the clerk's own stored change: the old password typed is the one it replaced.
    const bool own = earlierStored && stored == m_writtenHash;
    const QString message = fnCheckData(own ? m_replacedHash : stored);
    if (!message.isEmpty()) {
        inform(message);
        return;
    }
    QString reason;
    if (own && Platform::verifyPassword(fnTrimBlanks(txtNewPassword->text()), m_writtenHash)) {
        // Pressed again unchanged over its own stored change: nothing more to store.
    } else if (!fnSavePassword(stored, &reason)) {
        inform(Platform::withReason(QStringLiteral("修改密码失败！"), reason));
        return;
    }
    inform(QStringLiteral("修改密码成功！"));
    Platform::unloadForm(this);
}

void frmChangePassword::cmdCancel_Click() {
    fnRegisterModule(this, nullptr);
    Platform::unloadForm(this);
}

} // namespace MirtManage
