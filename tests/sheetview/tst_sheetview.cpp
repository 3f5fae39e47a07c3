// The sheet on paper and on screen: renderer images, pages, the view's editing and events, printing through
// the recorder, and the Excel export through a recording writer.
#include "sheet/SheetExport.h"
#include "sheet/SheetPrint.h"
#include "sheet/SheetRenderer.h"
#include "sheet/SheetView.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QInputMethodEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <csignal>
#include <sys/resource.h>

using namespace Platform;

namespace {

// The renderer's picture of a block of cells (the used block when none is given), one pixel a sheet unit.
QImage render(const SheetDocument& d, QRect cells = QRect()) {
    SheetRenderer r(d);
    // A null rect means the caller gave no block, so the renderer's used range is drawn.
    if (cells.isNull()) cells = r.usedRange();
    const QSizeF size = r.areaRect(cells).size();
    // ceil plus one pixel keeps frame lines at the far edges inside, e.g. a 40 x 40 block gives a
    // 41 x 41 image.
    QImage image(int(std::ceil(size.width())) + 1, int(std::ceil(size.height())) + 1, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780); // 96 dpi
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    QPainter p(&image);
    r.paint(p, cells);
    return image;
}

bool dark(const QImage& image, int x, int y) {
    // Any pixel with a grey level below 128 counts as ink, which treats both text and frame lines
    // as dark.
    return qGray(image.pixel(x, y)) < 128;
}

// Runs of pixel rows holding ink inside `area`: one per line of text.
int inkBands(const QImage& image, const QRect& area) {
    // Counts changes from an inkless pixel row to an inked one. For example, ink on rows 5–12 and
    // 20–27 gives 2. The inner loop stops at the first dark pixel of a row.
    int bands = 0;
    bool inBand = false;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        bool ink = false;
        for (int x = area.left(); x <= area.right() && !ink; ++x)
            ink = dark(image, x, y);
        if (ink && !inBand) ++bands;
        inBand = ink;
    }
    return bands;
}

// Horizontal middle of the ink inside `area`.
double inkCentre(const QImage& image, const QRect& area) {
    // Starting left at the right edge and right at the left edge means an area without ink yields
    // the area's middle, e.g. 59.5 for x 2..117.
    int left = area.right(), right = area.left();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (dark(image, x, y)) {
                left = qMin(left, x);
                right = qMax(right, x);
            }
    return (left + right) / 2.0;
}

// lastCol and lastRow are last indices, so grid(3, 1, 40, 30) is four columns of 40 by two rows of
// 30.
SheetDocument grid(int lastCol, int lastRow, int width, int height) {
    SheetDocument d;
    d.setSheetColCount(lastCol);
    d.setSheetRowCount(lastRow);
    d.setDefaultColWidth(width);
    d.SheetSetDefaultRowHeight(height);
    return d;
}

