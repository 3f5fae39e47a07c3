/*
 * Builds the production/non-production conversion window, whose one frame shows the person, a
 * prompt chosen by ExchangeKey and a conversion date. OK passes the id, the date as yyyy-MM-dd and
 * the key to fnExchangeRylx, with m_own recording what the conversion stored. A non-zero result
 * keeps the window open with the reason. Success removes the person's row from the list and closes
 * the window.
 */
#include "personnel/frmExchangeRylx.h"
#include "personnel/PersonDialog.h"
#include "personnel/frmPeople.h"
#include "personnel/mdlPeopleSaveData.h"
#include "shell/mdlPublicFunction.h"

#include "ui/Behaviours.h"
#include "ui/Clock.h"
#include "ui/MsgBox.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace MirtManage {

frmExchangeRylx::frmExchangeRylx() {
    setObjectName(QStringLiteral("frmExchangeRylx"));
    setWindowTitle(QStringLiteral("人员类型转换"));
    frame_cjtojk = new QGroupBox(QStringLiteral("人员类型转换"), this);
    frame_cjtojk->setObjectName(QStringLiteral("frame_cjtojk"));
    lblPeopleName = new QLabel(frame_cjtojk);
    lblPeopleName->setObjectName(QStringLiteral("lblPeopleName"));
    lblTip = new QLabel(frame_cjtojk);
    lblTip->setObjectName(QStringLiteral("lblTip"));
    dtExchangeDate = fnDatePicker(frame_cjtojk, "dtExchangeDate");
    auto* form = new QFormLayout(frame_cjtojk);
    form->addRow(QStringLiteral("姓名"), lblPeopleName);
    form->addRow(lblTip);
    form->addRow(QStringLiteral("转换日期"), dtExchangeDate);

    const Platform::OkCancel buttons = fnOkCancel(this);
    cmdOK = buttons.ok;
    cmdCancel = buttons.cancel;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame_cjtojk);
    layout->addLayout(buttons.row);
    // The width starts at 4800 twips; the height is what the layout asks for.
    resize(Platform::twips(4800), sizeHint().height());

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { Platform::unloadForm(this); });
}

void frmExchangeRylx::fnInitForm() {
    lblPeopleName->setText(PeopleName());
    dtExchangeDate->setDate(Platform::today());
    // Any key other than SCTOFSC shows the non-production-to-production prompt.
    lblTip->setText(ExchangeKey() == QLatin1String("SCTOFSC")
                        ? QStringLiteral("将此生产人员转换成非生产人员吗？")
                        : QStringLiteral("将此非生产人员转换成生产人员吗？"));
}

void frmExchangeRylx::cmdOK_Click() {
    QString reason;
    // A non-zero result is a failure; m_own lets a later press settle what this call stored.
    if (fnExchangeRylx(PeopleId(), dtExchangeDate->date().toString(QStringLiteral("yyyy-MM-dd")),
                       ExchangeKey(), &reason, &m_own) != 0) {
        inform(Platform::withReason(QStringLiteral("人员状态失败！"), reason), Platform::MsgExclamation);
        return;
    }
    inform(QStringLiteral("人员转换成功！"));
    // Only the list's grid row goes; the list is not refilled.
    if (frmPeople* list = Platform::loadedForm<frmPeople>()) list->fnRemoveCurrentRow();
    Platform::unloadForm(this);
}

} // namespace MirtManage
