#include "Processbar.h"

#include <QFrame>
#include <QImage>
#include <QTest>

using namespace MirtProcessBar;

namespace {

const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kBlack = qRgb(0, 0, 0);

// A bar of 400 x 40 inner pixels inside a single-line border, shown so that it paints.
struct ShownBar {
    Processbar bar;
    ShownBar() {
        bar.resize(402, 42);
        bar.show();
    }
    QFrame* picbox() const { return bar.findChild<QFrame*>(QStringLiteral("picbox")); }
    // What the surface shows inside its border.
    QImage inner() const {
        QFrame* s = picbox();
        return s->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(s->contentsRect());
    }
};

int countInRow(const QImage& img, int y, QRgb colour) {
    int n = 0;
    for (int x = 0; x < img.width(); ++x)
        n += img.pixel(x, y) == colour;
    return n;
}

} // namespace

class tst_ProcessBar : public QObject {
    Q_OBJECT

private slots:
    void percentage_data();
    void percentage();
    void drawnBar_data();
    void drawnBar();
    void foreColourAndBlocks();
    void maxValue_data();
    void maxValue();
    void borderAndProperties();
    void repaintsInsideBusyLoop();
};

void tst_ProcessBar::percentage_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("maxValue");
    QTest::addColumn<QString>("text");
    QTest::newRow("quarter of 200") << 50.0 << 200 << "25%";
    QTest::newRow("full") << 200.0 << 200 << "100%";
    QTest::newRow("zero") << 0.0 << 100 << "0%";
    QTest::newRow("negative") << -5.0 << 100 << "-5%";
    QTest::newRow("half up") << 3.0 << 8 << "38%";
    QTest::newRow("below half") << 497.0 << 500 << "99%";
    QTest::newRow("beyond 16 bits") << 50000.0 << 100000 << "50%";
}

void tst_ProcessBar::percentage() {
    QFETCH(double, value);
    QFETCH(int, maxValue);
    QFETCH(QString, text);
    QCOMPARE(percentText(value, maxValue), text);
}

void tst_ProcessBar::drawnBar_data() {
    QTest::addColumn<int>("maxValue");
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("barColumns");
    QTest::newRow("quarter") << 200 << 50.0 << 100;
    QTest::newRow("at the maximum") << 100 << 100.0 << 400;
    QTest::newRow("above the maximum draws one less") << 100 << 150.0 << 396;
    QTest::newRow("beyond 16 bits") << 100000 << 50000.0 << 200;
    QTest::newRow("zero") << 100 << 0.0 << 0;
    QTest::newRow("negative") << 100 << -5.0 << 0;
}

// The whole bar is redrawn: a full bar drawn first leaves no trace.
void tst_ProcessBar::drawnBar() {
    QFETCH(int, maxValue);
    QFETCH(double, value);
    QFETCH(int, barColumns);
    ShownBar b;
    QVERIFY(QTest::qWaitForWindowExposed(&b.bar));
    b.bar.ProcessbarEx(b.bar.MaxValue());
    QVERIFY(b.bar.setMaxValue(maxValue));
    b.bar.ProcessbarEx(value);

    const QImage img = b.inner();
    QCOMPARE(img.size(), QSize(400, 40));
    // The top row lies above the text: the bar from the left edge, white after it.
    QCOMPARE(countInRow(img, 0, kBlue), barColumns);
    for (int x = 0; x < barColumns; ++x)
        QCOMPARE(img.pixel(x, 0), kBlue);

    // The percentage shows in the middle rows in the two colours only: blue on white, white on blue.
    int textPixels = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QRgb px = img.pixel(x, y);
            QVERIFY(px == kBlue || px == kWhite);
            textPixels += px != img.pixel(x, 0);
        }
    QVERIFY(textPixels > 20);
}

void tst_ProcessBar::foreColourAndBlocks() {
    ShownBar b;
    QVERIFY(QTest::qWaitForWindowExposed(&b.bar));
    b.bar.setForeColor(0);

    // A fresh surface draws plainly: the plain bar in black.
    b.bar.processbar(50);
    QImage img = b.inner();
    QCOMPARE(countInRow(img, 20, kBlack), 200);

    // Blocks of height - 3 pixels, cut by one-pixel gaps of the background colour.
    b.bar.processbarStardard(100);
    img = b.inner();
    const int block = 40 - 3;
    QCOMPARE(img.pixel(block - 1, 20), kBlack);
    QCOMPARE(img.pixel(block, 20), kWhite);
    QCOMPARE(img.pixel(block + 1, 20), kBlack);
    QCOMPARE(img.pixel(300, 0), kWhite); // one pixel kept free at the top
    QCOMPARE(img.pixel(300, 1), kBlack);

    // ProcessbarEx draws a colour of 0 in blue.
    b.bar.ProcessbarEx(100);
    QCOMPARE(countInRow(b.inner(), 0, kBlue), 400);

    // An unusable colour leaves the plain bar undrawn.
    b.bar.ProcessbarEx(0);
    b.bar.setForeColor(QStringLiteral("red"));
    b.bar.processbar(100);
    QCOMPARE(countInRow(b.inner(), 0, kWhite), 400);
    // ForeColor is kept as given.
    QCOMPARE(b.bar.ForeColor(), QVariant(QStringLiteral("red")));
    b.bar.setForeColor(0x0000FF); // red in 0x00BBGGRR
    b.bar.ProcessbarEx(100);
    QCOMPARE(countInRow(b.inner(), 0, qRgb(255, 0, 0)), 400);
    // Outside 0..0xFFFFFF there is no colour: the bar is not drawn, the percentage keeps the last pen (red).
    for (const QVariant& bad : {QVariant(0x1000000), QVariant(-1), QVariant(QStringLiteral("red"))}) {
        b.bar.setForeColor(bad);
        b.bar.ProcessbarEx(100);
        const QImage img = b.inner();
        QCOMPARE(countInRow(img, 0, kWhite), 400);
        int red = 0;
        for (int y = 0; y < img.height(); ++y)
            red += countInRow(img, y, qRgb(255, 0, 0));
        QVERIFY2(red > 20, qPrintable(bad.toString())); // "100%" in the last pen colour
    }
}