int pdfPages(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    // "/Type /Page" followed by anything but "s" counts page objects and leaves out the "/Pages"
    // tree node. Latin-1 maps every byte to one character, so binary streams do not break the
    // search. An unreadable file gives -1.
    return int(
        QString::fromLatin1(f.readAll()).count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

// Records what the export hands to the workbook.
struct FakeWriter : SheetXlsWriter {
    QString company;
    QStringList sheets;
    QStringList log;              // one line per call after addSheet, e.g. "num 2,3 3.5 d2"
    // Keys put the row first, while the sheet calls take (col, row), so SheetSetText(1, 3, …) ends
    // up under "3,1".
    QMap<QString, QString> cells; // "r,c" -> "num 3.5 d2" / "str text" / "blank"
    void setCompany(const QString& c) override { company = c; }
    void addSheet(const QString& name, const SheetPage&) override { sheets << name; }
    void setColumn(int c, double w, bool hidden) override {
        log << QStringLiteral("col %1 %2%3").arg(c).arg(w).arg(hidden ? " hidden" : "");
    }
    void setDefaultRow(double h, bool hidden) override {
        log << QStringLiteral("rows %1%2").arg(h).arg(hidden ? " hidden" : "");
    }
    void setRow(int r, double h, bool hidden) override {
        log << QStringLiteral("row %1 %2%3").arg(r).arg(h).arg(hidden ? " hidden" : "");
    }
    void mergeRange(const QRect& m, const SheetXlsStyle& s) override {
        log << QStringLiteral("merge %1,%2-%3,%4 align %5")
                   .arg(m.top())
                   .arg(m.left())
                   .arg(m.bottom())
                   .arg(m.right())
                   .arg(int(s.alignment & Qt::AlignHorizontal_Mask));
    }
    void writeString(int r, int c, const QString& t, const SheetXlsStyle&) override {
        cells[QStringLiteral("%1,%2").arg(r).arg(c)] = QStringLiteral("str ") + t;
    }
    void writeNumber(int r, int c, double v, const SheetXlsStyle& s) override {
        cells[QStringLiteral("%1,%2").arg(r).arg(c)] =
            QStringLiteral("num %1 d%2").arg(v, 0, 'g', 17).arg(s.decimals);
    }
    void writeBlank(int r, int c, const SheetXlsStyle&) override {
        cells[QStringLiteral("%1,%2").arg(r).arg(c)] = QStringLiteral("blank");
    }
};

} // namespace

using Build = std::function<void(SheetDocument&)>;
// Lets std::function values travel through QTest data columns and QFETCH in pagination.
Q_DECLARE_METATYPE(Build)

class TestSheetView : public QObject {
    Q_OBJECT
private slots:
    void hiddenRowTakesNoSpace();
    void lineBreaks_data();
    void lineBreaks();
    void mergeIsOneCell();
    void edgesHeldByEitherNeighbour();
    void pagination_data();
    void pagination();
    void editing_data();
    void editing();
    void cellClickGivesMergeTopLeft();
    void keyDownComesFirst();
    void tabsReachEverySheet();
    void sizesDraggedOnHeadings();
    void recorderSeesEveryPrint();
    void pdfExport();
    void numberRule_data();
    void numberRule();
    void workbookLayout();
    void xlsxFile();
    void exportFailures_data();
    void exportFailures();
    void declaredHugeSheet();
};

// Three rows of 20 with the middle one hidden give 40 units plus the one extra pixel, so the image
// is 41 high. The blue row moves up to y 20..40, where y = 30 tests it, and no green pixel may
// appear anywhere.
void TestSheetView::hiddenRowTakesNoSpace() {
    SheetDocument d = grid(0, 2, 40, 20);
    d.SheetSetCellColor(0, 0, Qt::black, Qt::red);
    d.SheetSetCellColor(0, 1, Qt::black, Qt::green);
    d.SheetSetCellColor(0, 2, Qt::black, Qt::blue);
    d.SheetSetCellKey(0, 2, QStringLiteral("KEY"));
    d.SheetSetRowHeight(1, 0);
    const QImage image = render(d);
    QCOMPARE(image.height(), 41);
    QCOMPARE(image.pixel(20, 10), QColor(Qt::red).rgb());
    QCOMPARE(image.pixel(20, 30), QColor(Qt::blue).rgb());
    for (int y = 0; y < image.height(); ++y)
        QVERIFY(image.pixel(20, y) != QColor(Qt::green).rgb());
    // The key of the blue cell never shows: the blue is unbroken.
    for (int x = 0; x < 40; ++x)
        QCOMPARE(image.pixel(x, 30), QColor(Qt::blue).rgb());
}

void TestSheetView::lineBreaks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<int>("lines");
    QTest::newRow("one line") << QStringLiteral("工资") << false << 1;
    QTest::newRow("CR") << QStringLiteral("工资\r合计") << false << 2;
    QTest::newRow("LF") << QStringLiteral("工资\n合计") << false << 2;
    QTest::newRow("CRLF") << QStringLiteral("工资\r\n合计") << false << 2;
    QTest::newRow("too wide, no wrap") << QStringLiteral("工资工资工资工资工资工资") << false << 1;
    QTest::newRow("too wide, wrapped") << QStringLiteral("工资工资工资工资工资工资") << true << 2;
}

void TestSheetView::lineBreaks() {
    QFETCH(QString, text);
    QFETCH(bool, wrap);
    QFETCH(int, lines);
    // Two columns of 110 by one row of 60. Twelve characters do not fit in 110, so they need
    // wrapping to make two bands.
    SheetDocument d = grid(1, 0, 110, 60);
    d.SheetSetText(0, 0, text);
    d.setCellWrap(0, 0, wrap);
    d.SheetSetText(1, 0, QStringLiteral("x")); // the neighbour stays clear of an unwrapped text
    const QImage image = render(d);
    QCOMPARE(inkBands(image, QRect(0, 0, 110, 60)), lines);
    if (!wrap) {
        // Clipped to its cell: the neighbour's left part holds no ink of it.
        for (int y = 0; y < 60; ++y)
            QVERIFY(!dark(image, 111, y));
    }
}

void TestSheetView::mergeIsOneCell() {
    // Frames every cell of the 4 x 2 grid before merging columns 0..2 of row 0. The text of cell
    // (1, 0) lies under the merge and must not show. The centre check allows 2 pixels of slack
    // around x = 60.
    SheetDocument d = grid(3, 1, 40, 30);
    d.SheetDrawBorders(0, 0, 3, 1);
    d.SheetSetText(0, 0, QStringLiteral("I"));
    d.SheetSetText(1, 0, QStringLiteral("hidden under the merge"));
    d.SheetSetAlign(0, 0, 4);
    d.SheetMerge(0, 0, 2, 0);
    const QImage image = render(d);
    // Text centred over the three columns (0..120), not over the first.
    QVERIFY2(qAbs(inkCentre(image, QRect(2, 2, 116, 26)) - 60) <= 2, "merged text not centred over its area");
    // No inner edges at x = 40 and 80 inside the merge; the row below keeps them.
    for (int x : {40, 80}) {
        for (int y = 3; y < 27; ++y)
            QVERIFY2(!dark(image, x, y), "inner edge inside a merge");
        // y = 45 is the middle of row 1 (30..60), which is not merged, so its inner edges stay.
        QVERIFY(dark(image, x, 45));
    }
    // Its outer frame is drawn.
    QVERIFY(dark(image, 0, 15));
    QVERIFY(dark(image, 120, 15));
    QVERIFY(dark(image, 60, 0));
}

