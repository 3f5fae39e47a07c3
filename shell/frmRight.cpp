/*
 * Runs the permission window. A list of user groups sits on the left, and on the right a tree of
 * modules with their functions, read from MODULES and FUNCTIONS. Clicking a group rebuilds the
 * tree, then ticks each function the group holds in GRIGHT, along with that function's module. A
 * right-button release flips the mark of the selected node and of everything below it. Save
 * replaces the group's GRIGHT rows in one transaction, after checking that the group and its
 * grants have not changed since they were shown. A save whose outcome m_unsettled keeps is settled
 * before the next one.
 */
#include "frmRight.h"
#include "mdlDbProcess.h"
#include "mdlDefineValue.h"
#include "mdlPublicFunction.h"
#include "mdlRule.h"
#include "mdlUserGroup.h"

#include "data/DbError.h"
#include "ui/Behaviours.h"
#include "ui/KeyedToolBar.h"
#include "ui/MsgBox.h"
#include "ui/WindowKit.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace MirtManage {

namespace {
// These are the roles under which each tree item stores its key, its current picture and its
// selected picture. Granted nodes are told apart by reading PictureRole, not the icon.
constexpr int KeyRole = Qt::UserRole;
constexpr int PictureRole = Qt::UserRole + 1;
constexpr int SelectedPictureRole = Qt::UserRole + 2;

// The keys take these forms: the root, "Module_<id>", "Function_<module>_<code>" and, in the group
// list, "UserGroup_<id>". The save and the group id are parsed back out of these texts.
const QString kRootKey = QStringLiteral("Root_system");
const QString kModulePrefix = QStringLiteral("Module_");
const QString kFunctionPrefix = QStringLiteral("Function_");
const QString kGroupPrefix = QStringLiteral("UserGroup_");

// A box, ticked for a granted node.
QIcon markIcon(bool granted) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2.5, 2.5, 11, 11));
    if (granted) {
        p.setPen(QPen(QColor(0, 128, 0), 2));
        p.drawPolyline(QPolygonF({QPointF(4.5, 8), QPointF(7, 11), QPointF(12, 4.5)}));
    }
    return QIcon(pixmap);
}

// picRoot gets the style's computer icon and picGranted a ticked box; every other value gets an
// empty box.
QIcon pictureIcon(int picture) {
    switch (picture) {
    case frmRight::picRoot:
        return QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
    case frmRight::picGranted:
        return markIcon(true);
    default:
        return markIcon(false);
    }
}

// One text per grant of the group, sorted, so two reads compare as sets. On PostgreSQL lock locks the rows.
QStringList grantsOf(const Platform::Connection& conn, int groupId, bool lock = false) {
    Platform::Recordset rs = conn.query(
        QStringLiteral("SELECT SYS_CODE,GROUP_CODE,MODULE_ID,FUNC_CODE FROM GRIGHT WHERE GROUP_ID=?") +
            (lock && conn.kind() == Platform::DbPostgres ? QStringLiteral(" FOR UPDATE") : QString()),
        {groupId});
    QStringList grants;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        QStringList values;
        // Each field becomes N for null or V followed by its text, so a null never compares equal
        // to any value. For example, the row 1,1,3,A becomes "V1|V1|V3|VA".
        for (int i = 0; i < rs.fieldCount(); ++i)
            values << (rs.value(i).isNull() ? QStringLiteral("N")
                                            : QLatin1Char('V') + rs.value(i).toString());
        grants << values.join(QLatin1Char('|'));
    }
    grants.sort();
    return grants;
}

// "Function_<MODULE_ID>_<FUNC_CODE>": the code keeps any underscores of its own.
bool decodeFunctionKey(const QString& key, int& moduleId, QString& funcCode) {
    // The split is at the first underscore after the prefix, so "Function_12_A_B" gives module 12
    // and code "A_B". A module part that is not a number returns false.
    if (!key.startsWith(kFunctionPrefix)) return false;
    const QString rest = key.mid(kFunctionPrefix.size());
    const qsizetype underscore = rest.indexOf(QLatin1Char('_'));
    if (underscore < 0) return false;
    bool ok = false;
    moduleId = rest.left(underscore).toInt(&ok);
    funcCode = rest.mid(underscore + 1);
    return ok;
}

} // namespace

