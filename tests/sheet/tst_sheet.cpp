/*
 * Exercises SheetDocument through Qt Test: helpers build filled grids, a two-sheet document using
 * every stored feature and a text dump of all stored fields, and each slot edits documents or
 * writes files, then compares dumps, file bytes or single cells with expected values. Saving and
 * opening go through SheetSaveFile and SheetOpenFile in one temporary directory owned by the test
 * object, and the tests expect 1 on success and -1, -2, -3 or -4 on the failures they provoke.
 * Every refused open is checked to leave the empty document that verifyEmpty describes.
 * Data-driven slots pair a _data method that adds rows with a body that fetches them column by
 * column.
 */
#include "sheet/SheetDocument.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>
#include <climits>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>

using Platform::SheetCell;
using Platform::SheetDocument;
using Platform::SheetFont;
using Platform::SheetPage;

using Edit = std::function<void(SheetDocument&)>;
// Registers the callback type so structureEdits_data can store lambdas in a QTest column and
// structureEdits can fetch them.
Q_DECLARE_METATYPE(Edit)

namespace {

// A file that cannot be opened reads as an empty array rather than an error, so byte comparisons
// depend on the save before them having returned 1.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Succeeds only if the open works and every byte is written; Truncate stops a shorter write from
// leaving the tail of a longer earlier file at the same path.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Columns 0..cols, rows 0..rows, each cell holding "c,r".
SheetDocument grid(int cols, int rows) {
    // The setters take the last index, not a count: grid(3, 3) holds 16 cells from "0,0" to "3,3".
    // The counts are set before the texts because writes outside the sheet are ignored.
    SheetDocument doc;
    doc.setSheetColCount(cols);
    doc.setSheetRowCount(rows);
    for (int r = 0; r <= rows; ++r)
        for (int c = 0; c <= cols; ++c)
            doc.SheetSetText(c, r, QStringLiteral("%1,%2").arg(c).arg(r));
    return doc;
}

// Joins column c from row 0 to the last row with '|', so empty cells show as empty fields: a
// column ending in "1,6" and two empty rows gives "...|1,6||".
QString column(const SheetDocument& doc, int c) {
    QStringList texts;
    for (int r = 0; r <= doc.SheetRowCount(); ++r)
        texts << doc.SheetGetText(c, r);
    return texts.join(QLatin1Char('|'));
}

// What a failed open must leave: a new, empty document.
void verifyEmpty(const SheetDocument& doc) {
    QCOMPARE(doc.sheetCount(), 1);
    QCOMPARE(doc.SheetColCount(), 0);
    QCOMPARE(doc.SheetRowCount(), 0);
    QCOMPARE(doc.SheetGetText(0, 0), QString());
    QCOMPARE(doc.merges().size(), 0);
    // The switch defaults belong to the empty state, so a failed open that cleared only cells and
    // sizes would still fail here.
    QVERIFY(doc.SheetSwitch(SheetDocument::SwitchHeadings));
    QVERIFY(!doc.SheetSwitch(SheetDocument::SwitchGridLines));
    QCOMPARE(doc.SheetNumber(SheetDocument::NumberSetting), 0);
    // The document texts come back as three empty strings, matching the three values SheetSetTexts
    // takes.
    QCOMPARE(doc.SheetTexts(SheetDocument::DocumentTexts), QStringList({"", "", ""}));
}

// Everything a document holds, sheet by sheet, as comparable text.
QString dump(SheetDocument doc) {
    // The document is taken by value because SheetSelect below changes the current sheet; the
    // caller's document keeps its selection.
    QString out;
    QTextStream s(&out);
    // Only switches 3, 4, 7 and 15, number 153 and texts 171 are printed, the same settings
    // richDocument sets, so no other document setting takes part in a comparison.
    s << doc.SheetSwitch(3) << doc.SheetSwitch(4) << doc.SheetSwitch(7) << doc.SheetSwitch(15) << ' '
      << doc.SheetNumber(153) << ' ' << doc.SheetTexts(171).join(QLatin1Char('/')) << '\n';
    for (int i = 0; i < doc.sheetCount(); ++i) {
        // Selecting sheet i makes the per-sheet getters below report that sheet.
        doc.SheetSelect(i);
        const SheetFont f = doc.defaultFont();
        const SheetPage p = doc.pageSetup();
        s << "sheet " << doc.sheetName(i) << ' ' << doc.SheetColCount() << 'x' << doc.SheetRowCount()
          << " default " << doc.defaultColWidth() << '/' << doc.defaultRowHeight() << ' ' << f.family
          << f.pointSize << f.bold << " page " << p.orientation << p.paper << p.margins.left()
          << p.margins.top() << p.margins.right() << p.margins.bottom() << p.fitToWidth << '\n';
        for (const QRect& m : doc.merges())
            s << "merge " << m.left() << ',' << m.top() << ',' << m.right() << ',' << m.bottom() << '\n';
        // The bounds are inclusive because the counts are last indexes.
        for (int c = 0; c <= doc.SheetColCount(); ++c)
            s << doc.colWidth(c) << ' ';
        s << '\n';
        for (int r = 0; r <= doc.SheetRowCount(); ++r) {
            s << doc.rowHeight(r) << ':';
            for (int c = 0; c <= doc.SheetColCount(); ++c) {
                const SheetCell x = doc.cell(c, r);
                const SheetFont cf = doc.cellFont(c, r);
                // Validity is printed before the name because an unset QColor and black both name
                // themselves "#000000".
                s << " [" << x.text << '|' << x.key << '|' << x.textColor.name() << x.backColor.isValid()
                  << x.backColor.name() << '|' << int(x.alignment) << x.wrap << x.lock << x.borders << '|'
                  << cf.family << cf.pointSize << cf.bold << cf.italic << cf.underline << ']';
            }
            s << '\n';
        }
    }
    return out;
}

// A two-sheet document using every stored feature.
SheetDocument richDocument() {
    SheetDocument doc;
    doc.setSheetName(0, QStringLiteral("人员"));
    doc.setSheetColCount(5);
    doc.setSheetRowCount(6);
    // Mixes "\r", "\n" and "\r\n" in one text so that any change to line ends fails roundTrip's
    // spot check.
    doc.SheetSetText(0, 0, QStringLiteral("line one\rtwo\nthree\r\nfour"));
    // Single and double quotes and a backslash need escaping in the file.
    doc.SheetSetText(1, 1, QStringLiteral("O'Brien \"quoted\" \\ back"));
    // The CJK character after the Chinese words lies outside the Basic Multilingual Plane, so it
    // takes two UTF-16 units, and the tab needs escaping too.
    doc.SheetSetText(2, 1, QStringLiteral("职工名册 𠀀 tab\there"));
    // Writing the far corner (5,6) stores the last cell; handEditedFileReopens finds and edits its
    // line.
    doc.SheetSetText(5, 6, QStringLiteral("last"));
    doc.SheetSetCellKey(3, 2, QStringLiteral("COMPANYINFO.NAME"));
    doc.SheetSetCellColor(3, 2, QColor(255, 0, 0), QColor(250, 250, 210));
    // An invalid QColor as background leaves the second cell without a background, which dump
    // prints as invalid.
    doc.SheetSetCellColor(4, 2, QColor(0, 0, 255), QColor());
    doc.SheetSetCellLock(3, 2, true);
    // Per alignmentCodes, 36 is centred both ways, 2 | 8 right and top, and 16 left and bottom.
    doc.SheetSetAlign(1, 1, 36);
    doc.SheetSetAlign(2, 1, 2 | 8);
    doc.SheetSetAlign(2, 2, 16);
    doc.setCellWrap(2, 1, true);
    doc.setCellFont(1, 1, SheetFont{QStringLiteral("Noto Serif CJK SC"), 14, true, false, true});
    doc.setCellFont(2, 2, SheetFont{QString(), 0, false, true, false}); // italic only, rest from the sheet
    // One horizontal merge on row 0 and one vertical merge in column 0, which the border rectangle
    // below overlaps.
    doc.SheetMerge(1, 0, 4, 0);
    doc.SheetMerge(0, 3, 0, 5);
    doc.SheetDrawBorders(0, 3, 2, 4);
    doc.setCellBorders(5, 5, Platform::SheetEdgeLeft | Platform::SheetEdgeBottom);
    // Width 0 for column 3 and height 0 for row 2 below hide them, so a save must keep a zero
    // apart from "no own size".
    doc.SheetSetColWidth(0, 50);
    doc.SheetSetColWidth(3, 0);
    doc.SheetSetRowHeight(2, 0);
    doc.SheetSetRowHeight(4, 40);
    doc.setDefaultColWidth(90);
    // A fractional point size checks that font sizes are not stored as integers.
    doc.setDefaultFont(SheetFont{QStringLiteral("Noto Sans CJK SC"), 10.5, false, false, false});
    // The bottom margin of 8.5 checks the same for margins.
    doc.setPageSetup(SheetPage{QPageLayout::Landscape, QPageSize::A3, QMarginsF(5, 6, 7, 8.5), true});
    doc.SheetSetSwitch(3, false);
    doc.SheetSetSwitch(4, true);
    doc.SheetSetSwitch(7, true);
    doc.SheetSetSwitch(15, true);
    doc.SheetSetNumber(153, 4);
    doc.SheetSetTexts(171, QStringLiteral("福利企业"), QStringLiteral("x"), QString());
    // appendSheet returns the new sheet's index, which is selected before the second sheet is
    // filled.
    const int second = doc.appendSheet(QStringLiteral("离职"));
    doc.SheetSelect(second);
    doc.setSheetColCount(2);
    doc.setSheetRowCount(2);
    doc.SheetSetText(2, 2, QStringLiteral("second"));
    // The default row height is set on the second sheet only, so roundTrip can check that it stays
    // with that sheet.
    doc.SheetSetDefaultRowHeight(30);
    // Sheet 0 is selected again so the returned document starts on its first sheet.
    doc.SheetSelect(0);
    return doc;
}

} // namespace

