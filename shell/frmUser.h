#pragma once
// Operator groups on the left, the members of the selected group on the right. Adding and editing go
// through frmUserGroup and frmUserDetail, which hand their result back through the edit-dialog values.
#include "ui/Forms.h"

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

protected:
    void formLoad() override;
    bool formCheck() override;

private:
    void fnInitForm();
    void fnFillGroup();
    void fnFillUser(const QString& strGroupKey);
    static QString fnGetGroupId(const QString& strItemKey);
    void fnClickToolBar(const QString& strButtonKey);
    void fnDeleteGroup(const QString& strGroupKey, const QString& strGroupText);
    void fnDeleteUser(int intId);
    QTreeWidgetItem* selectedGroup() const;
    void lvwUserGroup_ItemClick(QTreeWidgetItem* item);
    void GridDetail_DblClick(const QString& strKey);
};

} // namespace MirtManage
