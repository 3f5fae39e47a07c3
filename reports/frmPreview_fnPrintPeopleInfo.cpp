#include "frmPreview.h"

#include "DisplayGrid/DisplayGrid.h"
#include "data/Values.h"
#include "sheet/SheetView.h"

#include <QApplication>

namespace MirtManage {

bool frmPreview::fnPrintPeopleInfo(MirtDisplayGrid::DisplayGrid& grid, const QStringList& widths) {
    // Reading the cells' alignments moves the grid's current cell (and so its view): the list is left as the
    // operator had it.
    struct Busy {
        MirtDisplayGrid::DisplayGrid& grid;
        const MirtDisplayGrid::DisplayGrid::ViewPosition at;
        explicit Busy(MirtDisplayGrid::DisplayGrid& g) : grid(g), at(g.viewPosition()) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
        ~Busy() {
            grid.restoreViewPosition(at);
            QApplication::restoreOverrideCursor();
        }
    } busy(grid);

    if (!fnOpenTemplate(QStringLiteral("print.cll"))) return false;
    fnInitCell();
    Cell1->SheetSetSwitch(4, true);
    Cell1->SheetDeleteCols(1, Cell1->SheetColCount());
    Cell1->SheetDeleteRows(1, Cell1->SheetRowCount());

    // Grid column 0 holds the grid's row numbers and column 1 the record key; the shown fields start at 2.
    // Sheet column i takes grid column i + 1, so the sheet's last column lies past the grid and stays an
    // empty framed column.
    const int cols = grid.Cols();
    const int rows = grid.Rows();
    Cell1->setSheetColCount(cols);
    Cell1->setSheetRowCount(rows + 2);
    fnSetCompany();

    Cell1->SheetSetText(0, 1, QStringLiteral("人员信息查询打印"));
    Cell1->SheetSetAlign(0, 1, 36);
    Cell1->SheetMerge(0, 1, Cell1->SheetColCount() - 1, 1);

    Cell1->SheetSetColWidth(0, 50);
    Cell1->SheetSetDefaultRowHeight(26);
    Cell1->SheetSetText(0, 3, QStringLiteral("序号"));
    fnRepeatRows(3, 3);

    for (int i = 1; i <= cols; ++i) {
        if (i + 1 <= cols) Cell1->SheetSetText(i, 3, grid.getCellText(0, i + 1));
        Cell1->SheetSetAlign(i, 3, 36);
        if (i - 1 < widths.size()) {
            bool ok = false;
            const double twipsWidth = widths.at(i - 1).trimmed().toDouble(&ok);
            if (ok) Cell1->SheetSetColWidth(i, int(Platform::roundHalfEven(twipsWidth * 0.066667 + 30)));
        }
    }

    for (int r = 1; r < rows; ++r) {
        Cell1->SheetSetText(0, 3 + r, QString::number(r));
        Cell1->SheetSetAlign(0, 3 + r, 36);
        for (int i = 1; i + 1 <= cols; ++i) {
            Cell1->SheetSetText(i, 3 + r, grid.getCellText(r, i + 1));
            Cell1->SheetSetAlign(i, 3 + r, fnGetAlign(grid.GetCellAlligment(i + 1, r)));
        }
    }

    Cell1->SheetDrawBorders(0, 3, Cell1->SheetColCount(), Cell1->SheetRowCount(), 0, 1, 1);
    return true;
}

} // namespace MirtManage