class tst_sheet : public QObject {
    Q_OBJECT

private slots:
    void outsideAndClipped();
    void alignmentCodes_data();
    void alignmentCodes();
    void structureEdits_data();
    void structureEdits();
    void appendCopiesFormatsOnly();
    void sharedLooksChangeAlone();
    void mergesAndEdges();
    void rowsAndRunsAsCellByCell();
    void sizes();
    void roundTrip();
    void handEditedFileReopens();
    void openFailures_data();
    void openFailures();
    void readsJsonAsQJsonDocument_data();
    void readsJsonAsQJsonDocument();
    void shortAndLongTexts();
    void hostileFiles();
    void failedSaveKeepsOldFile();
    void fuzzedFiles();

private:
    QTemporaryDir m_dir;
};

void tst_sheet::outsideAndClipped() {
    SheetDocument doc = grid(3, 3);
    const QString before = dump(doc);
    // Every writer at an address outside the sheet does nothing.
    const std::vector<QPoint> outside{{-1, 0}, {0, -1}, {4, 0}, {0, 4}, {4, 4}, {INT_MIN, INT_MAX}};
    for (const QPoint p : outside) {
        doc.SheetSetText(p.x(), p.y(), "x");
        doc.SheetSetCellKey(p.x(), p.y(), "k");
        doc.SheetSetCellColor(p.x(), p.y(), Qt::red, Qt::blue);
        doc.SheetSetCellLock(p.x(), p.y(), true);
        doc.SheetSetAlign(p.x(), p.y(), 36);
        QCOMPARE(doc.SheetGetText(p.x(), p.y()), QString());
        QCOMPARE(doc.SheetGetCellKey(p.x(), p.y()), QString());
        // An address outside the sheet has no merge, so mergeAt returns a null rectangle.
        QVERIFY(doc.mergeAt(p.x(), p.y()).isNull());
    }
    doc.SheetSetRowHeight(-1, 5);
    // Row 4 and column 4 lie one past the last index 3.
    doc.SheetSetRowHeight(4, 5);
    doc.SheetSetColWidth(-1, 5);
    doc.SheetSetColWidth(4, 5);
    // Rectangles wholly outside or inverted, 1x1 merges and wrong sheet indexes are ignored.
    doc.SheetDrawBorders(4, 4, 9, 9);
    // An inverted rectangle, (2,2) to (1,1), must draw nothing rather than be normalised.
    doc.SheetDrawBorders(2, 2, 1, 1);
    doc.SheetMerge(3, 3, 1, 1);
    doc.SheetMerge(-5, -5, -1, -1);
    doc.SheetMerge(2, 2, 2, 2);
    // The document has one sheet, so index 1 is as invalid as -1.
    doc.SheetSelect(1);
    doc.SheetSelect(-1);
    // Deleting from row 4 starts past the end, and a count of 0 or a negative append changes
    // nothing either.
    doc.SheetDeleteRows(4, 1);
    doc.SheetDeleteCols(-1, 2);
    doc.SheetDeleteRows(0, 0);
    doc.SheetAppendRows(-3);
    // Every call above was ignored, so the dump must be unchanged and sheet 0 still current.
    QCOMPARE(dump(doc), before);
    QCOMPARE(doc.currentSheet(), 0);

    // Rectangles reaching outside are clipped to the sheet.
    doc.SheetDrawBorders(-2, 2, 10, 10);
    // Clipped to columns 2..3 and rows 0..1, leaving a 2x2 merge.
    doc.SheetMerge(2, -4, 99, 1);
    QCOMPARE(doc.merges(), QList<QRect>{QRect(QPoint(2, 0), QPoint(3, 1))});
    for (int r = 0; r <= 3; ++r)
        for (int c = 0; c <= 3; ++c)
            QCOMPARE(doc.cell(c, r).borders, r >= 2 ? int(Platform::SheetEdgeAll) : 0);
}

void tst_sheet::alignmentCodes_data() {
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("expected");
    // Codes without a horizontal bit fall back to left and codes without a vertical bit to
    // vertical centre, so 0 gives left and centre.
    const int L = Qt::AlignLeft, R = Qt::AlignRight, C = Qt::AlignHCenter;
    const int T = Qt::AlignTop, B = Qt::AlignBottom, M = Qt::AlignVCenter;
    // 33, 34 and 36 give the same results as 1, 2 and 4 alone because vertical centre is also the
    // fallback.
    QTest::newRow("33 left") << 33 << (L | M);
    QTest::newRow("36 centre") << 36 << (C | M);
    QTest::newRow("34 right") << 34 << (R | M);
    QTest::newRow("1 left, no vertical bit") << 1 << (L | M);
    QTest::newRow("2 right") << 2 << (R | M);
    QTest::newRow("4|8 centre top") << (4 | 8) << (C | T);
    QTest::newRow("16 bottom, no horizontal bit") << 16 << (L | B);
    QTest::newRow("2|16 right bottom") << (2 | 16) << (R | B);
    QTest::newRow("0") << 0 << (L | M);
}

void tst_sheet::alignmentCodes() {
    QFETCH(int, code);
    QFETCH(int, expected);
    // grid(1, 1) makes cell (1,1) exist, so the alignment is not ignored as an outside write.
    SheetDocument doc = grid(1, 1);
    doc.SheetSetAlign(1, 1, code);
    QCOMPARE(int(doc.cell(1, 1).alignment), expected);
    // The alignment survives the file.
    const QString path = m_dir.filePath("align.cll");
    QCOMPARE(doc.SheetSaveFile(path), 1);
    SheetDocument back;
    // A fresh document opens the file, so the alignment can only come from the file.
    QCOMPARE(back.SheetOpenFile(path), 1);
    QCOMPARE(int(back.cell(1, 1).alignment), expected);
}

