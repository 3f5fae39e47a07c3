#pragma once
// The code tables: code types on the left, the items of the selected type on the right, in use or
// cancelled. Items are added and edited through frmCodesDetails; every unload rebuilds the code-name maps.
#include "data/UnsettledSave.h"
#include "ui/Forms.h"

#include <QStringList>
#include <QWidget>

class QGroupBox;
class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace Platform {
class KeyedToolBar;
}
namespace MirtDisplayGrid {
class DisplayGrid;
}

namespace MirtManage {

class frmCodes : public QWidget, public Platform::FormBase {
    Q_OBJECT

public:
    frmCodes();

    QWidget* CoolBar1;
    Platform::KeyedToolBar* Toolbar1;
    QGroupBox* Frame1;
    QTreeWidget* lvwCodeSort;
    QGroupBox* Frame2;
    QTabBar* Tab1;
    MirtDisplayGrid::DisplayGrid* gridCode;

    // Puts one saved item into the grid: 0 and 1 CODE_ID, then CODE_NAME, PY_CODE, WB_CODE, OTHER_CODE.
    // Adding appends a row, editing rewrites the current row (by strEditMode).
    void fnRefreshCode(const QStringList& strValues);

    // The key of a type list item ("key_" + type); the item of a key; the selected type's item.
    static QString itemKey(const QTreeWidgetItem* item);
    QTreeWidgetItem* typeItem(const QString& strKey) const;
    QTreeWidgetItem* selectedType() const;
    // The key of the selected tab: "strUsed" or "strDeleted".
    QString tabKey() const;

protected:
    void formLoad() override;
    bool formCheck() override;
    void formUnload() override;

private:
    void fnInitCodeGrid();
    void fnLoadCodeTypes();
    void fnLoadCodes(int intType);
    void fnLoadSelected();
    static int fnGetCodeType(const QString& strKey);
    void fnSetCancelFlag(int intCode, int intType, int intFlag);
    // Learns what became of the last delete or restore when its outcome was unknown; stored, the list
    // shows what is stored and the press ends there. False when the press goes no further.
    bool fnSettleCancelFlag();
    void fnClickToolBar(const QString& strButtonKey);
    void fnFilter(int intType);
    void gridCode_DblClick(const QString& strKey);

    // The last delete or restore while its outcome is unknown: the item and the mark it set.
    Platform::UnsettledSave m_unsettled;
    struct {
        int type = 0, code = 0, flag = 0;
    } m_lastFlag;
};

} // namespace MirtManage
