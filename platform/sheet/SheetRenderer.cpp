/*
 * Lays out one sheet's columns and rows, paints blocks of its cells, cuts the used part of each
 * sheet into printed pages and paints those pages on a paged device. SheetAxis turns a default
 * size plus a few own sizes into positions through running sums, so any index maps to a coordinate
 * without per-row storage. The constructor builds both axes and a merge list sorted by top row;
 * mergeAt, paint and paginate search that list with a window as tall as the tallest merge.
 * paginate combines usedRange with bands to choose page breaks. Book copies the document once per
 * sheet and pages every sheet; paintSheetPages then scales sheet units to device dots and paints
 * those pages.
 */
#include "SheetRenderer.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QSet>
#include <algorithm>
#include <memory>

namespace Platform {

namespace {

// Orders merges by top row, then left column. A probe with left 0 and top t therefore lower-bounds
// to the first merge whose top is t or below.
bool mergeLess(const QRect& a, const QRect& b) {
    return a.top() < b.top() || (a.top() == b.top() && a.left() < b.left());
}

// A cell counts as used only through text, any border bit or a valid background; a font or
// alignment alone does not make it print.
bool isUsed(const SheetCell& c) {
    return !c.text.isEmpty() || c.borders != 0 || c.backColor.isValid();
}

// An installed font holding Chinese glyphs, for cells whose font is not installed.
QString cjkFamily() {
    // Chosen once, on the first call: the first Simplified Chinese family with "Sans" in its name,
    // else the first such family, else the system's general font. Fonts installed later are not
    // seen.
    static const QString family = [] {
        const QStringList zh = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
        for (const QString& f : zh)
            if (f.contains(QLatin1String("Sans"))) return f;
        return zh.isEmpty() ? QFontDatabase::systemFont(QFontDatabase::GeneralFont).family() : zh.first();
    }();
    return family;
}

bool installed(const QString& family) {
    // Built once on the first call; membership is an exact string match on the family name.
    static const QSet<QString> families = [] {
        const QStringList all = QFontDatabase::families();
        return QSet<QString>(all.begin(), all.end());
    }();
    return families.contains(family);
}

QString lineBreaksAsLf(const QString& text) {
    // Text without a CR is returned as it is. Otherwise CRLF pairs are replaced before lone CRs,
    // so a pair becomes one LF and not two: "a\r\nb\rc" becomes "a\nb\nc".
    if (!text.contains(QLatin1Char('\r'))) return text;
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

// Splits positions 0..last of `x` into bands no longer than `len`. `block[b]`, when not -1, is the start of a
// span that a break before b would cut; such a break moves back to the span's start unless that leaves the
// band empty. `after`, when not -1, is the last of the repeated rows: a band starting below them has `len`
// less `title`.
std::vector<std::pair<int, int>> bands(const SheetAxis& x, int last, double len,
                                       const std::vector<int>& block, int after = -1, double title = 0) {
    // Worked example: len 100, every row 30, last 9. The band from 0 takes rows 0..2 (90), and row
    // 3 would reach 120, so the break falls before 3. If rows 2..4 are merged, block[3] is 2, the
    // break moves back to 2 and the band is 0..1.
    std::vector<std::pair<int, int>> out;
    int start = 0;
    while (start <= last) {
        // Bands that start below the repeated rows get less room, because those rows are printed
        // above them.
        const double room = after >= 0 && start > after ? len - title : len;
        double acc = 0;
        int b = start;
        while (b <= last) {
            const double size = x.size(b);
            // Requiring acc > 0 means the first position is always taken, even when it is larger
            // than the band, so each band holds at least one position and the loop always
            // advances. Zero-size hidden positions never break a band. The 1e-6 absorbs rounding
            // in the double sums.
            if (acc > 0 && acc + size > room + 1e-6) break;
            acc += size;
            ++b;
        }
        // A break at last + 1 is the end of the sheet, so it is not checked. block[b] is always
        // below b, so the chase strictly decreases and ends. It stops at a span that starts at the
        // band's own start, because moving there would leave the band empty.
        if (b <= last)
            while (block[size_t(b)] > start)
                b = block[size_t(b)];
        out.emplace_back(start, b - 1);
        start = b;
    }
    return out;
}

} // namespace

// Example: default 20, own sizes {3: 50, 7: 0}. Then m_own is [3, 7] and m_delta is [0, 30, 10];
// each entry adds that index's own size less the default. QMap iterates its keys in ascending
// order, which keeps m_own sorted for the binary search in pos.
SheetAxis::SheetAxis(int last, int size, const QMap<int, int>& own) : m_last(last), m_size(size) {
    m_own.reserve(size_t(own.size()));
    m_delta.reserve(size_t(own.size()) + 1);
    m_delta.push_back(0);
    for (auto it = own.cbegin(); it != own.cend(); ++it) {
        m_own.push_back(it.key());
        m_delta.push_back(m_delta.back() + *it - size);
    }
}

double SheetAxis::pos(int i) const {
    i = qBound(0, i, m_last + 1);
    // Counts the own sizes at indexes below i; only those change where i starts.
    const size_t before = size_t(std::lower_bound(m_own.begin(), m_own.end(), i) - m_own.begin());
    // Continuing the example: pos(5) = 5*20 + 30 = 130 and pos(8) = 160 + 10 = 170. The product is
    // taken in qint64 so that a very long axis cannot overflow int.
    return double(qint64(i) * m_size + m_delta[before]);
}

int SheetAxis::at(double x) const {
    // Binary search for the largest index whose start is at or before x. A hidden index starts
    // where the next one does, so the search lands on the later, visible one. An x beyond the end
    // gives m_last.
    int lo = 0, hi = m_last; // pos(lo) <= x holds for x >= 0
    while (lo < hi) {
        // Rounding mid upward lets lo = mid make progress when hi is lo + 1.
        const int mid = lo + (hi - lo + 1) / 2;
        if (pos(mid) <= x)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

SheetRenderer::SheetRenderer(const SheetDocument& doc)
    : m_doc(&doc), m_cols(doc.SheetColCount(), doc.defaultColWidth(), doc.ownColWidths()),
      m_rows(doc.SheetRowCount(), doc.defaultRowHeight(), doc.ownRowHeights()) {
    const QList<QRect> merges = doc.merges();
    m_merges.assign(merges.begin(), merges.end());
    // Sorted so that lookups can lower-bound by top row. m_maxMergeHeight bounds how far above a
    // row a merge covering it can start.
    std::sort(m_merges.begin(), m_merges.end(), mergeLess);
    for (const QRect& m : m_merges)
        m_maxMergeHeight = qMax(m_maxMergeHeight, m.height());
}

int SheetRenderer::colAt(double x) const {
    return x < 0 ? -1 : m_cols.at(x);
}

int SheetRenderer::rowAt(double y) const {
    return y < 0 ? -1 : m_rows.at(y);
}

QRectF SheetRenderer::areaRect(const QRect& cells) const {
    // QRect's right and bottom are inclusive, hence the +1 to reach the far edges. Hidden rows and
    // columns add no extent.
    return QRectF(QPointF(colX(cells.left()), rowY(cells.top())),
                  QPointF(colX(cells.right() + 1), rowY(cells.bottom() + 1)));
}

QRect SheetRenderer::mergeAt(int c, int r) const {
    // A merge covering row r starts no higher than r - height + 1. The probe therefore skips every
    // merge that ends above r, and the loop stops at the first merge starting below r. Example:
    // tallest merge 3 rows, r = 10; the scan starts at the first merge with top 8.
    const QRect probe(0, r - m_maxMergeHeight + 1, 1, 1);
    for (auto it = std::lower_bound(m_merges.begin(), m_merges.end(), probe, mergeLess);
         it != m_merges.end() && it->top() <= r; ++it)
        if (it->contains(c, r)) return *it;
    return QRect(c, r, 1, 1);
}

QRect SheetRenderer::usedRange() const {
    int lastRow = -1, usedCol = 0;
    m_doc->forEachCell([&](int c, int r, const SheetCell& cell) {
        if (!isUsed(cell)) return;
        // Relies on forEachCell visiting rows in ascending order, so the last used row seen is the
        // largest.
        lastRow = r; // rows come in order
        usedCol = qMax(usedCol, c);
    });
    if (lastRow < 0) return QRect();
    QRect used(0, 0, usedCol + 1, lastRow + 1);
    // A merge reaching into the block prints whole (a title merged across the table).
    for (bool grown = true; grown;) {
        grown = false;
        for (const QRect& m : m_merges)
            if (m.intersects(used) && !used.contains(m)) {
                used = used.united(m);
                grown = true;
            }
    }
    return used;
}

QFont SheetRenderer::fontFor(const SheetFont& font, double dpiY) const {
    // The stored fonts carry sizes for one dpi, so a different dpi empties the cache.
    if (m_fontDpi != dpiY) {
        m_fonts.clear();
        m_fontDpi = dpiY;
    }
    const QString key = QStringLiteral("%1|%2|%3%4%5")
                            .arg(font.family)
                            .arg(font.pointSize)
                            .arg(font.bold)
                            .arg(font.italic)
                            .arg(font.underline);
    auto it = m_fonts.constFind(key);
    if (it != m_fonts.constEnd()) return *it;
    QFont f(!font.family.isEmpty() && installed(font.family) ? font.family : cjkFamily());
    // Point sizes are meant on paper; the painter works in 1/96 inch whatever the device.
    f.setPointSizeF(qMax(1.0, font.pointSize > 0 ? font.pointSize : 10.0) * 96.0 / dpiY);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    // Shaped Latin runs take the CJK fonts' alternate digit and ligature glyphs, which a PDF's character map
    // cannot name: the numbers would show but not extract or search. Unshaped runs use the mapped glyphs.
    f.setStyleStrategy(QFont::PreferNoShaping);
    m_fonts.insert(key, f);
    return f;
}

void SheetRenderer::paint(QPainter& p, const QRect& cellsIn, const Options& options) const {
    const int lastCol = m_cols.last();
    const int lastRow = m_rows.last();
    // The requested block is cut to the sheet; a block wholly outside it paints nothing.
    const QRect area = cellsIn.intersected(QRect(0, 0, lastCol + 1, lastRow + 1));
    if (area.isEmpty()) return;
    const SheetDocument& d = *m_doc;
    const SheetFont defaultFont = d.defaultFont();

    // The block with a ring of neighbours, whose edges touch the block's border.
    const QRect grid = area.adjusted(-1, -1, 1, 1).intersected(QRect(0, 0, lastCol + 1, lastRow + 1));
    const int gw = grid.width();
    std::vector<SheetCell> cells(size_t(gw) * size_t(grid.height()));
    std::vector<int> owner(cells.size(), -1);
    // Flat index of a grid cell; only valid for cells inside grid.
    auto at = [&](int c, int r) { return size_t(r - grid.top()) * size_t(gw) + size_t(c - grid.left()); };
    for (int r = grid.top(); r <= grid.bottom(); ++r)
        for (int c = grid.left(); c <= grid.right(); ++c)
            cells[at(c, r)] = d.cell(c, r);

    std::vector<QRect> merges;
    std::vector<SheetCell> anchors;
    // Same window search as mergeAt, applied to the whole grid. owner[k] is the index in merges of
    // the merge that covers grid cell k, or -1.
    const QRect probe(0, grid.top() - m_maxMergeHeight + 1, 1, 1);
    for (auto it = std::lower_bound(m_merges.begin(), m_merges.end(), probe, mergeLess);
         it != m_merges.end() && it->top() <= grid.bottom(); ++it) {
        const QRect part = it->intersected(grid);
        if (part.isEmpty()) continue;
        const SheetCell anchor = d.cell(it->left(), it->top());
        for (int r = part.top(); r <= part.bottom(); ++r)
            for (int c = part.left(); c <= part.right(); ++c) {
                owner[at(c, r)] = int(merges.size());
                cells[at(c, r)].borders |= anchor.borders; // a merge is one cell: its edges are the anchor's
            }
        merges.push_back(*it);
        anchors.push_back(anchor);
    }

    auto visible = [](const SheetAxis& x, int i) { return x.size(i) > 0; };
    // Visible rows and columns of the block, framed by the visible neighbour on each side or -1.
    auto sequence = [&](const SheetAxis& x, int first, int last, int lo, int hi) {
        std::vector<int> seq;
        seq.push_back(first > lo && visible(x, first - 1) ? first - 1 : -1);
        for (int i = first; i <= last; ++i)
            if (visible(x, i)) seq.push_back(i);
        seq.push_back(last < hi && visible(x, last + 1) ? last + 1 : -1);
        return seq;
    };
    const std::vector<int> rows = sequence(m_rows, area.top(), area.bottom(), grid.top(), grid.bottom());
    const std::vector<int> cols = sequence(m_cols, area.left(), area.right(), grid.left(), grid.right());

    p.save();
    // Moves the block's own top-left corner to the painter's origin.
    p.translate(-colX(area.left()), -rowY(area.top()));
    // Half a line beyond the block, so edges on its border are as thick as the others.
    p.setClipRect(areaRect(area).adjusted(-0.5, -0.5, 0.5, 0.5), Qt::IntersectClip);

    // Backgrounds.
    for (size_t i = 1; i + 1 < rows.size(); ++i)
        for (size_t j = 1; j + 1 < cols.size(); ++j) {
            const int r = rows[i], c = cols[j];
            const SheetCell& cell = cells[at(c, r)];
            if (owner[at(c, r)] < 0 && cell.backColor.isValid())
                p.fillRect(areaRect(QRect(c, r, 1, 1)), cell.backColor);
        }
    // A merge only beside the block lends its edges to the ring; it is painted on its own page.
    for (size_t m = 0; m < merges.size(); ++m)
        if (merges[m].intersects(area) && anchors[m].backColor.isValid())
            p.fillRect(areaRect(merges[m]), anchors[m].backColor);

    // Edges: each boundary segment once, held when either neighbour holds it; none inside a merge.
    QList<QLineF> edges, gridLines;
    // Joins a segment to the previous one when it starts where that one ended on the same
    // horizontal or vertical line. Cells along one boundary are visited in order, so a run of held
    // edges becomes one line.
    auto add = [](QList<QLineF>& list, const QLineF& line) {
        if (!list.isEmpty() && list.last().p2() == line.p1() &&
            (list.last().p1().y() == line.p2().y() || list.last().p1().x() == line.p2().x()))
            list.last().setP2(line.p2());
        else
            list.append(line);
    };
    for (size_t i = 0; i + 1 < rows.size(); ++i) {
        const int ra = rows[i], rb = rows[i + 1];
        if (ra < 0 && rb < 0) continue;
        // Hidden rows between ra and rb have zero height, so rowY(rb) equals rowY(ra + 1). When rb
        // is -1, the line is the bottom of ra, which is the block's last row.
        const double y = rb >= 0 ? rowY(rb) : rowY(ra + 1);
        for (size_t j = 1; j + 1 < cols.size(); ++j) {
            const int c = cols[j];
            const int oa = ra >= 0 ? owner[at(c, ra)] : -1;
            const int ob = rb >= 0 ? owner[at(c, rb)] : -1;
            // Both sides are in the same merge, so there is no edge inside it.
            if (oa >= 0 && oa == ob) continue;
            const bool held = (ra >= 0 && (cells[at(c, ra)].borders & SheetEdgeBottom)) ||
                              (rb >= 0 && (cells[at(c, rb)].borders & SheetEdgeTop));
            const QLineF line(colX(c), y, colX(c + 1), y);
            if (held)
                add(edges, line);
            else if (options.gridLines)
                add(gridLines, line);
        }
    }
    for (size_t j = 0; j + 1 < cols.size(); ++j) {
        const int ca = cols[j], cb = cols[j + 1];
        if (ca < 0 && cb < 0) continue;
        // Mirrors the row pass: vertical boundaries between consecutive visible columns, with the
        // same merge and neighbour rules.
        const double x = cb >= 0 ? colX(cb) : colX(ca + 1);
        for (size_t i = 1; i + 1 < rows.size(); ++i) {
            const int r = rows[i];
            const int oa = ca >= 0 ? owner[at(ca, r)] : -1;
            const int ob = cb >= 0 ? owner[at(cb, r)] : -1;
            if (oa >= 0 && oa == ob) continue;
            const bool held = (ca >= 0 && (cells[at(ca, r)].borders & SheetEdgeRight)) ||
                              (cb >= 0 && (cells[at(cb, r)].borders & SheetEdgeLeft));
            const QLineF line(x, rowY(r), x, rowY(r + 1));
            if (held)
                add(edges, line);
            else if (options.gridLines)
                add(gridLines, line);
        }
    }

    // Texts, each clipped to its cell or merge; keys never show.
    const double dpiY = p.device() ? p.device()->logicalDpiY() : 96.0;
    // `shown`, when given, is the part of the text's rectangle this block shows: a text wholly outside it is
    // left to the page that shows it, since a clipped text still sits in a PDF's text layer.
    auto drawText = [&](const SheetCell& cell, const QRectF& rect, const QRectF* shown = nullptr) {
        if (cell.text.isEmpty()) return;
        // Missing fonts, families or sizes fall back to the document's default font field by
        // field.
        SheetFont f = cell.font.value_or(defaultFont);
        if (f.family.isEmpty()) f.family = defaultFont.family;
        if (!(f.pointSize > 0)) f.pointSize = defaultFont.pointSize;
        p.setFont(fontFor(f, dpiY));
        p.setPen(cell.textColor.isValid() ? cell.textColor : QColor(Qt::black));
        // Only the alignment bits are kept. Without a vertical flag the text is centred
        // vertically; without a horizontal one, Qt aligns it left.
        int flags = int(cell.alignment & (Qt::AlignHorizontal_Mask | Qt::AlignVertical_Mask));
        if (!(flags & Qt::AlignVertical_Mask)) flags |= Qt::AlignVCenter;
        if (cell.wrap) flags |= Qt::TextWordWrap;
        // Keeps text 2 units off the side edges and 1 off the top and bottom.
        const QRectF box = rect.adjusted(2, 1, -2, -1);
        const QString text = lineBreaksAsLf(cell.text);
        if (shown && !p.boundingRect(box, flags, text).intersects(*shown)) return;
        p.drawText(box, flags, text);
    };

    if (!gridLines.isEmpty()) {
        // A zero-width pen is cosmetic, one device pixel at any scale. Grid lines are drawn before
        // texts, and edges after them, so borders lie over everything.
        p.setPen(QPen(QColor(0xd4, 0xd4, 0xd4), 0));
        p.drawLines(gridLines);
    }
    for (size_t i = 1; i + 1 < rows.size(); ++i)
        for (size_t j = 1; j + 1 < cols.size(); ++j) {
            const int r = rows[i], c = cols[j];
            if (owner[at(c, r)] < 0) drawText(cells[at(c, r)], areaRect(QRect(c, r, 1, 1)));
        }
    const QRectF block = areaRect(area);
    for (size_t m = 0; m < merges.size(); ++m) {
        const QRectF rect = areaRect(merges[m]);
        // A merge whose rows or columns are all hidden has no area and is skipped.
        if (merges[m].intersects(area) && rect.width() > 0 && rect.height() > 0) {
            p.save();
            p.setClipRect(rect, Qt::IntersectClip);
            const QRectF shown = rect.intersected(block);
            // A merge wholly inside the block has no other page that shows it, so its text is
            // always drawn.
            drawText(anchors[m], rect, area.contains(merges[m]) ? nullptr : &shown);
            p.restore();
        }
    }
    if (!edges.isEmpty()) {
        // Square caps fill the corners where horizontal and vertical edges meet.
        p.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::SquareCap));
        p.drawLines(edges);
    }
    p.restore();
}

QList<SheetPrintPage> SheetRenderer::paginate(const QSizeF& page, bool fitToWidth, int sheet) const {
    QList<SheetPrintPage> out;
    const QRect used = usedRange();
    if (used.isEmpty() || page.width() <= 0 || page.height() <= 0) return out;
    const int lastC = used.right(), lastR = used.bottom();
    const double width = colX(lastC + 1);
    // Example: content 1200 wide on a page 800 wide with fitToWidth gives scale 2/3. pw becomes
    // 1200 in sheet units, and all columns form one band.
    const double scale = fitToWidth && width > page.width() ? page.width() / width : 1.0;
    const double pw = page.width() / scale, ph = page.height() / scale;

    // Merges that fit on a page are not cut; taller (wider) ones are.
    std::vector<int> rowBlock(size_t(lastR) + 2, -1), colBlock(size_t(lastC) + 2, -1);
    for (const QRect& m : m_merges) {
        if (m.top() <= lastR && rowY(m.bottom() + 1) - rowY(m.top()) <= ph)
            for (int b = m.top() + 1; b <= qMin(m.bottom(), lastR + 1); ++b)
                rowBlock[size_t(b)] = rowBlock[size_t(b)] < 0 ? m.top() : qMin(rowBlock[size_t(b)], m.top());
        if (m.left() <= lastC && colX(m.right() + 1) - colX(m.left()) <= pw)
            for (int b = m.left() + 1; b <= qMin(m.right(), lastC + 1); ++b)
                colBlock[size_t(b)] =
                    colBlock[size_t(b)] < 0 ? m.left() : qMin(colBlock[size_t(b)], m.left());
    }
    const auto colBands =
        scale < 1.0 ? std::vector<std::pair<int, int>>{{0, lastC}} : bands(m_cols, lastC, pw, colBlock);
    // Repeated rows take their height from every later page; rows taller than half a page are not repeated.
    const SheetPage setup = m_doc->pageSetup();
    // A negative first row, an empty range or rows taller than half a page turn repetition off;
    // every later check then sees titleLast as -1.
    int titleFirst = setup.repeatFirstRow, titleLast = qMin(setup.repeatLastRow, lastR);
    const double titleHeight =
        titleFirst >= 0 && titleFirst <= titleLast ? rowY(titleLast + 1) - rowY(titleFirst) : 0;
    if (titleHeight <= 0 || titleHeight > ph / 2) titleFirst = titleLast = -1;
    const auto rowBands = bands(m_rows, lastR, ph, rowBlock, titleLast, titleHeight);
    // Column bands are the outer loop, so pages run down the sheet first, then across.
    for (const auto& cb : colBands)
        for (const auto& rb : rowBands) {
            const QRect titles = titleLast >= 0 && rb.first > titleLast
                                     ? QRect(QPoint(cb.first, titleFirst), QPoint(cb.second, titleLast))
                                     : QRect();
            out.append(
                {sheet, QRect(QPoint(cb.first, rb.first), QPoint(cb.second, rb.second)), scale, titles});
        }
    return out;
}

QPageLayout sheetPageLayout(const SheetPage& page) {
    // Margins are read in millimetres.
    return QPageLayout(QPageSize(page.paper), page.orientation, page.margins, QPageLayout::Millimeter);
}

QSizeF sheetPrintableSize(const QPageLayout& layout) {
    // Inches times 96 give sheet units. A4 with 10 mm margins has a printable width of 190 mm:
    // 7.48 in, or about 718 units.
    return layout.paintRect(QPageLayout::Inch).size() * 96.0;
}

namespace {

// Every sheet of a document laid out once, for paging and painting.
struct Book {
    std::vector<SheetDocument> sheets; // copies (shared data), each with its sheet current
    std::vector<std::unique_ptr<SheetRenderer>> renderers;
    QList<SheetPrintPage> pages;

