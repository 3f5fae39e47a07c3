#pragma once
// The transfers of one person, with the department and work type left and the date; an entry can be
// cancelled. The person's current department and work type stay as they are.
#include "data/UnsettledSave.h"
#include "ui/Forms.h"

#include <QDialog>

class QPushButton;

namespace MirtDisplayGrid {
class DisplayGrid;
}

namespace MirtManage {

class frmTurnInfo : public QDialog, public Platform::FormBase {
    Q_OBJECT

public:
    struct State {
        qint32 PeopleId = 0;
    };
    static qint32 PeopleId() { return Platform::formState<frmTurnInfo>().PeopleId; }
    static void setPeopleId(qint32 v) { Platform::formState<frmTurnInfo>().PeopleId = v; }

    frmTurnInfo();

    MirtDisplayGrid::DisplayGrid* Grid;
    QPushButton* cmdDelete;
    QPushButton* cmdCancel;

protected:
    void formLoad() override;

private:
    void fnFillGrid();
    void cmdDelete_Click();

    // A cancel whose outcome could not be learned, and the record it cancelled.
    Platform::UnsettledSave m_unsettled;
    qint64 m_unsettledKey = 0;
};

} // namespace MirtManage
