#pragma once
// Parts the report builders (frmPreview_fn*.cpp) share.
#include "sheet/SheetDocument.h"

namespace MirtManage {

// Height of a body row of the report templates' tables, in 1/96 inch.
constexpr int kBodyRowHeight = 22;

// Centres the cells of columns c1..c2 of row r both ways.
void fnCentreRow(Platform::SheetDocument& doc, int r, int c1, int c2);

// Row r of a template's table: appended when it lies past the template's rows (`lastRow` the last of them),
// kBodyRowHeight high, columns c1..c2 centred.
void fnBodyRow(Platform::SheetDocument& doc, int r, int lastRow, int c1, int c2);

// Appends a copy of sheet `from` (a continuation page the template draws once) named `name`: sizes, fonts,
// cells, merges and page setup. The new sheet's index, or -1 when the document holds no more sheets. The
// current sheet stays.
int fnCopySheet(Platform::SheetDocument& doc, int from, const QString& name);

} // namespace MirtManage
