#include "frmUserGroup.h"
#include "mdlDbProcess.h"
#include "mdlDefineValue.h"
#include "mdlPublicFunction.h"

#include "data/DbError.h"
#include "ui/Behaviours.h"
#include "ui/MsgBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace MirtManage {

namespace {
const QString kTitle = QStringLiteral("提示信息");
const QString kAddMode = QStringLiteral("新增组");
const QString kEditMode = QStringLiteral("编辑组");
constexpr int kNameLimit = 40;
constexpr int kDescribeLimit = 200;

} // namespace

frmUserGroup::frmUserGroup() {
    setObjectName(QStringLiteral("frmUserGroup"));
    setWindowTitle(QStringLiteral("用户组"));

    Label1 = new QLabel(QStringLiteral("用户组名:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    txtGroup = new QLineEdit(this);
    txtGroup->setObjectName(QStringLiteral("txtGroup"));
    Label2 = new QLabel(QStringLiteral("组描述:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    txtDescribe = new QPlainTextEdit(this);
    txtDescribe->setObjectName(QStringLiteral("txtDescribe"));
    txtDescribe->setTabChangesFocus(true);
    txtDescribe->setFixedHeight(Platform::twips(1200));

    cmdOK = new QPushButton(QStringLiteral("(&Q)确认"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("(&C)取消"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdOK->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);

    auto* fields = new QGridLayout;
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(txtGroup, 0, 1);
    fields->addWidget(Label2, 1, 0, Qt::AlignTop);
    fields->addWidget(txtDescribe, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    setMinimumWidth(Platform::twips(5000));

    setTabOrder(txtGroup, txtDescribe);
    setTabOrder(txtDescribe, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    Platform::installEnterToTab({txtGroup, txtDescribe});
    Platform::installEnterPresses({cmdOK, cmdCancel});
    Platform::setCancelButton(this, cmdCancel);

    connect(txtGroup, &QLineEdit::textChanged, this, [this] { fieldChanged(); });
    connect(txtDescribe, &QPlainTextEdit::textChanged, this, [this] { fieldChanged(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmUserGroup::formLoad() {
    fnInitForm();
}

void frmUserGroup::formActivate() {
    m_active = true;
}

void frmUserGroup::formUnload() {
    m_active = false;
}

void frmUserGroup::fieldChanged() {
    if (m_active && !m_filling) m_changed = true;
    const QString group = fnCutText(txtGroup->text(), kNameLimit);
    const QString describe = fnCutText(txtDescribe->toPlainText(), kDescribeLimit);
    if (group.isNull() && describe.isNull()) return;
    Platform::msgBox(QStringLiteral("长度超出!"), Platform::MsgOkOnly, Platform::MsgNoIcon,
                     QStringLiteral("提示信息:"));
    if (!group.isNull()) txtGroup->setText(group);
    if (!describe.isNull()) {
        txtDescribe->setPlainText(describe);
        txtDescribe->moveCursor(QTextCursor::End);
    }
}

void frmUserGroup::fnInitForm() {
    m_changed = false;
    m_filling = true;
    if (strEditMode == kAddMode) {
        txtGroup->clear();
        txtDescribe->clear();
        setWindowTitle(kAddMode);
    } else if (strEditMode == kEditMode) {
        setWindowTitle(kEditMode);
        try {
            m_loaded = Platform::LoadedRow(QStringLiteral("USERGROUP"),
                                           {QStringLiteral("GROUP_NAME"), QStringLiteral("GROUP_DECS")},
                                           QStringLiteral("GROUP_ID=?"), {numberOf(strEditKey)});
            m_loaded.load(cnnMain);
            Platform::Recordset rs = cnnMain.query(
                QStringLiteral("SELECT GROUP_ID,GROUP_NAME,GROUP_DECS FROM USERGROUP WHERE GROUP_ID=?"),
                {numberOf(strEditKey)});
            if (rs.recordCount() == 0) {
                Platform::msgBox(QStringLiteral("记录未找到！"), Platform::MsgOkOnly,
                                 Platform::MsgExclamation, kTitle);
            } else {
                // The name as the list shows it, not as stored.
                txtGroup->setText(strEditName);
                txtDescribe->setPlainText(rs.value(QStringLiteral("GROUP_DECS")).toString());
            }
        } catch (const Platform::DbError& e) {
            Platform::msgBox(Platform::withReason(QStringLiteral("修改记录错误！"), e.description()),
                             Platform::MsgOkOnly, Platform::MsgExclamation, kTitle);
        }
    }
    m_filling = false;
}

QString frmUserGroup::fnCheckData() {
    if (fnTrimBlanks(txtGroup->text()).isEmpty()) return QStringLiteral("组名不能为空！");
    return QString();
}

bool frmUserGroup::fnSaveData() {
    const QString name = fnTrimBlanks(txtGroup->text());
    const QString describe = fnTrimBlanks(txtDescribe->toPlainText());
    if (name.isEmpty()) {
        Platform::msgBox(QStringLiteral("组名不能为空！"), Platform::MsgOkOnly, Platform::MsgInformation,
                         kTitle);
        return false;
    }
    QString done;
    try {
        Platform::Transaction t(strConnection);
        if (strEditMode == kAddMode) {
            const qint32 id =
                fnGetMaxId(t.connection(), QStringLiteral("USERGROUP"), QStringLiteral("GROUP_ID"));
            // Grants left behind under this number by an earlier group must not pass to the new one.
            t.execute(QStringLiteral("DELETE FROM GRIGHT WHERE GROUP_ID=?"), {id});
            t.execute(QStringLiteral("INSERT INTO USERGROUP(GROUP_ID,GROUP_NAME,GROUP_DECS) VALUES (?,?,?)"),
                      {id, name, describe});
            t.commit();
            strEditKey = QString::number(id);
            done = QStringLiteral("新增组成功！");
        } else if (strEditMode == kEditMode) {
            m_loaded.requireUnchanged(t.connection());
            t.execute(QStringLiteral("UPDATE USERGROUP SET GROUP_DECS=?,GROUP_NAME=? WHERE GROUP_ID=?"),
                      {describe, name, numberOf(strEditKey)});
            const Platform::LoadedRow written = m_loaded.reloaded(t.connection());
            t.commit();
            m_loaded = written;
            done = QStringLiteral("编辑组成功！");
        }
    } catch (const Platform::DbError& e) {
        fnShowDbFailure(QStringLiteral("保存数据失败！"), e, Platform::MsgExclamation, kTitle);
        return false;
    }
    if (done.isEmpty()) return false;
    Platform::msgBox(done, Platform::MsgOkOnly, Platform::MsgInformation, kTitle);
    blnDataChanged = true;
    m_changed = false;
    strEditName = txtGroup->text();
    return true;
}

bool frmUserGroup::fnCheckAndSave() {
    const QString message = fnCheckData();
    if (!message.isEmpty()) {
        Platform::msgBox(message, Platform::MsgOkOnly, Platform::MsgExclamation, kTitle);
        return false;
    }
    return fnSaveData();
}

void frmUserGroup::cmdOK_Click() {
    if (fnCheckAndSave()) Platform::unloadForm(this);
}

void frmUserGroup::cmdCancel_Click() {
    Platform::unloadForm(this);
}

bool frmUserGroup::formQueryUnload(Platform::UnloadReason) {
    if (!m_changed) return true;
    if (Platform::msgBox(QStringLiteral("数据已修改,是否保存退出?"), Platform::MsgYesNo, Platform::MsgNoIcon,
                         QStringLiteral("提示信息:")) != Platform::MsgYes)
        return true;
    // Saving on the way out checks as OK does; a refused or failed save keeps the dialog and its input.
    return fnCheckAndSave();
}

} // namespace MirtManage