// One fixture, 4 columns (0..3) by 7 rows (0..6), edited one way per row of the table. Merges are listed
// before and after, sizes and edges follow their cells.
void tst_sheet::structureEdits_data() {
    // Each row holds an edit and the expected last column, last row, column 1 texts, merges and
    // row heights after it.
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<int>("lastCol");
    QTest::addColumn<int>("lastRow");
    QTest::addColumn<QString>("column1"); // texts of column 1, top to bottom
    QTest::addColumn<QList<QRect>>("merges");
    QTest::addColumn<QList<int>>("heights");

    // Fixture merges: rows 1-2 (crossing a deletion of 2..3), rows 2-3 (inside it), rows 5-6 (after it),
    // columns 2-3 on row 0.
    const QRect crossing(QPoint(0, 1), QPoint(1, 2)), inside(QPoint(2, 2), QPoint(3, 3)),
        later(QPoint(0, 5), QPoint(1, 6)), wide(QPoint(2, 0), QPoint(3, 0));
    // Row 0 keeps the default height 24; rows 1..6 get 11..16 in structureEdits.
    const QList<int> h{24, 11, 12, 13, 14, 15, 16};

    // The crossing merge loses row 2 and shrinks to row 1, the inside merge goes with its rows,
    // and the later one moves up two to rows 3..4; heights 12 and 13 leave.
    QTest::newRow("delete rows 2..3")
        << Edit([](SheetDocument& d) { d.SheetDeleteRows(2, 2); }) << 3 << 4 << "1,0|1,1|1,4|1,5|1,6"
        << QList<QRect>{wide, QRect(QPoint(0, 1), QPoint(1, 1)), QRect(0, 3, 2, 2)}
        << QList<int>{24, 11, 14, 15, 16};
    // Count 99 is clipped to rows 5 and 6, which takes the later merge with them.
    QTest::newRow("delete rows past the end")
        << Edit([](SheetDocument& d) { d.SheetDeleteRows(5, 99); }) << 3 << 4 << "1,0|1,1|1,2|1,3|1,4"
        << QList<QRect>{wide, crossing, inside} << h.mid(0, 5);
    // Deleting every row still leaves row 0, empty and without merges, at 24, the height of the
    // fixture's never-sized row 0.
    QTest::newRow("delete every row") << Edit([](SheetDocument& d) { d.SheetDeleteRows(0, 7); }) << 3 << 0
                                      << "" << QList<QRect>{} << QList<int>{24};
    // Only the wide merge lies on row 0; the other three move up one row.
    QTest::newRow("delete first row only")
        << Edit([](SheetDocument& d) { d.SheetDeleteRows(0, 1); }) << 3 << 5 << "1,1|1,2|1,3|1,4|1,5|1,6"
        << QList<QRect>{crossing.translated(0, -1), inside.translated(0, -1), later.translated(0, -1)}
        << h.mid(1);
    // The crossing merge keeps only its row 2, now row 0; inside moves to rows 0..1 and later to
    // rows 3..4.
    QTest::newRow("delete rows 0..1, a merge starting inside")
        << Edit([](SheetDocument& d) { d.SheetDeleteRows(0, 2); }) << 3 << 4 << "1,2|1,3|1,4|1,5|1,6"
        << QList<QRect>{QRect(0, 0, 2, 1), QRect(2, 0, 2, 2), QRect(0, 3, 2, 2)} << h.mid(2);
    // Every merge narrows or shifts left by one column and the list stays in top-row order: the
    // fixture adds the wide merge last, yet it comes first.
    QTest::newRow("delete column 1") << Edit([](SheetDocument& d) { d.SheetDeleteCols(1, 1); }) << 2 << 6
                                     << "2,0|2,1|2,2|2,3|2,4|2,5|2,6"
                                     << QList<QRect>{QRect(1, 0, 2, 1), QRect(0, 1, 1, 2), QRect(1, 2, 2, 2),
                                                     QRect(0, 5, 1, 2)}
                                     << h;
    // Count 50 is clipped to column 3; the wide merge narrows to a single cell and is dropped, the
    // inside merge narrows to column 2.
    QTest::newRow("delete columns 3.. clipped")
        << Edit([](SheetDocument& d) { d.SheetDeleteCols(3, 50); }) << 2 << 6 << "1,0|1,1|1,2|1,3|1,4|1,5|1,6"
        << QList<QRect>{crossing, QRect(2, 2, 1, 2), later} << h;
    // Only the crossing merge fits in columns 0..1 and rows 0..3.
    QTest::newRow("write smaller counts") << Edit([](SheetDocument& d) {
        d.setSheetRowCount(3);
        d.setSheetColCount(1);
    }) << 1 << 3 << "1,0|1,1|1,2|1,3" << QList<QRect>{crossing}
                                          << h.mid(0, 4);
    // The new rows take row 6's height 16 and are empty, which makes column 1 end in two empty
    // fields.
    QTest::newRow("write larger counts") << Edit([](SheetDocument& d) {
        d.setSheetRowCount(8);
        d.setSheetColCount(5);
    }) << 5 << 8 << "1,0|1,1|1,2|1,3|1,4|1,5|1,6||"
                                         << QList<QRect>{wide, crossing, inside, later}
                                         << (h + QList<int>{16, 16});
    // A negative count leaves row 0 alone, with the wide merge, the only one on that row.
    QTest::newRow("negative count keeps one row") << Edit([](SheetDocument& d) { d.setSheetRowCount(-5); })
                                                  << 3 << 0 << "1,0" << QList<QRect>{wide} << QList<int>{24};
    // Appended rows copy the last row's height 16, like enlarging the count.
    QTest::newRow("append rows") << Edit([](SheetDocument& d) { d.SheetAppendRows(2); }) << 3 << 8
                                 << "1,0|1,1|1,2|1,3|1,4|1,5|1,6||"
                                 << QList<QRect>{wide, crossing, inside, later} << (h + QList<int>{16, 16});
    // The new merge covers (1,2) of the crossing merge and (2,2) of the inside one, so both go and
    // the new merge takes their place.
    QTest::newRow("re-merge over two merges")
        << Edit([](SheetDocument& d) { d.SheetMerge(1, 2, 2, 2); }) << 3 << 6 << "1,0|1,1|1,2|1,3|1,4|1,5|1,6"
        << QList<QRect>{wide, QRect(1, 2, 2, 1), later} << h;
}

void tst_sheet::structureEdits() {
    QFETCH(Edit, edit);
    QFETCH(int, lastCol);
    QFETCH(int, lastRow);
    QFETCH(QString, column1);
    QFETCH(QList<QRect>, merges);
    QFETCH(QList<int>, heights);

    SheetDocument doc = grid(3, 6);
    for (int r = 1; r <= 6; ++r)
        doc.SheetSetRowHeight(r, 10 + r);
    doc.SheetMerge(0, 1, 1, 2);
    doc.SheetMerge(2, 2, 3, 3);
    doc.SheetMerge(0, 5, 1, 6);
    doc.SheetMerge(2, 0, 3, 0);
    // Cell (1,4) gets a key, a lock and its own edges so the loop below can follow it wherever an
    // edit moves it.
    doc.SheetSetCellKey(1, 4, "KEY");
    doc.SheetSetCellLock(1, 4, true);
    doc.SheetDrawBorders(1, 4, 1, 4);
    // Copied before the edit to check at the end that SheetDocument copies do not share edits.
    const SheetDocument original = doc;

    edit(doc);
    QCOMPARE(doc.SheetColCount(), lastCol);
    QCOMPARE(doc.SheetRowCount(), lastRow);
    QCOMPARE(column(doc, 1), column1);
    QCOMPARE(doc.merges(), merges);
    QList<int> h;
    for (int r = 0; r <= doc.SheetRowCount(); ++r)
        h << doc.rowHeight(r);
    QCOMPARE(h, heights);
    // The key, lock and edges of "1,4" travel with its text.
    for (int r = 0; r <= lastRow; ++r)
        for (int c = 0; c <= lastCol; ++c) {
            // The moved cell is found by its text; where an edit removes "1,4", no cell may keep a
            // key, lock or edge.
            const bool marked = doc.SheetGetText(c, r) == "1,4";
            QCOMPARE(doc.SheetGetCellKey(c, r), marked ? QString("KEY") : QString());
            QCOMPARE(doc.cell(c, r).lock, marked);
            QCOMPARE(doc.cell(c, r).borders, marked ? int(Platform::SheetEdgeAll) : 0);
        }
    // A value type: the copy taken before is untouched.
    QCOMPARE(original.SheetRowCount(), 6);
    QCOMPARE(original.SheetGetText(1, 4), QString("1,4"));
}

