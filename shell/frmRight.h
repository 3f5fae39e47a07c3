#pragma once
// The rights editor: operator groups on the left, the catalogue of windows and buttons on the right;
// the marked buttons are the shown group's grants. Operator 1 only.
#include "data/LoadedRow.h"
#include "data/UnsettledSave.h"
#include "ui/Forms.h"

#include <QHash>
#include <QStringList>
#include <QWidget>

class QTreeWidget;
class QTreeWidgetItem;

namespace Platform {
class KeyedToolBar;
}

namespace MirtManage {

class frmRight : public QWidget, public Platform::FormBase {
    Q_OBJECT

public:
    frmRight();

    // Node pictures: the root, a node not granted, a granted node.
    enum { picRoot = 5, picNotGranted = 3, picGranted = 4 };

    QWidget* CoolBar1;
    Platform::KeyedToolBar* Toolbar2;
    QTreeWidget* lvRole;
    QTreeWidget* TreeView1;

    void fnFillGroup();
    void fnFillRightTree();
    void fnShowGroupRight(int intGroupId);
    // Adds a child of the node at intParentIndex (1-based, 0 for a top node), expanded; nullptr when
    // the key exists already or there is no text.
    QTreeWidgetItem* fnAddNode(int intParentIndex, const QString& strKey, const QVariant& strText,
                               int intImage, int intSelectedImage);
    // 1-based index of the node with this key, 0 when there is none.
    int fnGetNodeIndex(const QString& strKey) const;
    void fnCollapseAll();
    // Sets the picture of the node and of everything below it.
    void fnSetNodeImage(QTreeWidgetItem* node, int intImage);
    bool fnSaveRight();

    // The tree's nodes in the order they were added (index 1 first).
    const QList<QTreeWidgetItem*>& nodes() const { return m_nodes; }
    QTreeWidgetItem* node(const QString& strKey) const;
    static QString nodeKey(const QTreeWidgetItem* node);
    static int nodePicture(const QTreeWidgetItem* node);
    int shownGroup() const { return m_shownGroup; }
    bool isChanged() const { return m_changed; }

protected:
    void formLoad() override;
    void formActivate() override;
    bool formQueryUnload(Platform::UnloadReason reason) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void lvRole_ItemClick(QTreeWidgetItem* item);
    void Toolbar2_ButtonClick(const QString& key);
    void fnToggleMark();
    void setPicture(QTreeWidgetItem* node, int picture);
    // Inside the save's transaction: throws DbError(Changed) when the shown group is gone or its grants
    // are no longer those shown.
    void requireGrantsUnchanged();
    // The keys of the marked buttons, sorted.
    QStringList markedKeys() const;
    // Settles a save whose outcome was unknown before the next one; false when the server cannot tell yet
    // (the clerk was told).
    bool fnSettle();

    // The shown group's row and grants as they were read for the marks: a save replaces only these.
    Platform::LoadedRow m_group;
    QString m_shownName; // the group's name as the list shows it
    QStringList m_loadedGrants;
    int m_grantsGroup = -1; // the group they belong to; -1 when they could not be read

    // A save whose outcome was unknown: its group, the grants it replaced and wrote, and the marks it saved.
    // Settled stored, the grants it wrote are the base of the next save of that group.
    Platform::UnsettledSave m_unsettled;
    int m_writtenGroup = -1;
    QStringList m_writtenBase;
    QStringList m_writtenGrants;
    QStringList m_writtenMarks;
    bool m_earlierStored = false;

    QList<QTreeWidgetItem*> m_nodes;
    QHash<QString, QTreeWidgetItem*> m_nodeByKey;
    int m_shownGroup = -1;
    bool m_changed = false;
    bool m_activated = false;
    bool m_shownOnce = false;
};

} // namespace MirtManage
