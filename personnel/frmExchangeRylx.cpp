#include "personnel/frmExchangeRylx.h"
#include "personnel/frmDateTotal.h"
#include "personnel/frmPeople.h"
#include "personnel/mdlPeopleSaveData.h"

#include "ui/Behaviours.h"
#include "ui/Clock.h"
#include "ui/MsgBox.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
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

    cmdOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("取消(&Q)"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame_cjtojk);
    layout->addLayout(buttons);
    resize(Platform::twips(4800), sizeHint().height());
    Platform::setCancelButton(this, cmdCancel);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { Platform::unloadForm(this); });
}

void frmExchangeRylx::fnInitForm() {
    lblPeopleName->setText(PeopleName());
    dtExchangeDate->setDate(Platform::today());
    lblTip->setText(ExchangeKey() == QLatin1String("SCTOFSC") ? QStringLiteral("将此生产人员转换成非生产人员吗？")
                                                              : QStringLiteral("将此非生产人员转换成生产人员吗？"));
}

void frmExchangeRylx::cmdOK_Click() {
    QString reason;
    if (fnExchangeRylx(PeopleId(), dtExchangeDate->date().toString(QStringLiteral("yyyy-MM-dd")),
                       ExchangeKey(), &reason) != 0) {
        Platform::msgBox(Platform::withReason(QStringLiteral("人员状态失败！"), reason), Platform::MsgOkOnly,
                         Platform::MsgExclamation, QStringLiteral("提示信息"));
        return;
    }
    Platform::msgBox(QStringLiteral("人员转换成功！"), Platform::MsgOkOnly, Platform::MsgInformation,
                     QStringLiteral("提示信息"));
    if (frmPeople* list = Platform::loadedForm<frmPeople>()) list->fnRemoveCurrentRow();
    Platform::unloadForm(this);
}

} // namespace MirtManage
