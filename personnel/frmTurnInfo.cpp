#include "personnel/frmTurnInfo.h"
#include "personnel/PersonDialog.h"
#include "shell/mdlCodesMap.h"
#include "shell/mdlDbProcess.h"
#include "shell/mdlDefineValue.h"
#include "shell/mdlPublicFunction.h"

#include "Dataspy/DataSpy.h"
#include "DisplayGrid/DisplayGrid.h"
#include "data/DbError.h"
#include "data/LoadedRow.h"
#include "ui/Behaviours.h"
#include "ui/MsgBox.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace MirtManage {

frmTurnInfo::frmTurnInfo() {
    setObjectName(QStringLiteral("frmTurnInfo"));
    setWindowTitle(QStringLiteral("人员调动情况"));
    Grid = new MirtDisplayGrid::DisplayGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setBufferPage(false);
    Grid->setCols(5);
    cmdDelete = Platform::makeButton(this, "cmdDelete", QStringLiteral("删除(&O)"));
    cmdCancel = Platform::makeButton(this, "cmdCancel", QStringLiteral("取消(&Q)"));
    fnTakeEnter({cmdDelete, cmdCancel});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Grid, 1);
    layout->addLayout(Platform::buttonRow({cmdDelete, cmdCancel}));
    resize(Platform::twips(7800), Platform::twips(4800));
    Platform::setCancelButton(this, cmdCancel);

    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { Platform::unloadForm(this); });
}

void frmTurnInfo::formLoad() {
    Grid->InitHeader(QStringLiteral("姓名,部门,工种,调动日期"));
    Grid->SetColWidth(0, 800);
    Grid->SetColWidth(2, 1200);
    Grid->SetColWidth(3, 2000);
    Grid->SetColWidth(4, 1500);
    Grid->SetColWidth(5, 1800);
    fnFillGrid();
}

void frmTurnInfo::fnFillGrid() {
    Platform::WaitCursor wait;
    Grid->hide();
    Grid->ClearContent();
    try {
        // In date order, entries of one day as they were made.
        Platform::Recordset rs = cnnMain.query(
            QStringLiteral(
                " SELECT PEOPLETURN.ID,XM,PEOPLETURN.DEPARTMENT_ID,PEOPLETURN.WORK_ID,PEOPLETURN.TURN_DATE "
                "FROM PEOPLETURN,MIRTPEOPLE WHERE PEOPLETURN.PEOPLE_ID=MIRTPEOPLE.ID AND "
                "PEOPLETURN.CANCELFLAG=0 AND PEOPLETURN.PEOPLE_ID=? "
                "ORDER BY PEOPLETURN.TURN_DATE,PEOPLETURN.ID"),
            {PeopleId()});
        const int count = rs.recordCount();
        Grid->setRows(count >= 10 ? count + 1 : 10);
        Grid->setDefaultRowHeight(350);
        for (int r = 1; r <= count; ++r) {
            const int row = r - 1;
            Grid->SetCellText(r, 0, QString::number(r));
            Grid->SetCellText(r, 1, MirtDataSpy::DataSpy::cellText(rs.valueAt(row, 0)));
            Grid->SetCellText(r, 2, MirtDataSpy::DataSpy::cellText(rs.valueAt(row, 1)));
            // A code without a name shows as an empty cell; the rest of the history still shows.
            Grid->SetCellText(r, 3, codeName(colBM, rs.valueAt(row, 2)));
            Grid->SetCellText(r, 4, codeName(colGZ, rs.valueAt(row, 3)));
            Grid->SetCellText(r, 5, MirtDataSpy::DataSpy::cellText(rs.valueAt(row, 4)));
        }
    } catch (const Platform::DbError& e) {
        wait.release();
        inform(Platform::withReason(QStringLiteral("显示调动信息错误，错误原因："), e.description()),
               Platform::MsgExclamation);
        return;
    }
    Grid->show();
}

void frmTurnInfo::cmdDelete_Click() {
    const QString key = Grid->Key().trimmed();
    if (key.isEmpty()) {
        inform(QStringLiteral("请先选择记录！"));
        return;
    }
    if (!ask(QStringLiteral("确定要删除人员（") + Grid->getCellText(Grid->Row(), 2) +
             QStringLiteral("）的信息吗？")))
        return;
    const auto failure = [](const Platform::DbError& e) {
        inform(Platform::withReason(QStringLiteral("删除记录失败!失败号") + QString::number(e.number()),
                                    e.description()));
    };
    // An earlier cancel whose outcome is unknown is settled first; the list then shows what is stored.
    bool settled = false;
    if (m_unsettled.pending()) {
        try {
            const Platform::Outcome outcome = m_unsettled.settle(strConnection);
            settled = true;
            // That record is cancelled already: the settling line says so, and nothing more is stored.
            if (outcome == Platform::Outcome::Stored && key.toLongLong() == m_unsettledKey) {
                fnFillGrid();
                return;
            }
        } catch (const Platform::DbError& e) {
            // Not yet learned: nothing is written, and the one message says so.
            inform(e.description(), Platform::MsgExclamation);
            return;
        }
    }
    try {
        // Only a record still shown as valid, of the person shown: one cancelled or removed elsewhere
        // meanwhile, or its number given to another person's record, is no success.
        fnExpectOne(cnnMain.execute(
            QStringLiteral("UPDATE PEOPLETURN SET CANCELFLAG=1 WHERE ID=? AND CANCELFLAG=0 AND PEOPLE_ID=?"),
            {key.toLongLong(), PeopleId()}));
    } catch (const Platform::DbError& e) {
        if (m_unsettled.keep(e)) m_unsettledKey = key.toLongLong();
        failure(e);
        // A record cancelled or removed elsewhere: the list shows what is stored, as the reason says.
        if (Platform::LoadedRow::isChanged(e) || settled) fnFillGrid();
        return;
    }
    if (settled)
        fnFillGrid();
    else
        Grid->DeleteRow();
}

} // namespace MirtManage
