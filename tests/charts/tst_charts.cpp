// The chart widget painted on images, and the statistics window on a small roster.
#include "Roster.h"
#include "chart/ChartWidget.h"
#include "reports/frmTotalChart.h"
#include "shell/frmFrame.h"
#include "shell/mdlDefineValue.h"
#include "ui/Clock.h"
#include "ui/KeyedToolBar.h"
#include "ui/MsgBox.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QtMath>
#include <QtTest>

using namespace MirtManage;
using Platform::ChartWidget;
using Platform::ModalDriver;
using Platform::MsgBoxRecorder;
using Roster::addPeople;
using Roster::addStaff;
using Roster::born;

namespace {

// Every render and geometry query in the widget tests uses this rectangle. Because it starts at
// the origin, a point from plotRect(kArea) or pieRect(kArea) is also a pixel position in
// renderImage(kArea.size()).
const QRect kArea(0, 0, 480, 400);

// Builds a one-column chart with one row per value, in order. Rows are addressed from 1, so value
// i goes to row i + 1. Each value passes through ChartSetData as text, the same path the window
// uses.
void setRows(ChartWidget& c, const QList<double>& values) {
    c.ChartSetColumnCount(1);
    c.ChartSetRowCount(int(values.size()));
    c.ChartSetColumn(1);
    c.ChartSetTitle(QStringLiteral("标题"));
    for (int i = 0; i < values.size(); ++i) {
        c.ChartSetRow(i + 1);
        c.ChartSetData(QString::number(values[i]));
        c.ChartSetRowLabel(QStringLiteral("第%1行的一个很长的图例标签").arg(i + 1));
    }
}

// Pixels of exactly this colour inside the rectangle.
int pixelsOf(const QImage& img, const QColor& colour, const QRectF& within) {
    // Counts pixels only when they are an exact match, alpha included, because QColor::rgb() is
    // opaque. Antialiased edges in a blended shade are not counted.
    int n = 0;
    const QRgb rgb = colour.rgb();
    // toAlignedRect rounds outward to whole pixels, and the intersection keeps pixel() inside the
    // image. An empty intersection skips both loops and gives 0.
    const QRect r = within.toAlignedRect().intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (img.pixel(x, y) == rgb) ++n;
    return n;
}

// The colour on a ring inside the pie, `degrees` clockwise from twelve o'clock.
QColor pieAt(const ChartWidget& c, const QImage& img, double degrees) {
    const QRectF pie = c.pieRect(kArea);
    // The radius is 0.6 of the pie's half-width, so the sample point stays clear of both the
    // centre and the rim. Angles run clockwise from twelve and y grows downward. For example, 90
    // degrees gives (centre.x + r, centre.y), the three o'clock point.
    const double r = pie.width() / 2 * 0.6, a = qDegreesToRadians(degrees);
    return img.pixelColor(
        QPointF(pie.center().x() + r * std::sin(a), pie.center().y() - r * std::cos(a)).toPoint());
}

// Reads the row labels 1..rowCount in row order, so tests can compare a chart's legend as one
// list.
QStringList labels(const ChartWidget* c) {
    QStringList out;
    for (int i = 1; i <= c->rowCount(); ++i)
        out << c->rowLabel(i);
    return out;
}

// The kind is stored before the window is fetched, so it is already in place when Platform::form
// returns the window.
frmTotalChart* openKind(int kind) {
    frmTotalChart::setTotalTypeChart(kind);
    return Platform::form<frmTotalChart>();
}

// Forms left waiting for deferred deletion are deleted here, not at a later event loop pass. The
// next openKind therefore gets a freshly built window.
void reopen() {
    Platform::destroyAllForms();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// The slots share process-wide globals and a fixed clock, and cleanup restores them after each
// slot. Because of this, no test depends on the order the slots run in.
class tst_charts : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::usePrivateSettings(); }
    // Clearing the fixed time brings back the real clock. The ceiling percentage and the group id
    // go back to 0 and 2, so one test's settings cannot leak into the next.
    void cleanup() {
        Platform::setFixedNow({});
        intFscRybl = 0;
        intGroupId = 2;
    }

