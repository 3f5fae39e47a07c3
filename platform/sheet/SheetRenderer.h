#pragma once
// The one painter of a sheet: screen, preview, print and PDF all go through it, so what is shown is what
// prints. It works in sheet units (1/96 inch); the caller scales the painter to its device.
#include "platform_export.h"
#include "sheet/SheetDocument.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPageLayout>
#include <QRect>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <vector>

class QPainter;
class QPagedPaintDevice;

namespace Platform {

// One printed page: a block of cells of one sheet and the scale it is drawn at.
struct PLATFORM_EXPORT SheetPrintPage {
    int sheet = 0;
    QRect cells;      // x, right(): first and last column; y, bottom(): first and last row
    double scale = 1; // below 1 when the sheet is fitted to the paper's width
    QRect titles;     // rows repeated above the cells (same columns); empty when none
    bool operator==(const SheetPrintPage&) const = default;
};

// Positions along one axis, from the default size and the own sizes alone: nothing is kept or computed per
// row or column, so a sheet declared a million rows long costs what its own sizes cost.
class PLATFORM_EXPORT SheetAxis {
public:
    SheetAxis() = default;
    SheetAxis(int last, int size, const QMap<int, int>& own);
    int last() const { return m_last; }
    double pos(int i) const; // the start of i, clamped to 0..last + 1; pos(last + 1) is the full length
    double size(int i) const { return pos(i + 1) - pos(i); }
    int at(double x) const; // the last index starting at or before x (x >= 0), so hidden ones are skipped

private:
    int m_last = 0;
    int m_size = 0;
    std::vector<int> m_own;      // indexes with an own size, ascending
    std::vector<qint64> m_delta; // m_delta[k]: what the first k own sizes add to the default ones
};

class PLATFORM_EXPORT SheetRenderer {
public:
    // Lays out the current sheet of `doc`, which must outlive the renderer; a renderer is made anew after the
    // sizes, merges or structure change (texts and colours are read when painting).
    explicit SheetRenderer(const SheetDocument& doc);

    const SheetDocument& document() const { return *m_doc; }

    // Positions in sheet units; hidden rows and columns have no extent. colX(lastCol + 1) is the full width.
    double colX(int c) const { return m_cols.pos(c); }
    double rowY(int r) const { return m_rows.pos(r); }
    int colAt(double x) const; // the visible column under x; -1 left of the sheet, the last one beyond it
    int rowAt(double y) const;
    QRectF areaRect(const QRect& cells) const; // the rectangle of a block of cells
    QRect mergeAt(int c, int r) const;         // the merge covering the cell, else the cell (1x1)

    // The block that prints: from cell (0, 0) to the last row and column holding text, an edge or a
    // background (merges of such cells included). Empty when the sheet holds none.
    QRect usedRange() const;

    struct Options {
        bool gridLines = false; // light lines between cells (screen only)
    };
    // Paints a block of cells with its top-left corner at the painter's origin, in sheet units.
    void paint(QPainter& p, const QRect& cells, const Options& options) const;
    void paint(QPainter& p, const QRect& cells) const { paint(p, cells, Options()); }

    // Pages of this sheet for a printable area of `page` sheet units. Breaks fall between rows, inside a
    // merge only when the merge is taller than a page; a sheet wider than the page is scaled down when
    // `fitToWidth`, else split between columns (down first, then across). The page setup's repeated rows head
    // every page that starts below them.
    QList<SheetPrintPage> paginate(const QSizeF& page, bool fitToWidth, int sheet = 0) const;

    // The font a cell is drawn in, for a painter on a device of `dpiY` logical dots per inch.
    QFont fontFor(const SheetFont& font, double dpiY) const;

private:
    const SheetDocument* m_doc;
    SheetAxis m_cols;
    SheetAxis m_rows;
    std::vector<QRect> m_merges; // sorted by top row
    int m_maxMergeHeight = 0;
    mutable QHash<QString, QFont> m_fonts;
    mutable double m_fontDpi = 0;
};

// The page layout of a sheet's page setup.
PLATFORM_EXPORT QPageLayout sheetPageLayout(const SheetPage& page);
// The printable area of a page layout in sheet units.
PLATFORM_EXPORT QSizeF sheetPrintableSize(const QPageLayout& layout);
// Every page of the document: each sheet in order, each sheet starting a new page.
PLATFORM_EXPORT QList<SheetPrintPage> sheetPages(const SheetDocument& doc);
// Paints the document's pages on a printer, preview or PDF writer, each with its sheet's page layout.
// `wanted` (page numbers from 1) picks pages; none given prints all. A document without pages gives one blank
// page. Returns the number of pages painted, or -1 when the device cannot be painted on.
PLATFORM_EXPORT int paintSheetPages(const SheetDocument& doc, QPagedPaintDevice* device,
                                    const std::function<bool(int)>& wanted = {});

} // namespace Platform
