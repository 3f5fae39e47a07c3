/*
 * Fills the code-name maps from the CODES table and looks names up in them. fnSetCodesMap clears
 * every map that CODES fills, reads all codes ordered by type and id, and files each under the map
 * mapOf gives for its type. fnCodesMapOf and codesMapOfColumn find a map by type or by column
 * name, and codeName turns a stored value into its name. colXB, colRYLX and colJKCJ are fixed
 * two-entry maps that are set only after a successful read.
 */
#include "mdlCodesMap.h"
#include "mdlDbProcess.h"
#include "mdlPublicFunction.h"

#include "data/DbError.h"
#include "ui/MsgBox.h"

namespace MirtManage {

// Filled from CODES by fnSetCodesMap through mapOf.
CodesMap colMZ, colJG, colSF, colXL, colZZMM, colHYZK, colBM, colYGFS, colZC, colGZ, colCJZFZJG, colSGZFZJG,
    colRYZT, colCBZL, colBXGS;
// Not reachable through mapOf: fnClearCodesMap leaves them alone, and fnSetCodesMap assigns them
// whole.
CodesMap colXB, colRYLX, colJKCJ;

namespace {
// Types 2 and 15, and any type outside 1 to 17, have no map, so their CODES rows are skipped.
CodesMap* mapOf(int codeType) {
    switch (codeType) {
    case 1:
        return &colMZ;
    case 3:
        return &colJG;
    case 4:
        return &colSF;
    case 5:
        return &colXL;
    case 6:
        return &colZZMM;
    case 7:
        return &colHYZK;
    case 8:
        return &colBM;
    case 9:
        return &colYGFS;
    case 10:
        return &colZC;
    case 11:
        return &colGZ;
    case 12:
        return &colCJZFZJG;
    case 13:
        return &colSGZFZJG;
    case 14:
        return &colRYZT;
    case 16:
        return &colCBZL;
    case 17:
        return &colBXGS;
    default:
        return nullptr;
    }
}

void fail(const QString& description) {
    inform(Platform::withReason(QStringLiteral("设置代码表链表错误，错误原因："), description),
           Platform::MsgNoIcon);
}
} // namespace

const CodesMap& fnCodesMapOf(int codeType) {
    // A shared empty map stands in for a type without one, so callers always get a reference to
    // read from.
    static const CodesMap none;
    const CodesMap* map = mapOf(codeType);
    return map ? *map : none;
}

const CodesMap* codesMapOfColumn(const QString& field) {
    static const QHash<QString, const CodesMap*> maps = {
        {QStringLiteral("JG"), &colJG},           {QStringLiteral("MZ"), &colMZ},
        {QStringLiteral("SF"), &colSF},           {QStringLiteral("XL"), &colXL},
        {QStringLiteral("ZZMM"), &colZZMM},       {QStringLiteral("HYZK"), &colHYZK},
        {QStringLiteral("BM"), &colBM},           {QStringLiteral("GZ"), &colGZ},
        {QStringLiteral("ZC"), &colZC},           {QStringLiteral("RYZT"), &colRYZT},
        {QStringLiteral("CJZFZJG"), &colCJZFZJG}, {QStringLiteral("YGFS"), &colYGFS},
        {QStringLiteral("SGZFZJG"), &colSGZFZJG}, {QStringLiteral("XB"), &colXB},
        {QStringLiteral("RYLX"), &colRYLX},       {QStringLiteral("JKCJ"), &colJKCJ},
    };
    // The lookup is exact and case-sensitive: "bm" finds nothing.
    return maps.value(field, nullptr);
}

QString codeName(const CodesMap& map, const QVariant& code) {
    if (code.isNull()) return QString();
    // The maps are keyed by the decimal number, whatever type the engine reads the column as.
    bool whole = false;
    const qlonglong number = code.toLongLong(&whole);
    return map.value(whole ? QString::number(number) : code.toString());
}

void fnClearCodesMap() {
    for (int type = 1; type <= 17; ++type)
        if (CodesMap* map = mapOf(type)) map->clear();
}

void fnSetCodesMap() {
    // Cleared first, so a failed read leaves the maps empty or partly filled rather than holding
    // old names.
    fnClearCodesMap();
    Platform::Recordset rs;
    if (fnGetRecordset(
            QStringLiteral("SELECT CODE_TYPE,CODE_ID,CODE_NAME FROM CODES  ORDER BY CODE_TYPE,CODE_ID "),
            rs) != 0) {
        // fnGetRecordset has already closed rs, and the message carries no reason.
        fail(QString());
        return;
    }
    try {
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            QVariant name = rs.value(QStringLiteral("CODE_NAME"));
            QVariant id = rs.value(QStringLiteral("CODE_ID"));
            QVariant type = rs.value(QStringLiteral("CODE_TYPE"));
            CodesMap* map = mapOf(type.toInt());
            // Rows of a type without a map are skipped before their values are checked.
            if (!map) continue;
            // A Null name or id, or the same id twice in one type, stops the whole read with a
            // message; the maps keep whatever was inserted before it.
            if (name.isNull() || id.isNull()) throw Platform::DbError(94, QStringLiteral("无效使用 Null"));
            QString key = QString::number(id.toLongLong());
            if (map->contains(key))
                throw Platform::DbError(457, QStringLiteral("此键已经与该集合中的一个元素相关联"));
            map->insert(key, name.toString());
        }
    } catch (const Platform::DbError& e) {
        fail(e.description());
        return;
    }
    // Reached only when the read succeeded; after a failure these keep what they held before.
    colXB = {{QStringLiteral("0"), QStringLiteral("男")}, {QStringLiteral("1"), QStringLiteral("女")}};
    colRYLX = {{QStringLiteral("0"), QStringLiteral("生产人员")},
               {QStringLiteral("1"), QStringLiteral("非生产人员")}};
    colJKCJ = {{QStringLiteral("0"), QStringLiteral("残疾")}, {QStringLiteral("1"), QStringLiteral("健康")}};
}

} // namespace MirtManage