void tst_sheet::appendCopiesFormatsOnly() {
    // A template's last row is its body row: appended rows take its size, font, alignment and wrap only.
    SheetDocument doc = grid(2, 2);
    const SheetFont bold{QStringLiteral("Serif"), 12, true, false, false};
    doc.SheetSetRowHeight(2, 33);
    doc.SheetSetColWidth(2, 77);
    doc.SheetSetAlign(1, 2, 36);
    doc.setCellWrap(1, 2, true);
    doc.setCellFont(0, 2, bold);
    doc.SheetSetCellKey(1, 2, "K");
    doc.SheetSetCellLock(1, 2, true);
    doc.SheetSetCellColor(1, 2, Qt::red, Qt::yellow);
    // The borders, key, lock, colours and merge on the body row must not reach the appended rows.
    doc.SheetDrawBorders(0, 2, 2, 2);
    doc.SheetMerge(0, 2, 1, 2);
    doc.SheetAppendRows(3);
    // The appended column 3 takes width 77 from column 2, the last column.
    doc.SheetAppendCols(1);
    QCOMPARE(doc.SheetRowCount(), 5);
    QCOMPARE(doc.SheetColCount(), 3);
    for (int r = 3; r <= 5; ++r) {
        QCOMPARE(doc.rowHeight(r), 33);
        const SheetCell x = doc.cell(1, r);
        QCOMPARE(int(x.alignment), int(Qt::AlignHCenter | Qt::AlignVCenter));
        QVERIFY(x.wrap);
        QCOMPARE(doc.cellFont(0, r), bold);
        QVERIFY(x.text.isEmpty() && x.key.isEmpty() && !x.lock && x.borders == 0);
        QCOMPARE(x.textColor, QColor(Qt::black));
        QVERIFY(!x.backColor.isValid());
        // The merge is not copied: each appended cell stands alone as a 1x1 rectangle.
        QCOMPARE(doc.mergeAt(0, r), QRect(0, r, 1, 1));
    }
    QCOMPARE(doc.colWidth(3), 77);
    QCOMPARE(doc.merges().size(), 1);

    // Counts stop at the limits.
    SheetDocument big;
    // The row count is clamped to MaxRow, and appending past it or past MaxCol stops there too.
    big.setSheetRowCount(SheetDocument::MaxRow + 10);
    big.SheetAppendRows(5);
    big.SheetAppendCols(SheetDocument::MaxCol + 100);
    QCOMPARE(big.SheetRowCount(), SheetDocument::MaxRow);
    QCOMPARE(big.SheetColCount(), SheetDocument::MaxCol);
    // The corner at both limits must still accept and return a text.
    big.SheetSetText(SheetDocument::MaxCol, SheetDocument::MaxRow, "corner");
    QCOMPARE(big.SheetGetText(SheetDocument::MaxCol, SheetDocument::MaxRow), QString("corner"));
}

// Cells share looks (appended rows take the body row's): changing the look of one cell, also of the body row
// after the rows were appended, changes no other cell and no copy of the document.
void tst_sheet::sharedLooksChangeAlone() {
    const int centre = Qt::AlignHCenter | Qt::AlignVCenter, right = Qt::AlignRight | Qt::AlignVCenter;
    SheetDocument doc;
    doc.setSheetColCount(1);
    // Row 0 is the only and so the last row, the body row whose looks the three appended rows
    // take.
    doc.SheetSetAlign(0, 0, 36);
    doc.setCellFont(1, 0, SheetFont{QString(), 12, true});
    doc.SheetAppendRows(3);
    // Frames columns 0..1 and rows 0..3, so every cell has all edges before the changes.
    doc.SheetDrawBorders(0, 0, 1, 3);
    const SheetDocument copy = doc;
    const QString saved = dump(copy);
    // Changes the body row itself, one appended row, one edge and one font cleared with nullopt.
    doc.SheetSetAlign(0, 0, 34);
    doc.SheetSetAlign(0, 2, 34);
    doc.setCellBorders(1, 1, Platform::SheetEdgeTop);
    doc.setCellFont(1, 3, std::nullopt);
    for (int r = 0; r <= 3; ++r) {
        // Only the changed cells differ; the copy keeps centre alignment in every row.
        QCOMPARE(int(doc.cell(0, r).alignment), r == 0 || r == 2 ? right : centre);
        QCOMPARE(doc.cell(1, r).borders, r == 1 ? int(Platform::SheetEdgeTop) : int(Platform::SheetEdgeAll));
        QCOMPARE(doc.cellFont(1, r).bold, r != 3);
        QCOMPARE(int(copy.cell(0, r).alignment), centre);
    }
    QCOMPARE(dump(copy), saved);
    // Set back, the cells are as if never changed: the same file as the copy's.
    doc.SheetSetAlign(0, 0, 36);
    doc.SheetSetAlign(0, 2, 36);
    doc.setCellBorders(1, 1, Platform::SheetEdgeAll);
    doc.setCellFont(1, 3, SheetFont{QString(), 12, true});
    // Comparing bytes rather than dumps also covers whatever the file stores that dump does not
    // print.
    QCOMPARE(doc.SheetSaveFile(m_dir.filePath("a.cll")), 1);
    QCOMPARE(copy.SheetSaveFile(m_dir.filePath("b.cll")), 1);
    QCOMPARE(readAll(m_dir.filePath("a.cll")), readAll(m_dir.filePath("b.cll")));
}

void tst_sheet::mergesAndEdges() {
    SheetDocument doc = grid(5, 5);
    // Corner points (1,1) and (3,2) make a rectangle 3 wide and 2 tall.
    doc.SheetMerge(1, 1, 3, 2);
    // The merge shows its top-left cell; covered texts stay stored.
    QCOMPARE(doc.mergeAt(3, 2), QRect(1, 1, 3, 2));
    // (4,2) lies outside the merge, so mergeAt gives the cell's own 1x1 rectangle.
    QCOMPARE(doc.mergeAt(4, 2), QRect(4, 2, 1, 1));
    QCOMPARE(doc.SheetGetText(2, 2), QString("2,2"));
    // A 1x1 merge does nothing, not even remove the merge it lies in.
    doc.SheetMerge(2, 2, 2, 2);
    QCOMPARE(doc.merges().size(), 1);
    // A merge first removes every merge it overlaps, also at a single corner.
    doc.SheetMerge(0, 4, 5, 5);
    doc.SheetMerge(3, 2, 4, 4);
    QCOMPARE(doc.merges(), QList<QRect>{QRect(QPoint(3, 2), QPoint(4, 4))});
    // With its merge gone, (1,1) is a single cell again.
    QCOMPARE(doc.mergeAt(1, 1), QRect(1, 1, 1, 1));
    // A tall merge is found from its lowest row while shorter ones come later in the list.
    doc.SheetMerge(0, 0, 0, 5);
    doc.SheetMerge(1, 5, 2, 5);
    QCOMPARE(doc.mergeAt(0, 5), QRect(0, 0, 1, 6));
    QCOMPARE(doc.mergeAt(2, 5), QRect(1, 5, 2, 1));

    // The builders' call frames every inner and outer edge of every cell; other arguments draw the same.
    SheetDocument framed = grid(3, 3);
    // Only the rectangle matters: the trailing three arguments differ between the two calls, yet
    // the dumps must match.
    framed.SheetDrawBorders(1, 1, 2, 3, 0, 1, 1);
    SheetDocument other = grid(3, 3);
    other.SheetDrawBorders(1, 1, 2, 3, 5, 0, 2);
    QCOMPARE(dump(other), dump(framed));
    for (int r = 0; r <= 3; ++r)
        for (int c = 0; c <= 3; ++c)
            QCOMPARE(framed.cell(c, r).borders, c >= 1 && c <= 2 && r >= 1 ? int(Platform::SheetEdgeAll) : 0);
}