    // --- the widget ---

    void pieAnglesFollowTheValues() {
        ChartWidget c;
        // The values 1 and 3 sum to 4. If slices start at twelve and run clockwise, row 1 spans 0
        // to 90 degrees and row 2 spans 90 to 360 degrees.
        setRows(c, {1, 3});
        const QImage img = c.renderImage(kArea.size());
        const QColor first = ChartWidget::rowColor(1), second = ChartWidget::rowColor(2);
        QVERIFY(first != second);
        // The sample at 45 degrees sits inside the first quarter, and 80 degrees sits just before
        // the 90-degree boundary.
        QCOMPARE(pieAt(c, img, 45), first);
        QCOMPARE(pieAt(c, img, 80), first);
        // The sample at 100 degrees falls just past the boundary, and 350 degrees falls just
        // before the slice closes at twelve.
        QCOMPARE(pieAt(c, img, 100), second);
        QCOMPARE(pieAt(c, img, 180), second);
        QCOMPARE(pieAt(c, img, 350), second);
    }

    void barsAreProportionalAndOnly3DHasASide() {
        ChartWidget c;
        setRows(c, {1, 2, 4});
        c.ChartSetChartType(ChartWidget::Bars2D);
        QImage img = c.renderImage(kArea.size());
        const QRectF plot = c.plotRect(kArea);
        // Row 1's bar area is the unit, and the check that it exceeds 50 pixels keeps the ratios
        // from dividing by a tiny count. With values 1, 2 and 4, the areas must come out near
        // 1:2:4. The tolerances are 0.1 and 0.2, or 5% of each expected ratio.
        const double one = pixelsOf(img, ChartWidget::rowColor(1), plot);
        QVERIFY(one > 50);
        QVERIFY(qAbs(pixelsOf(img, ChartWidget::rowColor(2), plot) / one - 2) < 0.1);
        QVERIFY(qAbs(pixelsOf(img, ChartWidget::rowColor(3), plot) / one - 4) < 0.2);
        // A 3-D bar's side face is the row colour darkened by 160. A flat chart must contain none
        // of that shade.
        const QColor side = ChartWidget::rowColor(3).darker(160);
        QCOMPARE(pixelsOf(img, side, plot), 0);

        c.ChartSetChartType(ChartWidget::Bars3D);
        img = c.renderImage(kArea.size());
        QVERIFY(pixelsOf(img, side, plot) > 20);
        QVERIFY(pixelsOf(img, ChartWidget::rowColor(3).darker(125), plot) > 20); // top face
    }

    void nothingToDrawDrawsNoSlice_data() {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<int>("type");
        // Each of the three type numbers is run twice: once with no rows and once with three rows
        // of zero.
        for (int type : {14, 1, 0}) {
            QTest::addRow("no rows, type %d", type) << QList<double>() << type;
            QTest::addRow("zeros, type %d", type) << QList<double>{0, 0, 0} << type;
        }
    }
    void nothingToDrawDrawsNoSlice() {
        QFETCH(QList<double>, values);
        QFETCH(int, type);
        ChartWidget c;
        setRows(c, values);
        c.ChartSetChartType(type);
        const QImage img = c.renderImage(kArea.size());
        // The plot must hold no row colour at all. Searching the whole area also covers the
        // legend. With no rows, the colour appears nowhere. With three zero rows, each colour
        // appears in the legend but not in the plot.
        for (int row = 1; row <= 3; ++row) {
            QCOMPARE(pixelsOf(img, ChartWidget::rowColor(row), c.plotRect(kArea)), 0);
            // The legend still lists every row.
            QCOMPARE(pixelsOf(img, ChartWidget::rowColor(row), kArea) > 0, row <= values.size());
        }
    }