void TestSheetView::edgesHeldByEitherNeighbour() {
    // Only the two boundaries set are drawn. The sheet's left edge at x = 0 and top edge at y = 0
    // stay white.
    SheetDocument d = grid(2, 0, 40, 30);
    d.setCellBorders(0, 0, SheetEdgeRight); // the boundary at x = 40, held by the left cell only
    d.setCellBorders(2, 0, SheetEdgeLeft);  // the boundary at x = 80, held by the right cell only
    const QImage image = render(d);
    for (int x : {40, 80})
        QVERIFY(dark(image, x, 15));
    QVERIFY(!dark(image, 0, 15));
    QVERIFY(!dark(image, 20, 0));
}

// Pages as "sheet:first-last row/first-last column", joined by spaces.
void TestSheetView::pagination_data() {
    QTest::addColumn<Build>("build");
    QTest::addColumn<QString>("pages");
    QTest::addColumn<double>("scale");
    // A4 with 10 mm margins prints 718 x 1046 units: ten rows of 100, seven columns of 100.
    auto rows = [](int count) {
        return [count](SheetDocument& d) {
            // Three columns of 100 fit in 718. 1046 / 100 allows ten rows per page, so 25 rows
            // make pages of 0-9, 10-19 and 20-24.
            d = grid(2, count - 1, 100, 100);
            d.SheetDrawBorders(0, 0, 2, count - 1);
        };
    };
    QTest::newRow("rows per page") << Build(rows(25)) << "0:0-9/0-2 0:10-19/0-2 0:20-24/0-2" << 1.0;
    QTest::newRow("empty rows appended add no page") << Build([rows](SheetDocument& d) {
        rows(20)(d);
        // The 50 appended rows are empty, so pages stop at the last used row, 19.
        d.SheetAppendRows(50);
    }) << "0:0-9/0-2 0:10-19/0-2" << 1.0;
    QTest::newRow("hidden rows take no room") << Build([rows](SheetDocument& d) {
        rows(12)(d);
        // Ten visible rows take 1000 of 1046 units, so all twelve rows fit on one page.
        d.SheetSetRowHeight(3, 0);
        d.SheetSetRowHeight(4, 0);
    }) << "0:0-11/0-2" << 1.0;
    QTest::newRow("no break inside a merge") << Build([rows](SheetDocument& d) {
        rows(25)(d);
        // The normal break after row 9 would fall inside the merge of rows 8..11, so the first
        // page ends at row 7 and the next starts at 8.
        d.SheetMerge(0, 8, 0, 11);
    }) << "0:0-7/0-2 0:8-17/0-2 0:18-24/0-2" << 1.0;
    QTest::newRow("a merge taller than a page is cut") << Build([rows](SheetDocument& d) {
        rows(25)(d);
        // Rows 5..20 take 1600 units, more than a page, so the ordinary breaks after rows 9 and 19
        // stand.
        d.SheetMerge(0, 5, 0, 20);
    }) << "0:0-9/0-2 0:10-19/0-2 0:20-24/0-2" << 1.0;
    QTest::newRow("landscape") << Build([rows](SheetDocument& d) {
        rows(10)(d);
        SheetPage page = d.pageSetup();
        // Landscape swaps the printable sizes, leaving 718 units of height, i.e. seven rows.
        page.orientation = QPageLayout::Landscape;
        d.setPageSetup(page);
    }) << "0:0-6/0-2 0:7-9/0-2" << 1.0;
    QTest::newRow("too wide: split between columns") << Build([](SheetDocument& d) {
        // Ten columns of 100 are 1000 wide. Seven fit in 718, so each row block is split into
        // columns 0-6 and 7-9.
        d = grid(9, 4, 100, 100);
        d.SheetDrawBorders(0, 0, 9, 4);
    }) << "0:0-4/0-6 0:0-4/7-9" << 1.0;
    QTest::newRow("fit to width scales down") << Build([](SheetDocument& d) {
        d = grid(9, 19, 100, 100);
        d.SheetDrawBorders(0, 0, 9, 19);
        SheetPage page = d.pageSetup();
        page.fitToWidth = true;
        d.setPageSetup(page);
    }) << "0:0-13/0-9 0:14-19/0-9" << 718.1102362204724 / 1000;
    QTest::newRow("fit to width never scales up") << Build([](SheetDocument& d) {
        d = grid(1, 1, 100, 100);
        // Two columns take only 200 units, and the scale stays 1.0 instead of growing to fill the
        // width.
        d.SheetSetText(1, 1, QStringLiteral("x"));
        SheetPage page = d.pageSetup();
        page.fitToWidth = true;
        d.setPageSetup(page);
    }) << "0:0-1/0-1" << 1.0;
    QTest::newRow("each sheet starts a page; an empty one has none") << Build([](SheetDocument& d) {
        d = grid(1, 1, 100, 100);
        d.SheetSetText(0, 0, QStringLiteral("a"));
        d.appendSheet(QStringLiteral("empty"));
        d.SheetSelect(d.appendSheet(QStringLiteral("third")));
        // Page numbers count sheets from 0. Sheet 1 is empty and gets no page. Sheet 2's colored
        // cell at row 2 gives it rows 0-2, and sheet 0's single text gives it just cell 0,0.
        d.setSheetRowCount(2);
        d.SheetSetCellColor(0, 2, Qt::black, Qt::yellow);
    }) << "0:0-0/0-0 2:0-2/0-0" << 1.0;
}

