#pragma once
// The roster date query: people whose contract ends, whose probation starts, or who left or retired
// before, after or between dates. OK narrows the personnel list and refills it; the window stays open.
#include "ui/Forms.h"

#include <QDialog>

class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;

namespace MirtManage {

class frmDateTotal : public QDialog, public Platform::FormBase {
    Q_OBJECT

public:
    struct State {
        int TOTALTYPE = 0;
    };
    // 0 contract end, 1 probation start, 2 retirement, 3 leaving.
    static int TOTALTYPE() { return Platform::formState<frmDateTotal>().TOTALTYPE; }
    static void setTOTALTYPE(int v) { Platform::formState<frmDateTotal>().TOTALTYPE = v; }

    frmDateTotal();
    void fnInitForm();

    QRadioButton* optBefore;
    QDateEdit* dtBefore;
    QRadioButton* optAfter;
    QDateEdit* dtAfter;
    QRadioButton* optBeside;
    QDateEdit* dtStart;
    QLabel* Label1;
    QDateEdit* dtEnd;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

private:
    void cmdOK_Click();
    void cmdCancel_Click();
};

} // namespace MirtManage