// Cells are stored row by row and sizes as runs: framing a row holding cells before, inside and after the
// rectangle, sizes changed inside a run, rows deleted across runs, and a file listing cells out of order or
// twice give what edits cell by cell and row by row give.
void tst_sheet::rowsAndRunsAsCellByCell() {
    SheetDocument framed;
    framed.setSheetColCount(7);
    framed.setSheetRowCount(2);
    // Row 1 holds cells at 0 (before the rectangle), 2 and 5 (inside) and 7 (after it).
    for (int c : {0, 2, 5, 7})
        framed.SheetSetText(c, 1, QString::number(c));
    // Row 2 holds only an alignment, outside the framed rows 0..1.
    framed.SheetSetAlign(3, 2, 36);
    SheetDocument byCell = framed;
    framed.SheetDrawBorders(1, 0, 5, 1);
    for (int r = 0; r <= 1; ++r)
        for (int c = 1; c <= 5; ++c)
            byCell.setCellBorders(c, r, Platform::SheetEdgeAll);
    QCOMPARE(dump(framed), dump(byCell));
    QCOMPARE(framed.SheetSaveFile(m_dir.filePath("a.cll")), 1);
    QCOMPARE(byCell.SheetSaveFile(m_dir.filePath("b.cll")), 1);
    // Equal bytes show that framing a whole rectangle and setting edges cell by cell store the
    // same data.
    QCOMPARE(readAll(m_dir.filePath("a.cll")), readAll(m_dir.filePath("b.cll")));

    SheetDocument sized = grid(1, 9);
    for (int r = 1; r <= 6; ++r)
        sized.SheetSetRowHeight(r, 30);
    // Height 12 in the middle of rows 1..6 at 30 splits that run, and setting 4 to 30 again
    // changes nothing.
    sized.SheetSetRowHeight(3, 12); // splits the run
    sized.SheetSetRowHeight(4, 30);
    sized.SheetSetRowHeight(0, 30); // joins it at the front
    sized.SheetSetRowHeight(7, 12);
    QCOMPARE(sized.ownRowHeights(),
             (QMap<int, int>{{0, 30}, {1, 30}, {2, 30}, {3, 12}, {4, 30}, {5, 30}, {6, 30}, {7, 12}}));
    // Rows 4..7 move up to 2..5, keeping 30, 30, 30 and 12; the unsized rows 8 and 9 become 6 and
    // 7.
    sized.SheetDeleteRows(2, 2);
    sized.SheetSetRowHeight(7, 12);
    // The two appended rows, 8 and 9, take row 7's height 12, while row 6 stays at the default.
    sized.SheetAppendRows(2);
    const QMap<int, int> own{{0, 30}, {1, 30}, {2, 30}, {3, 30}, {4, 30}, {5, 12}, {7, 12}, {8, 12}, {9, 12}};
    QCOMPARE(sized.ownRowHeights(), own);
    QCOMPARE(sized.rowHeight(6), sized.defaultRowHeight());
    QCOMPARE(sized.SheetSaveFile(m_dir.filePath("a.cll")), 1);
    SheetDocument reopened;
    // Reopening gives the same own heights, so runs survive the file.
    QCOMPARE(reopened.SheetOpenFile(m_dir.filePath("a.cll")), 1);
    QCOMPARE(reopened.ownRowHeights(), own);

    // A cell listed twice takes its last entry, also a default one that leaves nothing stored.
    QVERIFY(writeFile(m_dir.filePath("a.cll"), R"({"format":"mirt-sheet","version":1,"sheets":[{"lastCol":3,
        "lastRow":2,"cells":[{"c":3,"r":2,"text":"a"},{"c":1,"r":2,"text":"b"},{"c":3,"r":2,"text":"c"},
        {"c":0,"r":1,"text":"d"},{"c":1,"r":2}]}]})"));
    QCOMPARE(reopened.SheetOpenFile(m_dir.filePath("a.cll")), 1);
    QStringList stored;
    reopened.forEachCell([&](int c, int r, const SheetCell& x) {
        stored << QStringLiteral("%1,%2 %3").arg(c).arg(r).arg(x.text);
    });
    // forEachCell reports stored cells row by row, so (0,1) comes before (3,2) although the file
    // lists it later.
    QCOMPARE(stored, (QStringList{"0,1 d", "3,2 c"}));
}

void tst_sheet::sizes() {
    SheetDocument doc = grid(2, 2);
    doc.SheetSetColWidth(1, 0); // 0 hides
    doc.SheetSetRowHeight(1, 0);
    // Column 2 keeps the default width; row 2's height is clipped to MaxSize.
    doc.SheetSetColWidth(2, -4);       // negative ignored
    doc.SheetSetRowHeight(2, INT_MAX); // clipped
    QCOMPARE(doc.colWidth(1), 0);
    QCOMPARE(doc.rowHeight(1), 0);
    QCOMPARE(doc.colWidth(2), doc.defaultColWidth());
    QCOMPARE(doc.rowHeight(2), SheetDocument::MaxSize);
    // Column 3 lies past the last column 2, so it reports width 0.
    QCOMPARE(doc.colWidth(3), 0);
    // The default row height reaches every row, own heights included.
    doc.SheetSetDefaultRowHeight(26);
    for (int r = 0; r <= 2; ++r)
        QCOMPARE(doc.rowHeight(r), 26);
    doc.SheetAppendRows(1);
    QCOMPARE(doc.rowHeight(3), 26);
    // A new default row height does not touch column widths: column 1 stays hidden.
    QCOMPARE(doc.colWidth(1), 0);
}

void tst_sheet::roundTrip() {
    const SheetDocument doc = richDocument();
    const QString path = m_dir.filePath("rich.cll");
    QCOMPARE(doc.SheetSaveFile(path), 1);
    SheetDocument back;
    // The stale text must be gone after the open, which replaces the whole document.
    back.SheetSetText(0, 0, "stale");
    QCOMPARE(back.SheetOpenFile(path), 1);
    QCOMPARE(dump(back), dump(doc));
    QCOMPARE(back.currentSheet(), 0);
    // Spot checks against the fixture, so that a dump missing a field cannot hide a loss.
    QCOMPARE(back.SheetGetText(0, 0), QStringLiteral("line one\rtwo\nthree\r\nfour"));
    QCOMPARE(back.SheetGetText(2, 1), QStringLiteral("职工名册 𠀀 tab\there"));
    QCOMPARE(back.cell(3, 2).backColor, QColor(250, 250, 210));
    QCOMPARE(back.pageSetup().margins, QMarginsF(5, 6, 7, 8.5));
    // The italic-only cell font takes family, size and bold from the sheet's default font set in
    // richDocument.
    QCOMPARE(back.cellFont(2, 2), (SheetFont{QStringLiteral("Noto Sans CJK SC"), 10.5, false, true, false}));
    QCOMPARE(back.SheetTexts(171), QStringList({"福利企业", "x", ""}));
    back.SheetSelect(1);
    // The second sheet's default row height 30 must survive on that sheet.
    QCOMPARE(back.rowHeight(1), 30);

    // Saving again gives the same bytes: nothing is lost or reordered on the way.
    const QString again = m_dir.filePath("again.cll");
    QCOMPARE(back.SheetSaveFile(again), 1);
    QCOMPARE(readAll(again), readAll(path));
}

void tst_sheet::handEditedFileReopens() {
    const QString path = m_dir.filePath("edit.cll");
    QCOMPARE(richDocument().SheetSaveFile(path), 1);
    const QByteArray bytes = readAll(path);
    // The saved file must be a JSON object that QJsonDocument reads.
    QVERIFY(QJsonDocument::fromJson(bytes).isObject());
    // One cell per line, so an editor can change a cell on its own line.
    const QList<QByteArray> lines = bytes.split('\n');
    qsizetype cellLines = 0;
    QByteArray edited;
    for (QByteArray line : lines) {
        // Cell lines start with "{\"c\":", and the prefix with row 6 and column 5 picks out the
        // last cell.
        if (line.startsWith("{\"c\":")) {
            ++cellLines;
            if (line.startsWith("{\"c\":5,\"r\":6,")) line.replace("\"last\"", "\"edited 'by' hand\"");
        }
        edited += line + '\n';
    }
    // The first sheet stores 14 cells: seven with text, colour or alignment, six framed by the
    // border rectangle and one with its own edges.
    QCOMPARE(cellLines, 14 + 1); // the first sheet's stored cells and the second's one
    // Turning fitToWidth off and adding an unknown key must not stop the file from opening.
    edited.replace("\"fitToWidth\":true", "\"fitToWidth\":false,\"comment\":\"unknown keys are ignored\"");
    // trimmed drops the extra newline the loop adds after the last line.
    QVERIFY(writeFile(path, edited.trimmed()));
    SheetDocument doc;
    QCOMPARE(doc.SheetOpenFile(path), 1);
    QCOMPARE(doc.SheetGetText(5, 6), QStringLiteral("edited 'by' hand"));
    QVERIFY(!doc.pageSetup().fitToWidth);

    // A minimal hand-written template: only c and r are required in a cell.
    QVERIFY(writeFile(path, R"({"format":"mirt-sheet","version":1,"sheets":[{"lastCol":2,"lastRow":1,
        "cells":[{"c":2,"r":1,"text":"x","h":"center"},{"c":0,"r":0}]}]})"));
    QCOMPARE(doc.SheetOpenFile(path), 1);
    QCOMPARE(doc.SheetGetText(2, 1), QString("x"));
    QCOMPARE(int(doc.cell(2, 1).alignment), int(Qt::AlignHCenter | Qt::AlignVCenter));
    // Settings missing from the file open at their defaults: switch 3 on and number 153 at 0.
    QVERIFY(doc.SheetSwitch(3));
    QCOMPARE(doc.SheetNumber(153), 0);
}