    void operationsKeepOrIgnore() {
        ChartWidget c;
        setRows(c, {5, 7});
        c.ChartSetChartType(ChartWidget::Bars3D);
        // The chart type is still Bars3D afterwards, and the values set by setRows are unchanged.
        c.ChartSetChartType(5); // not a type: ignored
        QCOMPARE(c.chartType(), int(ChartWidget::Bars3D));
        QCOMPARE(c.data(1), 5.0);
        QCOMPARE(c.data(2), 7.0);

        c.ChartSetRow(3); // outside: takes nothing
        c.ChartSetData(QStringLiteral("9"));
        c.ChartSetRowLabel(QStringLiteral("x"));
        // Row 0 is also outside, because rows start at 1. Data written while it is selected
        // changes neither existing row.
        c.ChartSetRow(0);
        c.ChartSetData(QStringLiteral("9"));
        QCOMPARE(c.rowCount(), 2);
        QCOMPARE(c.data(1), 5.0);
        QCOMPARE(c.data(2), 7.0);

        c.ChartSetRow(2);
        for (const char* bad : {"abc", "-3", "", "inf"}) {
            // Before each bad string, the test writes 4. The 0.0 that follows can then only come
            // from the bad string resetting the value, not from what was stored before. Empty,
            // negative, non-numeric and infinite text all store 0.
            c.ChartSetData(QStringLiteral("4"));
            c.ChartSetData(QString::fromLatin1(bad));
            QCOMPARE(c.data(2), 0.0);
        }
        c.ChartSetData(QStringLiteral("2.5"));
        QCOMPARE(c.data(2), 2.5);

        // Growing the count adds rows with value 0 and an empty label.
        c.ChartSetRowCount(4); // new rows 0, empty label
        QCOMPARE(c.data(4), 0.0);
        QCOMPARE(c.rowLabel(4), QString());
        // Shrinking to 1 and growing back to 2 yields a new, empty row 2, so dropped rows keep
        // nothing. Row 1's value 5 survives both steps.
        c.ChartSetRowCount(1); // rows beyond dropped
        c.ChartSetRowCount(2);
        QCOMPARE(c.data(2), 0.0);
        QCOMPARE(c.rowLabel(2), QString());
        QCOMPARE(c.data(1), 5.0);
    }

    // --- the window ---

    void typeKindAgainstTheCeiling_data() {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("nonProduction");
        QTest::addColumn<int>("disabled");
        QTest::addColumn<int>("ceiling");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("warning");
        // The non-production share is 2 of 10, or 20%. That equals the 20% ceiling, so no warning
        // appears.
        QTest::newRow("share equal to the ceiling")
            << 10 << 2 << 1 << 20
            << QStringList{" 残疾人员共1人占总职工的10%", " 健康人员共9人占总职工的90%",
                           "生产人员共8人占总职工的80%", "非生产人员共2人占总职工的20%"}
            << "";
        // A 15% ceiling on 10 people allows 1.5. The surplus of 0.5 moves nobody, so production
        // stays 8. The warning still appears because 20% is over the ceiling.
        QTest::newRow("half a person moves nobody")
            << 10 << 2 << 1 << 15
            << QStringList{" 残疾人员共1人占总职工的10%", " 健康人员共9人占总职工的90%",
                           "生产人员共8人占总职工的80%", "非生产人员共2人占总职工的20%"}
            << "注：按非生产人员占总职工的上限15%计算，非生产人员将扣除0人计入生产人员中，生产人员为8人";
        // Of 50 people, 20% allows 10 non-production. The other 5 of the 15 move, so production
        // becomes 35 + 5 = 40.
        QTest::newRow("five moved")
            << 50 << 15 << 4 << 20
            << QStringList{" 残疾人员共4人占总职工的8%", " 健康人员共46人占总职工的92%",
                           "生产人员共35人占总职工的70%", "非生产人员共15人占总职工的30%"}
            << "注：按非生产人员占总职工的上限20%计算，非生产人员将扣除5人计入生产人员中，生产人员为40人";
        // With 2 of 3 people disabled, the shares are 66.67% and 33.33%, rounded to two decimals.
        QTest::newRow("shares to two decimals")
            << 3 << 1 << 2 << 50
            << QStringList{" 残疾人员共2人占总职工的66.67%", " 健康人员共1人占总职工的33.33%",
                           "生产人员共2人占总职工的66.67%", "非生产人员共1人占总职工的33.33%"}
            << "";
        // With no one on the roster, every count and share is 0 and the warning stays empty.
        QTest::newRow("empty roster")
            << 0 << 0 << 0 << 0
            << QStringList{" 残疾人员共0人占总职工的0%", " 健康人员共0人占总职工的0%",
                           "生产人员共0人占总职工的0%", "非生产人员共0人占总职工的0%"}
            << "";
    }
    void typeKindAgainstTheCeiling() {
        QFETCH(int, total);
        QFETCH(int, nonProduction);
        QFETCH(int, disabled);
        QFETCH(int, ceiling);
        QFETCH(QStringList, labels);
        QFETCH(QString, warning);
        // Each row starts from a fresh SQLite session. addStaff marks the last `disabled` people
        // as disabled and the first `nonProduction` as non-production.
        RightsFixture::Session s(Platform::DbSqlite);
        addStaff(total, nonProduction, disabled);
        intFscRybl = ceiling;
        frmTotalChart* w = openKind(1);
        const QString t = QString::number(total);
        QCOMPARE(w->Chart1->title(), "健康残疾人员统计，总人数（" + t + "）");
        QCOMPARE(w->Chart2->title(), "生产非生产人员统计，总人数（" + t + "）");
        QCOMPARE(::labels(w->Chart1) + ::labels(w->Chart2), labels);
        QCOMPARE(w->Chart1->data(1), double(disabled));
        QCOMPARE(w->Chart2->data(2), double(nonProduction)); // the counts before any move
        QCOMPARE(w->Chart1->chartType(), int(ChartWidget::Pie2D));
        QVERIFY(Platform::isOwnVisible(w->Chart2));
        // The picture beside the warning is shown exactly when the expected warning text is
        // non-empty.
        QCOMPARE(Platform::isOwnVisible(w->Picture1), !warning.isEmpty());
        if (!warning.isEmpty()) QCOMPARE(w->lblWarning->text(), warning);
    }

