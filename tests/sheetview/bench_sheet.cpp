// Speed of the sheet against plain Qt doing the same work, median of 5 runs taken in turns:
//  (a) a 5,000 x 20 sheet to PDF against drawing the same texts into the same rectangles with QPainter;
//  (b) opening and saving a 50,000 x 10 sheet file against QJsonDocument reading and writing the same bytes,
//      and the .xlsx export of that sheet;
//  (c) the view over that sheet;
//  (d) the used area and .xlsx export of a sheet declared as large as allowed that holds three cells;
//  (e) opening a file of 1,000,000 one-character cells: heap bytes per stored cell, the peak resident size
//      while opening, and the time against QJsonDocument parsing the same bytes.
// The last lines give the open and save ratios with their goals, the one of (e) last.
// With --sample <folder> it writes a small sample sheet as view.png, page.png (renderer), sample.pdf and
// sample.xlsx instead, to be looked at.
#include "sheet/SheetExport.h"
#include "sheet/SheetPrint.h"
#include "sheet/SheetRenderer.h"
#include "sheet/SheetView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>

using namespace Platform;

namespace {

// Builds a two-sheet sample for looking at. The first sheet has a merged title, a shaded heading
// row and six numbered rows. It also holds a two-line cell, a hidden row, a clipped long text and
// a framed block. The second sheet is small and holds one text. The first sheet is selected again
// at the end so that the view and the exports start on it.
void fillSample(SheetView& v) {
    // setSheetColCount takes the last column index, so 5 gives the six columns that the heading
    // row fills and the title merge spans.
    v.setSheetColCount(5);
    v.setSheetRowCount(9);
    v.SheetSetColWidth(0, 60);
    v.SheetSetColWidth(1, 120);
    v.SheetSetRowHeight(0, 40);
    v.SheetMerge(0, 0, 5, 0);
    v.SheetSetText(0, 0, QStringLiteral("职工花名册（示例）"));
    v.SheetSetAlign(0, 0, 4 + 32);
    v.setCellFont(0, 0, SheetFont{QString(), 16, true});
    const QStringList head{QStringLiteral("序号"), QStringLiteral("姓名"), QStringLiteral("部门"),
                           QStringLiteral("工资"), QStringLiteral("备注"), QStringLiteral("Note")};
    for (int c = 0; c < head.size(); ++c) {
        v.SheetSetText(c, 1, head[c]);
        v.SheetSetAlign(c, 1, 4);
        v.SheetSetCellColor(c, 1, Qt::black, QColor(0xdd, 0xe8, 0xf5));
    }
    const QStringList names{QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五（隐藏）"),
                            QStringLiteral("赵六"), QStringLiteral("钱七"), QStringLiteral("孙八")};
    for (int i = 0; i < names.size(); ++i) {
        const int r = 2 + i;
        v.SheetSetText(0, r, QString::number(i + 1));
        v.SheetSetAlign(0, r, 4);
        v.SheetSetText(1, r, names[i]);
        v.SheetSetText(2, r, i % 2 ? QStringLiteral("生产部") : QStringLiteral("办公室"));
        // Money-like texts with two decimals, e.g. i = 3 gives 2500 + 376.5 = "2876.50", aligned
        // by the following SetAlign.
        v.SheetSetText(3, r, QString::number(2500 + i * 125.5, 'f', 2));
        v.SheetSetAlign(3, r, 2);
    }
    // Row 3 is made taller so that the CRLF text placed in its cell at column 4 shows both lines.
    v.SheetSetRowHeight(3, 44);
    v.SheetSetText(4, 3, QStringLiteral("第一行\r\n第二行"));
    v.SheetSetRowHeight(4, 0); // hidden row
    v.SheetSetText(5, 5, QStringLiteral("a long text that is clipped at its cell"));
    v.SheetDrawBorders(0, 1, 5, 7, 0, 1, 1);
    v.SheetSetText(0, 9, QStringLiteral("制表：人事科"));
    v.appendSheet(QStringLiteral("第二页"));
    v.setSheetName(0, QStringLiteral("花名册"));
    // SheetSelect makes sheet 1 the target of the size and text calls that follow, until sheet 0
    // is selected again.
    v.SheetSelect(1);
    v.setSheetColCount(3);
    v.setSheetRowCount(3);
    v.SheetSetText(1, 1, QStringLiteral("第二张表"));
    v.SheetSelect(0);
    v.SheetSetSwitch(SheetDocument::SwitchGridLines, true);
}

// Writes the sample four ways into `folder`: a grab of the widget, the renderer's image of the
// used block, a PDF and an .xlsx file. It returns 0 only when both exports report 1.
int sample(const QString& folder) {
    QDir().mkpath(folder);
    SheetView v;
    fillSample(v);
    v.resize(700, 420);
    v.show();
    // Lets the shown view lay itself out and paint before grab() takes its picture.
    QApplication::processEvents();
    v.grab().save(folder + QStringLiteral("/view.png"));

    SheetRenderer r(v.document());
    const QRect used = r.usedRange();
    const QRectF area = r.areaRect(used);
    // One extra pixel each way keeps the frame lines on the far right and bottom edges of the area
    // inside the image.
    QImage image(area.size().toSize() + QSize(1, 1), QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    QPainter p(&image);
    r.paint(p, used);
    p.end();
    image.save(folder + QStringLiteral("/page.png"));
    const int pdf = v.SheetExportPdf(folder + QStringLiteral("/sample.pdf"));
    const int xls = v.SheetExportXls(folder + QStringLiteral("/sample.xlsx"));
    std::printf("pdf %d xlsx %d\n", pdf, xls);
    return pdf == 1 && xls == 1 ? 0 : 1;
}

// Takes the vector by value so that the sort leaves the caller's copy alone. For the 5 runs used
// here, index 2 is the middle value.
double median(std::vector<double> ms) {
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// nsecsElapsed / 1e6 keeps fractions of a millisecond, which the sub-millisecond (d) figures need.
double timeMs(const std::function<void()>& run) {
    QElapsedTimer t;
    t.start();
    run();
    return t.nsecsElapsed() / 1e6;
}

double medianMs(const std::function<void()>& run) {
    std::vector<double> ms;
    for (int i = 0; i < 5; ++i)
        ms.push_back(timeMs(run));
    return median(ms);
}

// Medians of 5 runs of each, taken in turns so that a busy machine weighs on both alike.
std::pair<double, double> medianPair(const std::function<void()>& ours, const std::function<void()>& plain) {
    // Runs alternate ours, plain, ours, plain and so on, rather than five of one followed by five
    // of the other.
    std::vector<double> a, b;
    for (int i = 0; i < 5; ++i) {
        a.push_back(timeMs(ours));
        b.push_back(timeMs(plain));
    }
    return {median(a), median(b)};
}

// Builds a rows x cols sheet with every cell filled. Odd columns hold a name-like text carrying
// the row number. Even columns hold r * 10.25 + c with two decimals, e.g. r = 3, c = 2 gives
// "32.75". With `title`, row 0 is one centred merged cell across all columns and the data starts
// at row 1.
SheetDocument bigSheet(int rows, int cols, bool title) {
    SheetDocument d;
    // The count setters take the last index, hence cols - 1 and rows - 1.
    d.setSheetColCount(cols - 1);
    d.setSheetRowCount(rows - 1);
    if (title) {
        d.SheetMerge(0, 0, cols - 1, 0);
        d.SheetSetText(0, 0, QStringLiteral("工资汇总表"));
        d.SheetSetAlign(0, 0, 4);
    }
    for (int r = title ? 1 : 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            d.SheetSetText(c, r,
                           c % 2 ? QStringLiteral("职工%1").arg(r) : QString::number(r * 10.25 + c, 'f', 2));
    // Frames exactly the data block, skipping the title row when there is one.
    d.SheetDrawBorders(0, title ? 1 : 0, cols - 1, rows - 1, 0, 1, 1);
    return d;
}

// The same texts into the same rectangles on the same pages, with QPainter alone.
void plainPdf(const SheetDocument& d, const QString& path) {
    // Uses the sheet's own page breaks and page layout and its renderer only for geometry, so both
    // PDFs hold the same pages. Only the drawing of the texts differs.
    const QList<SheetPrintPage> pages = sheetPages(d);
    SheetRenderer layout(d);
    QPdfWriter pdf(path);
    // At 1200 dpi the scale below is 1200 / 96 = 12.5 device units per sheet unit.
    pdf.setResolution(1200);
    pdf.setPageLayout(sheetPageLayout(d.pageSetup()));
    QPainter p(&pdf);
    // Every cell is drawn in the document's default font, sized for the writer's resolution.
    QFont font = layout.fontFor(d.defaultFont(), pdf.logicalDpiY());
    p.setFont(font);
    bool first = true;
    for (const SheetPrintPage& page : pages) {
        if (!first) pdf.newPage();
        first = false;
        p.save();
        // Sheet units are 96 per inch, so dividing the writer's dpi by 96 maps them to device
        // units.
        p.scale(pdf.logicalDpiX() / 96.0, pdf.logicalDpiY() / 96.0);
        // Shifts the page's first cell to the page origin, because colX and rowY are offsets from
        // the sheet's start.
        p.translate(-layout.colX(page.cells.left()), -layout.rowY(page.cells.top()));
        for (int r = page.cells.top(); r <= page.cells.bottom(); ++r)
            for (int c = page.cells.left(); c <= page.cells.right(); ++c) {
                const QString text = d.SheetGetText(c, r);
                // Empty cells are skipped. Each text is inset 2 units left and right and 1 unit
                // top and bottom inside its cell rectangle.
                if (!text.isEmpty())
                    p.drawText(layout.areaRect(QRect(c, r, 1, 1)).adjusted(2, 1, -2, -1),
                               Qt::AlignLeft | Qt::AlignVCenter, text);
            }
        p.restore();
    }
}

// Peak resident size of the process in bytes since the last resetPeak() (Linux; 0 elsewhere).
qint64 residentKb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    // A line such as "VmRSS:   51234 kB" yields the text after the field name. That text is
    // trimmed and its first word taken, 51234 here. The result is 0 when the field or the file is
    // missing.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    return 0;
}
qint64 peakBytes() {
    // The kernel reports kB, and shifting by 10 multiplies by 1024, e.g. 51234 kB gives 52463616
    // bytes.
    return residentKb("VmHWM:") << 10;
}
qint64 residentBytes() {
    return residentKb("VmRSS:") << 10;
}
void resetPeak() {
    // Hands freed heap back to the system first, so that the resident size measured next reflects
    // what is still held.
    malloc_trim(0);
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    // On Linux this clear_refs write resets the VmHWM peak that peakBytes reads. If the file
    // cannot be opened, the peak stays as it was.
    if (refs.open(QIODevice::WriteOnly)) refs.write("5");
}
qint64 heapBytes() {
    // In glibc's mallinfo2, uordblks counts bytes in allocated chunks and hblkhd counts bytes in
    // mmap-ed blocks. Their sum is the heap in use.
    const struct mallinfo2 m = mallinfo2();
    return qint64(m.uordblks + m.hblkhd);
}

// The file a save of `rows` x `cols` one-character cells writes, written directly so that making it costs
// little memory.
QByteArray oneCharFile(int rows, int cols) {
    // The header and sheet settings must match what SheetSaveFile writes, because oneCharCells
    // compares a resave of this file with it byte for byte.
    QByteArray out =
        "{\"format\":\"mirt-sheet\",\"version\":1,\n"
        "\"switches\":{\"15\":false,\"3\":true,\"4\":false,\"7\":false},\n"
        "\"numbers\":{\"153\":0},\n\"texts\":{\"171\":[\"\",\"\",\"\"]},\n\"sheets\":[\n"
        "{\"name\":\"Sheet1\",\"lastCol\":" +
        QByteArray::number(cols - 1) + ",\"lastRow\":" + QByteArray::number(rows - 1) +
        ",\"colWidth\":72,\"rowHeight\":24,\"font\":{\"bold\":false,\"family\":\"\",\"italic\":false,"
        "\"size\":10,\"underline\":false},\n\"colWidths\":{},\n\"rowHeights\":{},\n"
        "\"page\":{\"fitToWidth\":false,\"margins\":[10,10,10,10],\"orientation\":\"portrait\","
        "\"paper\":\"A4\"},\n\"merges\":[],\n\"cells\":[";
    // A cell record such as ",\n{"c":9,"r":99999,"text":"8"}" is 30 bytes, so 32 per cell avoids
    // growing the array while writing.
    out.reserve(qsizetype(rows) * cols * 32);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            // Only the first record, r = 0 and c = 0, has no leading comma.
            out += r || c ? ",\n{\"c\":" : "\n{\"c\":";
            out += QByteArray::number(c) + ",\"r\":" + QByteArray::number(r) + ",\"text\":\"";
            // One digit per cell, (r + c) % 10, e.g. r = 3 and c = 9 give "2".
            out += char('0' + (r + c) % 10);
            out += "\"}";
        }
    // Closes, in order, the cells array, the sheet object, the sheets array and the root object.
    return out + "]}\n]}\n";
}

// Median open time of the sheet and median QJsonDocument parse time of the same 1,000,000-cell
// file, in ms.
struct OneCharFigures {
    double open = 0, json = 0;
};

// (e): run first, while the process holds little else.
OneCharFigures oneCharCells(const QString& path) {
    // 100,000 x 10 gives the 1,000,000 cells the printout names.
    constexpr int Rows = 100000, Cols = 10;
    {
        // The scope closes the file, so that its size and the opens below see all the bytes.
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(oneCharFile(Rows, Cols));
    }
    const qint64 fileSize = QFile(path).size();
    // The heap is sampled before the peak reset and the open, so that `held` counts only what the
    // open document keeps.
    const qint64 heapBefore = heapBytes();
    resetPeak();
    const qint64 before = residentBytes();
    QElapsedTimer t;
    t.start();
    SheetDocument d;
    // This first open is timed once here and printed as "first open". The medians come later.
    const int result = d.SheetOpenFile(path);
    const double firstOpen = t.nsecsElapsed() / 1e6;
    const qint64 peak = peakBytes();
    // Measured while `d` is still alive, so the figure is the document's memory, not a transient
    // peak.
    const qint64 held = heapBytes() - heapBefore;
    int cells = 0;
    // Counts stored cells by visiting them. qMax(cells, 1) below avoids dividing by zero when none
    // were stored.
    d.forEachCell([&](int, int, const SheetCell&) { ++cells; });
    // Resets the peak again so that the QJsonDocument figure is not covered by the sheet's own
    // peak.
    resetPeak();
    const qint64 beforeJson = residentBytes();
    {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        // The parsed document lives only inside this scope and is freed before the save and the
        // medians.
        const QJsonDocument json = QJsonDocument::fromJson(f.readAll());
    }
    const qint64 peakJson = peakBytes();
    const QString saved = path + QStringLiteral(".saved");
    d.SheetSaveFile(saved);
    QFile a(path), b(saved);
    a.open(QIODevice::ReadOnly);
    b.open(QIODevice::ReadOnly);
    // Equality means the open and save keep every byte of the written file.
    const bool same = a.readAll() == b.readAll();
    std::printf("(e) %d one-character cells (%lld bytes): open %d, %d cells stored, saved again %s\n",
                Rows * Cols, qlonglong(fileSize), result, cells, same ? "byte for byte" : "DIFFERENTLY");
    std::printf("(e) heap held by the open document %.1f bytes per stored cell (%.1f MB)\n",
                double(held) / qMax(cells, 1), held / 1048576.0);
    std::printf("(e) peak while opening %.0f MB (%.0f MB above the %.0f MB before); QJsonDocument alone %.0f "
                "MB (%.0f MB above); first open %.0f ms\n",
                peak / 1048576.0, (peak - before) / 1048576.0, before / 1048576.0, peakJson / 1048576.0,
                (peakJson - beforeJson) / 1048576.0, firstOpen);
    // Releases the first document before the timed runs. Each timed open uses a fresh temporary
    // SheetDocument.
    d.clear();
    OneCharFigures f;
    std::tie(f.open, f.json) = medianPair([&] { SheetDocument().SheetOpenFile(path); },
                                          [&] {
                                              QFile in(path);
                                              in.open(QIODevice::ReadOnly);
                                              QJsonDocument::fromJson(in.readAll());
                                          });
    // The time to read the bytes alone is the floor that both the open and fromJson include.
    const double readOnly = medianMs([&] {
        QFile in(path);
        in.open(QIODevice::ReadOnly);
        in.readAll();
    });
    std::printf("(e) open %.0f ms vs fromJson %.0f ms, reading the bytes alone %.0f ms (medians)\n", f.open,
                f.json, readOnly);
    return f;
}

// Runs (e) first, then (a), (b), (d) and (c), and prints the ratios last. All files live in a
// temporary folder that is removed when `dir` goes out of scope.
int bench() {
    QTemporaryDir dir;
    // Run before anything else is built, so the resident and heap figures of (e) are not inflated
    // by other data.
    const OneCharFigures oneChar = oneCharCells(dir.filePath(QStringLiteral("e.cll")));
    const SheetDocument a = bigSheet(5000, 20, true);
    const QString pdfPath = dir.filePath(QStringLiteral("a.pdf")),
                  plainPath = dir.filePath(QStringLiteral("plain.pdf"));
    // Both sides write the same pages from the 5,000 x 20 sheet with the merged title. The page
    // count and both file sizes are printed alongside.
    const auto [sheetPdf, qtPdf] =
        medianPair([&] { sheetExportPdf(a, pdfPath); }, [&] { plainPdf(a, plainPath); });
    std::printf("(a) 5000x20 to PDF: sheet %.0f ms, plain QPainter %.0f ms, ratio %.2f (%lld pages, %lld / "
                "%lld bytes)\n",
                sheetPdf, qtPdf, sheetPdf / qtPdf, qlonglong(sheetPages(a).size()), QFile(pdfPath).size(),
                QFile(plainPath).size());

    const QString cll = dir.filePath(QStringLiteral("b.cll")), saved = dir.filePath(QStringLiteral("b2.cll"));
    const QString json = dir.filePath(QStringLiteral("b.json"));
    // The file is written by the sheet's own save, so the open and fromJson below read a real .cll
    // file.
    bigSheet(50000, 10, false).SheetSaveFile(cll);
    QFile in(cll);
    in.open(QIODevice::ReadOnly);
    // These bytes are used only for the size in the printout.
    const QByteArray bytes = in.readAll();
    SheetDocument b;
    // Kept outside the lambda so that the last parse is the document that the write side
    // serializes.
    QJsonDocument parsed;
    const auto [open, jsonRead] = medianPair([&] { b.SheetOpenFile(cll); },
                                             [&] {
                                                 QFile f(cll);
                                                 f.open(QIODevice::ReadOnly);
                                                 parsed = QJsonDocument::fromJson(f.readAll());
                                             });
    // `b` holds the opened file here, so the save writes the same sheet whose bytes were parsed.
    const auto [save, jsonWrite] = medianPair([&] { b.SheetSaveFile(saved); },
                                              [&] {
                                                  QFile f(json);
                                                  f.open(QIODevice::WriteOnly);
                                                  f.write(parsed.toJson());
                                              });
    // The export is timed alone, with no plain counterpart.
    const double xlsx = medianMs([&] { sheetExportXls(b, dir.filePath(QStringLiteral("b.xlsx"))); });
    std::printf("(b) 50000x10 file (%lld bytes): open %.0f ms vs fromJson %.0f ms; save %.0f ms vs "
                "toJson+write %.0f ms; "
                "xlsx export %.0f ms\n",
                qlonglong(bytes.size()), open, jsonRead, save, jsonWrite, xlsx);

    // (d) a sheet declared as large as allowed holding three cells: worked on over what it holds.
    SheetDocument huge;
    // MaxCol and MaxRow are passed as the last indices. The printout adds 1 to each to give the
    // sizes.
    huge.setSheetColCount(SheetDocument::MaxCol);
    huge.setSheetRowCount(SheetDocument::MaxRow);
    huge.SheetSetText(0, 0, QStringLiteral("标题"));
    huge.SheetDrawBorders(2, 1, 2, 1);
    huge.SheetSetCellColor(1, 3, Qt::black, Qt::yellow);
    QRect used;
    // `used` comes from the last run. Its size should be the 3 x 4 block of the few cells set, not
    // the declared size.
    const double usedMs = medianMs([&] { used = SheetRenderer(huge).usedRange(); });
    const double hugeXlsx =
        medianMs([&] { sheetExportXls(huge, dir.filePath(QStringLiteral("huge.xlsx"))); });
    std::printf("(d) declared %dx%d with 3 cells: used area %dx%d in %.2f ms, xlsx export %.1f ms\n",
                SheetDocument::MaxCol + 1, SheetDocument::MaxRow + 1, used.width(), used.height(), usedMs,
                hugeXlsx);

    // (c) the view over the 50,000-row sheet: first paint (layout included) and a jump to the last row.
    SheetView view;
    view.resize(1000, 700);
    view.show();
    QApplication::processEvents();
    view.SheetOpenFile(cll);
    // The viewport is rendered into an offscreen image of its own size, so each timing includes a
    // full paint.
    QImage frame(view.viewport()->size(), QImage::Format_RGB32);
    // Per the row-height comment, setting the height of row 0 forces a new layout on every run, so
    // each run measures layout plus paint rather than a cached frame.
    const double first = medianMs([&] {
        view.SheetSetRowHeight(0, 24); // a structure change: laid out anew
        view.viewport()->render(&frame);
    });
    // Each run jumps to the end and back with a paint after each move, so half the median is the
    // cost of one jump.
    const double jump = medianMs([&] {
                            view.setCurrentCell(0, view.SheetRowCount());
                            view.viewport()->render(&frame);
                            view.setCurrentCell(0, 0);
                            view.viewport()->render(&frame);
                        }) /
                        2;
    std::printf("(c) view of 50000 rows: layout and paint %.1f ms, jump to the end and paint %.1f ms\n",
                first, jump);
    // Ratios above 1 mean the sheet is slower than plain QJsonDocument. Each is printed next to
    // its goal.
    std::printf("ratio %.2f (goal 2.0): .cll open against QJsonDocument parsing the same bytes\n",
                open / jsonRead);
    std::printf("ratio %.2f (goal 1.5): .cll save against QJsonDocument writing the same document\n",
                save / jsonWrite);
    std::printf(".cll open of 1,000,000 one-character cells against QJsonDocument parsing the same bytes:\n");
    std::printf("ratio %.2f (goal 1.5)\n", oneChar.open / oneChar.json);
    return 0;
}

} // namespace

// Runs the sample writer when "--sample <folder>" is given and the benchmark otherwise. A
// QApplication is needed either way for widgets and fonts.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // indexOf gives -1 when the flag is absent. at > 0 also skips index 0, the program name.
    const int at = int(args.indexOf(QStringLiteral("--sample")));
    // at + 1 < size ensures that a folder argument follows the flag. A trailing flag with no
    // folder falls through to the benchmark.
    if (at > 0 && at + 1 < args.size()) return sample(args[at + 1]);
    return bench();
}
