#include "frmReportRsyb.h"
#include "frmPreview.h"

#include "salary/mdlGzkq.h"
#include "shell/mdlDefineValue.h"
#include "shell/mdlPublicFunction.h"
#include "shell/mdlRule.h"

#include "data/DbError.h"
#include "ui/Behaviours.h"
#include "ui/Clock.h"
#include "ui/MsgBox.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace MirtManage {

frmReportRsyb::frmReportRsyb() {
    setObjectName(QStringLiteral("frmReportRsyb"));
    setWindowTitle(QStringLiteral("人事月报表"));

    auto label = [this](const char* name, const char* text) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto picker = [this](const char* name) {
        auto* p = new QDateEdit(this);
        p->setObjectName(QLatin1String(name));
        p->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        p->setCalendarPopup(true);
        return p;
    };
    Label9 = label("Label9", "年  度");
    cmbYear = new QComboBox(this);
    cmbYear->setObjectName(QStringLiteral("cmbYear"));
    Label1 = label("Label1", "月  份");
    cmbMonth = new QComboBox(this);
    cmbMonth->setObjectName(QStringLiteral("cmbMonth"));
    for (int m = 1; m <= 12; ++m)
        cmbMonth->addItem(QString::number(m) + QStringLiteral("月份"));
    Label10 = label("Label10", "时间区间");
    dtStartDate = picker("dtStartDate");
    Label2 = label("Label2", "到");
    dtEndDate = picker("dtEndDate");
    cmdOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("取消(&Q)"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdOK->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);

    auto* form = new QGridLayout;
    form->addWidget(Label9, 0, 0);
    form->addWidget(cmbYear, 0, 1, 1, 3);
    form->addWidget(Label1, 1, 0);
    form->addWidget(cmbMonth, 1, 1, 1, 3);
    form->addWidget(Label10, 2, 0);
    form->addWidget(dtStartDate, 2, 1);
    form->addWidget(Label2, 2, 2);
    form->addWidget(dtEndDate, 2, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    Platform::setCancelButton(this, cmdCancel);
    connect(cmbYear, &QComboBox::currentIndexChanged, this, [this] { cmbYear_Click(); });
    connect(cmbMonth, &QComboBox::currentIndexChanged, this, [this] { cmbMonth_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmReportRsyb::formLoad() {
    m_isLoad = true;
    fnInitForm();
    m_isLoad = false;
}

bool frmReportRsyb::formCheck() {
    return fnCheckRight(this, intGroupId);
}

void frmReportRsyb::fnInitForm() {
    const QDate today = Platform::today();
    fnFillYearMonth(cmbYear, cmbMonth);
    // The calendar month, for a month without an accounting period.
    const QDate first(today.year(), today.month(), 1);
    dtStartDate->setDate(first);
    dtEndDate->setDate(first.addMonths(1).addDays(-1));
    fnSetMonthDate();
}

void frmReportRsyb::fnSetMonthDate() {
    QString start, end;
    int ycq = 0;
    try {
        fnGetMonthDate(cmbYear->currentText().toInt(), cmbMonth->currentIndex() + 1, start, end, ycq);
    } catch (const Platform::DbError&) {
        Platform::msgBox(QStringLiteral("取开始结束日期错误"), Platform::MsgOkOnly, Platform::MsgExclamation,
                         QStringLiteral("提示信息"));
        return;
    }
    if (!start.isEmpty()) dtStartDate->setDate(QDate::fromString(start, QStringLiteral("yyyy-MM-dd")));
    if (!end.isEmpty()) dtEndDate->setDate(QDate::fromString(end, QStringLiteral("yyyy-MM-dd")));
}

void frmReportRsyb::cmbYear_Click() {
    if (!m_isLoad) fnSetMonthDate();
}

void frmReportRsyb::cmbMonth_Click() {
    if (!m_isLoad) fnSetMonthDate();
}

void frmReportRsyb::cmdOK_Click() {
    frmPreview::setCurrentModule(cmbYear->currentText() + QStringLiteral("年度") + cmbMonth->currentText() +
                                 QStringLiteral("人事月报表"));
    frmPreview::setCurrentYear(cmbYear->currentText());
    frmPreview::setCurrentMonth(QString::number(cmbMonth->currentIndex() + 1));
    frmPreview::setStartDate(fnFormatDate(dtStartDate->date()));
    frmPreview::setEndDate(fnFormatDate(dtEndDate->date()));
    frmPreview* preview = Platform::form<frmPreview>();
    if (preview && preview->fnPrintRsReport()) Platform::showModal(preview);
    Platform::unloadForm(this);
}

void frmReportRsyb::cmdCancel_Click() {
    fnRegisterModule(this, nullptr);
    Platform::unloadForm(this);
}

} // namespace MirtManage
