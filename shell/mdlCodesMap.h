#pragma once
// Code number -> code name, one map per code type, read once so that lists translate codes without a
// query per row. Keys are the code number as decimal text.
#include <QHash>
#include <QString>

namespace MirtManage {

using CodesMap = QHash<QString, QString>;

extern CodesMap colMZ, colJG, colSF, colXL, colZZMM, colHYZK, colBM, colYGFS, colZC, colGZ, colCJZFZJG,
    colSGZFZJG, colRYZT, colCBZL, colBXGS;
extern CodesMap colXB, colRYLX, colJKCJ;

// The map of a code type; a type without a map (2, 15, above 17) gives an empty map.
const CodesMap& fnCodesMapOf(int codeType);

void fnSetCodesMap();
void fnClearCodesMap();

} // namespace MirtManage
