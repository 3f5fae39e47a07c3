#pragma once
// The salary items: the money columns of the printed payroll sheet. Lists the active items in print
// order; adding and editing go through frmMoneyStructDetail (which writes the saved row into the grid
// itself), the order through frmMoneyStructSort.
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

protected:
    void formLoad() override;
    bool formCheck() override;

private:
    void fnInitForm();
    void fnFillContent();
    void fnClickToolBar(const QString& strKey);
    void fnDeleteStruct();
    // False for a built-in item; also false, after its own message, when the item is gone or cannot be
    // read (blnReported set), so the caller neither asks nor deletes.
    bool fnCanChange(int intId, const QString& strName, bool& blnReported);
};

} // namespace MirtManage
