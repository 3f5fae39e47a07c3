#include "frmUserDetail.h"
#include "frmUser.h"
#include "mdlDbProcess.h"
#include "mdlDefineValue.h"
#include "mdlEntryDialog.h"
#include "mdlPublicFunction.h"

#include "data/DbError.h"
#include "data/PasswordHash.h"
#include "ui/Behaviours.h"
#include "ui/FieldRows.h"
#include "ui/LengthLimit.h"
#include "ui/MsgBox.h"
#include "ui/WindowKit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace MirtManage {

namespace {
const QString kAddMode = QStringLiteral("新增用户");
const QString kEditMode = QStringLiteral("编辑用户");
// The operator's columns a save writes.
const QStringList kColumns = {QStringLiteral("USER_CODE"), QStringLiteral("USER_NAME"),
                              QStringLiteral("USER_PASS"), QStringLiteral("GROUP_ID")};

} // namespace

frmUserDetail::frmUserDetail() {
    setObjectName(QStringLiteral("frmUserDetail"));
    setWindowTitle(QStringLiteral("操作员"));

    using Platform::makeLabel, Platform::makeLineEdit;
    Label1 = makeLabel(this, "Label1", QStringLiteral("用户组名:"));
    txtgroup = makeLineEdit(this, "txtgroup");
    txtgroup->setReadOnly(true);
    txtgroup->setFocusPolicy(Qt::NoFocus);
    Label2 = makeLabel(this, "Label2", QStringLiteral("用户代码:"));
    txtUserCode = makeLineEdit(this, "txtUserCode");
    Label3 = makeLabel(this, "Label3", QStringLiteral("用户名称："));
    txtUserName = makeLineEdit(this, "txtUserName");
    Label4 = makeLabel(this, "Label4", QStringLiteral("用户口令："));
    txtUserPass = makeLineEdit(this, "txtUserPass");
    txtUserPass->setEchoMode(QLineEdit::Password);
    Label5 = makeLabel(this, "Label5", QStringLiteral("口令确认："));
    txtPassAgain = makeLineEdit(this, "txtPassAgain");
    txtPassAgain->setEchoMode(QLineEdit::Password);
    txtUserID = makeLineEdit(this, "txtUserID");
    txtUserID->setVisible(false);

    cmdOK = Platform::makeButton(this, "cmdOK", QStringLiteral("(&Q)确认"));
    cmdCancel = Platform::makeButton(this, "cmdCancel", QStringLiteral("(&C)取消"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(Platform::fieldRows({{Label1, txtgroup},
                                           {Label2, txtUserCode},
                                           {Label3, txtUserName},
                                           {Label4, txtUserPass},
                                           {Label5, txtPassAgain}}));
    layout->addLayout(Platform::buttonRow({cmdOK, cmdCancel}));
    setMinimumWidth(Platform::twips(4500));

    setTabOrder(txtUserCode, txtUserName);
    setTabOrder(txtUserName, txtUserPass);
    setTabOrder(txtUserPass, txtPassAgain);
    setTabOrder(txtPassAgain, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    Platform::installEnterToTab({txtUserCode, txtUserName, txtUserPass, txtPassAgain});
    Platform::installEnterPresses({cmdOK, cmdCancel});
    Platform::setCancelButton(this, cmdCancel);
    // Esc closes as Cancel does, asking first when the operator was changed.
    Platform::escAsksWhenChanged(this);

    // The code and name as their columns hold them; the password as long as the other password boxes.
    const std::pair<QLineEdit*, int> limits[] = {{txtUserCode, 8},
                                                 {txtUserName, 40},
                                                 {txtUserPass, Platform::kPasswordLength},
                                                 {txtPassAgain, Platform::kPasswordLength}};
    for (const auto& [b, limit] : limits) {
        Platform::limitLength(b, limit);
        connect(b, &QLineEdit::textChanged, this, [this] { fieldChanged(); });
    }
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

bool frmUserDetail::isAdding() const {
    return strEditMode == kAddMode;
}

int frmUserDetail::savedId() const {
    if (!isAdding()) return numberOf(strEditId);
    return m_save.storedEarlier() ? int(m_save.writtenId()) : 0;
}

Platform::LoadedRow frmUserDetail::operatorRow(int id) const {
    Platform::LoadedRow row(QStringLiteral("USERS"), kColumns, QStringLiteral("USER_ID=?"), {id});
    row.nameAs(QStringLiteral("用户"), {Label2->text(), Label3->text(), Label4->text(), Label1->text()},
               QStringLiteral("USER_CODE"));
    return row;
}

QStringList frmUserDetail::formValues() const {
    return {fnTrimBlanks(txtUserCode->text()), fnTrimBlanks(txtUserName->text()), txtUserPass->text(),
            txtPassAgain->text()};
}

void frmUserDetail::formLoad() {
    fnInitForm();
}

void frmUserDetail::formActivate() {
    m_active = true;
}

void frmUserDetail::formUnload() {
    m_active = false;
    // A save of this dialog may or may not be stored: the list shows what is, not what the dialog said.
    if (m_save.sawUnknown()) {
        blnDataChanged = false;
        if (frmUser* list = Platform::loadedForm<frmUser>()) list->fnShowStoredUsers();
    }
}

void frmUserDetail::fieldChanged() {
    if (m_active && !m_filling) m_changed = true;
}

void frmUserDetail::fnInitForm() {
    m_changed = false;
    m_filling = true;
    if (strEditMode == kAddMode) {
        txtUserCode->clear();
        txtUserName->clear();
        txtUserPass->clear();
        txtPassAgain->clear();
        txtgroup->setText(strEditName);
        setWindowTitle(kAddMode);
    } else if (strEditMode == kEditMode) {
        setWindowTitle(kEditMode);
        try {
            // The stored password is a hash and is never shown: empty boxes keep it. The operator is the
            // one of the group the list shows: a number freed elsewhere may have gone to another group's
            // new operator.
            QString key = QStringLiteral("USER_ID=?");
            QVariantList keyValues{numberOf(strEditId)};
            if (!strEditKey.isEmpty()) {
                key += QStringLiteral(" AND GROUP_ID=?");
                keyValues << numberOf(strEditKey);
            }
            // By number alone: an operator moved to another group elsewhere is changed, not deleted.
            m_loaded = operatorRow(numberOf(strEditId));
            m_loaded.load(cnnMain);
            Platform::Recordset rs = cnnMain.query(
                QStringLiteral("SELECT USER_ID,USER_CODE,USER_NAME FROM USERS WHERE ") + key, keyValues);
            if (rs.recordCount() == 0) {
                inform(QStringLiteral("记录未找到！"), Platform::MsgExclamation);
            } else {
                txtUserID->setText(strEditId);
                txtUserCode->setText(rs.value(QStringLiteral("USER_CODE")).toString());
                txtUserName->setText(rs.value(QStringLiteral("USER_NAME")).toString());
                txtUserPass->clear();
                txtPassAgain->clear();
                txtgroup->setText(strEditName);
            }
        } catch (const Platform::DbError& e) {
            inform(Platform::withReason(QStringLiteral("修改记录错误！"), e.description()),
                   Platform::MsgExclamation);
        }
    }
    m_filling = false;
}

QString frmUserDetail::fnCheckData() {
    if (txtUserPass->text() != txtPassAgain->text()) return QStringLiteral("密码确认有误,请重新输入！");
    const QString code = fnTrimBlanks(txtUserCode->text());
    if (code.isEmpty()) return QStringLiteral("用户代码不能为空！");
    // The login finds an operator by code, so a code belongs to one operator only. A failing look-up
    // passes: the save itself fails on the unique code if it must.
    if (fnCodeTaken(code)) return QStringLiteral("用户代码已存在，请重新输入！");
    return QString();
}

// Whether another operator holds the code.
bool frmUserDetail::fnCodeTaken(const QString& strCode) const {
    try {
        return cnnMain
                   .query(QStringLiteral("SELECT COUNT(*) FROM USERS WHERE USER_CODE=? AND USER_ID<>?"),
                          {strCode, savedId() > 0 ? savedId() : -1})
                   .value(0)
                   .toInt() > 0;
    } catch (const Platform::DbError&) {
        return false;
    }
}

bool frmUserDetail::fnSaveData() {
    const QString code = fnTrimBlanks(txtUserCode->text());
    const QString name = fnTrimBlanks(txtUserName->text());
    if (code.isEmpty()) {
        inform(QStringLiteral("操作员代码不能为空！"), Platform::MsgInformation);
        return false;
    }
    // Stored as the login compares it: trimmed, then hashed. Editing with both boxes left empty keeps
    // the current password, and so does a press again over the clerk's own stored save while the boxes
    // still hold the password it stored.
    const QStringList typed = formValues();
    const QVariantList values(typed.begin(), typed.end());
    const bool keepPassword =
        (!isAdding() && txtUserPass->text().isEmpty() && txtPassAgain->text().isEmpty()) ||
        (m_save.storedEarlier() && values.at(2) == m_save.writtenValues().value(2));
    QString hash;
    if (!keepPassword) hash = Platform::hashPassword(fnTrimBlanks(txtUserPass->text()));

    const int id = savedId();
    Platform::LoadedRow written;
    int writtenId = id;
    QString done;
    try {
        if (!keepPassword && hash.isEmpty()) throw Platform::DbError(-1, QString());
        if (m_save.again(values)) {
            // Pressed again unchanged over its own stored save: nothing more to store, unless another
            // clerk changed the operator since.
            Platform::Transaction t(strConnection);
            Platform::DialogSave::confirmAgain(t.connection(), m_loaded);
        } else if (id == 0) {
            Platform::Transaction t(strConnection);
            writtenId = fnGetMaxId(t.connection(), QStringLiteral("USERS"), QStringLiteral("USER_ID"));
            t.execute(QStringLiteral("INSERT INTO USERS(USER_ID,GROUP_ID,USER_CODE,USER_NAME,USER_PASS) "
                                     "VALUES (?,?,?,?,?)"),
                      {writtenId, numberOf(strEditKey), code, name, hash});
            written = operatorRow(writtenId);
            written.load(t.connection());
            t.commit();
        } else {
            Platform::Transaction t(strConnection);
            m_loaded.requireUnchanged(t.connection());
            // In another group than the list shows (moved, or the number taken by another group's operator
            // before the dialog opened): never written in this group's name.
            if (!strEditKey.isEmpty() &&
                m_loaded.value(QStringLiteral("GROUP_ID")).toInt() != numberOf(strEditKey))
                throw m_loaded.changeRefusal({QStringLiteral("GROUP_ID")});
            if (keepPassword)
                t.execute(QStringLiteral("UPDATE USERS SET USER_NAME=?,USER_CODE=? WHERE USER_ID=?"),
                          {name, code, id});
            else
                t.execute(
                    QStringLiteral("UPDATE USERS SET USER_NAME=?,USER_CODE=?,USER_PASS=? WHERE USER_ID=?"),
                    {name, code, hash, id});
            written = m_loaded.reloaded(t.connection());
            t.commit();
            m_loaded = written;
        }
        if (isAdding()) txtUserID->setText(QString::number(writtenId));
        done = isAdding() ? QStringLiteral("新增用户成功！") : QStringLiteral("编辑用户成功！");
    } catch (const Platform::DbError& e) {
        m_save.keep(e, written, values, writtenId);
        // A code another clerk took since the check: the check's own message.
        if (e.isDuplicate() && fnCodeTaken(code))
            inform(QStringLiteral("用户代码已存在，请重新输入！"), Platform::MsgExclamation);
        else
            fnShowDbFailure(QStringLiteral("保存数据失败！"), e, Platform::MsgExclamation, kMsgTitle);
        return false;
    }
    if (done.isEmpty()) return false;
    m_save.done();
    inform(done, Platform::MsgInformation);
    blnDataChanged = true;
    m_changed = false;
    fnGetValues();
    if (isAdding()) {
        if (frmUser* list = Platform::loadedForm<frmUser>()) list->fnRefreshUser(strEditValues, true);
        fnInitForm();
        txtUserCode->setFocus();
        m_changed = false;
    }
    return true;
}

void frmUserDetail::fnGetValues() {
    strEditValues = {fnTrimBlanks(txtUserID->text()), fnTrimBlanks(txtUserCode->text()),
                     fnTrimBlanks(txtUserName->text()), QStringLiteral("******")};
}

bool frmUserDetail::fnCheckAndSave() {
    // The check of the code already sees the clerk's own earlier save as settled.
    return fnSettle() && fnCheckThenSave(fnCheckData(), [this] { return fnSaveData(); });
}

bool frmUserDetail::fnSettle() {
    return fnSettleDialogSave(m_save, m_loaded);
}

void frmUserDetail::cmdOK_Click() {
    if (fnCheckAndSave() && !isAdding()) Platform::unloadForm(this);
}

void frmUserDetail::cmdCancel_Click() {
    Platform::unloadForm(this);
}

// Saving on the way out checks as OK does.
bool frmUserDetail::formQueryUnload(Platform::UnloadReason) {
    return fnMayLeave(m_changed, Platform::MsgNoIcon, [this] { return fnCheckAndSave(); });
}

} // namespace MirtManage
