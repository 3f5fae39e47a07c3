#include "BuilderParts.h"

namespace MirtManage {

void fnCentreRow(Platform::SheetDocument& doc, int r, int c1, int c2) {
    for (int c = c1; c <= c2; ++c)
        doc.SheetSetAlign(c, r, Platform::SheetAlignCenterMiddle);
}

void fnBodyRow(Platform::SheetDocument& doc, int r, int lastRow, int c1, int c2) {
    if (r > lastRow) doc.SheetAppendRows(1);
    doc.SheetSetRowHeight(r, kBodyRowHeight);
    fnCentreRow(doc, r, c1, c2);
}

} // namespace MirtManage
