#pragma once
// The insurance policies: lists the current calendar year's policies with the insured person's name,
// department, staff type and health status; deletes, searches over all years, and opens
// frmBxqkDetail for a year the operator types in.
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
    void fnInitGrid();
    // An empty condition lists the current calendar year.
    void fnFillGrid(const QString& strCondition);

    QString m_strCondition; // of the list shown, to show it again after a refused delete
    // Of each policy listed, by number: its person, year and policy number, which a delete checks.
    QHash<int, QVariantList> m_shown;
};

} // namespace MirtManage
