#include "shell/frmProcessBar.h"

#include "Processbar.h"
#include "ui/Forms.h"

#include <QImage>
#include <QtTest>
#include <stdexcept>

using namespace MirtManage;

namespace {
// How much of the bar's width is painted in the bar colour, along a row above the text.
double filledShare(MirtProcessBar::Processbar* bar) {
    QImage img = bar->grab().toImage();
    const int y = 3; // above the percentage text
    int filled = 0, inner = 0;
    for (int x = 2; x < img.width() - 2; ++x) {
        ++inner;
        QColor c = img.pixelColor(x, y);
        if (c.blue() > 150 && c.red() < 100) ++filled;
    }
    return double(filled) / inner;
}
} // namespace

class tst_progress : public QObject {
    Q_OBJECT
private slots:
    void contract() {
        frmProcessBar* w = Platform::form<frmProcessBar>();
        w->show();
        w->fnInitProcessBar(150);
        QCOMPARE(w->CurrentValue(), 0);
        QCOMPARE(w->processbar1()->MaxValue(), 150);
        QVERIFY(filledShare(w->processbar1()) < 0.02);
        w->fnSetProcessBar(1);
        QCOMPARE(w->CurrentValue(), 1);
        for (int i = 0; i < 74; ++i)
            w->fnSetProcessBar(1);
        QVERIFY(qAbs(filledShare(w->processbar1()) - 0.5) < 0.05);
        // Overshoot clamps at the maximum.
        for (int i = 0; i < 200; ++i)
            w->fnSetProcessBar(1);
        QCOMPARE(w->CurrentValue(), 150);
        // The end call fills the bar even when fewer steps were done.
        w->fnInitProcessBar(150);
        w->fnSetProcessBar(3);
        w->fnEndProcessBar();
        QCOMPARE(w->CurrentValue(), 0);
        QVERIFY(filledShare(w->processbar1()) > 0.95);
        // Beyond the old 16-bit limit.
        w->fnInitProcessBar(50000);
        QCOMPARE(w->processbar1()->MaxValue(), 50000);
        Platform::unloadForm<frmProcessBar>();
    }

    // The scope shows the window only for a long loop and takes it away on every way out, an exception
    // included.
    void scope() {
        {
            ProgressScope shortLoop(100);
            QVERIFY(!shortLoop.shown());
            shortLoop.step(50); // harmless without a window
        }
        QVERIFY(!Platform::isLoaded<frmProcessBar>());
        try {
            ProgressScope longLoop(101);
            QVERIFY(longLoop.shown());
            QVERIFY(Platform::form<frmProcessBar>()->isVisible());
            longLoop.step(10);
            QCOMPARE(Platform::form<frmProcessBar>()->CurrentValue(), 10);
            throw std::runtime_error("row failed");
        } catch (const std::runtime_error&) {
        }
        QVERIFY(!Platform::isLoaded<frmProcessBar>());
        ProgressScope ended(500);
        ended.finish();
        QVERIFY(!ended.shown());
        QVERIFY(!Platform::isLoaded<frmProcessBar>());
    }
};

QTEST_MAIN(tst_progress)
#include "tst_progress.moc"