void TestSheetView::pagination() {
    QFETCH(Build, build);
    QFETCH(QString, pages);
    QFETCH(double, scale);
    SheetDocument d;
    build(d);
    QStringList got;
    for (const SheetPrintPage& p : sheetPages(d)) {
        got << QStringLiteral("%1:%2-%3/%4-%5")
                   .arg(p.sheet)
                   .arg(p.cells.top())
                   .arg(p.cells.bottom())
                   .arg(p.cells.left())
                   .arg(p.cells.right());
        // Every page of a row must carry the expected scale within 1e-3. The failure message shows
        // the scale found.
        QVERIFY2(qAbs(p.scale - scale) < 1e-3, qPrintable(QString::number(p.scale)));
    }
    QCOMPARE(got.join(QLatin1Char(' ')), pages);
}

// Keys: a text types it; Enter, Esc, F2, Del, Back, Dbl (double click) as named; "IME:" commits the rest
// through an input method. Each row starts on cell (1, 1) holding "old"; the locked rows lock it.
void TestSheetView::editing_data() {
    QTest::addColumn<bool>("locked");
    QTest::addColumn<QString>("old");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("text");
    QTest::newRow("typing replaces") << false << "old" << QStringList{"5", "0", "Enter"} << "50";
    QTest::newRow("typed through an input method")
        << false << "old" << QStringList{"IME:工资", "Enter"} << "工资";
    QTest::newRow("input method on a locked cell")
        << true << "old" << QStringList{"IME:工资", "Enter"} << "old";
    QTest::newRow("typing in a locked cell") << true << "old" << QStringList{"5", "Enter"} << "old";
    QTest::newRow("F2 edits the text") << false << "old" << QStringList{"F2", "!", "Enter"} << "old!";
    QTest::newRow("F2 on a locked cell") << true << "old" << QStringList{"F2", "!", "Enter"} << "old";
    QTest::newRow("double click edits") << false << "old" << QStringList{"Dbl", "?", "Enter"} << "old?";
    QTest::newRow("double click on a locked cell")
        << true << "old" << QStringList{"Dbl", "?", "Enter"} << "old";
    QTest::newRow("Esc cancels") << false << "old" << QStringList{"5", "Esc"} << "old";
    QTest::newRow("Delete empties") << false << "old" << QStringList{"Del"} << "";
    QTest::newRow("Delete on a locked cell") << true << "old" << QStringList{"Del"} << "old";
    QTest::newRow("Backspace empties and edits")
        << false << "old" << QStringList{"Back", "x", "Enter"} << "x";
    QTest::newRow("Backspace on a locked cell") << true << "old" << QStringList{"Back", "x"} << "old";
    QTest::newRow("line breaks kept") << false << "a\r\nb" << QStringList{"F2", "c", "Enter"} << "a\r\nbc";
}

// Each key goes to the inline editor while an edit is open and to the view otherwise, re-checked
// before every key because keys open and close edits. Afterwards the cell must hold the expected
// text with no edit open, and a locked cell must not have shown its editor.
void TestSheetView::editing() {
    QFETCH(bool, locked);
    QFETCH(QString, old);
    QFETCH(QStringList, keys);
    QFETCH(QString, text);
    SheetView v;
    // With headings off, cell (1, 1) starts at pixel (72, 24), so the double click at (108, 36)
    // hits its middle.
    v.SheetSetSwitch(SheetDocument::SwitchHeadings, false);
    v.setSheetColCount(3);
    v.setSheetRowCount(3);
    v.setDefaultColWidth(72);
    v.SheetSetDefaultRowHeight(24);
    v.SheetSetText(1, 1, old);
    v.SheetSetCellLock(1, 1, locked);
    v.resize(500, 300);
    v.show();
    v.setCurrentCell(1, 1);
    auto* editor = v.findChild<QPlainTextEdit*>();
    QVERIFY(editor);
    for (const QString& k : keys) {
        QWidget* target = v.isEditing() ? static_cast<QWidget*>(editor) : static_cast<QWidget*>(&v);
        if (k == QLatin1String("Enter"))
            QTest::keyClick(target, Qt::Key_Return);
        else if (k == QLatin1String("Esc"))
            QTest::keyClick(target, Qt::Key_Escape);
        else if (k == QLatin1String("F2"))
            QTest::keyClick(target, Qt::Key_F2);
        else if (k == QLatin1String("Del"))
            QTest::keyClick(target, Qt::Key_Delete);
        else if (k == QLatin1String("Back"))
            QTest::keyClick(target, Qt::Key_Backspace);
        else if (k == QLatin1String("Dbl"))
            QTest::mouseDClick(v.viewport(), Qt::LeftButton, {}, QPoint(72 + 36, 24 + 12));
        else if (k.startsWith(QLatin1String("IME:"))) {
            // An input method event with only a commit string delivers text without key events.
            // Locked cells must refuse it as they refuse typing.
            QInputMethodEvent ime;
            ime.setCommitString(k.mid(4));
            QApplication::sendEvent(target, &ime);
        } else
            QTest::keyClicks(target, k);
    }
    QCOMPARE(v.SheetGetText(1, 1), text);
    QCOMPARE(v.isEditing(), false);
    if (locked) QCOMPARE(editor->isVisible(), false);
}

