#pragma once
#include "platform_export.h"

#include <QColor>
#include <QList>
#include <QMap>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRect>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace Platform {

// A font as a sheet stores it. In a cell an empty family or a size of 0 takes the sheet's default.
struct PLATFORM_EXPORT SheetFont {
    QString family;
    double pointSize = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const SheetFont&) const = default;
};

// Bits of SheetCell::borders: the four edges of one cell, each a thin black line.
enum SheetEdge {
    SheetEdgeLeft = 1,
    SheetEdgeTop = 2,
    SheetEdgeRight = 4,
    SheetEdgeBottom = 8,
    SheetEdgeAll = 15
};

// Codes of SheetSetAlign: one horizontal and one vertical bit added together.
enum SheetAlignCode {
    SheetAlignLeft = 1,
    SheetAlignRight = 2,
    SheetAlignCenter = 4,
    SheetAlignTop = 8,
    SheetAlignBottom = 16,
    SheetAlignMiddle = 32,
    SheetAlignCenterMiddle = SheetAlignCenter | SheetAlignMiddle, // 36, the report tables' cells
};

struct PLATFORM_EXPORT SheetCell {
    QString text; // may hold CR, LF or CRLF: line breaks on output
    QString key;  // hidden, never shown or printed
    QColor textColor = QColor(0, 0, 0);
    QColor backColor; // invalid: no fill
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false;
    bool lock = false;
    std::optional<SheetFont> font; // none: the sheet's default font
    int borders = 0;               // SheetEdge bits
    bool operator==(const SheetCell&) const = default;
};

struct PLATFORM_EXPORT SheetPage {
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QPageSize::PageSizeId paper = QPageSize::A4;
    QMarginsF margins = QMarginsF(10, 10, 10, 10); // millimetres: left, top, right, bottom
    bool fitToWidth = false;                       // scale the used columns to the paper's width
    // Rows printed again at the top of every later page (a table's column headers); -1, -1 for none.
    int repeatFirstRow = -1;
    int repeatLastRow = -1;
    bool operator==(const SheetPage&) const = default;
};

class SheetDocumentData;

// A report sheet document: 1 to 64 sheets, one of them current; every cell operation addresses the
// current sheet. Cells are (column, row) from 0; the counts give the highest column and row, so a 1x1
// sheet has counts 0, 0. An address outside the current sheet does nothing; reading there gives "".
// Sizes are in 1/96 inch; 0 hides a row or column. Implicitly shared: copies are cheap.
class PLATFORM_EXPORT SheetDocument {
public:
    static constexpr int MaxSheets = 64;
    static constexpr int MaxCol = 16383;
    static constexpr int MaxRow = 1048575;
    static constexpr int MaxCells = 4000000;
    static constexpr int MaxSize = 65535;              // largest width or height; larger values are clipped
    static constexpr double MaxFontSize = 409;         // points
    static constexpr qint64 MaxFileSize = 256ll << 20; // bytes, checked before reading

    // Switch, number and text settings kept in document and file; they only steer the view.
    enum Setting {
        SwitchHeadings = 3,   // row and column headings on screen, default on
        SwitchGridLines = 4,  // light grid lines on screen, default off
        SwitchSheetTabs = 7,  // sheet tabs on screen, default off
        SwitchResizable = 15, // sizes dragged by mouse, default off
        NumberSetting = 153,  // default 0
        DocumentTexts = 171   // company and two texts: document properties on export
    };

    SheetDocument(); // one empty sheet "Sheet1", 1x1
    SheetDocument(const SheetDocument&);
    SheetDocument(SheetDocument&&) noexcept;
    SheetDocument& operator=(const SheetDocument&);
    SheetDocument& operator=(SheetDocument&&) noexcept;
    ~SheetDocument();

    void clear(); // back to the state of a new document

    // Files. Open: 1; -1 not found; -2 unreadable (permission, a folder, not a regular file); -3 not a sheet
    // file; -4 newer version or over the limits. A failed open leaves a new, empty document.
    // Save: 1; -1 cannot create; -2 writing failed (the old file is kept).
    int SheetOpenFile(const QString& path);
    int SheetSaveFile(const QString& path) const;
    // Why an open of `path` failed with `code`, in the clerk's words and naming the file: what the windows
    // put on the second line of their failure message. Worked out from the code and the file itself, so it
    // never carries an earlier failure's reason.
    static QString openFailure(const QString& path, int code);

