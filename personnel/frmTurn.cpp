/*
 * Moves the person shown to another department and work type from a dialog. fnIintForm must run
 * before OK: it fills the name, both code lists and today's date, and reads the person's current
 * codes into the form state and into m_own.seen. cmdOK_Click confirms, checks that both codes are
 * chosen and hands everything to fnPeopleTurn. On success the open personnel list is shown the new
 * codes and the dialog closes.
 */
#include "personnel/frmTurn.h"
#include "personnel/PersonDialog.h"
#include "personnel/frmPeople.h"
#include "personnel/mdlPeopleSaveData.h"
#include "shell/mdlDefineValue.h"
#include "shell/mdlPublicFunction.h"

#include "RelationLink/cmbRelationLink.h"
#include "data/DbError.h"
#include "ui/Behaviours.h"
#include "ui/Clock.h"
#include "ui/MsgBox.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace MirtManage {

frmTurn::frmTurn() {
    setObjectName(QStringLiteral("frmTurn"));
    setWindowTitle(QStringLiteral("人员调动"));
    lblXM = new QLabel(this);
    lblXM->setObjectName(QStringLiteral("lblXM"));
    cmbBm = fnCodeBox(this, "cmbBm", 8, 1800);
    cmbGZ = fnCodeBox(this, "cmbGZ", 11, 1800);
    dtTurnDate = fnDatePicker(this, "dtTurnDate");
    const Platform::OkCancel buttons = fnOkCancel(this);
    cmdOK = buttons.ok;
    cmdCancel = buttons.cancel;

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("姓名"), this), 0, 0);
    grid->addWidget(lblXM, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("调动到"), this), 1, 0);
    grid->addWidget(cmbBm, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("任"), this), 1, 2);
    grid->addWidget(cmbGZ, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("调动日期"), this), 2, 0);
    grid->addWidget(dtTurnDate, 2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons.row);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { Platform::unloadForm(this); });
}

void frmTurn::fnIintForm() {
    lblXM->setText(PeopleName());
    // Every code is offered, cancelled ones too, and none is chosen.
    cmbBm->fnFillCodeName(cnnMain, 0);
    cmbGZ->fnFillCodeName(cnnMain, 0);
    dtTurnDate->setDate(Platform::today());
    // Cleared first, so if the read fails or finds no row, seen stays empty and fnPeopleTurn skips
    // its check against the codes shown.
    m_own.seen.clear();
    try {
        Platform::Recordset rs =
            cnnMain.query(QStringLiteral("SELECT BM,GZ FROM MIRTPEOPLE WHERE ID= ?"), {PeopleId()});
        if (rs.recordCount() > 0) {
            setSourceBm(rs.value(QStringLiteral("BM")).toInt());
            setSourceGz(rs.value(QStringLiteral("GZ")).toInt());
            // The transfer is of the person as shown here: changed meanwhile, it is refused.
            m_own.seen = {SourceBm(), SourceGz()};
        }
    } catch (const Platform::DbError&) {
        // The transfer reads the codes it records itself; these stay as they were.
    }
}

void frmTurn::cmdOK_Click() {
    if (!ask(QStringLiteral("确定要将（") + lblXM->text() + QStringLiteral("）调动到（") + cmbBm->TEXT() +
             QStringLiteral("）吗？")))
        return;
    const int bm = cmbBm->HiddenValue().toInt();
    const int gz = cmbGZ->HiddenValue().toInt();
    QString message;
    // Both faults are gathered into one message: with both codes zero it reads "部门不能为空！" then a
    // line break and "工种不能为空！"; with only the work type zero it starts with the line break.
    if (bm == 0) message = QStringLiteral("部门不能为空！");
    if (gz == 0) message += QStringLiteral("\r\n工种不能为空！");
    if (!message.isEmpty()) return inform(message, Platform::MsgExclamation);
    QString reason;
    // The date goes as yyyy-MM-dd text, which fnPeopleTurn parses and refuses when invalid before
    // writing anything. A second press after a stored transfer passes the same m_own, so that
    // transfer is corrected instead of a second history row being added.
    if (fnPeopleTurn(PeopleId(), dtTurnDate->date().toString(QStringLiteral("yyyy-MM-dd")), bm, gz,
                     SourceBm(), SourceGz(), &reason, &m_own) != 0)
        return inform(Platform::withReason(QStringLiteral("人员调动失败！"), reason), Platform::MsgExclamation);
    inform(QStringLiteral("人员调动成功！"));
    if (frmPeople* list = Platform::loadedForm<frmPeople>()) list->fnShowTransfer(bm, gz);
    Platform::unloadForm(this);
}

} // namespace MirtManage