void tst_sheet::openFailures_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("code");
    const QByteArray head = R"({"format":"mirt-sheet","version":1,)";
    // Wraps a body in a valid head and a single sheet, so each row varies only the part it tests.
    auto sheet = [&](const QByteArray& body) { return head + R"("sheets":[{)" + body + "}]}"; };

    // Unreadable or malformed content gives -3; a newer version or a value past a limit gives -4.
    QTest::newRow("empty file") << QByteArray() << -3;
    QTest::newRow("not JSON") << QByteArray("name,text\n1,2") << -3;
    // left(50) cuts the document short in the middle of the cells array.
    QTest::newRow("truncated") << sheet(R"("lastCol":1,"cells":[{"c":1,"r":0)").left(50) << -3;
    QTest::newRow("a JSON array") << QByteArray("[1,2]") << -3;
    QTest::newRow("wrong tag") << QByteArray(R"({"format":"other","version":1,"sheets":[{}]})") << -3;
    QTest::newRow("no version") << QByteArray(R"({"format":"mirt-sheet","sheets":[{}]})") << -3;
    QTest::newRow("version as text") << QByteArray(R"({"format":"mirt-sheet","version":"1","sheets":[{}]})")
                                     << -3;
    QTest::newRow("newer version") << QByteArray(R"({"format":"mirt-sheet","version":2,"sheets":[{}]})")
                                   << -4;
    QTest::newRow("no sheets") << head + R"("sheets":[]})" << -3;
    QByteArray many = head + R"("sheets":[{})";
    // The first sheet plus 64 more makes 65.
    for (int i = 1; i < 65; ++i)
        many += ",{}";
    QTest::newRow("65 sheets") << many + "]}" << -4;
    // Column 2 lies past lastCol 1.
    QTest::newRow("cell outside") << sheet(R"("lastCol":1,"lastRow":1,"cells":[{"c":2,"r":0}])") << -3;
    QTest::newRow("cell without r") << sheet(R"("cells":[{"c":0}])") << -3;
    QTest::newRow("fractional column") << sheet(R"("cells":[{"c":0.5,"r":0}])") << -3;
    QTest::newRow("text not a string") << sheet(R"("cells":[{"c":0,"r":0,"text":12}])") << -3;
    QTest::newRow("bad colour") << sheet(R"("cells":[{"c":0,"r":0,"fg":"red"}])") << -3;
    QTest::newRow("bad edge letter") << sheet(R"("cells":[{"c":0,"r":0,"borders":"LX"}])") << -3;
    QTest::newRow("bad alignment") << sheet(R"("cells":[{"c":0,"r":0,"h":"justify"}])") << -3;
    QTest::newRow("negative width") << sheet(R"("lastCol":1,"colWidths":{"1":-3})") << -3;
    QTest::newRow("negative default height") << sheet(R"("rowHeight":-1)") << -3;
    QTest::newRow("size key outside") << sheet(R"("rowHeights":{"5":3})") << -3;
    // Sizes past the limits give -4 rather than -3.
    QTest::newRow("lastRow 2^40") << sheet(R"("lastRow":1099511627776)") << -4;
    QTest::newRow("lastCol 16384") << sheet(R"("lastCol":16384)") << -4;
    // 1e400 gives -3 like other malformed input, while 1e300 further down gives -4 as a number
    // that reads but exceeds the limit.
    QTest::newRow("1e400") << sheet(R"("lastCol":1e400)") << -3;
    QTest::newRow("overlapping merges")
        << sheet(R"("lastCol":5,"lastRow":5,"merges":[[0,0,2,2],[2,2,3,3]])") << -3;
    // The tall merge in column 1 meets the third merge at (1,5), with an unrelated merge between
    // them in the list.
    QTest::newRow("tall merge overlapped later")
        << sheet(R"("lastCol":5,"lastRow":9,"merges":[[1,0,1,9],[4,1,5,1],[0,5,2,5]])") << -3;
    QTest::newRow("cell far outside") << sheet(R"("cells":[{"c":20000,"r":0}])") << -3;
    QTest::newRow("merge outside") << sheet(R"("lastCol":5,"lastRow":5,"merges":[[0,0,6,0]])") << -3;
    QTest::newRow("inverted merge") << sheet(R"("lastCol":5,"lastRow":5,"merges":[[3,0,1,0]])") << -3;
    // A switch written as 1 instead of a boolean is refused.
    QTest::newRow("switch as number") << head + R"("switches":{"4":1},"sheets":[{}]})" << -3;
    QTest::newRow("invalid UTF-8") << sheet("\"name\":\"\xff\xfe\xc3\"") << -3;
    QTest::newRow("unknown paper") << sheet(R"("page":{"paper":"Napkin"})") << -3;
    QTest::newRow("font size 0") << sheet(R"("font":{"size":0})") << -3;
    // Font size 0 is malformed (-3) while 1000 is past a limit (-4).
    QTest::newRow("font size 1000") << sheet(R"("cells":[{"c":0,"r":0,"font":{"size":1000}}])") << -4;

    // The JSON itself, as QJsonDocument refuses it.
    const QByteArray ok = sheet(R"("cells":[{"c":0,"r":0,"text":"x"}])");
    // Every row below is input that QJsonDocument itself refuses.
    QTest::newRow("garbage after the document") << ok + " x" << -3;
    QTest::newRow("a NUL after the document") << ok + QByteArray(1, '\0') << -3;
    QTest::newRow("two documents") << ok + ok << -3;
    QTest::newRow("truncated in a string") << ok.left(ok.indexOf("\"x\"") + 2) << -3;
    QTest::newRow("trailing comma") << sheet(R"("cells":[{"c":0,"r":0},])") << -3;
    QTest::newRow("missing colon") << sheet(R"("cells":[{"c" 0,"r":0}])") << -3;
    QTest::newRow("unquoted key") << sheet(R"(lastCol:1)") << -3;
    QTest::newRow("single quotes") << sheet(R"('lastCol':1)") << -3;
    QTest::newRow("leading zero") << sheet(R"("lastCol":01)") << -3;
    QTest::newRow("plus sign") << sheet(R"("lastCol":+1)") << -3;
    QTest::newRow("exponent without digits") << sheet(R"("lastCol":1e)") << -3;
    QTest::newRow("tru") << sheet(R"("cells":[{"c":0,"r":0,"lock":tru}])") << -3;
    QTest::newRow("1e-400 underflows") << sheet(R"("lastCol":1e-400)") << -3;
    QTest::newRow("huge whole number") << sheet(R"("lastRow":123456789012345678901234567890)") << -4;
    QTest::newRow("1e300") << sheet(R"("lastCol":1e300)") << -4;
    QTest::newRow("nesting past the limit")
        << head + R"("x":)" + QByteArray(1024, '[') + QByteArray(1024, ']') + R"(,"sheets":[{}]})" << -3;
    QTest::newRow("short \\u escape") << sheet(R"("name":"\u12")") << -3;
    QTest::newRow("\\u escape with a non-hex digit") << sheet(R"("name":"\u12g4")") << -3;
    QTest::newRow("overlong UTF-8") << sheet("\"name\":\"\xc0\xaf\"") << -3;
    QTest::newRow("UTF-8 of a surrogate") << sheet("\"name\":\"\xed\xa0\x80\"") << -3;
    QTest::newRow("UTF-8 above U+10FFFF") << sheet("\"name\":\"\xf4\x90\x80\x80\"") << -3;
    QTest::newRow("UTF-8 cut by the quote") << sheet("\"name\":\"\xe4\xb8\"") << -3;
    QTest::newRow("invalid UTF-8 in a key") << sheet("\"\xc3\":1") << -3;
    // One byte order mark is accepted, as readsJsonAsQJsonDocument shows; two are refused.
    QTest::newRow("byte order mark twice") << "\xef\xbb\xbf\xef\xbb\xbf" + ok << -3;

    // Wrong types, duplicate keys (the last counts).
    QTest::newRow("format as a number") << QByteArray(R"({"format":1,"version":1,"sheets":[{}]})") << -3;
    QTest::newRow("sheets as an object") << head + R"("sheets":{}})" << -3;
    QTest::newRow("cells as an object") << sheet(R"("cells":{})") << -3;
    QTest::newRow("a cell as an array") << sheet(R"("cells":[[0,0]])") << -3;
    QTest::newRow("a merge of three") << sheet(R"("lastCol":5,"lastRow":5,"merges":[[0,0,1]])") << -3;
    QTest::newRow("margins as text") << sheet(R"("page":{"margins":["1","1","1","1"]})") << -3;
    QTest::newRow("texts of four") << head + R"("texts":{"171":["a","b","c","d"]},"sheets":[{}]})" << -3;
    // Where a key appears twice the later value counts, so the second lastCol and version decide.
    QTest::newRow("a later lastCol over the limit") << sheet(R"("lastCol":1,"lastCol":16384)") << -4;
    QTest::newRow("a later c outside") << sheet(R"("lastCol":1,"cells":[{"c":0,"r":0,"c":2}])") << -3;
    QTest::newRow("a later version")
        << QByteArray(R"({"format":"mirt-sheet","version":1,"version":2,"sheets":[{}]})") << -4;
    // The byte order mark makes the key differ from "c", so the cell lacks its column.
    QTest::newRow("a key with a byte order mark is another key")
        << sheet("\"cells\":[{\"\xef\xbb\xbf\x63\":0,\"r\":0}]") << -3;
    // 4,000,000 empty cell objects follow one cell in the first sheet, so the cell limit must
    // count past the first sheet.
    QTest::newRow("cells over the limit in the second sheet")
        << head + R"("sheets":[{"cells":[{"c":0,"r":0}]},{"cells":[)" + QByteArray("{},").repeated(3999999) +
               "{}]}]}"
        << -4;
}