frmRight::frmRight() {
    setObjectName(QStringLiteral("frmRight"));
    setWindowTitle(QStringLiteral("权限设置"));

    Toolbar2 = Platform::makeCoolBar(this, CoolBar1,
                                     {
                                         {"Save", "保存(&S)", "保存设置", QStyle::SP_DialogSaveButton},
                                         {},
                                         {"Exit", "退出(&E)", "退出", QStyle::SP_DialogCloseButton},
                                     },
                                     "Toolbar2");
    Toolbar2->setButtonEnabled(QStringLiteral("Save"), false); // nothing to save before the first change

    lvRole = new QTreeWidget(this);
    lvRole->setObjectName(QStringLiteral("lvRole"));
    lvRole->setRootIsDecorated(false);
    lvRole->setFixedWidth(Platform::twips(2500));

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setColumnCount(1);
    // The filter on the viewport lets eventFilter catch right-button events before the tree turns
    // them into a selection.
    TreeView1->viewport()->installEventFilter(this);

    auto* body = new QHBoxLayout;
    body->setSpacing(Platform::twips(50));
    body->addWidget(lvRole);
    body->addWidget(TreeView1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Platform::twips(50));
    layout->addWidget(CoolBar1);
    layout->addLayout(body, 1);
    resize(Platform::twips(9000), Platform::twips(6000));

    connect(lvRole, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { lvRole_ItemClick(item); });
    connect(Toolbar2, &Platform::KeyedToolBar::buttonClicked, this,
            [this](const QString& key) { Toolbar2_ButtonClick(key); });
}

void frmRight::formLoad() {}

void frmRight::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Maximizing happens once, on the first show, and only when the window sits in an MDI
    // sub-window.
    if (m_shownOnce) return;
    m_shownOnce = true;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->showMaximized();
}

// --- group list and tree ---

void frmRight::fnFillGroup() {
    try {
        fnFillGroupList(lvRole, kGroupPrefix);
    } catch (const Platform::DbError&) {
        // an unreadable table leaves the list empty
    }
}

QString frmRight::nodeKey(const QTreeWidgetItem* node) {
    return node ? node->data(0, KeyRole).toString() : QString();
}

int frmRight::nodePicture(const QTreeWidgetItem* node) {
    return node ? node->data(0, PictureRole).toInt() : 0;
}

QTreeWidgetItem* frmRight::node(const QString& strKey) const {
    return m_nodeByKey.value(strKey);
}

void frmRight::setPicture(QTreeWidgetItem* node, int picture) {
    node->setData(0, PictureRole, picture);
    node->setIcon(0, pictureIcon(picture));
}

QTreeWidgetItem* frmRight::fnAddNode(int intParentIndex, const QString& strKey, const QVariant& strText,
                                     int intImage, int intSelectedImage) {
    // An empty or duplicate key or a null text is refused, so a module row with a null name adds
    // no node. The parent is a 1-based position in m_nodes, counted in insertion order, and 0
    // means top level. An index that matches no node returns null.
    if (strKey.isEmpty() || m_nodeByKey.contains(strKey) || strText.isNull()) return nullptr;
    QTreeWidgetItem* parent =
        intParentIndex >= 1 && intParentIndex <= m_nodes.size() ? m_nodes.at(intParentIndex - 1) : nullptr;
    if (intParentIndex != 0 && !parent) return nullptr;
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(TreeView1);
    item->setText(0, strText.toString());
    item->setData(0, KeyRole, strKey);
    item->setData(0, SelectedPictureRole, intSelectedImage);
    setPicture(item, intImage);
    item->setExpanded(true);
    m_nodes << item;
    m_nodeByKey.insert(strKey, item);
    return item;
}

int frmRight::fnGetNodeIndex(const QString& strKey) const {
    QTreeWidgetItem* item = m_nodeByKey.value(strKey);
    // Returns the 1-based position that fnAddNode takes as a parent, or 0 when the key is unknown.
    // The root is always 1 and the first module 2.
    return item ? int(m_nodes.indexOf(item)) + 1 : 0;
}

void frmRight::fnCollapseAll() {
    for (QTreeWidgetItem* item : m_nodes)
        item->setExpanded(false);
}

