/*
 * The statistics dialog: its toolbar picks one of four breakdowns of staff counts, and each fnDraw
 * method reads its counts through the mdlTotalChart functions and hands (count, label) rows to
 * fillChart. The chosen kind lives in the shared form state TotalTypeChart. formLoad draws
 * whatever kind was stored before opening, and each toolbar button stores its kind before drawing.
 * The chart type combo applies to both charts at once. Only the type breakdown uses Chart2 and the
 * warning panel, which is shown when fnComputeRatio reports the ratio exceeded.
 */
#include "reports/frmTotalChart.h"

#include "chart/ChartWidget.h"
#include "data/DbError.h"
#include "data/Recordset.h"
#include "personnel/mdlRatio.h"
#include "reports/mdlTotalChart.h"
#include "shell/mdlDefineValue.h"
#include "shell/mdlPictures.h"
#include "shell/mdlPublicFunction.h"
#include "shell/mdlRule.h"
#include "ui/Behaviours.h"
#include "ui/KeyedToolBar.h"
#include "ui/MsgBox.h"
#include "ui/WindowKit.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

namespace MirtManage {

namespace {

// The same decimal text serves both as a chart's data value and inside its labels.
QString num(qint64 n) {
    return QString::number(n);
}

// A chart row: the count drawn as its value and the label written beside it.
struct ChartRow {
    qint64 n;
    QString label;
};

// One data column, its rows in order.
void fillChart(Platform::ChartWidget* chart, const QString& title, const QList<ChartRow>& rows) {
    // Chart rows are counted from 1, so list entry i goes to row i + 1; two entries give a row
    // count of 2 and rows 1 and 2. The row count is set before any row is selected, and each row
    // is selected before its data and label are set.
    chart->ChartSetColumnCount(1);
    chart->ChartSetRowCount(int(rows.size()));
    chart->ChartSetColumn(1);
    chart->ChartSetTitle(title);
    for (int i = 0; i < rows.size(); ++i) {
        chart->ChartSetRow(i + 1);
        chart->ChartSetData(num(rows[i].n));
        chart->ChartSetRowLabel(rows[i].label);
    }
}

} // namespace

frmTotalChart::frmTotalChart() {
    setObjectName(QStringLiteral("frmTotalChart"));
    setWindowTitle(QStringLiteral("统计分析"));

    Toolbar1 = Platform::makeCoolBar(this, CoolBar1, {});
    Toolbar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // key is the text fnClickToolBar matches on; picture names the panel image that fnPanelPicture
    // loads for the button.
    const struct {
        const char* key;
        const char* caption;
        const char* picture; // the panel picture of the same chart
    } buttons[] = {
        {"LX", "类型统计", "zglxtj"},
        {"ZT", "状态统计", "zgzttj"},
        {"XL", "学历统计", "xltj"},
        {"NL", "年龄统计", "nltj"},
    };
    for (const auto& b : buttons)
        Toolbar1->addButton(QString::fromLatin1(b.key), QString::fromUtf8(b.caption),
                            QIcon(fnPanelPicture(QString::fromLatin1(b.picture), 3, 32)));
    // Exit comes after the four breakdown buttons and is handled by its "Exit" key.
    Platform::addToolButtons(Toolbar1, {{"Exit", "退出", "", QStyle::SP_DialogCloseButton}});

    cmbChartType = new QComboBox(CoolBar1);
    cmbChartType->setObjectName(QStringLiteral("cmbChartType"));
    // Each item's data holds the ChartWidget chart type as an int; cmbChartType_Click passes it to
    // both charts.
    cmbChartType->addItem(QStringLiteral("2D饼形图"), int(Platform::ChartWidget::Pie2D));
    cmbChartType->addItem(QStringLiteral("2D柱型图"), int(Platform::ChartWidget::Bars2D));
    cmbChartType->addItem(QStringLiteral("3D柱型图"), int(Platform::ChartWidget::Bars3D));

    // The stretch pushes the combo to the right end of the bar, 120 twips in from its edge.
    auto* bar = qobject_cast<QHBoxLayout*>(CoolBar1->layout());
    bar->setContentsMargins(0, 0, Platform::twips(120), 0);
    bar->addStretch(1);
    bar->addWidget(cmbChartType);

    Chart1 = new Platform::ChartWidget(this);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart2 = new Platform::ChartWidget(this);
    Chart2->setObjectName(QStringLiteral("Chart2"));
    // Equal stretch splits the width evenly while both charts are visible; fnArrangeCharts hides
    // Chart2 for every kind except type.
    auto* charts = new QHBoxLayout;
    charts->addWidget(Chart1, 1);
    charts->addWidget(Chart2, 1);

    Picture1 = new QFrame(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setFrameShape(QFrame::StyledPanel);
    // The starting text is only a placeholder; fnDrawTypeChart writes the ratio warning here when
    // one applies.
    lblWarning = new QLabel(QStringLiteral("警界线"), Picture1);
    lblWarning->setObjectName(QStringLiteral("lblWarning"));
    lblWarning->setWordWrap(true);
    QPalette warn = lblWarning->palette();
    warn.setColor(QPalette::WindowText, QColor(192, 0, 0));
    lblWarning->setPalette(warn);
    auto* pic = new QHBoxLayout(Picture1);
    pic->addWidget(lblWarning);

    auto* layout = new QVBoxLayout(this);
    // Only the chart row stretches, so extra height goes to the charts and the bar and warning
    // panel keep their natural size.
    layout->setContentsMargins(0, 0, 0, Platform::twips(120));
    layout->addWidget(CoolBar1);
    layout->addLayout(charts, 1);
    layout->addWidget(Picture1);
    resize(Platform::twips(14400), Platform::twips(9000));

    // Clicks arrive by button key, so new buttons need a matching branch in fnClickToolBar.
    connect(Toolbar1, &Platform::KeyedToolBar::buttonClicked, this,
            [this](const QString& key) { fnClickToolBar(key); });
    // activated fires only on a user's choice, not on setCurrentIndex; that is why formLoad calls
    // cmbChartType_Click itself.
    connect(cmbChartType, &QComboBox::activated, this, [this] { cmbChartType_Click(); });
}

void frmTotalChart::formLoad() {
    // Every opening starts with the pie on both charts.
    cmbChartType->setCurrentIndex(0);
    // Without this call the charts would keep the type from the previous opening while the combo
    // showed the pie.
    cmbChartType_Click();
    // A TotalTypeChart outside 1 to 4 leaves both charts empty.
    switch (TotalTypeChart()) {
    case 1:
        fnDrawTypeChart();
        break;
    case 2:
        fnDrawStatusChart();
        break;
    case 3:
        fnDrawXlChart();
        break;
    case 4:
        fnDrawAgeChart();
        break;
    default:
        break;
    }
}

bool frmTotalChart::formCheck() {
    return fnCheckRight(this, intGroupId);
}

// The item data is the enum value stored in the constructor, so reordering items does not change
// what is drawn.
void frmTotalChart::cmbChartType_Click() {
    const int type = cmbChartType->currentData().toInt();
    Chart1->ChartSetChartType(type);
    Chart2->ChartSetChartType(type);
}

// Each kind is stored before its draw because fnArrangeCharts reads TotalTypeChart; drawing first
// would lay the window out for the previous kind. Unknown keys do nothing.
void frmTotalChart::fnClickToolBar(const QString& strKey) {
    if (strKey == QLatin1String("LX")) {
        setTotalTypeChart(1);
        fnDrawTypeChart();
    } else if (strKey == QLatin1String("ZT")) {
        setTotalTypeChart(2);
        fnDrawStatusChart();
    } else if (strKey == QLatin1String("XL")) {
        setTotalTypeChart(3);
        fnDrawXlChart();
    } else if (strKey == QLatin1String("NL")) {
        setTotalTypeChart(4);
        fnDrawAgeChart();
    } else if (strKey == QLatin1String("Exit")) {
        // The module is registered before the form is unloaded, while Toolbar1 still exists.
        fnRegisterModule(this, Toolbar1);
        Platform::unloadForm(this);
    }
}

// The type kind shows both charts side by side, equal; the others give Chart1 all the room.
void frmTotalChart::fnArrangeCharts() {
    // For the type kind Picture1 is left alone, because fnDrawTypeChart sets its visibility from
    // the ratio outcome. The other kinds never write a warning, so they hide the panel.
    if (TotalTypeChart() == 1) {
        Chart2->setVisible(true);
    } else {
        Chart2->setVisible(false);
        Picture1->setVisible(false);
    }
}

void frmTotalChart::fnDrawTypeChart() {
    fnArrangeCharts();
    // The counts are read once so that both charts and the ratio check work from the same numbers.
    const RatioCounts c = fnReadRatioCounts();
    const qint64 t = c.total; // the title shows the true total; only the shares divide by 1 for 0
    const auto share = [t](qint64 n) { return fnShareText(n, t, 2); };
    // Only JKCJ 0 and 1 are drawn as rows, so records with any other value fall outside both
    // slices while the title still shows the full total.
    fillChart(Chart1, QStringLiteral("健康残疾人员统计，总人数（") + num(t) + QStringLiteral("）"),
              {{c.disabled, QStringLiteral(" 残疾人员共") + num(c.disabled) + QStringLiteral("人占总职工的") +
                                share(c.disabled) + QStringLiteral("%")},
               {c.healthy, QStringLiteral(" 健康人员共") + num(c.healthy) + QStringLiteral("人占总职工的") +
                               share(c.healthy) + QStringLiteral("%")}});
    fillChart(Chart2, QStringLiteral("生产非生产人员统计，总人数（") + num(t) + QStringLiteral("）"),
              {{c.production, QStringLiteral("生产人员共") + num(c.production) +
                                  QStringLiteral("人占总职工的") + share(c.production) + QStringLiteral("%")},
               {c.nonProduction, QStringLiteral("非生产人员共") + num(c.nonProduction) +
                                     QStringLiteral("人占总职工的") + share(c.nonProduction) +
                                     QStringLiteral("%")}});
    // The same computation as the personnel list's reminder; the charts keep the counts before any move.
    const RatioOutcome r = fnComputeRatio(c, intFscRybl);
    // When the ratio is not exceeded the old text stays, but the panel is hidden.
    if (r.blnExceeded) lblWarning->setText(r.strWarning);
    Picture1->setVisible(r.blnExceeded);
}

void frmTotalChart::fnDrawStatusChart() {
    fnArrangeCharts();
    // The names are indexed by status - 1. fnGetRyztCount counts every valid record with that
    // status, not only those on the books, so this title carries no total.
    const char* names[] = {"在职人员共", "离职人员共", "退休人员共", "其它人员共"};
    QList<ChartRow> rows;
    for (int status = 1; status <= 4; ++status) {
        const int n = fnGetRyztCount(status);
        rows.append({n, QString::fromUtf8(names[status - 1]) + num(n) + QStringLiteral("人")});
    }
    fillChart(Chart1, QStringLiteral("人员状况统计"), rows);
}

void frmTotalChart::fnDrawXlChart() {
    fnArrangeCharts();
    // This total on the books is the denominator of every share, shown to one decimal place.
    const int t = fnGetTotalCount();
    // In code order, so both engines draw the same chart; cancelled codes are listed too.
    const QString sql = QStringLiteral(
        "SELECT CODE_ID,CODE_NAME FROM CODES WHERE CODE_TYPE=5 AND CODE_ID<>0 ORDER BY CODE_ID");
    QList<ChartRow> rows;
    try {
        // A failed query aborts the whole chart with a message, and Chart1 keeps whatever it
        // showed before.
        Platform::Recordset rs = cnnMain.query(sql);
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            // One count query runs per code; fnGetXlCount gives 0 instead of throwing when its
            // query fails.
            const int n = fnGetXlCount(rs.value(QStringLiteral("CODE_ID")).toInt());
            rows.append({n, fnExchangeNull(rs.value(QStringLiteral("CODE_NAME"))).toString() + num(n) +
                                QStringLiteral("人占") + fnShareText(n, t, 1) + QStringLiteral("%")});
        }
    } catch (const Platform::DbError& e) {
        inform(Platform::withReason(QStringLiteral("学历统计错误！"), e.description()),
               Platform::MsgExclamation);
        return;
    }
    fillChart(Chart1, QStringLiteral("学历统计，总人数（") + num(t) + QStringLiteral("）"), rows);
}

void frmTotalChart::fnDrawAgeChart() {
    fnArrangeCharts();
    const struct {
        const char* key;
        const char* caption;
    } bands[] = {{"two", "20岁以下共"}, {"three", "20-30岁共"}, {"four", "30-40岁共"},  {"five", "40-50岁共"},
                 {"six", "50-60岁共"},  {"seven", "60-70岁共"}, {"eight", "70岁以上共"}};
    // "all" includes records with no birth date, which fall in no band, so the band shares can add
    // up to less than 100.
    const int all = fnGetAgeCount(QStringLiteral("all"));
    QList<ChartRow> rows;
    // The keys must match fnGetAgeCount's list; a misspelled key would silently draw a 0 row.
    for (const auto& b : bands) {
        const int n = fnGetAgeCount(QString::fromLatin1(b.key));
        rows.append({n, QString::fromUtf8(b.caption) + num(n) + QStringLiteral("人占总职工的") +
                            fnShareText(n, all, 1) + QStringLiteral("%")});
    }
    fillChart(Chart1, QStringLiteral("年龄统计，总人数（") + num(all) + QStringLiteral("）"), rows);
}

} // namespace MirtManage
