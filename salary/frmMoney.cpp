/*
 * Builds the salary month dialog, fills it once on load, and on OK hands its choices to the salary
 * sheet. Loading fills the year and month through the month picker, reads the month's period and
 * required days, then calls fnInitGzkq for the chosen year. While m_isLoad is set, the year and
 * month handlers return at once. OK hides the dialog and starts a single-shot timer. The timer
 * sets the sheet's properties and calls its fnInitForm, which reads them, then shows the sheet.
 * Cancel unloads the dialog.
 */
#include "frmMoney.h"
#include "frmMoneyDetail.h"
#include "mdlGzkq.h"

#include "shell/mdlDefineValue.h"
#include "shell/mdlPublicFunction.h"
#include "shell/mdlRule.h"

#include "data/DbError.h"
#include "ui/Behaviours.h"
#include "ui/DateField.h"
#include "ui/MonthPicker.h"
#include "ui/MsgBox.h"
#include "ui/WindowKit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

namespace MirtManage {

frmMoney::frmMoney() {
    setObjectName(QStringLiteral("frmMoney"));
    setWindowTitle(QStringLiteral("工资考勤"));

    Frame1 = new QGroupBox(QStringLiteral("请选择以下内容"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    cmbYear = new QComboBox(Frame1);
    cmbYear->setObjectName(QStringLiteral("cmbYear"));
    cmbMonth = new QComboBox(Frame1);
    cmbMonth->setObjectName(QStringLiteral("cmbMonth"));
    m_months = new Platform::MonthPicker(cmbYear, cmbMonth, this);
    // Choosing a year makes its salary rows: the wheel does not choose one.
    Platform::keepWheelOff(cmbYear);
    dtStartDate = Platform::makeDatePicker(Frame1, "dtStartDate");
    dtEndDate = Platform::makeDatePicker(Frame1, "dtEndDate");
    // The text box holds the required days that the sheet receives; 24 is used again whenever the
    // month gives no valid count.
    txtYcq = new QLineEdit(QStringLiteral("24"), Frame1);
    txtYcq->setObjectName(QStringLiteral("txtYcq"));
    UpDown1 = new QSpinBox(Frame1); // only its arrows show: the days are typed and read in txtYcq
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    UpDown1->setRange(1, 31);
    UpDown1->setValue(24);
    UpDown1->setFixedWidth(Platform::twips(300));
    Platform::installSteppedBox(txtYcq, UpDown1);
    cmbJkcj = new QComboBox(Frame1);
    cmbJkcj->setObjectName(QStringLiteral("cmbJkcj"));
    cmbJkcj->addItems({QStringLiteral("所有人员"), QStringLiteral("残疾人员"), QStringLiteral("健康人员")});

    auto* form = new QGridLayout(Frame1);
    auto label = [this](const char* text) { return new QLabel(QString::fromUtf8(text), Frame1); };
    form->addWidget(label("年    度"), 0, 0);
    form->addWidget(cmbYear, 0, 1, 1, 3);
    form->addWidget(label("会计期间"), 1, 0);
    form->addWidget(cmbMonth, 1, 1, 1, 3);
    form->addWidget(label("时间区间"), 2, 0);
    form->addWidget(dtStartDate, 2, 1);
    form->addWidget(label("到"), 2, 2);
    form->addWidget(dtEndDate, 2, 3);
    form->addWidget(label("本月应出勤天数"), 3, 0);
    auto* days = new QHBoxLayout;
    days->setSpacing(0);
    days->addWidget(txtYcq);
    days->addWidget(UpDown1);
    form->addLayout(days, 3, 1, 1, 3);
    form->addWidget(label("人员过滤"), 4, 0);
    form->addWidget(cmbJkcj, 4, 1, 1, 3);

    const Platform::OkCancel buttons = Platform::makeOkCancel(this);
    cmdOK = buttons.ok;
    cmdCancel = buttons.cancel;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addLayout(buttons.row);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The dialog opens on the year, where the operator starts, not on the first date box.
    cmbYear->setFocus();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(10);
    Timer1->setSingleShot(true);

    m_months->onYearChanged([this] { cmbYear_Click(); });
    m_months->onMonthChanged([this] { cmbMonth_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
}

void frmMoney::formLoad() {
    // The year and month handlers check this flag, so changes signalled while the boxes fill do
    // nothing; fnInitForm does the one load itself.
    m_isLoad = true;
    fnInitForm();
    m_isLoad = false;
}

bool frmMoney::formCheck() {
    return fnCheckRight(this, intGroupId);
}

void frmMoney::fnInitForm() {
    m_months->fill(intStartYear);
    txtYcq->setText(QStringLiteral("24"));
    cmbJkcj->setCurrentIndex(0);
    // Dates and days come first for the month shown, then fnInitGzkq runs for the year shown.
    fnLoadMonthDate();
    fnInitGzkq(m_months->year());
}

void frmMoney::fnLoadMonthDate() {
    const int year = m_months->year();
    const int month = m_months->month();
    QString start, end;
    int ycq = -1; // stays -1 when the month has no period
    try {
        // Fills start, end and ycq for the month; ycq keeps -1 when no period is found.
        fnGetMonthDate(year, month, start, end, ycq);
    } catch (const Platform::DbError& e) {
        inform(Platform::withReason(QStringLiteral("取开始结束日期错误"), e.description()),
               Platform::MsgExclamation);
        // On a read error the date boxes and days keep what they showed before.
        return;
    }
    if (ycq < 0) {
        // No period set for the month: the calendar month, and the operator is told.
        const QDate first(year, month, 1);
        dtStartDate->setDate(first);
        // For month 4 the range runs from the 1st to the 30th: one month on from the 1st, then one
        // day back.
        dtEndDate->setDate(first.addMonths(1).addDays(-1));
        inform(QStringLiteral("该月未设置会计期间，按自然月计算"));
    } else {
        // An empty date leaves its box unchanged; dates are parsed as yyyy-MM-dd.
        if (!start.isEmpty()) dtStartDate->setDate(QDate::fromString(start, QStringLiteral("yyyy-MM-dd")));
        if (!end.isEmpty()) dtEndDate->setDate(QDate::fromString(end, QStringLiteral("yyyy-MM-dd")));
    }
    // Only counts in the spin box's range 1 to 31 are taken: for example 22 stays 22, while -1 or
    // 0 become 24. Both boxes are set so they agree.
    const int days = ycq >= 1 && ycq <= 31 ? ycq : 24;
    UpDown1->setValue(days);
    txtYcq->setText(QString::number(days));
}

void frmMoney::cmbYear_Click() {
    if (m_isLoad) return;
    // A new year reloads the month's dates and then fnInitGzkq for that year; a new month only
    // reloads dates.
    fnLoadMonthDate();
    fnInitGzkq(m_months->year());
}

void frmMoney::cmbMonth_Click() {
    if (!m_isLoad) fnLoadMonthDate();
}

void frmMoney::cmdOK_Click() {
    // Hiding ends the modal showing; the sheet opens from the timer, after it.
    hide();
    Timer1->start();
}

void frmMoney::Timer1_Timer() {
    // Stopped again even though the timer is single-shot, so it cannot fire a second time.
    Timer1->stop();
    frmMoneyDetail* sheet = Platform::form<frmMoneyDetail>();
    if (!sheet) {
        // The sheet's rights refused it: this dialog goes with it, so the next opening starts afresh.
        Platform::unloadForm(this);
        return;
    }
    // Every property is set before the sheet's fnInitForm, which reads them to build its labels,
    // filter and grid.
    sheet->setCurrentYear(m_months->year());
    sheet->setCurrentMonth(m_months->month());
    sheet->setStartDate(fnFormatDate(dtStartDate->date()));
    sheet->setEndDate(fnFormatDate(dtEndDate->date()));
    // 0 means everyone; the sheet filters JKCJ by this index minus one, so 1 and 2 become 0 and 1.
    sheet->setRylx(cmbJkcj->currentIndex());
    // Text that does not read as a number is passed on as 0.
    sheet->setYcq(txtYcq->text().toInt());
    // Each field name is looked up for the chosen month; the sheet's fill refuses names that
    // fnIsGzkqField rejects.
    sheet->setYcqField(fnGzkqField(QStringLiteral("YCQ"), sheet->CurrentMonth()));
    sheet->setSjcqField(fnGzkqField(QStringLiteral("SJCQ"), sheet->CurrentMonth()));
    sheet->setYgzField(fnGzkqField(QStringLiteral("MONEY"), sheet->CurrentMonth()));
    sheet->fnInitForm();
    Platform::showMdiChild(sheet);
}

void frmMoney::cmdCancel_Click() {
    fnRegisterModule(this, nullptr);
    Platform::unloadForm(this);
}

} // namespace MirtManage
