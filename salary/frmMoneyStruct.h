#pragma once
// The salary items: the money columns of the printed payroll sheet. Lists the active items in print
// order; adding and editing go through frmMoneyStructDetail (which writes the saved row into the grid
// itself), the order through frmMoneyStructSort.
#include "data/UnsettledSave.h"
#include "ui/Forms.h"

#include <QWidget>

namespace Platform {
class KeyedToolBar;
}
namespace MirtDisplayGrid {
class DisplayGrid;
}

namespace MirtManage {

class frmMoneyStruct : public QWidget, public Platform::FormBase {
    Q_OBJECT

public:
    frmMoneyStruct();

    QWidget* CoolBar1;
    Platform::KeyedToolBar* Toolbar1;
    MirtDisplayGrid::DisplayGrid* gridContent;

    // Reads the items again, as they are stored.
    void fnShowStored() { fnFillContent(); }

protected:
    void formLoad() override;
    bool formCheck() override;

private:
    void fnInitForm();
    void fnFillContent();
    void fnClickToolBar(const QString& strKey);
    void fnDeleteStruct();
    // Settles a delete whose outcome was unknown before the window's next command; stored, the list is
    // read again and storedId is the item it deleted. False when it cannot be learned yet (the clerk was
    // told).
    bool fnSettleDelete(QString& storedId);
    // False for a built-in item; also false, after its own message, when the item is gone or cannot be
    // read (blnReported set), so the caller neither asks nor deletes.
    bool fnCanChange(int intId, const QString& strName, bool& blnReported);

    Platform::UnsettledSave m_unsettled;
    int m_deletedId = 0;
};

} // namespace MirtManage
