/*
 * Runs the monthly personnel report dialog: the month and period controls are built once, filled
 * on load, and redrawn whenever the month changes. OK names the preview month and asks the preview
 * window to build the personnel report. It shows that window modally only when a window came back
 * and the build succeeded; OK and Cancel both unload the dialog.
 */
#include "frmReportRsyb.h"
#include "frmPreview.h"

#include "shell/mdlDefineValue.h"
#include "shell/mdlRule.h"

#include "ui/Behaviours.h"

#include <QPushButton>

namespace MirtManage {

frmReportRsyb::frmReportRsyb() {
    setObjectName(QStringLiteral("frmReportRsyb"));
    setWindowTitle(QStringLiteral("人事月报表"));

    finishMonthDialog(this, makeMonthPeriod(this, [this] { fnSetMonthDate(); }));

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmReportRsyb::formLoad() {
    setIsLoad(true);
    fnInitForm();
    setIsLoad(false);
}

bool frmReportRsyb::formCheck() {
    return fnCheckRight(this, intGroupId);
}

void frmReportRsyb::fnInitForm() {
    fillMonthPeriod();
    fnSetMonthDate();
}

void frmReportRsyb::fnSetMonthDate() {
    showMonthPeriod();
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