// Cells are 50 x 20 with no headings. The first click lands on (2, 2) inside the merge of columns
// 1..3 and rows 1..2, and the signal reports its top-left (1, 1). The second click, outside the
// merge, reports its own cell (4, 3).
void TestSheetView::cellClickGivesMergeTopLeft() {
    SheetView v;
    v.SheetSetSwitch(SheetDocument::SwitchHeadings, false);
    v.setSheetColCount(4);
    v.setSheetRowCount(4);
    v.setDefaultColWidth(50);
    v.SheetSetDefaultRowHeight(20);
    v.SheetMerge(1, 1, 3, 2);
    v.resize(400, 300);
    v.show();
    QSignalSpy spy(&v, &SheetView::CellClick);
    QTest::mouseClick(v.viewport(), Qt::LeftButton, {}, QPoint(2 * 50 + 25, 2 * 20 + 10)); // on cell (2, 2)
    QTest::mouseClick(v.viewport(), Qt::LeftButton, {}, QPoint(4 * 50 + 25, 3 * 20 + 10)); // on cell (4, 3)
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0), (QList<QVariant>{1, 1}));
    QCOMPARE(spy.at(1), (QList<QVariant>{4, 3}));
    // Arrows leave the merge as one cell.
    v.setCurrentCell(2, 2);
    QCOMPARE(QPoint(v.currentCol(), v.currentRow()), QPoint(1, 1));
    // Right from the merge skips past its last column 3 to column 4. Down from it skips past its
    // last row 2 to row 3, keeping the merge's column 1.
    QTest::keyClick(&v, Qt::Key_Right);
    QCOMPARE(QPoint(v.currentCol(), v.currentRow()), QPoint(4, 1));
    QTest::keyClick(&v, Qt::Key_Left);
    QTest::keyClick(&v, Qt::Key_Down);
    QCOMPARE(QPoint(v.currentCol(), v.currentRow()), QPoint(1, 3));
}

void TestSheetView::keyDownComesFirst() {
    SheetView v;
    v.setSheetColCount(2);
    v.setSheetRowCount(2);
    v.SheetSetText(0, 0, QStringLiteral("a"));
    v.SheetSetText(1, 0, QStringLiteral("b"));
    v.show();
    QList<int> codes;
    QStringList seen;
    bool stop = true;
    // The handler gets the code and shift by reference, and setting the code to 0 stops the view
    // from acting on the key. It also records the cell text it sees, which shows that it runs
    // before the key takes effect.
    connect(&v, &SheetView::KeyDown, &v, [&](int& code, int& shift) {
        codes << code << shift;
        seen << v.SheetGetText(v.currentCol(), v.currentRow());
        if (stop) code = 0;
    });
    v.setCurrentCell(0, 0);
    QTest::keyClick(&v, Qt::Key_Delete);
    QCOMPARE(v.SheetGetText(0, 0), QStringLiteral("a")); // stopped
    stop = false;
    v.setCurrentCell(1, 0);
    QTest::keyClick(&v, Qt::Key_Backspace, Qt::ShiftModifier);
    QCOMPARE(v.SheetGetText(1, 0), QString());         // handled after the receiver saw the text
    // 46 comes with the Delete click and 8 with Backspace. The 16 between them is the Shift press
    // of the second click, and each code is followed by its shift value.
    QCOMPARE(codes, (QList<int>{46, 0, 16, 1, 8, 1})); // the Shift key itself comes too
    QCOMPARE(seen, (QStringList{"a", "b", "b"}));
}

void TestSheetView::tabsReachEverySheet() {
    SheetView v;
    v.resize(400, 300);
    v.show();
    QApplication::processEvents();
    auto* tabs = v.findChild<QTabBar*>();
    QVERIFY(tabs);
    // With one sheet the tab bar follows the switch. With two sheets it shows even after the
    // switch is turned off.
    QVERIFY(!tabs->isVisible()); // one sheet, switch off
    v.SheetSetSwitch(SheetDocument::SwitchSheetTabs, true);
    QApplication::processEvents();
    QVERIFY(tabs->isVisible());
    v.SheetSetSwitch(SheetDocument::SwitchSheetTabs, false);
    v.appendSheet(QStringLiteral("二"));
    QApplication::processEvents();
    QVERIFY(tabs->isVisible()); // several sheets: tabs whatever the switch
    QCOMPARE(tabs->count(), 2);
    // Clicking the second tab's middle must make sheet 1 current.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    QCOMPARE(v.currentSheet(), 1);
}