    // Sheets.
    int sheetCount() const;
    int currentSheet() const;
    void SheetSelect(int index); // a wrong index is ignored
    QString sheetName(int index) const;
    void setSheetName(int index, const QString& name);
    int appendSheet(const QString& name); // the new index, or -1 at the limit; the current sheet stays

    // Cells of the current sheet.
    void SheetSetText(int c, int r, const QString& text);
    QString SheetGetText(int c, int r) const;
    void SheetSetCellKey(int c, int r, const QString& key);
    QString SheetGetCellKey(int c, int r) const;
    void SheetSetCellColor(int c, int r, const QColor& text, const QColor& back);
    void SheetSetCellLock(int c, int r, bool lock);
    // Code bits (SheetAlignCode): 1 left, 2 right, 4 centre; 8 top, 16 bottom, 32 middle. No vertical bit
    // means middle, no horizontal bit left.
    void SheetSetAlign(int c, int r, int code);
    static Qt::Alignment alignmentOfCode(int code);
    void setCellWrap(int c, int r, bool wrap);
    void setCellFont(int c, int r, const std::optional<SheetFont>& font);
    void setCellBorders(int c, int r, int edges); // SheetEdge bits
    void setCell(int c, int r, const SheetCell& cell);

    SheetCell cell(int c, int r) const;     // a default cell where none is stored or outside
    SheetFont cellFont(int c, int r) const; // resolved against the sheet's default font
    bool isLocked(int c, int r) const;
    // Every stored cell of the current sheet (one that differs from a default cell), row by row, each row by
    // column. Work over a sheet's content goes through this, never over its declared size.
    void forEachCell(const std::function<void(int c, int r, const SheetCell& cell)>& visit) const;

    // Merges: one cell over the rectangle, showing its top-left cell. A merge first removes every merge it
    // overlaps; 1x1 and inverted rectangles do nothing; the rectangle is clipped to the sheet.
    void SheetMerge(int c1, int r1, int c2, int r2);
    QList<QRect> merges() const; // x is the column, y the row
    QRect mergeAt(int c,
                  int r) const; // the merge covering the cell, else the cell itself (1x1); outside: null

    // Thin black edges on every outer and inner edge of the (clipped) rectangle; the last three arguments are
    // accepted for the callers' sake and do not change the drawing.
    void SheetDrawBorders(int c1, int r1, int c2, int r2, int a = 0, int b = 1, int d = 1);

    // Structure. New rows or columns take the last one's size, font, alignment and wrap.
    void SheetAppendRows(int n);
    void SheetAppendCols(int n);
    void SheetDeleteCols(int first, int n);
    void SheetDeleteRows(int first, int n);
    int SheetColCount() const;
    void setSheetColCount(int last); // appends or deletes at the end
    int SheetRowCount() const;
    void setSheetRowCount(int last);

    // Sizes.
    void SheetSetRowHeight(int r, int h);
    void SheetSetColWidth(int c, int w);
    void SheetSetDefaultRowHeight(int h); // every row: own heights are cleared
    int rowHeight(int r) const;           // own or default; 0 outside
    int colWidth(int c) const;
    int defaultRowHeight() const;
    int defaultColWidth() const;
    QMap<int, int> ownRowHeights() const; // the rows (columns) with a size of their own
    QMap<int, int> ownColWidths() const;
    void setDefaultColWidth(int w);

    SheetFont defaultFont() const;
    void setDefaultFont(const SheetFont& font);
    SheetPage pageSetup() const;
    void setPageSetup(const SheetPage& page);

    // Settings of the whole document; unknown ids are ignored (reads give false, 0, empty texts).
    void SheetSetSwitch(int id, bool on);
    bool SheetSwitch(int id) const;
    void SheetSetNumber(int id, int value);
    int SheetNumber(int id) const;
    void SheetSetTexts(int id, const QString& t1, const QString& t2, const QString& t3);
    QStringList SheetTexts(int id) const; // always three texts

private:
    QSharedDataPointer<SheetDocumentData> d;
};

} // namespace Platform