void tst_ProcessBar::maxValue_data() {
    QTest::addColumn<QVariant>("given");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("stored");
    QTest::newRow("row count") << QVariant(200) << true << 200;
    QTest::newRow("numeric text") << QVariant(QStringLiteral(" 250 ")) << true << 250;
    QTest::newRow("halves to even down") << QVariant(2.5) << true << 2;
    QTest::newRow("halves to even up") << QVariant(3.5) << true << 4;
    QTest::newRow("beyond 16 bits") << QVariant(40000) << true << 40000;
    QTest::newRow("zero") << QVariant(0) << true << 100;
    QTest::newRow("negative") << QVariant(-3) << true << 100;
    QTest::newRow("rounds to zero") << QVariant(0.3) << true << 100;
    QTest::newRow("not a number") << QVariant(QStringLiteral("abc")) << true << 100;
    QTest::newRow("empty") << QVariant(QString()) << true << 100;
    QTest::newRow("number then text") << QVariant(QStringLiteral("12abc")) << false << 77;
    QTest::newRow("beyond the integer range") << QVariant(3e9) << false << 77;
}

void tst_ProcessBar::maxValue() {
    QFETCH(QVariant, given);
    QFETCH(bool, accepted);
    QFETCH(int, stored);
    Processbar bar;
    QCOMPARE(bar.MaxValue(), 100);
    QVERIFY(bar.setMaxValue(77));
    QCOMPARE(bar.setMaxValue(given), accepted);
    QCOMPARE(bar.MaxValue(), stored);
}

// Saved windows restore the control through its properties.
void tst_ProcessBar::borderAndProperties() {
    Processbar bar;
    QFrame* picbox = bar.findChild<QFrame*>(QStringLiteral("picbox"));
    QVERIFY(picbox);
    QCOMPARE(bar.property("BorderStyle").toInt(), 1);
    QCOMPARE(bar.property("MaxValue").toInt(), 100);
    QCOMPARE(bar.property("ForeColor").toInt(), 0xFF0000);
    QCOMPARE(picbox->frameShape(), QFrame::Box);

    QVERIFY(bar.setProperty("BorderStyle", 2));
    QCOMPARE(bar.BorderStyle(), 0);
    QCOMPARE(picbox->frameShape(), QFrame::NoFrame);
    bar.setBorderStyle(QStringLiteral("1"));
    QCOMPARE(bar.BorderStyle(), 1);
    bar.setBorderStyle(true);
    QCOMPARE(bar.BorderStyle(), 0);

    QVERIFY(bar.setProperty("MaxValue", 150));
    QCOMPARE(bar.MaxValue(), 150);
    QVERIFY(bar.setProperty("ForeColor", 0x00FF00));
    QCOMPARE(bar.ForeColor().toInt(), 0x00FF00);

    // The surface follows the control's size.
    bar.resize(300, 30);
    bar.show();
    QCOMPARE(picbox->geometry(), QRect(0, 0, 300, 30));
}

// The way the progress window drives the bar: drawn at 0, the maximum set to the row count, one call per
// row, without the event loop running in between; every call shows on screen at once.
void tst_ProcessBar::repaintsInsideBusyLoop() {
    ShownBar b;
    QVERIFY(QTest::qWaitForWindowExposed(&b.bar));
    QCoreApplication::processEvents();

    struct PaintCounter : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } counter;
    b.picbox()->installEventFilter(&counter);

    const int rows = 150;
    b.bar.ProcessbarEx(0);
    QVERIFY(b.bar.setMaxValue(rows));
    for (int done = 1; done <= rows; ++done) {
        b.bar.ProcessbarEx(done);
        if (done == 75) {
            const int paintsSoFar = counter.paints;
            QCOMPARE(paintsSoFar, 76);
            QCOMPARE(countInRow(b.inner(), 0, kBlue), 200);
            counter.paints = paintsSoFar;
        }
    }
    b.picbox()->removeEventFilter(&counter);
    QCOMPARE(countInRow(b.inner(), 0, kBlue), 400);
}

QTEST_MAIN(tst_ProcessBar)
#include "tst_processbar.moc"
