/*
 * Builds the date query window, whose three exclusive options choose before one date, after one
 * date, or between two, each with its own picker. fnInitForm titles the window by the static
 * TOTALTYPE and sets the pickers to today and thirty days back. OK turns the chosen option and
 * dates into a condition with fnDateTotalCondition, hands it to the loaded personnel list and
 * refills it, leaving this window open. Cancel unloads the window.
 */
#include "personnel/frmDateTotal.h"
#include "personnel/PersonDialog.h"
#include "personnel/frmPeople.h"
#include "personnel/mdlSearchData.h"
#include "shell/mdlRule.h"

#include "ui/Behaviours.h"
#include "ui/Clock.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace MirtManage {

frmDateTotal::frmDateTotal() {
    setObjectName(QStringLiteral("frmDateTotal"));
    setWindowTitle(QStringLiteral("统计"));

    optBefore = new QRadioButton(QStringLiteral("前"), this);
    optBefore->setObjectName(QStringLiteral("optBefore"));
    optAfter = new QRadioButton(QStringLiteral("后"), this);
    optAfter->setObjectName(QStringLiteral("optAfter"));
    optBeside = new QRadioButton(QStringLiteral("介于"), this);
    optBeside->setObjectName(QStringLiteral("optBeside"));
    // The group makes the three options exclusive, so checking one unchecks the others.
    auto* group = new QButtonGroup(this);
    for (QRadioButton* o : {optBefore, optAfter, optBeside})
        group->addButton(o);
    optBefore->setChecked(true);
    dtBefore = fnDatePicker(this, "dtBefore");
    dtAfter = fnDatePicker(this, "dtAfter");
    dtStart = fnDatePicker(this, "dtStart");
    Label1 = new QLabel(QStringLiteral("和"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    dtEnd = fnDatePicker(this, "dtEnd");
    // fnOkCancel gives the two buttons and their row, both set to take Enter.
    const Platform::OkCancel buttons = fnOkCancel(this);
    cmdOK = buttons.ok;
    cmdCancel = buttons.cancel;

    auto* grid = new QGridLayout;
    grid->addWidget(optBefore, 0, 0);
    grid->addWidget(dtBefore, 0, 1);
    grid->addWidget(optAfter, 1, 0);
    grid->addWidget(dtAfter, 1, 1);
    grid->addWidget(optBeside, 2, 0);
    grid->addWidget(dtStart, 2, 1);
    grid->addWidget(Label1, 3, 1);
    grid->addWidget(dtEnd, 4, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons.row);

    QWidget::setTabOrder(optBefore, optAfter);
    QWidget::setTabOrder(optAfter, optBeside);
    QWidget::setTabOrder(optBeside, dtBefore);
    QWidget::setTabOrder(dtBefore, dtAfter);
    QWidget::setTabOrder(dtAfter, dtStart);
    QWidget::setTabOrder(dtStart, dtEnd);
    QWidget::setTabOrder(dtEnd, cmdOK);
    QWidget::setTabOrder(cmdOK, cmdCancel);
    // The window opens on the first of its Tab order, the chosen option, not on the first date box.
    optBefore->setFocus();

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmDateTotal::fnInitForm() {
    static const char* const captions[] = {"合同统计查询", "试用统计查询", "退休统计查询", "离职统计查询"};
    const int type = TOTALTYPE();
    // TOTALTYPE indexes the captions 0 to 3; any other value leaves the title as it was.
    if (type >= 0 && type <= 3) setWindowTitle(QString::fromUtf8(captions[type]));
    const QDate today = Platform::today();
    dtBefore->setDate(today);
    // The after and between dates default to a thirty-day span ending today.
    dtAfter->setDate(today.addDays(-30));
    dtStart->setDate(today.addDays(-30));
    dtEnd->setDate(today);
}

void frmDateTotal::cmdOK_Click() {
    // DateTotalNone is the option passed when none of the three is checked.
    const int option = optBefore->isChecked()   ? DateTotalBefore
                       : optAfter->isChecked()  ? DateTotalAfter
                       : optBeside->isChecked() ? DateTotalBeside
                                                : DateTotalNone;
    // The dates come from the pickers only, so the condition is plain text.
    const QString condition = fnDateTotalCondition(TOTALTYPE(), option, dtBefore->date(), dtAfter->date(),
                                                   dtStart->date(), dtEnd->date());
    // Only a loaded list is narrowed: its condition becomes this text with no bound values, and it
    // refills without a combined search. With no list open, OK only marks the input unchanged.
    if (frmPeople* list = Platform::loadedForm<frmPeople>()) {
        list->setSqlCondition({condition, {}});
        list->fnFillContent(QString());
    }
    // Applied: Esc may close the window again.
    Platform::markInputUnchanged(this);
}

void frmDateTotal::cmdCancel_Click() {
    // Unlike OK, Cancel unloads the window.
    fnRegisterModule(this, nullptr);
    Platform::unloadForm(this);
}

} // namespace MirtManage
