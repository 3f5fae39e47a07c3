#include <QTest>

class TestSheetView : public QObject {
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_MAIN(TestSheetView)
#include "tst_sheetview.moc"