// Switch 15: the boundary right of column 0 on the heading bar is found by its cursor and dragged 30 pixels.
void TestSheetView::sizesDraggedOnHeadings() {
    // Scans the heading bar at y = 3 for the split cursor, then presses 2 pixels past where it
    // first appears so the press is inside the grip. With the switch off no cursor is found and an
    // arbitrary x = 100 is pressed, which must change nothing.
    for (const bool on : {false, true}) {
        SheetView v;
        v.setSheetColCount(3);
        v.setSheetRowCount(3);
        v.SheetSetSwitch(SheetDocument::SwitchResizable, on);
        v.resize(600, 400);
        v.show();
        QWidget* vp = v.viewport();
        int grip = -1;
        for (int x = 0; x < 200 && grip < 0; ++x) {
            QTest::mouseMove(vp, QPoint(x, 3));
            if (vp->cursor().shape() == Qt::SplitHCursor) grip = x + 2; // inside the grip
        }
        QCOMPARE(grip >= 0, on);
        if (!on) grip = 100;
        QTest::mousePress(vp, Qt::LeftButton, {}, QPoint(grip, 3));
        // The drag move is built by hand so that it carries the held left button. The width must
        // grow from the default 72 by exactly the 30 dragged.
        QMouseEvent drag(QEvent::MouseMove, QPointF(grip + 30, 3), vp->mapToGlobal(QPointF(grip + 30, 3)),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(vp, &drag);
        QTest::mouseRelease(vp, Qt::LeftButton, {}, QPoint(grip + 30, 3));
        QCOMPARE(v.colWidth(0), on ? 72 + 30 : 72);
    }
}

void TestSheetView::recorderSeesEveryPrint() {
    QTemporaryDir dir;
    SheetView v;
    v.setSheetColCount(1);
    // The last row index 24 gives 25 rows of 100. With the text at row 24 they are all used, ten
    // rows a page makes three pages.
    v.setSheetRowCount(24);
    v.SheetSetDefaultRowHeight(100);
    v.SheetSetText(0, 24, QStringLiteral("end")); // three pages
    SheetPrintRecorder recorder(dir.path());
    QCOMPARE(v.SheetPreview(true), 1);
    QCOMPARE(v.SheetPrint(true), 1);
    QCOMPARE(v.SheetPrint(false), 1);
    // Limiting the dialog to page 2 prints 1 page. A cancelled dialog returns 0, and so does a
    // direct print that falls back to a cancelled dialog when no printer is installed. Both leave
    // a record with 0 pages.
    recorder.setPageRange(2, 2);
    QCOMPARE(v.SheetPrint(true), 1);
    recorder.setDialogAccepted(false);
    QCOMPARE(v.SheetPrint(true), 0);
    recorder.setPrinterInstalled(false); // a direct print asks instead: the cancelled dialog
    QCOMPARE(v.SheetPrint(false), 0);
    const QList<SheetPrintRecord>& r = recorder.records();
    QCOMPARE(r.size(), 6);
    const QList<SheetPrintRecord::Kind> kinds{SheetPrintRecord::Preview, SheetPrintRecord::Dialog,
                                              SheetPrintRecord::Direct,  SheetPrintRecord::Dialog,
                                              SheetPrintRecord::Dialog,  SheetPrintRecord::Dialog};
    const QList<int> pages{3, 3, 3, 1, 0, 0};
    for (int i = 0; i < r.size(); ++i) {
        QCOMPARE(r[i].kind, kinds[i]);
        QCOMPARE(r[i].pages, pages[i]);
        // Records without a PDF count as 0 pages. Otherwise the PDF's own page count must match
        // the recorded one.
        QCOMPARE(r[i].pdf.isEmpty() ? 0 : pdfPages(r[i].pdf), pages[i]);
    }
}

void TestSheetView::pdfExport() {
    QTemporaryDir dir;
    SheetView v;
    v.setSheetColCount(2);
    v.setSheetRowCount(2);
    v.SheetSetText(0, 0, QStringLiteral("甲"));
    v.appendSheet(QStringLiteral("second"));
    v.SheetSelect(1);
    v.SheetSetText(0, 0, QStringLiteral("乙"));
    const QString path = dir.filePath(QStringLiteral("out.pdf"));
    QCOMPARE(v.SheetExportPdf(path), 1);
    // Each sheet's one text gives one page, so the two sheets give two. A path in a missing folder
    // yields -1.
    QCOMPARE(pdfPages(path), 2);
    QCOMPARE(v.SheetExportPdf(dir.filePath(QStringLiteral("missing/out.pdf"))), -1);
}

void TestSheetView::numberRule_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");
    // Up to 15 digits with an optional minus sign and a decimal part are written as numbers. The
    // count of decimals shown is kept, so "3.50" gives d2. Longer digit runs and leading zeros
    // stay strings, as do exponents, plus signs, thousands separators, blanks, trailing points and
    // "-0".
    QTest::newRow("zero") << "0"
                          << "num 0 d0";
    QTest::newRow("half") << "0.5"
                          << "num 0.5 d1";
    QTest::newRow("shown decimals kept") << "3.50"
                                         << "num 3.5 d2";
    QTest::newRow("negative") << "-1250.75"
                              << "num -1250.75 d2";
    QTest::newRow("15 digits") << "123456789012345"
                               << "num 123456789012345 d0";
    QTest::newRow("16 digits") << "1234567890123456"
                               << "str 1234567890123456";
    QTest::newRow("card number") << "110101199001011234"
                                 << "str 110101199001011234";
    QTest::newRow("leading zero") << "0012"
                                  << "str 0012";
    QTest::newRow("exponent") << "1e5"
                              << "str 1e5";
    QTest::newRow("plus sign") << "+3"
                               << "str +3";
    QTest::newRow("thousands") << "1,000"
                               << "str 1,000";
    QTest::newRow("blank around") << " 12"
                                  << "str  12";
    QTest::newRow("trailing point") << "12."
                                    << "str 12.";
    QTest::newRow("minus zero") << "-0"
                                << "str -0";
    QTest::newRow("formula-like") << "=SUM(A1:A3)"
                                  << "str =SUM(A1:A3)";
    QTest::newRow("date") << "2024-01-05"
                          << "str 2024-01-05";
}