void frmRight::fnFillRightTree() {
    // The tree stays hidden while it is rebuilt. The node list and the key map are cleared along
    // with it, so no pointer to a deleted item remains.
    TreeView1->hide();
    TreeView1->clear();
    m_nodes.clear();
    m_nodeByKey.clear();
    // The root is always node 1, which is why every module is added under index 1.
    fnAddNode(0, kRootKey, QStringLiteral("MirtPersonnel"), picRoot, picRoot);
    try {
        Platform::Recordset modules =
            cnnMain.query(QStringLiteral("SELECT * FROM MODULES ORDER BY MODULE_ID"));
        for (modules.moveFirst(); !modules.eof(); modules.moveNext()) {
            const QVariant moduleId = modules.value(QStringLiteral("MODULE_ID"));
            const QString moduleKey = kModulePrefix + moduleId.toString();
            fnAddNode(1, moduleKey, modules.value(QStringLiteral("MODULE_NAME")), picNotGranted,
                      picNotGranted);
            Platform::Recordset functions =
                cnnMain.query(QStringLiteral("SELECT * FROM FUNCTIONS WHERE MODULE_ID=?"), {moduleId});
            // A repeated MODULE_ID adds no second node, so its functions also hang under the first
            // module node with that key.
            const int parent = fnGetNodeIndex(moduleKey);
            if (parent == 0) continue; // a window without a name has no node to hang its buttons on
            for (functions.moveFirst(); !functions.eof(); functions.moveNext())
                fnAddNode(parent,
                          kFunctionPrefix + moduleId.toString() + QLatin1Char('_') +
                              functions.value(QStringLiteral("FUNC_CODE")).toString(),
                          functions.value(QStringLiteral("FUNC_NAME")), picNotGranted, picNotGranted);
        }
    } catch (const Platform::DbError& e) {
        // The tree stays hidden, so nothing can be marked or saved from half a catalogue.
        inform(Platform::withReason(QStringLiteral("Error:"), e.description()), Platform::MsgExclamation);
        return;
    }
    // Nodes are added expanded so that children can attach; collapsing them all afterwards leaves
    // only the root open to view.
    fnCollapseAll();
    TreeView1->show();
}

void frmRight::fnShowGroupRight(int intGroupId) {
    // This stays -1 until the grants have been read, so requireGrantsUnchanged refuses to save
    // over a group whose grants failed to load.
    m_grantsGroup = -1;
    try {
        // The group before its grants: a deletion or rename in between then stops the save.
        m_shownName.clear();
        // The name is taken from the list as it was read, and later compared with the database to
        // catch a rename.
        for (int i = 0; i < lvRole->topLevelItemCount(); ++i)
            if (nodeKey(lvRole->topLevelItem(i)) == kGroupPrefix + QString::number(intGroupId))
                m_shownName = lvRole->topLevelItem(i)->text(0);
        m_group = Platform::LoadedRow(QStringLiteral("USERGROUP"),
                                      {QStringLiteral("GROUP_ID"), QStringLiteral("GROUP_NAME")},
                                      QStringLiteral("GROUP_ID=?"), {intGroupId});
        // A refusal names the group as the list of groups shows it, and its name as the group dialog
        // labels it.
        m_group.nameAs(QStringLiteral("用户组（") + m_shownName + QStringLiteral("）"),
                       {QString(), QStringLiteral("用户组名")});
        m_group.load(cnnMain);
        // This is the sorted snapshot that the save compares with a fresh read, to detect grants
        // written by someone else.
        m_loadedGrants = grantsOf(cnnMain, intGroupId);
        m_grantsGroup = intGroupId;
        Platform::Recordset rs = cnnMain.query(
            QStringLiteral(
                "SELECT GROUP_ID,SYS_CODE,GROUP_CODE,MODULE_ID,FUNC_CODE FROM GRIGHT WHERE GROUP_ID=?"),
            {intGroupId});
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            QTreeWidgetItem* item =
                m_nodeByKey.value(kFunctionPrefix + rs.value(QStringLiteral("MODULE_ID")).toString() +
                                  QLatin1Char('_') + rs.value(QStringLiteral("FUNC_CODE")).toString());
            if (!item) continue; // a grant for a button the catalogue no longer holds
            setPicture(item, picGranted);
            // A module is ticked once any of its functions is granted. Only function nodes are
            // written, so a module's own mark stores nothing.
            if (item->parent()) setPicture(item->parent(), picGranted);
        }
    } catch (const Platform::DbError& e) {
        inform(Platform::withReason(QStringLiteral("权限设置失败，失败原因："), e.description()),
               Platform::MsgExclamation);
    }
}

// The picture is set recursively, so marking a module marks or unmarks every function below it.
void frmRight::fnSetNodeImage(QTreeWidgetItem* node, int intImage) {
    if (!node) return;
    setPicture(node, intImage);
    node->setData(0, SelectedPictureRole, intImage);
    for (int i = 0; i < node->childCount(); ++i)
        fnSetNodeImage(node->child(i), intImage);
}

