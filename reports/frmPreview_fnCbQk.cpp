/*
 * Builds the yearly insurance policy list for CurrentYear. It opens the template and titles it by
 * the Jkcj filter, then queries the policies joined to their people for that year. Each policy
 * becomes one numbered row from row 3, and the table is then bordered. A query failure shows its
 * message and returns false, leaving the opened template unfilled.
 */
#include "BuilderParts.h"
#include "frmPreview.h"
#include "mdlTotalExportReport.h"
#include "shell/mdlCodesMap.h"
#include "shell/mdlDbProcess.h"
#include "shell/mdlDefineValue.h"
#include "shell/mdlPublicFunction.h"

#include "data/DbError.h"
#include "data/Values.h"
#include "sheet/SheetView.h"
#include "ui/MsgBox.h"

namespace MirtManage {

bool frmPreview::fnCbQk() {
    if (!fnOpenTemplate(QStringLiteral("bxqk.cll"))) return false;
    Platform::SheetDocument& doc = Cell1->document();
    fnRepeatRows(2, 2); // the template's column headers
    const QString strYear = CurrentYear();
    QString sql = QStringLiteral(" SELECT BXQK.ID,XM,BM,BD_BH,CB_ZL,CB_DATE,CB_JE,CB_COMPANY,RYLX,JKCJ FROM "
                                 "BXQK,MIRTPEOPLE WHERE BXQK.RY_ID=MIRTPEOPLE.ID AND CB_YEAR=?");
    // Jkcj 1 keeps rows with JKCJ=1 and Jkcj 2 keeps rows with JKCJ=0. Any other value adds no
    // condition and takes the all-staff title.
    switch (Jkcj()) {
    case 1:
        doc.SheetSetText(1, 1, strYear + QStringLiteral("年度 健康职工参保情况表"));
        sql += QStringLiteral(" AND JKCJ=1");
        break;
    case 2:
        sql += QStringLiteral(" AND JKCJ=0");
        doc.SheetSetText(1, 1, strYear + QStringLiteral("年度 残疾职工参保情况表"));
        break;
    default:
        doc.SheetSetText(1, 1, strYear + QStringLiteral("年度 全体职工参保情况表"));
        break;
    }
    // Deleted and departed records keep their policies in the list.
    sql += QStringLiteral(" ORDER BY ") + fnOrderKey(QStringLiteral("BM")) + QStringLiteral(",BXQK.ID");
    Platform::Recordset rs;
    try {
        // The year goes in as a bound parameter through fnReportYear, not as text in the
        // statement.
        rs = cnnMain.query(sql, {fnReportYear(strYear)});
    } catch (const Platform::DbError& e) {
        inform(Platform::withReason(QStringLiteral("生成参保情况表错误！"), e.description()),
               Platform::MsgExclamation);
        return false;
    }
    int k = 1;
    // r starts at 3, below the header row 2, and moves with k, so k equals r - 2 for every row.
    int r = 3;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        fnBodyRow(doc, r, 20, 1, 8);
        const QVariant date = rs.value(QStringLiteral("CB_DATE"));
        const QVariant amount = rs.value(QStringLiteral("CB_JE"));
        doc.SheetSetText(1, r, QString::number(k));
        doc.SheetSetText(2, r, rs.value(QStringLiteral("XM")).toString());
        doc.SheetSetText(3, r, codeName(colBM, rs.value(QStringLiteral("BM"))));
        doc.SheetSetText(4, r, rs.value(QStringLiteral("BD_BH")).toString());
        doc.SheetSetText(5, r, codeName(colCBZL, rs.value(QStringLiteral("CB_ZL"))));
        // A null date or amount leaves the cell empty instead of printing a default date or 0.
        doc.SheetSetText(6, r, date.isNull() ? QString() : fnFormatDate(date.toDate()));
        doc.SheetSetText(7, r, amount.isNull() ? QString() : Platform::amountText(amount.toDouble()));
        doc.SheetSetText(8, r, codeName(colBXGS, rs.value(QStringLiteral("CB_COMPANY"))));
        ++r;
        ++k;
    }
    // Borders run from header row 2 to the last written row. With no policies, r - 1 is 2 and only
    // the header is bordered.
    doc.SheetDrawBorders(1, 2, 8, r - 1);
    return true;
}

} // namespace MirtManage