void TestSheetView::numberRule() {
    QFETCH(QString, text);
    QFETCH(QString, written);
    SheetDocument d;
    d.SheetSetText(0, 0, text);
    FakeWriter w;
    writeSheetWorkbook(d, w);
    QCOMPARE(w.cells.value(QStringLiteral("0,0")), written);
}

void TestSheetView::workbookLayout() {
    // Four columns of 75 give width 10 and rows of 24 give height 18 in the log. The hidden column
    // and row appear with 0 and "hidden". Only the merge of row 0 is logged, with its horizontal
    // alignment.
    SheetDocument d = grid(3, 3, 75, 24);
    d.SheetSetTexts(SheetDocument::DocumentTexts, QStringLiteral("示例公司"), QString(), QString());
    d.setSheetName(0, QStringLiteral("a/b"));
    d.SheetMerge(0, 0, 3, 0);
    d.SheetSetText(0, 0, QStringLiteral("标题"));
    d.SheetSetAlign(0, 0, 4);
    d.SheetSetRowHeight(2, 0);
    d.SheetSetColWidth(3, 0);
    d.SheetDrawBorders(0, 1, 2, 1);
    d.SheetSetText(1, 3, QStringLiteral("x"));
    d.SheetSelect(d.appendSheet(QStringLiteral("A_B")));
    d.SheetSelect(d.appendSheet(QStringLiteral("'History'")));
    FakeWriter w;
    writeSheetWorkbook(d, w);
    QCOMPARE(w.company, QStringLiteral("示例公司"));
    // "a/b" becomes "a_b". "A_B" then clashes with it and gets "(2)". "'History'" is replaced by
    // "Sheet3", the name matching its position.
    QCOMPARE(w.sheets, (QStringList{"a_b", "A_B(2)", "Sheet3"}));
    QCOMPARE(w.log, (QStringList{"col 0 10", "col 1 10", "col 2 10", "col 3 0 hidden", "rows 18", "row 0 18",
                                 "row 1 18", "row 2 0 hidden", "row 3 18", "merge 0,0-0,3 align 4"}));
    QCOMPARE(w.cells.value(QStringLiteral("0,0")), QStringLiteral("str 标题"));
    QVERIFY(!w.cells.contains(QStringLiteral("0,1")));                       // covered by the merge
    // Row 1, columns 0..2 are framed, so an empty framed cell is written blank. Cells neither
    // framed nor filled are not written at all.
    QCOMPARE(w.cells.value(QStringLiteral("1,2")), QStringLiteral("blank")); // framed, empty
    QCOMPARE(w.cells.value(QStringLiteral("3,1")), QStringLiteral("str x"));
}