void frmRight::requireGrantsUnchanged() {
    // The ids differ when fnShowGroupRight failed before the grants were read; the save is then
    // refused rather than wiping grants never shown.
    if (m_grantsGroup != m_shownGroup)
        throw Platform::DbError(-1, QStringLiteral("打开时未能读取此组的权限"));
    // Deleted since the list was shown.
    if (!m_group.isLoaded()) throw m_group.deletionRefusal();
    // The grants first, then the group, in the order a group's deletion takes them, so the two never
    // deadlock. Read again once the group is held: another save may have added grants meanwhile.
    grantsOf(cnnMain, m_shownGroup, true);
    m_group.requireUnchanged(cnnMain);
    // Renamed after the list was read (or the number taken by a new group): not the group the list shows,
    // and never given its marks.
    if (m_group.value(QStringLiteral("GROUP_NAME")).toString() != m_shownName)
        throw m_group.changeRefusal({QStringLiteral("GROUP_NAME")});
    // A read taken after the lock is compared with the snapshot from when the group was shown; any
    // difference refuses the save as a change to the rights.
    if (grantsOf(cnnMain, m_shownGroup) != m_loadedGrants)
        throw Platform::LoadedRow::changedError(m_group.recordName(), {QStringLiteral("权限")});
}

// Returns the sorted keys of the granted function nodes, for comparison with the marks of an
// earlier save kept as unsettled.
QStringList frmRight::markedKeys() const {
    QStringList keys;
    for (QTreeWidgetItem* item : m_nodes)
        if (nodePicture(item) == picGranted && nodeKey(item).startsWith(kFunctionPrefix))
            keys << nodeKey(item);
    keys.sort();
    return keys;
}

bool frmRight::fnSettle() {
    // The save kept by m_unsettled is settled first on strConnection; m_earlierStored records
    // whether it was reported Stored. If settling itself fails, this save is refused.
    if (!m_unsettled.pending()) return true;
    try {
        m_earlierStored = m_unsettled.settle(strConnection) == Platform::Outcome::Stored;
    } catch (const Platform::DbError& e) {
        Platform::msgBox(Platform::withReason(QStringLiteral("保存权限失败，失败原因："), e.description()),
                         Platform::MsgOkOnly, Platform::MsgExclamation, QStringLiteral("系统提示"));
        return false;
    }
    // Stored over the grants still shown: what it wrote is what the group holds of the clerk's own.
    if (m_earlierStored && m_grantsGroup == m_writtenGroup && m_loadedGrants == m_writtenBase)
        m_loadedGrants = m_writtenGrants;
    return true;
}

bool frmRight::fnSaveRight() {
    // With no group shown, because the list is empty, there is nothing to save.
    if (m_shownGroup < 0) return false;
    if (!fnSettle()) return false;
    if (!fnCheckOperator()) return false;
    const QStringList marks = markedKeys();
    // Pressed again unchanged over the clerk's own stored save: nothing more to store.
    if (m_earlierStored && m_shownGroup == m_writtenGroup && marks == m_writtenMarks &&
        m_loadedGrants == m_writtenGrants) {
        m_earlierStored = false;
        Toolbar2->setButtonEnabled(QStringLiteral("Save"), false);
        m_changed = false;
        return true;
    }
    bool began = false;
    QStringList written;
    try {
        // The check, the delete and the inserts share one transaction, so any DbError rolls all of
        // them back together.
        cnnMain.beginTransaction();
        began = true;
        requireGrantsUnchanged();
        // The whole set is replaced: every grant row of the group is deleted, then one row is
        // inserted for each granted function node, with SYS_CODE and GROUP_CODE both 1.
        cnnMain.execute(QStringLiteral("DELETE FROM GRIGHT WHERE GROUP_ID = ?"), {m_shownGroup});
        for (QTreeWidgetItem* item : std::as_const(m_nodes)) {
            int moduleId = 0;
            QString funcCode;
            if (nodePicture(item) != picGranted || !decodeFunctionKey(nodeKey(item), moduleId, funcCode))
                continue;
            cnnMain.execute(
                QStringLiteral("INSERT INTO GRIGHT(GROUP_ID,SYS_CODE,GROUP_CODE,MODULE_ID,FUNC_CODE ) "
                               "VALUES(?,1,1,?,?)"),
                {m_shownGroup, moduleId, funcCode});
        }
        // The grants are read back inside the transaction, so the new snapshot is exactly what
        // this commit writes.
        written = grantsOf(cnnMain, m_shownGroup);
        cnnMain.commit();
        m_loadedGrants = written;
        m_earlierStored = false;
    } catch (const Platform::DbError& e) {
        if (began) cnnMain.rollback();
        // When m_unsettled keeps the error, the attempt's group, base snapshot, written grants and
        // marks are recorded so fnSettle and the next save can recognise it. written stays empty
        // if the failure came before the read-back.
        if (m_unsettled.keep(e)) {
            m_writtenGroup = m_shownGroup;
            m_writtenBase = m_loadedGrants;
            m_writtenGrants = written;
            m_writtenMarks = marks;
            m_earlierStored = false;
        }
        // A change refusal raised by the checks goes to fnShowDbFailure; every other error gets a
        // plain message.
        if (Platform::LoadedRow::isChanged(e))
            fnShowDbFailure(QString(), e);
        else
            Platform::msgBox(
                Platform::withReason(QStringLiteral("保存权限失败，失败原因："), e.description()),
                Platform::MsgOkOnly, Platform::MsgExclamation, QStringLiteral("系统提示"));
        return false;
    }
    // Only a committed save disables Save and clears m_changed; after a failure the marks stay for
    // another try.
    Toolbar2->setButtonEnabled(QStringLiteral("Save"), false);
    m_changed = false;
    return true;
}

