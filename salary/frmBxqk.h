#pragma once
// The insurance policies: lists the current calendar year's policies with the insured person's name,
// department, staff type and health status; deletes, searches over all years, and opens
// frmBxqkDetail for a year the operator types in.
#include "data/UnsettledSave.h"
#include "ui/Forms.h"

#include <QHash>
#include <QVariantList>
#include <QWidget>

namespace Platform {
class KeyedToolBar;
}
namespace MirtDisplayGrid {
class DisplayGrid;
}

namespace MirtManage {

class frmBxqk : public QWidget, public Platform::FormBase {
    Q_OBJECT

public:
    frmBxqk();

    QWidget* CoolBar1;
    Platform::KeyedToolBar* Toolbar1;
    MirtDisplayGrid::DisplayGrid* Grid_Bxqk;

protected:
    void formLoad() override;
    bool formCheck() override;

private:
    void fnClickToolBar(const QString& strKey);
    void fnSearch();
    void fnDeletePolicy(int lngId);
    // Learns what became of the last delete when its outcome was unknown; stored, the list shows what is
    // stored and the press ends there. False when the press goes no further.
    bool fnSettleDelete();
    void fnInitGrid();
    // An empty condition lists the current calendar year.
    void fnFillGrid(const QString& strCondition);

    QString m_strCondition; // of the list shown, to show it again after a refused delete
    // Of each policy listed, by number: its person, year and policy number, which a delete checks.
    QHash<int, QVariantList> m_shown;
    // The last delete while its outcome is unknown: the policy's number and what the list showed of it.
    Platform::UnsettledSave m_unsettled;
    int m_deletedId = 0;
    QVariantList m_deletedShown;
};

} // namespace MirtManage