    void statusEducationAndAgeKinds() {
        RightsFixture::Session s(Platform::DbSqlite);
        // The fixed date of 15 March 2004 sets every age below. The person born 1984-03-14 turned
        // 20 the day before and falls in the 20–30 band. The person born 1990 is 14.
        Platform::setFixedNow(QDateTime(QDate(2004, 3, 15), QTime(9, 0)));
        // This code row of type 5 appears as the tenth education label, after the nine built-in
        // ones.
        RightsFixture::exec(QStringLiteral(
            "INSERT INTO CODES (CODE_TYPE,CODE_ID,CODE_NAME,CANCELFLAG) VALUES (5,10,'博士',1)"));
        addPeople({
            {born(1990, 1, 1), 1},             // under 20
            {born(1980, 1, 1), 1},             // 20-30
            {born(1984, 3, 14), 3},            // 20-30
            {QVariant(), 3, 1, 0, 1},          // no birth date
            {born(1980, 1, 1), 1, 1, 0, 2},    // left
            {born(1980, 1, 1), 1, 1, 0, 3},    // retired
            {born(1980, 1, 1), 1, 1, 0, 4},    // fourth status
            {born(1980, 1, 1), 1, 1, 0, 2, 1}, // deleted
        });

        frmTotalChart* w = openKind(2);
        QCOMPARE(w->Chart1->title(), QStringLiteral("人员状况统计"));
        // Four people have status 1. The deleted person has status 2 but is left out, so only one
        // is counted as having left.
        QCOMPARE(labels(w->Chart1),
                 QStringList({"在职人员共4人", "离职人员共1人", "退休人员共1人", "其它人员共1人"}));
        QVERIFY(!Platform::isOwnVisible(w->Chart2));
        QVERIFY(!Platform::isOwnVisible(w->Picture1));

        QVERIFY(ModalDriver::click(w, QStringLiteral("XL")));
        QCOMPARE(frmTotalChart::TotalTypeChart(), 3);
        // Education counts only the four people with status 1. Two have XL 1 and two have XL 3,
        // which gives 2 of 4, or 50%, for each.
        QCOMPARE(w->Chart1->title(), QStringLiteral("学历统计，总人数（4）"));
        QCOMPARE(labels(w->Chart1),
                 QStringList({"小学2人占50%", "初中0人占0%", "高中2人占50%", "中专0人占0%", "技校0人占0%",
                              "大专0人占0%", "本科0人占0%", "研究生0人占0%", "其他0人占0%", "博士0人占0%"}));
        QCOMPARE(w->Chart1->data(2), 0.0);

        QVERIFY(ModalDriver::click(w, QStringLiteral("NL")));
        QCOMPARE(w->Chart1->title(), QStringLiteral("年龄统计，总人数（4）"));
        // The person with no birth date falls in no band but still counts in the total of 4. That
        // gives 1 of 4 (25%) under 20 and 2 of 4 (50%) in 20–30.
        QCOMPARE(labels(w->Chart1), QStringList({"20岁以下共1人占总职工的25%", "20-30岁共2人占总职工的50%",
                                                 "30-40岁共0人占总职工的0%", "40-50岁共0人占总职工的0%",
                                                 "50-60岁共0人占总职工的0%", "60-70岁共0人占总职工的0%",
                                                 "70岁以上共0人占总职工的0%"}));
        QVERIFY(!Platform::isOwnVisible(w->Chart2));

        // A failing code query: the message, and the chart keeps what it showed.
        RightsFixture::exec(QStringLiteral("ALTER TABLE CODES RENAME TO CODES_AWAY"));
        MsgBoxRecorder msgs;
        QVERIFY(ModalDriver::click(w, QStringLiteral("XL")));
        QCOMPARE(msgs.count(), 1);
        const Platform::MsgRecord m = msgs.messages().first();
        // The database's description on the next line, never the statement.
        QVERIFY2(m.text.startsWith(QStringLiteral("学历统计错误！\n")) && m.text.size() > 20 &&
                     !m.text.contains(QStringLiteral("SELECT")),
                 qPrintable(m.text));
        QCOMPARE(m.icon, int(Platform::MsgExclamation));
        QCOMPARE(m.buttons, int(Platform::MsgOkOnly));
        QCOMPARE(m.title, QStringLiteral("提示信息"));
        QCOMPARE(w->Chart1->title(), QStringLiteral("年龄统计，总人数（4）"));
        // The age chart's title and all seven rows survive the failed switch.
        QCOMPARE(w->Chart1->rowCount(), 7);
    }

