#pragma once
// Code number -> code name, one map per code type, read once so that lists translate codes without a
// query per row. Keys are the code number as decimal text.
#include <QHash>
#include <QString>
#include <QVariant>

namespace MirtManage {

using CodesMap = QHash<QString, QString>;

extern CodesMap colMZ, colJG, colSF, colXL, colZZMM, colHYZK, colBM, colYGFS, colZC, colGZ, colCJZFZJG,
    colSGZFZJG, colRYZT, colCBZL, colBXGS;
extern CodesMap colXB, colRYLX, colJKCJ;

// The map of a code type; a type without a map (2, 15, above 17) gives an empty map.
const CodesMap& fnCodesMapOf(int codeType);

// The map that names the codes of one of the 16 coded MIRTPEOPLE columns (YGQX is not one of them), by the
// column's exact upper-case name; none for any other name.
const CodesMap* codesMapOfColumn(const QString& field);

// The name of a code as a column holds it (a number, or its text); Null, or a code the map does not hold,
// gives "".
QString codeName(const CodesMap& map, const QVariant& code);

void fnSetCodesMap();
void fnClearCodesMap();

} // namespace MirtManage