// Texts, keys and numbers as QJsonDocument reads the same bytes: what it refuses is not a sheet file, and
// what it reads is what the sheet holds.
void tst_sheet::readsJsonAsQJsonDocument_data() {
    QTest::addColumn<QByteArray>("text");   // a JSON string as it stands in the file
    QTest::addColumn<QByteArray>("number"); // lastCol as it stands in the file
    QTest::addColumn<QByteArray>("member"); // more members of the cell
    const QByteArray x = "\"x\"";
    // The texts cover escapes, lone surrogates, control bytes, malformed UTF-8 and byte order
    // marks, plus the 10 to 12 character texts that shortAndLongTexts uses near the inline limit.
    for (const char* text : {R"("")",
                             R"("plain")",
                             R"("\"\\\/\b\f\n\r\t")",
                             R"("\u00e9\u00E9\u4e2d")",
                             R"("\ud83d\ude00")",
                             R"("\ud800 lone")",
                             R"("\udc00")",
                             R"("\u0000")",
                             R"("\x\q")",
                             "\"\\\xc3\"",
                             "\"a\x01\x1f\x7f\"",
                             "\"\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80\"",
                             "\"\xef\xbf\xbe\xef\xbf\xbf\"",
                             "\"\xef\xbb\xbfmark first\"",
                             "\"\xef\xbb\xbf\xef\xbb\xbftwice\"",
                             "\"mark \xef\xbb\xbfinside\"",
                             "\"\xef\xbb\xbf\\nwith an escape\"",
                             "\"0123456789\"",
                             "\"01234567890\"",
                             "\"012345678901\"",
                             "\"012345678\xf0\x9f\x98\x80\"",
                             "\"0123456789\xf0\x9f\x98\x80\"",
                             "\"\\u",
                             R"("\u123")",
                             "\"\xc0\x80\"",
                             "\"\xed\xbf\xbf\"",
                             "\"\xf5\x80\x80\x80\"",
                             "\"\x80\"",
                             "\"\xe0\x9f\xbf\"",
                             "\"\xf0\x8f\xbf\xbf\""})
        QTest::addRow("text %s", QByteArray(text).toPercentEncoding("\"\\").constData())
            << QByteArray(text) << QByteArray("3") << QByteArray();
    for (const char* number : {"0",        "-0",    "7",      "7.0",   "7.",    ".7e1",
                               "-.5",      "7e0",   "0.7E+1", "70e-1", "16383", "16383.0000000000001",
                               "16384",    "1e5",   "-1",     "-0.0",  "1.5",   "9007199254740993",
                               "1e-400",   "1e400", "-",      ".",     "0x7",   "07",
                               "Infinity", "NaN",   "7 ",     " 7"})
        QTest::addRow("lastCol %s", number) << x << QByteArray(number) << QByteArray();
    // The escaped key reads as "text" and comes after the first text, so the value QJsonDocument
    // keeps decides.
    QTest::newRow("escaped key") << x << QByteArray("3") << QByteArray(R"(,"t\u0065xt":"escaped")");
    QTest::newRow("key given twice") << x << QByteArray("3") << QByteArray(R"(,"text":"second")");
    QTest::newRow("unknown keys") << x << QByteArray("3")
                                  << QByteArray(R"(,"y":{"a":[1,{"b":null}]},"z":false)");
    // The root, sheets array, sheet, cells array and cell add five levels, so 1019 brackets reach
    // depth 1024 and 1020 go one past.
    QTest::newRow("nesting at the limit")
        << x << QByteArray("3") << R"(,"deep":)" + QByteArray(1019, '[') + QByteArray(1019, ']');
    QTest::newRow("nesting past the limit")
        << x << QByteArray("3") << R"(,"deep":)" + QByteArray(1020, '[') + QByteArray(1020, ']');
}

void tst_sheet::readsJsonAsQJsonDocument() {
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, number);
    QFETCH(QByteArray, member);
    // Spacing of every kind JSON allows, and a byte order mark first.
    const QByteArray bytes =
        "\xef\xbb\xbf \r\n{\"format\":\"mirt-sheet\",\"version\":1,\"sheets\":[{\"lastCol\":" + number +
        ",\t\"cells\":[ {\"c\" : 1,\"r\":0,\"text\":" + text + member + "} ]}]}\n";
    const QString path = m_dir.filePath("json.cll");
    QVERIFY(writeFile(path, bytes));
    // Starting from the rich document makes a refused open prove that it reset everything.
    SheetDocument doc = richDocument();
    const int code = doc.SheetOpenFile(path);

    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(bytes, &error);
    // What QJsonDocument refuses must give -3 and the empty document.
    if (error.error != QJsonParseError::NoError) {
        QCOMPARE(code, -3);
        verifyEmpty(doc);
        return;
    }
    const double lastCol = json[QLatin1String("sheets")][0][QLatin1String("lastCol")].toDouble();
    // "7.0" gives 1, "1.5" and "-1" -3, and "-0" is 0 and so -3. "9007199254740993" reads as
    // 9007199254740992, past MaxCol, so -4.
    const int expected = lastCol != std::floor(lastCol) || lastCol < 0 ? -3
                         : lastCol > SheetDocument::MaxCol             ? -4
                         : lastCol < 1                                 ? -3 // the cell at column 1 is outside
                                                                       : 1;
    QCOMPARE(code, expected);
    if (code != 1) return;
    QCOMPARE(doc.SheetColCount(), int(lastCol));
    QCOMPARE(doc.SheetGetText(1, 0),
             json[QLatin1String("sheets")][0][QLatin1String("cells")][0][QLatin1String("text")].toString());
}

// Short texts are kept inline and long ones apart: either kind reads back, copies apart from the original and
// survives a save, also where a character of two units meets the inline limit.
void tst_sheet::shortAndLongTexts() {
    // The emoji takes two UTF-16 units, so it can straddle the inline limit.
    const QString emoji = QStringLiteral("\U0001F600");
    const QStringList texts{QString(),
                            QStringLiteral("x"),
                            QStringLiteral("职工"),
                            QStringLiteral("0123456789"),
                            QStringLiteral("01234567890"),
                            QStringLiteral("012345678901"),
                            QStringLiteral("012345678") + emoji,
                            QStringLiteral("0123456789") + emoji,
                            QString(1000, QLatin1Char('y')),
                            QStringLiteral("\0a\0")};
    SheetDocument doc;
    // The last column index is texts.size() - 1, one column per text.
    doc.setSheetColCount(int(texts.size()) - 1);
    for (int c = 0; c < texts.size(); ++c)
        doc.SheetSetText(c, 0, texts[c]);
    // The copy is written in reverse order, so long texts replace short ones and the other way
    // round.
    SheetDocument copy = doc;
    for (int c = 0; c < texts.size(); ++c) {
        QCOMPARE(doc.SheetGetText(c, 0), texts[c]);
        copy.SheetSetText(c, 0, texts[texts.size() - 1 - c]); // long over short and short over long
    }
    for (int c = 0; c < texts.size(); ++c) {
        QCOMPARE(doc.SheetGetText(c, 0), texts[c]);
        QCOMPARE(copy.SheetGetText(c, 0), texts[texts.size() - 1 - c]);
        // cell(c, 0).text must agree with SheetGetText for either kind of text.
        QCOMPARE(doc.cell(c, 0).text, texts[c]);
    }
    const QString path = m_dir.filePath("texts.cll");
    QCOMPARE(copy.SheetSaveFile(path), 1);
    SheetDocument back;
    QCOMPARE(back.SheetOpenFile(path), 1);
    QCOMPARE(dump(back), dump(copy));
}

