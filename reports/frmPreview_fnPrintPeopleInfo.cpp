#include "frmPreview.h"

#include "DisplayGrid/DisplayGrid.h"
#include "data/Values.h"
#include "sheet/SheetView.h"
#include "ui/WindowKit.h"

namespace MirtManage {

bool frmPreview::fnPrintPeopleInfo(MirtDisplayGrid::DisplayGrid& grid, const QStringList& widths) {
    const Platform::WaitCursor wait;
    // Reading the cells' alignments moves the grid's current cell (and so its view): the list is left as the
    // operator had it.
    struct KeepView {
        MirtDisplayGrid::DisplayGrid& grid;
        const MirtDisplayGrid::DisplayGrid::ViewPosition at;
        ~KeepView() { grid.restoreViewPosition(at); }
    } keep{grid, grid.viewPosition()};

    if (!fnOpenTemplate(QStringLiteral("print.cll"))) return false;
    Platform::SheetDocument& doc = Cell1->document();
    fnInitCell();
    doc.SheetSetSwitch(Platform::SheetDocument::SwitchGridLines, true);
    doc.SheetDeleteCols(1, doc.SheetColCount());
    doc.SheetDeleteRows(1, doc.SheetRowCount());

    // Grid column 0 holds the grid's row numbers and column 1 the record key; the shown fields start at 2.
    // Sheet column i takes grid column i + 1, so the sheet's last column lies past the grid and stays an
    // empty framed column.
    const int cols = grid.Cols();
    const int rows = grid.Rows();
    doc.setSheetColCount(cols);
    doc.setSheetRowCount(rows + 2);
    fnSetCompany();

    doc.SheetSetText(0, 1, QStringLiteral("人员信息查询打印"));
    doc.SheetSetAlign(0, 1, Platform::SheetAlignCenterMiddle);
    doc.SheetMerge(0, 1, doc.SheetColCount() - 1, 1);

    doc.SheetSetColWidth(0, 50);
    doc.SheetSetDefaultRowHeight(26);
    doc.SheetSetText(0, 3, QStringLiteral("序号"));
    fnRepeatRows(3, 3);

    for (int i = 1; i <= cols; ++i) {
        if (i + 1 <= cols) doc.SheetSetText(i, 3, grid.getCellText(0, i + 1));
        doc.SheetSetAlign(i, 3, Platform::SheetAlignCenterMiddle);
        if (i - 1 < widths.size()) {
            bool ok = false;
            const double twipsWidth = widths.at(i - 1).trimmed().toDouble(&ok);
            if (ok) doc.SheetSetColWidth(i, int(Platform::roundHalfEven(twipsWidth * 0.066667 + 30)));
        }
    }

    for (int r = 1; r < rows; ++r) {
        doc.SheetSetText(0, 3 + r, QString::number(r));
        doc.SheetSetAlign(0, 3 + r, Platform::SheetAlignCenterMiddle);
        for (int i = 1; i + 1 <= cols; ++i) {
            doc.SheetSetText(i, 3 + r, grid.getCellText(r, i + 1));
            doc.SheetSetAlign(i, 3 + r, fnGetAlign(grid.GetCellAlligment(i + 1, r)));
        }
    }

    doc.SheetDrawBorders(0, 3, doc.SheetColCount(), doc.SheetRowCount());
    return true;
}

} // namespace MirtManage
