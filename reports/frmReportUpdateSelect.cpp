/*
 * Lets the operator pick the year of a government form, and the month too for form type 3, then
 * opens that form. The form type, set before the dialog opens, selects a row of kTypes. From that
 * row OK derives the folder below reportupload/, the file name, the template and the title, and
 * hands them to the form window's shared state. It then makes both folders and opens and shows the
 * form window. The pickers also show the chosen period's start and end dates, refreshed on each
 * change the operator makes.
 */
#include "frmReportUpdateSelect.h"
#include "frmReportUpload.h"
#include "salary/mdlGzkq.h"
#include "shell/mdlDefineValue.h"
#include "shell/mdlFile.h"
#include "shell/mdlPublicFunction.h"
#include "shell/mdlRule.h"

#include "data/Values.h"
#include "ui/Behaviours.h"
#include "ui/DateField.h"
#include "ui/MonthPicker.h"
#include "ui/MsgBox.h"
#include "ui/WindowKit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace MirtManage {

namespace {
struct FormType {
    const char* folder; // below the home's reportupload/
    const char* templ;  // inside the home's relationreport/
    const char* title;  // after the year (and month)
};
// Indexed by the form type - 1.
const FormType kTypes[] = {
    {"qyjbqk_sw", "qyjbqk_sw.cll", "年社会福利企业基本情况表(税务)"},
    {"qyjysszkb_sw", "qyjysszkb_sw.cll", "年社会福利企业经营税收状况表(税务)"},
    {"qylsfpb_sw", "qylsfpb_sw.cll", "社会福利企业利税分配表(税务)"},
    {"ydqyjbqk_mz", "ydqyjbqk_mz.cll", "年企业基本情况表(民政)"},
    {"jmssyqk_mz", "jmssyqk_mz.cll", "年减免税使用情况表"},
};
} // namespace

frmReportUpdateSelect::frmReportUpdateSelect() {
    setObjectName(QStringLiteral("frmReportUpdateSelect"));
    setWindowTitle(QStringLiteral("日期选择"));

    auto named = [this](auto* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    Label9 = named(new QLabel(QStringLiteral("年  度"), this), "Label9");
    cmbYear = named(new QComboBox(this), "cmbYear");
    Label1 = named(new QLabel(QStringLiteral("月  份"), this), "Label1");
    cmbMonth = named(new QComboBox(this), "cmbMonth");
    m_picker = new Platform::MonthPicker(cmbYear, cmbMonth, this);
    // Changes made while the dialog fills its own boxes are ignored; fnInitDate calls
    // fnSetPeriodDates itself once the pickers are filled.
    m_picker->onChanged([this] {
        if (!m_isLoad) fnSetPeriodDates();
    });
    Label10 = named(new QLabel(QStringLiteral("时间区间"), this), "Label10");
    dtStartDate = named(new Platform::DateField(this), "dtStartDate");
    Label2 = named(new QLabel(QStringLiteral("到"), this), "Label2");
    dtEndDate = named(new Platform::DateField(this), "dtEndDate");
    const Platform::OkCancel buttons = Platform::makeOkCancel(this, "cmdOk", "cmdCancel");
    cmdOk = buttons.ok;
    cmdCancel = buttons.cancel;
    // Enter in the lists opens the form.
    cmdOk->setAutoDefault(true);
    cmdCancel->setAutoDefault(true);

    auto* grid = new QGridLayout;
    grid->addWidget(Label9, 0, 0);
    grid->addWidget(cmbYear, 0, 1);
    grid->addWidget(Label1, 0, 2);
    grid->addWidget(cmbMonth, 0, 3);
    grid->addWidget(Label10, 1, 0);
    auto* period = new QHBoxLayout;
    period->addWidget(dtStartDate, 1);
    period->addWidget(Label2);
    period->addWidget(dtEndDate, 1);
    grid->addLayout(period, 1, 1, 1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(Platform::twips(150));
    layout->addLayout(buttons.row);
    // The dialog opens on the year, where the operator starts, not on the first date box.
    cmbYear->setFocus();

    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmReportUpdateSelect::formLoad() {
    m_isLoad = true;
    fnInitDate();
    m_isLoad = false;
}

bool frmReportUpdateSelect::formCheck() {
    return fnCheckRight(this, intGroupId);
}

void frmReportUpdateSelect::fnInitDate() {
    m_picker->fill(intStartYear);
    fnSetPeriodDates();
    // Only the monthly form (type 3) uses a month, so for the other types the month box stays
    // disabled and OK never reads it.
    cmbMonth->setEnabled(SetReportType() == 3);
}

void frmReportUpdateSelect::fnSetPeriodDates() {
    try {
        QString start, end;
        int ycq = 0;
        // An empty start or end leaves that date box as it was. Any exception from the lookup or
        // the date parsing ends in one message instead of reaching the caller.
        fnGetMonthDate(m_picker->year(), m_picker->month(), start, end, ycq);
        if (!start.isEmpty()) dtStartDate->setValue(Platform::parseDate(start));
        if (!end.isEmpty()) dtEndDate->setValue(Platform::parseDate(end));
    } catch (...) {
        inform(QStringLiteral("取开始结束日期错误"), Platform::MsgExclamation);
    }
}

void frmReportUpdateSelect::cmdOk_Click() {
    const int type = SetReportType();
    // A type outside 1..5 has no kTypes row, so OK then does nothing and the dialog stays open.
    if (type < 1 || type > 5) return;
    const FormType& t = kTypes[type - 1];
    const QString year = cmbYear->currentText();
    const QString upload = strAppPath + QStringLiteral("/reportupload");
    const QString folder = upload + QLatin1Char('/') + QString::fromLatin1(t.folder);
    // For example, type 1 with year 2023 gives the folder <home>/reportupload/qyjbqk_sw, the file
    // 2023.cll, the template qyjbqk_sw.cll and a title of 2023 followed by the table name. Only
    // type 3 adds the month's item data to the file name and 年 plus the month text to the title,
    // giving each month its own file.
    QString file = year, title = year;
    if (type == 3) {
        file += cmbMonth->currentData().toString();
        title += QStringLiteral("年") + cmbMonth->currentText();
    }
    // fnOpen reads these from the form window's shared state, so they must all be set before it is
    // called.
    frmReportUpload::setPath(folder + QLatin1Char('/'));
    frmReportUpload::setFileName(file + QStringLiteral(".cll"));
    frmReportUpload::setTemplateFileName(QString::fromLatin1(t.templ));
    frmReportUpload::setCurrentModule(title + QString::fromUtf8(t.title));
    // Failures show when the form window opens the file.
    fnMakeDir(upload);
    // The parent reportupload folder is made first, then the form's own folder inside it.
    fnMakeDir(folder);
    // When no window comes back, nothing opens, but the dialog is still unloaded.
    if (frmReportUpload* w = Platform::form<frmReportUpload>()) {
        w->fnOpen();
        Platform::showModal(w);
    }
    Platform::unloadForm(this);
}

void frmReportUpdateSelect::cmdCancel_Click() {
    fnRegisterModule(this, nullptr);
    Platform::unloadForm(this);
}

} // namespace MirtManage