    void chartTypeAndArrangementAcrossKinds() {
        RightsFixture::Session s(Platform::DbSqlite);
        // Three of ten people is a 30% share, above the 20% ceiling, so kind 1 will show its
        // warning.
        addStaff(10, 3, 1); // 30 % non-production
        intFscRybl = 20;
        frmTotalChart* w = openKind(4);
        QVERIFY(!Platform::isOwnVisible(w->Chart2));
        QVERIFY(!Platform::isOwnVisible(w->Picture1));

        // 3-D chosen: both charts, the data kept; the next kind is drawn as 3-D bars.
        const double before = w->Chart1->data(2);
        w->cmbChartType->setCurrentIndex(2);
        // setCurrentIndex does not emit activated, a signal Qt raises only for user interaction.
        // The signal is therefore sent by hand to reach the window's handler.
        emit w->cmbChartType->activated(2);
        QCOMPARE(w->Chart1->chartType(), int(ChartWidget::Bars3D));
        QCOMPARE(w->Chart2->chartType(), int(ChartWidget::Bars3D));
        QCOMPARE(w->Chart1->data(2), before);
        QVERIFY(ModalDriver::click(w, QStringLiteral("LX")));
        QCOMPARE(w->Chart1->chartType(), int(ChartWidget::Bars3D));
        QVERIFY(Platform::isOwnVisible(w->Chart2));
        QVERIFY(Platform::isOwnVisible(w->Picture1));
        const QImage img = w->Chart1->renderImage(kArea.size());
        // Row 2's darkened side face appears on the kind-1 chart. This shows the 3-D choice
        // carried over to the new kind.
        QVERIFY(pixelsOf(img, ChartWidget::rowColor(2).darker(160), w->Chart1->plotRect(kArea)) > 0);

        QVERIFY(ModalDriver::click(w, QStringLiteral("ZT")));
        QVERIFY(!Platform::isOwnVisible(w->Chart2));
        QVERIFY(!Platform::isOwnVisible(w->Picture1));
        // A 30% ceiling now equals the 30% share, so the chart stays but the warning picture
        // hides.
        intFscRybl = 30; // now at the ceiling
        QVERIFY(ModalDriver::click(w, QStringLiteral("LX")));
        QVERIFY(Platform::isOwnVisible(w->Chart2));
        QVERIFY(!Platform::isOwnVisible(w->Picture1));

        // Every opening starts with the pie; another kind number draws nothing.
        reopen();
        // A fresh window shows the pie and its matching combo text. The unknown kind 7 leaves the
        // chart with no rows.
        w = openKind(7);
        QCOMPARE(w->Chart1->chartType(), int(ChartWidget::Pie2D));
        QCOMPARE(w->Chart1->rowCount(), 0);
        QCOMPARE(w->cmbChartType->currentText(), QStringLiteral("2D饼形图"));
    }