void TestSheetView::xlsxFile() {
    QTemporaryDir dir;
    SheetDocument d;
    d.SheetSetText(0, 0, QStringLiteral("=1+1"));
    const QString path = dir.filePath(QStringLiteral("out.xlsx"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    QCOMPARE(sheetExportXls(d, path), 1);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // A zip archive starts with the bytes "PK\x03\x04", so the three-byte "old" file has been
    // replaced. Hidden files are listed too, so a leftover temporary would show.
    QCOMPARE(f.read(4), QByteArray("PK\x03\x04", 4)); // a zip archive replaced the old file
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{"out.xlsx"}); // no temporary left
    QCOMPARE(sheetExportXls(d, dir.filePath(QStringLiteral("missing/out.xlsx"))), -1);
}

// A failed export keeps the old file byte for byte and leaves no temporary file beside it.
void TestSheetView::exportFailures_data() {
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("code");
    QTest::newRow("file size limit") << "limit" << -2; // as a full disk: writes refused part way
    QTest::newRow("read-only target") << "read-only" << -1;
    QTest::newRow("missing folder") << "missing" << -1;
    QTest::newRow("target is a folder") << "folder" << -1;
}

void TestSheetView::exportFailures() {
    QFETCH(QString, failure);
    QFETCH(int, code);
    QTemporaryDir dir;
    // 20,000 filled cells make a sheet part of some 600 KB, well past the 200 KB limit below, so
    // the write fails part way.
    SheetDocument d = grid(9, 1999, 72, 24); // a sheet part of some 600 KB
    for (int r = 0; r <= 1999; ++r)
        for (int c = 0; c <= 9; ++c)
            d.SheetSetText(c, r, QStringLiteral("职工%1-%2").arg(r).arg(c));
    QString path = dir.filePath(QStringLiteral("out.xlsx"));
    const QByteArray old("old workbook");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(old);
    file.close();

    int rc = 0;
    if (failure == QLatin1String("limit")) {
        struct rlimit saved;
        ::getrlimit(RLIMIT_FSIZE, &saved);
        struct rlimit tight = saved;
        // 200 << 10 is 204800 bytes. SIGXFSZ is ignored so that going over the limit makes the
        // write fail with an error instead of ending the process. The limit and the handler are
        // restored right after the export.
        tight.rlim_cur = 200 << 10;
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        ::setrlimit(RLIMIT_FSIZE, &tight);
        rc = sheetExportXls(d, path);
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
    } else if (failure == QLatin1String("read-only")) {
        // The file is made read-only for everyone. Both the xlsx export and the sheet's own save
        // must then return -1.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        rc = sheetExportXls(d, path);
        QCOMPARE(d.SheetSaveFile(path), -1); // as the report file's own save
    } else if (failure == QLatin1String("missing")) {
        rc = sheetExportXls(d, dir.filePath(QStringLiteral("missing/out.xlsx")));
    } else {
        // A folder named like the target takes its place. The directory does not show up in the
        // file listing below, so only out.xlsx is expected there.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub.xlsx")));
        rc = sheetExportXls(d, dir.filePath(QStringLiteral("sub.xlsx")));
    }
    QCOMPARE(rc, code);
    QFile back(path);
    QVERIFY(back.open(QIODevice::ReadOnly));
    // In every case the old bytes remain and no other file appears beside out.xlsx.
    QCOMPARE(back.readAll(), old);
    QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(left, QStringList{QStringLiteral("out.xlsx")});
    // Without the failure the same export succeeds.
    if (failure == QLatin1String("limit")) QCOMPARE(sheetExportXls(d, path), 1);
}

// A sheet declared as large as allowed, holding three cells, is worked on over what it holds: used block,
// pages, picture and workbook are those of the same three cells on a small sheet (the test's timeout is the
// guard).
void TestSheetView::declaredHugeSheet() {
    auto threeCells = [](SheetDocument& d) {
        d.SheetSetText(0, 0, QStringLiteral("标题"));
        d.SheetDrawBorders(2, 1, 2, 1);
        d.SheetSetCellColor(1, 3, Qt::black, Qt::yellow);
        d.SheetSetCellKey(1, 2, QStringLiteral("COMPANYINFO.NAME"));
    };
    SheetDocument huge;
    huge.setSheetColCount(SheetDocument::MaxCol);
    huge.setSheetRowCount(SheetDocument::MaxRow);
    threeCells(huge);
    SheetDocument small;
    small.setSheetColCount(2);
    small.setSheetRowCount(3);
    threeCells(small);

    // The key cell at (1, 2) counts too, so the used block is columns 0..2 by rows 0..3, a 3 x 4
    // block.
    QCOMPARE(SheetRenderer(huge).usedRange(), QRect(0, 0, 3, 4));
    // Pages, picture and workbook calls must equal those of the small sheet holding the same
    // cells, regardless of the declared size.
    QCOMPARE(sheetPages(huge), sheetPages(small));
    QCOMPARE(render(huge), render(small));
    FakeWriter a, b;
    writeSheetWorkbook(huge, a);
    writeSheetWorkbook(small, b);
    QCOMPARE(a.log, b.log);
    QCOMPARE(a.cells, b.cells);
    QTemporaryDir dir;
    QCOMPARE(sheetExportXls(huge, dir.filePath(QStringLiteral("huge.xlsx"))), 1);
    QCOMPARE(sheetExportPdf(huge, dir.filePath(QStringLiteral("huge.pdf"))), 1);
    QCOMPARE(pdfPages(dir.filePath(QStringLiteral("huge.pdf"))), 1);

    // The view scrolls over the whole declared sheet and paints its corner.
    SheetView v;
    v.document() = huge;
    v.resize(400, 300);
    v.show();
    // Jumping to the last declared cell and painting it must work. The scroll range must exceed 20
    // units per row across all declared rows.
    v.setCurrentCell(SheetDocument::MaxCol, SheetDocument::MaxRow);
    QImage frame(v.viewport()->size(), QImage::Format_RGB32);
    v.viewport()->render(&frame);
    QVERIFY(v.verticalScrollBar()->maximum() > SheetDocument::MaxRow * 20);
}

QTEST_MAIN(TestSheetView)
#include "tst_sheetview.moc"
