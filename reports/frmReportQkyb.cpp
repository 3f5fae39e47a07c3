/*
 * Sets up the dialog for the monthly situation report: a month period, the attendance and on-duty
 * rates, and the preparing department. On load, it fills the period and the required attendance
 * days, then computes the attendance rate from the database as a suggestion the clerk may
 * overwrite. OK passes the three texts to the preview's report builder and shows the preview
 * modally when the template opened. Both OK and Cancel close the dialog.
 */
#include "frmReportQkyb.h"
#include "frmPreview.h"

#include "salary/mdlGzkq.h"
#include "shell/mdlDefineValue.h"
#include "shell/mdlPublicFunction.h"
#include "shell/mdlRule.h"

#include "data/DbError.h"
#include "data/Values.h"
#include "ui/Behaviours.h"
#include "ui/Clock.h"
#include "ui/LengthLimit.h"
#include "ui/MsgBox.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace MirtManage {

frmReportQkyb::frmReportQkyb() {
    setObjectName(QStringLiteral("frmReportQkyb"));
    setWindowTitle(QStringLiteral("情况月报表"));

    auto label = [this](const char* name, const char* text) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto edit = [this](const char* name, const char* text, int maxLength) {
        auto* e = new QLineEdit(QString::fromUtf8(text), this);
        e->setObjectName(QLatin1String(name));
        Platform::limitLength(e, maxLength);
        return e;
    };
    // Changing the period calls fnSetMonthDate, which refreshes the required attendance days.
    QGridLayout* form = makeMonthPeriod(this, [this] { fnSetMonthDate(); });
    Label3 = label("Label3", "请输入本月职工");
    Label4 = label("Label4", "出勤率");
    // The attendance rate allows 6 characters, the on-duty rate 4 and the department 10.
    txtCQPecent = edit("txtCQPecent", "100", 6);
    Label6 = label("Label6", "%");
    Label5 = label("Label5", "上岗率");
    txtSGPecent = edit("txtSGPecent", "100", 4);
    Label7 = label("Label7", "%");
    Label8 = label("Label8", "制表部门");
    zbbm = edit("zbbm", "人力资源部", 10);

    form->addWidget(Label3, 3, 0, 1, 4);
    auto rate = [](QLabel* caption, QLineEdit* box, QLabel* unit) {
        auto* row = new QHBoxLayout;
        row->addWidget(caption);
        row->addWidget(box);
        row->addWidget(unit);
        return row;
    };
    auto* rates = new QHBoxLayout;
    rates->addLayout(rate(Label4, txtCQPecent, Label6));
    rates->addLayout(rate(Label5, txtSGPecent, Label7));
    form->addLayout(rates, 4, 0, 1, 4);
    form->addWidget(Label8, 5, 0);
    form->addWidget(zbbm, 5, 1, 1, 3);
    finishMonthDialog(this, form);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmReportQkyb::formLoad() {
    // The loading flag is set only while the form is filled.
    setIsLoad(true);
    fnInitForm();
    setIsLoad(false);
}

bool frmReportQkyb::formCheck() {
    return fnCheckRight(this, intGroupId);
}

void frmReportQkyb::fnInitForm() {
    fillMonthPeriod();
    fnSetMonthDate();
    fnCalcCqPecent();
}

void frmReportQkyb::fnSetMonthDate() {
    // When the period gives no value, the previous required attendance days stay.
    if (const std::optional<int> ycq = showMonthPeriod()) m_ycq = *ycq;
}

// Sums the month's actual attendance in GZKQ for people of the given JKCJ who were on the books
// through the dialog's period. A failure is reported and counts as 0.
double frmReportQkyb::fnSumSjcq(const QString& strYear, int intMonth, int intJkcj) {
    // Both date comparisons are strict: an entry on the last day or a leaving on the first does not count.
    const QString field = fnGzkqField(QStringLiteral("SJCQ"), intMonth);
    const QString sql = QStringLiteral("SELECT SUM(") + field +
                        QStringLiteral(") AS SJCQSUM FROM GZKQ,MIRTPEOPLE  WHERE GZKQ.PEOPLEID=MIRTPEOPLE.ID"
                                       " AND YXX=0 AND JCRQ<? AND LCRQ> ? AND MONEYYEAR=? AND JKCJ=?");
    try {
        // An empty field name means the month has no attendance column, and the query is never
        // run.
        if (field.isEmpty()) throw Platform::DbError(-1, QStringLiteral("月份无效"));
        Platform::Recordset rs =
            cnnMain.query(sql, {dtEndDate->date(), dtStartDate->date(), strYear.toInt(), intJkcj});
        const QVariant sum = rs.eof() ? QVariant() : rs.value(0);
        return sum.isNull() ? 0 : sum.toDouble();
    } catch (const Platform::DbError& e) {
        inform(Platform::withReason(QStringLiteral("统计出勤错误！"), e.description()),
               Platform::MsgExclamation);
        return 0;
    }
}

// Counts the people of the given JKCJ on the books through the dialog's period. The year and month
// are not used; the dates come from the dialog.
int frmReportQkyb::fnCountPeople(const QString&, int, int intJkcj) {
    const QString sql =
        QStringLiteral("SELECT COUNT(*) AS RSCOUNT FROM MIRTPEOPLE WHERE YXX=0 AND JCRQ<? AND "
                       "LCRQ> ? AND JKCJ=?");
    try {
        Platform::Recordset rs = cnnMain.query(sql, {dtEndDate->date(), dtStartDate->date(), intJkcj});
        return rs.eof() ? 0 : rs.value(0).toInt();
    } catch (const Platform::DbError& e) {
        inform(Platform::withReason(QStringLiteral("统计人数错误！"), e.description()),
               Platform::MsgExclamation);
        return 0;
    }
}

// Only JKCJ 0 is counted, the group the other reports print as disabled. For example, 480 days for
// 20 people with 24 required days gives 1.0, which prints as 100.
void frmReportQkyb::fnCalcCqPecent() {
    const QString year = cmbYear->currentText();
    const int month = cmbMonth->currentIndex() + 1;
    int people = fnCountPeople(year, month, 0);
    const float days = float(Platform::roundHalfEven(fnSumSjcq(year, month, 0), 1));
    // Zero required days counts as 24, and zero people as 1, so the division always has a divisor.
    if (m_ycq == 0) m_ycq = 24;
    if (people == 0) people = 1;
    // Single precision, as the rate always was; the quotient is rounded as computed.
    const float quotient = days / float(people) / float(m_ycq);
    txtCQPecent->setText(Platform::amountText(Platform::roundHalfEven(double(quotient), 4) * 100, 2));
}

void frmReportQkyb::cmdOK_Click() {
    setPreviewMonth(QStringLiteral("情况月报表"));
    frmPreview* preview = Platform::form<frmPreview>();
    // The preview opens only when its builder returns true, which happens whenever the template
    // opened, even after a database error.
    if (preview && preview->fnPrintQkPecent(txtCQPecent->text(), txtSGPecent->text(), zbbm->text()))
        Platform::showModal(preview);
    // The dialog closes whether or not the preview was shown.
    Platform::unloadForm(this);
}

void frmReportQkyb::cmdCancel_Click() {
    fnRegisterModule(this, nullptr);
    Platform::unloadForm(this);
}

} // namespace MirtManage