// --- events ---

void frmRight::formActivate() {
    // Only the first activation acts; coming back from another child window keeps what is shown.
    if (m_activated) return;
    m_activated = true;
    if (intUserId != 1) {
        inform(QStringLiteral("你没有权限设置此功能!"));
        Platform::unloadForm(this);
        return;
    }
    // The first operator as they stand now: deleted or changed since the login holds no such right.
    if (!fnCheckOperator()) {
        Platform::unloadForm(this);
        return;
    }
    // Read only once the check has passed: a refused operator sees no group and no right.
    fnFillGroup();
    fnFillRightTree();
    lvRole->setFocus();
    QTreeWidgetItem* first = lvRole->topLevelItem(0);
    if (!first) return;
    lvRole->setCurrentItem(first);
    // The group id is the text after "UserGroup_"; a key not in that form gives 0.
    m_shownGroup = nodeKey(first).mid(kGroupPrefix.size()).toInt();
    fnShowGroupRight(m_shownGroup);
}

void frmRight::lvRole_ItemClick(QTreeWidgetItem* item) {
    if (!item) return;
    // The prompt and any save come before the tree is rebuilt, while the marks still belong to the
    // group being left. The new group is shown whatever the save's result.
    if (m_changed &&
        Platform::msgBoxKeepingInput(QStringLiteral("数据已改动是否保存？"), Platform::MsgYesNo,
                                     Platform::MsgQuestion, QStringLiteral("系统提示")) == Platform::MsgYes)
        fnSaveRight(); // the marks belong to the group being left
    // Updates of the list are suspended while the tree is rebuilt and the new group's grants are
    // read.
    lvRole->setUpdatesEnabled(false);
    fnFillRightTree();
    m_shownGroup = nodeKey(item).mid(kGroupPrefix.size()).toInt();
    fnShowGroupRight(m_shownGroup);
    lvRole->setUpdatesEnabled(true);
}

void frmRight::Toolbar2_ButtonClick(const QString& key) {
    if (key == QStringLiteral("Save"))
        fnSaveRight();
    else if (key == QStringLiteral("Exit"))
        Platform::unloadForm(this);
}

void frmRight::fnToggleMark() {
    const QList<QTreeWidgetItem*> selected = TreeView1->selectedItems();
    QTreeWidgetItem* item = selected.isEmpty() ? nullptr : selected.first();
    // The root cannot be toggled; a module or function toggles together with all its children.
    if (!item || nodeKey(item).contains(QStringLiteral("Root_"))) return;
    // The new state is the opposite of the selected node's own picture. For example, a granted
    // module unmarks itself and every function below it.
    fnSetNodeImage(item, nodePicture(item) == picGranted ? picNotGranted : picGranted);
    Toolbar2->setButtonEnabled(QStringLiteral("Save"), true);
    m_changed = true;
}

bool frmRight::eventFilter(QObject* watched, QEvent* event) {
    if (watched == TreeView1->viewport()) {
        const QEvent::Type type = event->type();
        // Press and double-click are swallowed as well, so the right button never changes the
        // selection; only the release toggles.
        if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
             type == QEvent::MouseButtonRelease) &&
            static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            // The right button marks the node selected before; it must not select the one under it.
            if (type == QEvent::MouseButtonRelease) fnToggleMark();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool frmRight::formQueryUnload(Platform::UnloadReason) {
    // A Yes answer saves, but the window closes whether or not that save succeeds.
    if (m_changed &&
        Platform::msgBoxKeepingInput(QStringLiteral("数据已改动是否保存？"), Platform::MsgYesNo,
                                     Platform::MsgQuestion, QStringLiteral("系统提示")) == Platform::MsgYes)
        fnSaveRight();
    return true; // closing cannot be cancelled
}

} // namespace MirtManage
