/*
 * Builds and drives the year, month and period rows of the monthly report dialogs. makeMonthPeriod
 * creates the widgets and a MonthPicker over the two combo boxes, and finishMonthDialog adds OK
 * and Cancel below that grid. fillMonthPeriod sets the first choice, and showMonthPeriod replaces
 * the period with the one stored for the chosen month. setPreviewMonth passes the choice to
 * frmPreview's static settings. The picker's change callback is silenced while m_isLoad is set, so
 * fills the dialog does itself do not run `changed`.
 */
#include "MonthPeriod.h"
#include "frmPreview.h"

#include "salary/mdlGzkq.h"
#include "shell/mdlDefineValue.h"
#include "shell/mdlPublicFunction.h"

#include "data/DbError.h"
#include "ui/Clock.h"
#include "ui/MonthPicker.h"
#include "ui/MsgBox.h"
#include "ui/WindowKit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace MirtManage {

QGridLayout* MonthPeriodControls::makeMonthPeriod(QWidget* dialog, std::function<void()> changed) {
    auto label = [dialog](const char* name, const char* text) {
        auto* l = new QLabel(QString::fromUtf8(text), dialog);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto list = [dialog](const char* name) {
        auto* box = new QComboBox(dialog);
        box->setObjectName(QLatin1String(name));
        return box;
    };
    Label9 = label("Label9", "年  度");
    cmbYear = list("cmbYear");
    Label1 = label("Label1", "月  份");
    cmbMonth = list("cmbMonth");
    m_picker = new Platform::MonthPicker(cmbYear, cmbMonth, dialog);
    // m_isLoad is read each time the picker fires, not when the callback is set, so
    // setIsLoad(true) around a fill suppresses `changed` for just that fill.
    m_picker->onChanged([this, changed] {
        if (!m_isLoad) changed();
    });
    Label10 = label("Label10", "时间区间");
    dtStartDate = Platform::makeDatePicker(dialog, "dtStartDate");
    Label2 = label("Label2", "到");
    dtEndDate = Platform::makeDatePicker(dialog, "dtEndDate");

    // Row 2 puts start date, "到" and end date in columns 1 to 3, which is why the year and month
    // boxes span those three columns.
    auto* form = new QGridLayout;
    form->addWidget(Label9, 0, 0);
    form->addWidget(cmbYear, 0, 1, 1, 3);
    form->addWidget(Label1, 1, 0);
    form->addWidget(cmbMonth, 1, 1, 1, 3);
    form->addWidget(Label10, 2, 0);
    form->addWidget(dtStartDate, 2, 1);
    form->addWidget(Label2, 2, 2);
    form->addWidget(dtEndDate, 2, 3);
    return form;
}

void MonthPeriodControls::finishMonthDialog(QWidget* dialog, QGridLayout* form) {
    const Platform::OkCancel buttons = Platform::makeOkCancel(dialog);
    cmdOK = buttons.ok;
    cmdCancel = buttons.cancel;
    auto* layout = new QVBoxLayout(dialog);
    layout->addLayout(form);
    layout->addLayout(buttons.row);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The dialog opens on the year, where the operator starts, not on the first date box.
    cmbYear->setFocus();
}

void MonthPeriodControls::fillMonthPeriod() {
    m_picker->fill(intStartYear);
    const QDate today = Platform::today();
    // For a day in March this gives 1 March to 31 March, the first of next month less one day; in
    // a leap year's February it ends on the 29th.
    const QDate first(today.year(), today.month(), 1);
    dtStartDate->setDate(first);
    dtEndDate->setDate(first.addMonths(1).addDays(-1));
}

std::optional<int> MonthPeriodControls::showMonthPeriod() {
    QString start, end;
    int ycq = 0;
    try {
        // start and end come back as yyyy-MM-dd text; an empty one leaves that date box as it was,
        // and ycq stays 0 unless the call sets it.
        fnGetMonthDate(m_picker->year(), m_picker->month(), start, end, ycq);
    } catch (const Platform::DbError&) {
        inform(QStringLiteral("取开始结束日期错误"), Platform::MsgExclamation);
        return std::nullopt;
    }
    if (!start.isEmpty()) dtStartDate->setDate(QDate::fromString(start, QStringLiteral("yyyy-MM-dd")));
    if (!end.isEmpty()) dtEndDate->setDate(QDate::fromString(end, QStringLiteral("yyyy-MM-dd")));
    return ycq;
}

void MonthPeriodControls::setPreviewMonth(const QString& report) const {
    frmPreview::setCurrentModule(cmbYear->currentText() + QStringLiteral("年度") + cmbMonth->currentText() +
                                 report);
    frmPreview::setCurrentYear(cmbYear->currentText());
    // The month goes as the picker's number, while the title above uses the combo's shown text.
    frmPreview::setCurrentMonth(QString::number(m_picker->month()));
    frmPreview::setStartDate(fnFormatDate(dtStartDate->date()));
    frmPreview::setEndDate(fnFormatDate(dtEndDate->date()));
}

} // namespace MirtManage
