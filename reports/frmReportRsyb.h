#pragma once
// The monthly personnel report dialog: year, month and period of the report, which OK builds in the
// preview window and shows there.
#include "MonthPeriod.h"

#include "ui/Forms.h"

#include <QDialog>

namespace MirtManage {

class frmReportRsyb : public QDialog, public Platform::FormBase, public MonthPeriodControls {
    Q_OBJECT

public:
    frmReportRsyb();

protected:
    void formLoad() override;
    bool formCheck() override;

private:
    void fnInitForm();
    void fnSetMonthDate();
    void cmdOK_Click();
    void cmdCancel_Click();
};

} // namespace MirtManage
