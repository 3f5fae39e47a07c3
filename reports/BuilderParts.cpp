/*
 * Builds rows and sheets for the report builders on a SheetDocument. fnBodyRow sizes and centres
 * one row of a template's table, appending a row when it lies past the template. fnCopySheet
 * appends a new sheet and copies into it the sizes, default font, cells, merges and page setup of
 * an existing one, then reselects the sheet that was current.
 */
#include "BuilderParts.h"

#include <QRect>

namespace MirtManage {

void fnCentreRow(Platform::SheetDocument& doc, int r, int c1, int c2) {
    for (int c = c1; c <= c2; ++c)
        doc.SheetSetAlign(c, r, Platform::SheetAlignCenterMiddle);
}

void fnBodyRow(Platform::SheetDocument& doc, int r, int lastRow, int c1, int c2) {
    // Each call with r past lastRow appends exactly one row, so rows past the template must be
    // visited in order, once each: with lastRow 10, rows 11 then 12 each append one.
    if (r > lastRow) doc.SheetAppendRows(1);
    doc.SheetSetRowHeight(r, kBodyRowHeight);
    fnCentreRow(doc, r, c1, c2);
}

int fnCopySheet(Platform::SheetDocument& doc, int from, const QString& name) {
    if (from < 0 || from >= doc.sheetCount()) return -1;
    const int current = doc.currentSheet();
    Platform::SheetDocument source = doc; // shared until the document changes
    source.SheetSelect(from);
    const int to = doc.appendSheet(name);
    if (to < 0) return -1;
    doc.SheetSelect(to);
    doc.setSheetColCount(source.SheetColCount());
    doc.setSheetRowCount(source.SheetRowCount());
    doc.setDefaultColWidth(source.defaultColWidth());
    doc.SheetSetDefaultRowHeight(source.defaultRowHeight());
    doc.setDefaultFont(source.defaultFont());
    // Only columns and rows with their own size are copied; the rest take the default width and
    // height set just above.
    const QMap<int, int> widths = source.ownColWidths(), heights = source.ownRowHeights();
    for (auto it = widths.cbegin(); it != widths.cend(); ++it)
        doc.SheetSetColWidth(it.key(), it.value());
    for (auto it = heights.cbegin(); it != heights.cend(); ++it)
        doc.SheetSetRowHeight(it.key(), it.value());
    source.forEachCell([&](int c, int r, const Platform::SheetCell& cell) { doc.setCell(c, r, cell); });
    for (const QRect& m : source.merges())
        doc.SheetMerge(m.left(), m.top(), m.right(), m.bottom());
    doc.setPageSetup(source.pageSetup());
    // Restores the caller's selection, so building a continuation page leaves the sheet being
    // filled current.
    doc.SheetSelect(current);
    return to;
}

} // namespace MirtManage
