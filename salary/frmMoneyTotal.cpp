/*
 * Shows attendance and pay totals for the month of the loaded payroll sheet (frmMoneyDetail),
 * split by JKCJ 1 and 0. Each figure is one aggregate query that total() builds over GZKQ joined
 * to MIRTPEOPLE, limited to the sheet's dates and year. sumOf takes the column name from the
 * sheet. A failed query shows as 0 rather than as a message.
 */
#include "frmMoneyTotal.h"
#include "frmMoneyDetail.h"
#include "mdlGzkq.h"
#include "personnel/mdlSearchData.h"

#include "shell/mdlDefineValue.h"

#include "data/DbError.h"
#include "data/Values.h"
#include "ui/Behaviours.h"
#include "ui/WindowKit.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace MirtManage {

namespace {
// TOTALFIELD of "SELECT <expr> ... over the sheet's period and year" for one JKCJ; NULL and failures 0.
double total(const QString& expression, int jkcj) {
    // The dates, year and column names all come from the loaded sheet; with none there is nothing
    // to total.
    const frmMoneyDetail* sheet = Platform::loadedForm<frmMoneyDetail>();
    if (!sheet) return 0;
    try {
        Platform::Recordset rs = cnnMain.query(
            QStringLiteral("SELECT ") + expression +
                QStringLiteral(" AS TOTALFIELD FROM GZKQ,MIRTPEOPLE WHERE GZKQ.PEOPLEID=MIRTPEOPLE.ID"
                               " AND MIRTPEOPLE.YXX=0 AND ") +
                fnOnBooksCondition(Platform::parseDate(sheet->StartDate()),
                                   Platform::parseDate(sheet->EndDate())) +
                QStringLiteral(" AND MONEYYEAR=? AND JKCJ=?"),
            {sheet->CurrentYear(), jkcj});
        // An empty result gives 0; otherwise the first column, TOTALFIELD, is the figure.
        return rs.recordCount() > 0 ? rs.value(0).toDouble() : 0;
    } catch (const Platform::DbError&) {
        // A failed query reads as 0, so the window shows zeros instead of reporting an error.
        return 0;
    }
}

// The SUM of one of the sheet's month columns; nothing for a name that is not one.
double sumOf(QString (frmMoneyDetail::*field)() const, int jkcj) {
    const frmMoneyDetail* sheet = Platform::loadedForm<frmMoneyDetail>();
    // Only a name that fnIsGzkqField accepts is joined into the SQL text; any other name gives 0
    // without running a query.
    if (!sheet || !fnIsGzkqField((sheet->*field)())) return 0;
    return total(QStringLiteral("SUM(") + (sheet->*field)() + QLatin1Char(')'), jkcj);
}
} // namespace

frmMoneyTotal::frmMoneyTotal() {
    setObjectName(QStringLiteral("frmMoneyTotal"));
    setWindowTitle(QStringLiteral("工资出勤统计"));
    Frame1 = new QGroupBox(QStringLiteral("计算结果"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* labels = new QVBoxLayout(Frame1);
    // Each label starts empty and is stacked in the group box in creation order; formLoad fills in
    // the text.
    auto label = [&](const char* name) {
        auto* l = new QLabel(Frame1);
        l->setObjectName(QLatin1String(name));
        labels->addWidget(l);
        return l;
    };
    lbl_month = label("lbl_month");
    lbl_rs = label("lbl_rs");
    lbl_jkcqtotal = label("lbl_jkcqtotal");
    lbl_cjcqtotal = label("lbl_cjcqtotal");
    lbl_jkgztotal = label("lbl_jkgztotal");
    lbl_cjgztotal = label("lbl_cjgztotal");
    lbl_cql = label("lbl_cql");
    cmdCancel = Platform::makeButton(this, "cmdCancel", QStringLiteral("关闭(&Q)"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addLayout(Platform::buttonRow({cmdCancel}));
    setMinimumWidth(Platform::twips(5000));
    Platform::setCancelButton(this, cmdCancel);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { Platform::unloadForm(this); });
}

int frmMoneyTotal::fnCountPeople(int intJkcj) {
    // total returns a double, so the count is truncated back to int.
    return int(total(QStringLiteral("COUNT(PEOPLEID)"), intJkcj));
}

double frmMoneyTotal::fnSumAttendance(int intJkcj) {
    return sumOf(&frmMoneyDetail::SjcqField, intJkcj);
}

double frmMoneyTotal::fnSumMoney(int intJkcj) {
    return sumOf(&frmMoneyDetail::YgzField, intJkcj);
}

void frmMoneyTotal::formLoad() {
    const frmMoneyDetail* sheet = Platform::loadedForm<frmMoneyDetail>();
    // Without the sheet, every label stays blank.
    if (!sheet) return;
    lbl_month->setText(QString::number(sheet->CurrentYear()) + QStringLiteral("年") +
                       QString::number(sheet->CurrentMonth()) + QStringLiteral("月份统计结果"));
    // JKCJ 1 is reported as healthy staff and 0 as disabled staff, matching the label texts.
    const int healthy = fnCountPeople(1);
    const int disabled = fnCountPeople(0);
    lbl_rs->setText(QStringLiteral("共有健康人员") + QString::number(healthy) +
                    QStringLiteral("人，残疾人员") + QString::number(disabled) + QStringLiteral("人"));
    const double healthyDays = fnSumAttendance(1);
    const double disabledDays = fnSumAttendance(0);
    lbl_jkcqtotal->setText(QStringLiteral("健康人员出勤总数：") + Platform::amountText(healthyDays) +
                           QStringLiteral("天"));
    lbl_cjcqtotal->setText(QStringLiteral("残疾人员出勤总数：") + Platform::amountText(disabledDays) +
                           QStringLiteral("天"));
    lbl_jkgztotal->setText(QStringLiteral("健康人员工资总数：") + Platform::amountText(fnSumMoney(1)) +
                           QStringLiteral("元"));
    lbl_cjgztotal->setText(QStringLiteral("残疾人员工资总数：") + Platform::amountText(fnSumMoney(0)) +
                           QStringLiteral("元"));
    // Average days per disabled person over the sheet's Ycq, as a percentage: 40 days, 2 people,
    // Ycq 22 gives 40/2/22 = 0.90909, rounded half-even to 0.9091, then ×100 = 90.91. A zero head
    // count, or a Ycq below 1, divides by 1 instead.
    const double rate =
        Platform::roundHalfEven(
            disabledDays / (disabled == 0 ? 1 : disabled) / (sheet->Ycq() < 1 ? 1 : sheet->Ycq()), 4) *
        100;
    lbl_cql->setText(QStringLiteral("出          勤          率：") + Platform::amountText(rate) +
                     QStringLiteral("%"));
}

} // namespace MirtManage