    void exitRegistersAndTheDispatcherOpensEachKind() {
        RightsFixture::Session s(Platform::DbSqlite);
        addStaff(4, 1, 1);
        MsgBoxRecorder msgs;
        const struct {
            const char* key;
            int kind;
            const char* title;
        } routes[] = {{"zglxtj", 1, "健康残疾人员统计，总人数（4）"},
                      {"zgzttj", 2, "人员状况统计"},
                      {"xltj", 3, "学历统计，总人数（4）"},
                      {"nltj", 4, "年龄统计，总人数（4）"}};
        // Each module key must open its own kind. The driver's callback receives the window,
        // records its title and presses Exit. After that, the form must be unloaded.
        for (const auto& r : routes) {
            QString title;
            bool shown = false;
            // The lambda captures `shown` and `title` by reference. Since they are fresh on each
            // loop pass, a route that never shows its window fails the QVERIFY2 below.
            ModalDriver driver([&](QWidget* w) {
                auto* f = qobject_cast<frmTotalChart*>(w);
                QVERIFY(f);
                shown = true;
                title = f->Chart1->title();
                QVERIFY(ModalDriver::click(f, QStringLiteral("Exit")));
            });
            Platform::form<frmFrame>()->fnExecuteModule(QString::fromLatin1(r.key));
            QVERIFY2(shown, r.key);
            QCOMPARE(frmTotalChart::TotalTypeChart(), r.kind);
            QCOMPARE(title, QString::fromUtf8(r.title));
            QVERIFY(!Platform::isLoaded<frmTotalChart>());
        }
        QCOMPARE(msgs.count(), 0);
        // The exits leave the four toolbar function codes registered under the window's module
        // code.
        QCOMPARE(RightsFixture::rows(
                     QStringLiteral("SELECT FUNC_CODE FROM FUNCTIONS WHERE MODULE_CODE='frmTotalChart'")),
                 QStringList({"LX", "NL", "XL", "ZT"}));
    }

    void aGroupWithoutTheGrantIsRefused() {
        RightsFixture::Session s(Platform::DbSqlite);
        // Group 3 is added and the session logs in with 2. The nltj route must then be refused.
        RightsFixture::addGroup3();
        RightsFixture::loginAs(2);
        MsgBoxRecorder msgs;
        // The empty callback lets any modal window close without being handled. The check is that
        // none is loaded and exactly one refusal message is recorded.
        ModalDriver driver([](QWidget*) {});
        Platform::form<frmFrame>()->fnExecuteModule(QStringLiteral("nltj"));
        QVERIFY(!Platform::isLoaded<frmTotalChart>());
        QCOMPARE(msgs.count(), 1);
        QCOMPARE(msgs.lastText(), QStringLiteral("对不起，你没有使用该窗口的权限!"));
    }
};

// Because the test class declares Q_OBJECT inside this source file, the generated moc file has to
// be included after it.
QTEST_MAIN(tst_charts)
#include "tst_charts.moc"
