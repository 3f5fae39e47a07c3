#include "frmPreview.h"
#include "mdlTotalExportReport.h"
#include "shell/mdlCodesMap.h"
#include "shell/mdlDefineValue.h"
#include "shell/mdlPublicFunction.h"

#include "data/DbError.h"
#include "data/Values.h"
#include "sheet/SheetView.h"
#include "ui/MsgBox.h"

namespace MirtManage {

namespace {
// The name of a code; Null or a code the map lacks gives "".
QString codeName(const CodesMap& map, const QVariant& code) {
    return code.isNull() ? QString() : map.value(code.toString());
}
} // namespace

bool frmPreview::fnCbQk() {
    if (!fnOpenTemplate(QStringLiteral("bxqk.cll"))) return false;
    fnRepeatRows(2, 2); // the template's column headers
    const QString strYear = CurrentYear();
    QString sql = QStringLiteral(" SELECT BXQK.ID,XM,BM,BD_BH,CB_ZL,CB_DATE,CB_JE,CB_COMPANY,RYLX,JKCJ FROM "
                                 "BXQK,MIRTPEOPLE WHERE BXQK.RY_ID=MIRTPEOPLE.ID AND CB_YEAR=?");
    switch (Jkcj()) {
    case 1:
        Cell1->SheetSetText(1, 1, strYear + QStringLiteral("年度 健康职工参保情况表"));
        sql += QStringLiteral(" AND JKCJ=1");
        break;
    case 2:
        sql += QStringLiteral(" AND JKCJ=0");
        Cell1->SheetSetText(1, 1, strYear + QStringLiteral("年度 残疾职工参保情况表"));
        break;
    default:
        Cell1->SheetSetText(1, 1, strYear + QStringLiteral("年度 全体职工参保情况表"));
        break;
    }
    // Deleted and departed records keep their policies in the list.
    sql += QStringLiteral(" ORDER BY BM,BXQK.ID");
    Platform::Recordset rs;
    try {
        rs = cnnMain.query(sql, {fnReportYear(strYear)});
    } catch (const Platform::DbError& e) {
        Platform::msgBox(QStringLiteral("生成参保情况表错误！") + e.description(), Platform::MsgOkOnly,
                         Platform::MsgExclamation, QStringLiteral("提示信息"));
        return false;
    }
    int k = 1;
    int r = 3;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        if (r > 20) Cell1->SheetAppendRows(1);
        Cell1->SheetSetRowHeight(r, 22);
        for (int c = 1; c <= 8; ++c)
            Cell1->SheetSetAlign(c, r, 36);
        const QVariant date = rs.value(QStringLiteral("CB_DATE"));
        const QVariant amount = rs.value(QStringLiteral("CB_JE"));
        Cell1->SheetSetText(1, r, QString::number(k));
        Cell1->SheetSetText(2, r, rs.value(QStringLiteral("XM")).toString());
        Cell1->SheetSetText(3, r, codeName(colBM, rs.value(QStringLiteral("BM"))));
        Cell1->SheetSetText(4, r, rs.value(QStringLiteral("BD_BH")).toString());
        Cell1->SheetSetText(5, r, codeName(colCBZL, rs.value(QStringLiteral("CB_ZL"))));
        Cell1->SheetSetText(6, r, date.isNull() ? QString() : fnFormatDate(date.toDate()));
        Cell1->SheetSetText(7, r, amount.isNull() ? QString() : Platform::amountText(amount.toDouble()));
        Cell1->SheetSetText(8, r, codeName(colBXGS, rs.value(QStringLiteral("CB_COMPANY"))));
        ++r;
        ++k;
    }
    Cell1->SheetDrawBorders(1, 2, 8, r - 1, 0, 1, 1);
    return true;
}

} // namespace MirtManage