void tst_sheet::openFailures() {
    QFETCH(QByteArray, content);
    QFETCH(int, code);
    const QString path = m_dir.filePath("bad.cll");
    QVERIFY(writeFile(path, content));
    // Starting from the rich document checks that a refused open resets it fully.
    SheetDocument doc = richDocument();
    QCOMPARE(doc.SheetOpenFile(path), code);
    verifyEmpty(doc);
}

void tst_sheet::hostileFiles() {
    struct Case {
        const char* name;
        std::function<QString()> make;
        int code;
    };
    const QString base = m_dir.filePath("hostile");
    // Every case writes to the same path, overwriting the previous one.
    auto file = [&](const QByteArray& bytes) {
        writeFile(base, bytes);
        return base;
    };
    const std::vector<Case> cases{
        {"missing", [&] { return m_dir.filePath("no/such.cll"); }, -1},
        {"empty path", [] { return QString(); }, -1},
        {"a folder", [&] { return m_dir.path(); }, -2},
        {"a device", [] { return QStringLiteral("/dev/zero"); }, -2},
        {"a FIFO",
         [&] {
             const QString fifo = m_dir.filePath("fifo.cll");
             ::mkfifo(QFile::encodeName(fifo).constData(), 0600);
             return fifo;
         },
         -2},
        {"100,000 nested brackets", [&] { return file(QByteArray(100000, '[') + QByteArray(100000, ']')); },
         -3},
        {"100,000 nested objects in a cell",
         [&] {
             QByteArray deep;
             for (int i = 0; i < 100000; ++i)
                 deep += "{\"a\":";
             return file(R"({"format":"mirt-sheet","version":1,"x":)" + deep + "1" + QByteArray(100000, '}') +
                         R"(,"sheets":[{}]})");
         },
         -3},
        {"sparse 300 MB file",
         [&] {
             QFile f(base);
             f.open(QIODevice::WriteOnly | QIODevice::Truncate);
             // resize extends the file without writing data, giving a 300 MB file that is expected
             // to exceed a size limit.
             f.resize(300ll << 20);
             return base;
         },
         -4},
        {"cells over the limit",
         [&] {
             // Counted before any cell is built.
             QByteArray cells = "[";
             // One more empty object than MaxCells.
             cells += QByteArray("{},").repeated(SheetDocument::MaxCells);
             cells += "{}]";
             return file(R"({"format":"mirt-sheet","version":1,"sheets":[{"cells":)" + cells + "}]}");
         },
         -4},
    };
    for (const Case& c : cases) {
        // A fresh rich document for each case, so every refusal must reset it.
        SheetDocument doc = richDocument();
        const QString path = c.make();
        QVERIFY2(doc.SheetOpenFile(path) == c.code, c.name);
        verifyEmpty(doc);
    }
}

void tst_sheet::failedSaveKeepsOldFile() {
    const QString path = m_dir.filePath("keep.cll");
    SheetDocument small;
    small.SheetSetText(0, 0, "old");
    QCOMPARE(small.SheetSaveFile(path), 1);
    const QByteArray old = readAll(path);

    // A missing folder and a folder path both give -1 on save.
    QCOMPARE(small.SheetSaveFile(m_dir.filePath("no/such/folder.cll")), -1);
    QCOMPARE(small.SheetSaveFile(m_dir.path()), -1);

    // A write that fails part way (the file size limit here, a full disk elsewhere) keeps the old file.
    const SheetDocument big = richDocument();
    struct rlimit saved;
    ::getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit tight = saved;
    // The size limit is 100 bytes above the old file, below what the rich document needs, so the
    // write fails part way.
    tight.rlim_cur = rlim_t(old.size() + 100);
    // Exceeding RLIMIT_FSIZE raises SIGXFSZ, which terminates the process by default; ignored, the
    // write fails instead.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &tight);
    const int code = big.SheetSaveFile(path);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    QCOMPARE(code, -2);
    QCOMPARE(readAll(path), old);
    // No other file starting with "keep.cll", hidden ones included, may remain beside the kept
    // one.
    QCOMPARE(QDir(m_dir.path()).entryList({"keep.cll*"}, QDir::Files | QDir::Hidden),
             QStringList{"keep.cll"});
}

// Mutated and truncated copies of a valid file: every open gives 1 or a refusal code, a refusal leaves the
// empty document, and whatever opens saves to a file that opens again.
void tst_sheet::fuzzedFiles() {
    // In memory where there is a memory file system: every save syncs to disk.
    QTemporaryDir shm(QStringLiteral("/dev/shm/tst_sheet-XXXXXX"));
    // Falls back to the test's own directory where no memory file system exists.
    const QTemporaryDir& dir = shm.isValid() ? shm : m_dir;
    const QString validPath = dir.filePath("valid.cll");
    QCOMPARE(richDocument().SheetSaveFile(validPath), 1);
    const QByteArray valid = readAll(validPath);
    // JSON punctuation and values at the edges of the number and string rules, inserted whole so
    // mutations often stay near valid JSON.
    const QByteArray tokens[] = {
        "{",           "}",    "[",    "]",     ",",     ":",           "\"",          "-1",   "0",   "1e400",
        "99999999999", "null", "true", "\"c\"", "\"r\"", "\"lastRow\"", "\"\\u0000\"", "\xff", "1.5", "-0"};
    // A fixed seed makes every run mutate the same way, so the iteration number in the messages
    // identifies a failing input.
    QRandomGenerator rng(20261214);
    const QString path = dir.filePath("fuzz.cll");
    const QString resaved = dir.filePath("fuzz-resaved.cll");
    int opened = 0;
    for (int i = 0; i < 4000; ++i) {
        QByteArray bytes = valid;
        const int edits = 1 + int(rng.bounded(4));
        for (int e = 0; e < edits; ++e) {
            // at ranges over 0..size, so an insert may append at the end.
            const int at = int(rng.bounded(quint32(bytes.size() + 1)));
            switch (rng.bounded(4)) {
            case 0:
                bytes.truncate(at);
                break;
            case 1:
                // A byte is changed only if at is inside the array.
                if (at < bytes.size()) bytes[at] = char(rng.bounded(256));
                break;
            case 2:
                bytes.insert(at, tokens[rng.bounded(int(std::size(tokens)))]);
                break;
            default:
                // Removes up to 19 bytes from at on.
                bytes.remove(at, int(rng.bounded(20)));
            }
        }
        QVERIFY(writeFile(path, bytes));
        SheetDocument doc;
        const int code = doc.SheetOpenFile(path);
        // What QJsonDocument refuses is not a sheet file.
        QJsonParseError error;
        QJsonDocument::fromJson(bytes, &error);
        QVERIFY2(error.error == QJsonParseError::NoError || code == -3, qPrintable(QString::number(i)));
        if (code == 1) {
            ++opened;
            // Compared through the file: a mutated size may make a sheet too large to walk cell by cell.
            QCOMPARE(doc.SheetSaveFile(resaved), 1);
            SheetDocument again;
            QVERIFY2(again.SheetOpenFile(resaved) == 1, qPrintable(QString::number(i)));
            QCOMPARE(again.SheetSaveFile(path), 1);
            // The reopened document saves to the same bytes, so whatever opened survives its own
            // file unchanged.
            QCOMPARE(readAll(path), readAll(resaved));
        } else {
            QVERIFY2(code == -3 || code == -4, qPrintable(QString::number(code)));
            verifyEmpty(doc);
        }
    }
    QVERIFY(opened > 0); // the mutations also reach files that still open
}

// Runs the slots under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(tst_sheet)
#include "tst_sheet.moc"
