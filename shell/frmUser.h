#pragma once
// Operator groups on the left, the members of the selected group on the right. Adding and editing go
// through frmUserGroup and frmUserDetail, which hand their result back through the edit-dialog values.
#include "data/UnsettledSave.h"
#include "ui/Forms.h"

#include <functional>

#include <QStringList>
#include <QWidget>

class QGroupBox;
class QTreeWidget;
class QTreeWidgetItem;

namespace Platform {
class KeyedToolBar;
}
namespace MirtDisplayGrid {
class DisplayGrid;
}

namespace MirtManage {

class frmUser : public QWidget, public Platform::FormBase {
    Q_OBJECT

public:
    frmUser();

    QWidget* CoolBar1;
    Platform::KeyedToolBar* Toolbar1;
    QGroupBox* Frame1;
    QTreeWidget* lvwUserGroup;
    QGroupBox* Frame2;
    MirtDisplayGrid::DisplayGrid* GridDetail;

    // blnNew: appends the group "key_" + strGroupKey; otherwise renames the selected group item.
    void fnRefreshGroup(const QString& strGroupKey, const QString& strGroupText, bool blnNew);
    // vntValues: 0 the row key (USER_ID), then the shown columns. Inserts a member row (blnNew) or
    // rewrites the current one.
    void fnRefreshUser(const QStringList& vntValues, bool blnNew);

    // The key of a group list item ("key_" + GROUP_ID).
    static QString itemKey(const QTreeWidgetItem* item);
    QTreeWidgetItem* groupItem(const QString& strKey) const;
    // Reads the members of the selected group again, as they are stored.
    void fnShowStoredUsers();
    // Reads the groups again, as they are stored, the selected one kept where it is still there.
    void fnShowStoredGroups();

protected:
    void formLoad() override;
    bool formCheck() override;

private:
    void fnInitForm();
    // Fills the groups, selecting strKeep where it is there (else the first), and its members. False when
    // they could not be read (the clerk was told).
    bool fnFillGroup(const QString& strKeep = QString());
    void fnFillUser(const QString& strGroupKey);
    static QString fnGetGroupId(const QString& strItemKey);
    void fnClickToolBar(const QString& strButtonKey);
    void fnDeleteGroup(const QString& strGroupKey, const QString& strGroupText);
    void fnDeleteUser(int intId);
    QTreeWidgetItem* selectedGroup() const;
    void lvwUserGroup_ItemClick(QTreeWidgetItem* item);
    void GridDetail_DblClick(const QString& strKey);
    // Settles a delete whose outcome was unknown before the window's next command and shows what is
    // stored; false when the server cannot tell yet (the clerk was told). storedTarget: the delete's
    // target ("group:<id>" or "user:<id>") when it is stored.
    bool fnSettle(QString& storedTarget);
    void keepUnsettled(const Platform::DbError& e, const QString& target);

    Platform::UnsettledSave m_unsettled;
    QString m_unsettledTarget;
};

} // namespace MirtManage
