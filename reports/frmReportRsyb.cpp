#include "frmReportRsyb.h"
#include "frmPreview.h"

#include "shell/mdlDefineValue.h"
#include "shell/mdlRule.h"

#include "ui/Behaviours.h"
#include "ui/WindowKit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace MirtManage {

frmReportRsyb::frmReportRsyb() {
    setObjectName(QStringLiteral("frmReportRsyb"));
    setWindowTitle(QStringLiteral("人事月报表"));

    QGridLayout* form = makeMonthPeriod(this, [this] { fnSetMonthDate(); });
    const Platform::OkCancel buttons = Platform::makeOkCancel(this);
    cmdOK = buttons.ok;
    cmdCancel = buttons.cancel;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons.row);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmReportRsyb::formLoad() {
    fnInitForm();
}

bool frmReportRsyb::formCheck() {
    return fnCheckRight(this, intGroupId);
}

void frmReportRsyb::fnInitForm() {
    fillMonthPeriod();
    fnSetMonthDate();
}

void frmReportRsyb::fnSetMonthDate() {
    int ycq = 0;
    showMonthPeriod(ycq);
}

void frmReportRsyb::cmdOK_Click() {
    setPreviewMonth(QStringLiteral("人事月报表"));
    frmPreview* preview = Platform::form<frmPreview>();
    if (preview && preview->fnPrintRsReport()) Platform::showModal(preview);
    Platform::unloadForm(this);
}

void frmReportRsyb::cmdCancel_Click() {
    fnRegisterModule(this, nullptr);
    Platform::unloadForm(this);
}

} // namespace MirtManage
