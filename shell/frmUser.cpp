#include "frmUser.h"
#include "frmUserDetail.h"
#include "frmUserGroup.h"
#include "mdlDbProcess.h"
#include "mdlDefineValue.h"
#include "mdlPublicFunction.h"
#include "mdlRule.h"
#include "mdlUserGroup.h"

#include "Dataspy/DataSpy.h"
#include "DisplayGrid/DisplayGrid.h"
#include "data/DbError.h"
#include "data/LoadedRow.h"
#include "ui/Behaviours.h"
#include "ui/KeyedToolBar.h"
#include "ui/MsgBox.h"
#include "ui/WindowKit.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace MirtManage {

namespace {
constexpr int KeyRole = Qt::UserRole;
const QString kKeyPrefix = QStringLiteral("key_");

} // namespace

frmUser::frmUser() {
    setObjectName(QStringLiteral("frmUser"));
    setWindowTitle(QStringLiteral("操作员管理"));

    Toolbar1 = Platform::makeCoolBar(
        this, CoolBar1,
        {
            {"NewUserGroup", "新增组(&K)", "新增组", QStyle::SP_FileDialogNewFolder},
            {"EditUserGroup", "编辑组(&B)", "编辑组", QStyle::SP_FileDialogDetailedView},
            {"DelUserGroup", "删除组(&O)", "删除组", QStyle::SP_TrashIcon},
            {},
            {"NewUser", "新增成员(&N)", "新增成员", QStyle::SP_FileIcon},
            {"EditUser", "编辑成员(&M)", "编辑成员", QStyle::SP_FileDialogContentsView},
            {"DelUser", "删除成员(&D)", "删除成员", QStyle::SP_DialogDiscardButton},
            {},
            {"Exit", "退出(&E)", "退出", QStyle::SP_DialogCloseButton},
        });

    Frame1 = new QGroupBox(QStringLiteral(" 用户组 "), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFixedWidth(Platform::twips(2800));
    lvwUserGroup = new QTreeWidget(Frame1);
    lvwUserGroup->setObjectName(QStringLiteral("lvwUserGroup"));
    lvwUserGroup->setRootIsDecorated(false);
    lvwUserGroup->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* left = new QVBoxLayout(Frame1);
    left->addWidget(lvwUserGroup);

    Frame2 = new QGroupBox(QStringLiteral(" 成员 "), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    // The style measures a title with full-width brackets short and cut its closing "）": room is added.
    Frame2->setStyleSheet(QStringLiteral("QGroupBox#Frame2::title { padding-right: 1.5em; }"));
    GridDetail = new MirtDisplayGrid::DisplayGrid(Frame2);
    GridDetail->setObjectName(QStringLiteral("GridDetail"));
    GridDetail->setBufferPage(false);
    GridDetail->setCols(4);
    auto* right = new QVBoxLayout(Frame2);
    right->addWidget(GridDetail);

    auto* body = new QHBoxLayout;
    body->setSpacing(Platform::twips(100));
    body->addWidget(Frame1);
    body->addWidget(Frame2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(CoolBar1);
    layout->addLayout(body, 1);
    resize(Platform::twips(10500), Platform::twips(6000));

    connect(Toolbar1, &Platform::KeyedToolBar::buttonClicked, this,
            [this](const QString& key) { fnClickToolBar(key); });
    connect(lvwUserGroup, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { lvwUserGroup_ItemClick(item); });
    connect(GridDetail, &MirtDisplayGrid::DisplayGrid::DblClick, this,
            [this](const QString& key) { GridDetail_DblClick(key); });
}

void frmUser::formLoad() {
    fnInitForm();
    fnFillGroup();
}

bool frmUser::formCheck() {
    return fnCheckRight(this, intGroupId);
}

QString frmUser::itemKey(const QTreeWidgetItem* item) {
    return item ? item->data(0, KeyRole).toString() : QString();
}

QTreeWidgetItem* frmUser::groupItem(const QString& strKey) const {
    for (int i = 0; i < lvwUserGroup->topLevelItemCount(); ++i)
        if (itemKey(lvwUserGroup->topLevelItem(i)) == strKey) return lvwUserGroup->topLevelItem(i);
    return nullptr;
}

QTreeWidgetItem* frmUser::selectedGroup() const {
    const QList<QTreeWidgetItem*> selected = lvwUserGroup->selectedItems();
    if (selected.isEmpty() || itemKey(selected.first()).isEmpty()) return nullptr;
    return selected.first();
}

QString frmUser::fnGetGroupId(const QString& strItemKey) {
    return QString(strItemKey).remove(kKeyPrefix, Qt::CaseSensitive);
}

// --- filling ---

void frmUser::fnInitForm() {
    GridDetail->InitHeader(QStringLiteral("用户代码,用户名称,用户口令"));
    GridDetail->SetColWidth(0, 800);
    GridDetail->SetColWidth(2, 1000);
    GridDetail->SetColWidth(3, 2500);
    GridDetail->SetColWidth(4, 2000);
    GridDetail->ColAlignment(2, 1);
    GridDetail->ColAlignment(3, 1);
}

bool frmUser::fnFillGroup(const QString& strKeep) {
    try {
        fnFillGroupList(lvwUserGroup, kKeyPrefix);
        QTreeWidgetItem* item = groupItem(strKeep);
        if (!item) item = lvwUserGroup->topLevelItem(0);
        if (item) {
            lvwUserGroup->setCurrentItem(item);
            fnFillUser(fnGetGroupId(itemKey(item)));
        }
        return true;
    } catch (const Platform::DbError& e) {
        inform(Platform::withReason(QStringLiteral("显示操作员组错误！"), e.description()),
               Platform::MsgExclamation);
        return false;
    }
}

void frmUser::fnFillUser(const QString& strGroupKey) {
    const QTreeWidgetItem* selected = selectedGroup();
    Frame2->setTitle(QStringLiteral("用户--选择用户组:（") + (selected ? selected->text(0) : QString()) +
                     QStringLiteral("）"));
    GridDetail->ClearContent();
    try {
        // The password column is a constant: the stored hash is never read here.
        Platform::Recordset rs = cnnMain.query(
            QStringLiteral("SELECT USER_ID,USER_CODE,USER_NAME,'******' FROM USERS WHERE GROUP_ID=?"),
            {numberOf(strGroupKey)});
        MirtDataSpy::DataSpy spy;
        spy.SetMainRecordSet(rs);
        spy.GetRecordSet();
        GridDetail->FillContent(spy, QStringLiteral("USER_ID"));
    } catch (const Platform::DbError&) {
        // the grid stays empty
    }
}

void frmUser::lvwUserGroup_ItemClick(QTreeWidgetItem* item) {
    if (!item || itemKey(item).isEmpty()) return;
    const QString key = itemKey(item);
    QString storedTarget;
    fnSettle(storedTarget);
    // A settled delete read the list again: the clicked group, where it is still there.
    if (!storedTarget.isEmpty() && !groupItem(key)) return;
    fnFillUser(fnGetGroupId(key));
}

void frmUser::fnShowStoredUsers() {
    const QTreeWidgetItem* group = selectedGroup();
    fnFillUser(group ? fnGetGroupId(itemKey(group)) : QString());
}

void frmUser::fnShowStoredGroups() {
    fnFillGroup(itemKey(selectedGroup()));
}

void frmUser::keepUnsettled(const Platform::DbError& e, const QString& target) {
    if (m_unsettled.keep(e)) m_unsettledTarget = target;
}

bool frmUser::fnSettle(QString& storedTarget) {
    storedTarget.clear();
    if (!m_unsettled.pending()) return true;
    Platform::Outcome outcome;
    try {
        outcome = m_unsettled.settle(strConnection);
    } catch (const Platform::DbError& e) {
        inform(Platform::withReason(QStringLiteral("显示操作员组错误！"), e.description()),
               Platform::MsgExclamation);
        return false;
    }
    if (outcome == Platform::Outcome::NotStored) return true; // the lists show what is stored
    // Never to be learned (the save left no mark): not called done; the press goes on over what is stored.
    if (outcome == Platform::Outcome::Stored) storedTarget = m_unsettledTarget;
    // The lists as stored, the selected group kept where it is still there.
    return fnFillGroup(itemKey(selectedGroup()));
}

void frmUser::GridDetail_DblClick(const QString& strKey) {
    // The double click is the edit command: it needs the same grant as the toolbar button.
    if (strKey.trimmed().isEmpty() || !Toolbar1->mayPress(QStringLiteral("EditUser"))) return;
    fnClickToolBar(QStringLiteral("EditUser"));
}

// --- hand-back from the dialogs ---

void frmUser::fnRefreshGroup(const QString& strGroupKey, const QString& strGroupText, bool blnNew) {
    if (blnNew) {
        auto* item = new QTreeWidgetItem(lvwUserGroup);
        item->setData(0, KeyRole, kKeyPrefix + strGroupKey);
        item->setText(0, strGroupText);
        item->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
    } else if (QTreeWidgetItem* item = selectedGroup()) {
        item->setText(0, strGroupText);
    }
}

void frmUser::fnRefreshUser(const QStringList& vntValues, bool blnNew) {
    if (vntValues.isEmpty()) return;
    QString text;
    for (qsizetype i = 1; i < vntValues.size(); ++i)
        text += vntValues.at(i) + QLatin1Char(',');
    int row = 0;
    if (blnNew) {
        row = GridDetail->InsertRow(text, vntValues.at(0));
    } else {
        row = GridDetail->CurrentSelectRow();
        GridDetail->UpdateRow(text, vntValues.at(0));
    }
    // The row text is split at commas: when a value holds one, every cell is written whole instead.
    const bool hasComma =
        std::any_of(vntValues.begin() + 1, vntValues.end(), [](const QString& v) { return v.contains(','); });
    if (!hasComma || row < GridDetail->FixRows()) return;
    const int first = GridDetail->FixCols() + 1;
    for (qsizetype i = 1; i < vntValues.size() && first + i - 1 <= GridDetail->Cols(); ++i) {
        const int c = first + int(i) - 1;
        GridDetail->SetCellText(row, c, vntValues.at(i), GridDetail->GetCellAlligment(c, row));
    }
}

// --- commands ---

void frmUser::fnClickToolBar(const QString& strButtonKey) {
    if (strButtonKey == QStringLiteral("Exit")) {
        fnRegisterModule(this, Toolbar1);
        Platform::unloadForm(this);
        return;
    }
    // What the clerk chose, before a settled delete reads the lists again.
    const QString groupKey = itemKey(selectedGroup());
    const QString userKey = GridDetail->Key();
    QString storedTarget;
    if (!fnSettle(storedTarget)) return;
    // Pressed again over the clerk's own stored delete: it is done, nothing more to store.
    if (strButtonKey == QStringLiteral("DelUserGroup") &&
        storedTarget == QStringLiteral("group:") + fnGetGroupId(groupKey)) {
        inform(QStringLiteral("用户组删除成功！"), Platform::MsgInformation);
        return;
    }
    if (strButtonKey == QStringLiteral("DelUser") && storedTarget == QStringLiteral("user:") + userKey) {
        inform(QStringLiteral("删除用户成功！"), Platform::MsgInformation, QStringLiteral("系统提示"));
        return;
    }
    QTreeWidgetItem* group = selectedGroup();
    const auto needGroup = [&] {
        if (group) return true;
        inform(QStringLiteral("请先选择用户组!"), Platform::MsgInformation);
        return false;
    };
    // The members read again: the operator chosen before, or none.
    const auto needUser = [&] {
        if (!GridDetail->Key().isEmpty() && (storedTarget.isEmpty() || GridDetail->Key() == userKey))
            return true;
        inform(QStringLiteral("请先选择用户!"), Platform::MsgInformation);
        return false;
    };

    if (strButtonKey == QStringLiteral("NewUserGroup")) {
        blnDataChanged = false;
        strEditMode = QStringLiteral("新增组");
        Platform::showModal(Platform::form<frmUserGroup>());
        if (blnDataChanged) fnRefreshGroup(strEditKey, strEditName, true);
    } else if (strButtonKey == QStringLiteral("EditUserGroup")) {
        if (!needGroup()) return;
        blnDataChanged = false;
        strEditMode = QStringLiteral("编辑组");
        strEditKey = fnGetGroupId(itemKey(group));
        strEditName = group->text(0);
        Platform::showModal(Platform::form<frmUserGroup>());
        if (blnDataChanged) fnRefreshGroup(strEditKey, strEditName, false);
    } else if (strButtonKey == QStringLiteral("DelUserGroup")) {
        if (!needGroup()) return;
        fnDeleteGroup(fnGetGroupId(itemKey(group)), group->text(0));
    } else if (strButtonKey == QStringLiteral("NewUser")) {
        if (!needGroup()) return;
        blnDataChanged = false;
        strEditMode = QStringLiteral("新增用户");
        strEditKey = fnGetGroupId(itemKey(group));
        strEditName = group->text(0);
        // The dialog inserts each operator it saves into the grid itself.
        Platform::showModal(Platform::form<frmUserDetail>());
    } else if (strButtonKey == QStringLiteral("EditUser")) {
        if (!needUser()) return;
        blnDataChanged = false;
        strEditMode = QStringLiteral("编辑用户");
        strEditKey = group ? fnGetGroupId(itemKey(group)) : QString();
        strEditName = group ? group->text(0) : QString();
        strEditId = GridDetail->Key();
        Platform::showModal(Platform::form<frmUserDetail>());
        if (blnDataChanged) fnRefreshUser(strEditValues, false);
    } else if (strButtonKey == QStringLiteral("DelUser")) {
        if (!needUser()) return;
        fnDeleteUser(numberOf(GridDetail->Key()));
    }
}

void frmUser::fnDeleteGroup(const QString& strGroupKey, const QString& strGroupText) {
    if (!ask(QStringLiteral("确定要删除用户组（") + strGroupText + QStringLiteral("）吗？"))) return;
    const int id = numberOf(strGroupKey);
    if (id == 2) {
        inform(QStringLiteral("此用户组不能被删除!"), Platform::MsgInformation);
        return;
    }
    bool deleted = false;
    int members = 0;
    QString reason;
    try {
        // The group's grants go with it, so a later group given the same number starts without them.
        Platform::Transaction t(strConnection);
        // The group the clerk confirmed first: one renamed, or deleted and its number given to a new group,
        // is refused as changed, not as a group that still has operators.
        fnExpectOne(
            t.query(QStringLiteral("SELECT GROUP_ID FROM USERGROUP WHERE GROUP_ID=? AND TRIM(GROUP_NAME)=?"),
                    {id, strGroupText.trimmed()})
                .recordCount());
        members =
            t.query(QStringLiteral("SELECT COUNT(*) FROM USERS WHERE GROUP_ID=?"), {id}).value(0).toInt();
        if (members == 0) {
            t.execute(QStringLiteral("DELETE FROM GRIGHT WHERE GROUP_ID=?"), {id});
            // Only the group the clerk confirmed: one deleted, renamed or renumbered elsewhere rolls back.
            fnExpectOne(
                t.execute(QStringLiteral("DELETE FROM USERGROUP WHERE GROUP_ID=? AND TRIM(GROUP_NAME)=?"),
                          {id, strGroupText.trimmed()}));
            t.commit();
            deleted = true;
        }
    } catch (const Platform::DbError& e) {
        if (Platform::LoadedRow::isChanged(e)) {
            inform(Platform::withReason(QStringLiteral("删除用户组失败,失败原因："), e.description()),
                   Platform::MsgExclamation);
            fnFillGroup();
            return;
        }
        reason = e.description();
        keepUnsettled(e, QStringLiteral("group:") + strGroupKey);
        // An operator another clerk added meanwhile keeps the group (the database refuses the delete).
        if (!e.isBusy() && !e.isDisconnected() && !e.isOutcomeUnknown()) {
            try {
                members = cnnMain.query(QStringLiteral("SELECT COUNT(*) FROM USERS WHERE GROUP_ID=?"), {id})
                              .value(0)
                              .toInt();
            } catch (const Platform::DbError&) {
                members = 0;
            }
        }
    }
    if (!deleted) {
        // The documented cause only where operators remain; any other failure says its own.
        inform(members > 0 || reason.isEmpty()
                   ? QStringLiteral("删除用户组失败,失败原因：请先删除此用户组下的操作员！")
                   : Platform::withReason(QStringLiteral("删除用户组失败,失败原因："), reason),
               Platform::MsgExclamation);
        return;
    }
    inform(QStringLiteral("用户组删除成功！"), Platform::MsgInformation);
    delete groupItem(kKeyPrefix + strGroupKey);
    // The members' frame names the group now selected, never the one just deleted.
    QTreeWidgetItem* next = lvwUserGroup->currentItem();
    if (next) next->setSelected(true);
    fnFillUser(next ? fnGetGroupId(itemKey(next)) : QString());
}

void frmUser::fnDeleteUser(int intId) {
    const QString code = GridDetail->getCellText(GridDetail->Row(), 2);
    if (!ask(QStringLiteral("确定要删除用户(") + code + QStringLiteral(")吗？"))) return;
    if (intId == 1) {
        inform(QStringLiteral("此用户不能被删除！"), Platform::MsgInformation);
        return;
    }
    const QTreeWidgetItem* group = selectedGroup();
    const QString groupId = group ? fnGetGroupId(itemKey(group)) : QString();
    try {
        // Only the operator the clerk confirmed, still in the group shown: numbers are reused, so one
        // deleted elsewhere must not take a newer operator with it.
        fnExpectOne(cnnMain.execute(
            QStringLiteral("DELETE FROM USERS WHERE USER_ID=? AND TRIM(USER_CODE)=? AND GROUP_ID=?"),
            {intId, code.trimmed(), numberOf(groupId)}));
    } catch (const Platform::DbError& e) {
        keepUnsettled(e, QStringLiteral("user:") + QString::number(intId));
        inform(Platform::withReason(QStringLiteral("删除用户失败！"), e.description()),
               Platform::MsgExclamation);
        if (Platform::LoadedRow::isChanged(e)) fnFillUser(groupId);
        return;
    }
    inform(QStringLiteral("删除用户成功！"), Platform::MsgInformation, QStringLiteral("系统提示"));
    GridDetail->DeleteRow();
}

} // namespace MirtManage