    explicit Book(const SheetDocument& doc) {
        // All copies are made before any renderer is built. Each renderer keeps a pointer into
        // this vector, so the vector must not grow afterwards.
        sheets.resize(size_t(doc.sheetCount()), doc);
        for (int i = 0; i < doc.sheetCount(); ++i) {
            sheets[size_t(i)].SheetSelect(i);
            renderers.push_back(std::make_unique<SheetRenderer>(sheets[size_t(i)]));
            const SheetPage setup = sheets[size_t(i)].pageSetup();
            pages +=
                renderers.back()->paginate(sheetPrintableSize(sheetPageLayout(setup)), setup.fitToWidth, i);
        }
    }
};

} // namespace

QList<SheetPrintPage> sheetPages(const SheetDocument& doc) {
    // Builds every sheet's layout to collect the page list.
    return Book(doc).pages;
}

int paintSheetPages(const SheetDocument& doc, QPagedPaintDevice* device,
                    const std::function<bool(int)>& wanted) {
    const Book book(doc);
    QPainter p;
    // With no pages, one empty page is produced in the current sheet's layout: 1 on success, -1 if
    // the device fails.
    if (book.pages.isEmpty()) {
        device->setPageLayout(sheetPageLayout(doc.pageSetup()));
        return p.begin(device) && p.end() ? 1 : -1;
    }
    int painted = 0;
    for (int n = 0; n < book.pages.size(); ++n) {
        // Page numbers count across all sheets, from 1. If wanted rejects every page, the painter
        // never begins and 0 is returned.
        if (wanted && !wanted(n + 1)) continue;
        const SheetPrintPage& page = book.pages[n];
        const QPageLayout layout = sheetPageLayout(book.sheets[size_t(page.sheet)].pageSetup());
        // The first painted page sets its layout before begin. Later pages change the layout only
        // when it differs, then start a new page.
        if (!p.isActive()) {
            device->setPageLayout(layout);
            if (!p.begin(device)) return -1;
        } else {
            if (!(device->pageLayout() == layout)) device->setPageLayout(layout);
            if (!device->newPage()) return -1;
        }
        p.save();
        // Converts sheet units (1/96 inch) to device dots and applies the fit-to-width scale.
        p.scale(device->logicalDpiX() / 96.0 * page.scale, device->logicalDpiY() / 96.0 * page.scale);
        const SheetRenderer& renderer = *book.renderers[size_t(page.sheet)];
        if (!page.titles.isEmpty()) {
            renderer.paint(p, page.titles);
            // The repeated rows sit at the top; the page's own cells are shifted down by their
            // height.
            p.translate(0, renderer.areaRect(page.titles).height());
        }
        renderer.paint(p, page.cells);
        p.restore();
        ++painted;
    }
    if (p.isActive() && !p.end()) return -1;
    return painted;
}

} // namespace Platform
