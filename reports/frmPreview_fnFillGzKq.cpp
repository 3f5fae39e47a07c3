/*
 * Builds the monthly salary and attendance table from the salary entry window's own statement. The
 * loaded frmMoneyDetail supplies both the SQL and the names of the month's three columns. Each
 * name is resolved once to a field index before any row is written. A missing window, an empty
 * statement and a missing column all become a DbError, so they share one message and a false
 * return. Each record then becomes one numbered row from row 3.
 */
#include "BuilderParts.h"
#include "frmPreview.h"
#include "salary/frmMoneyDetail.h"
#include "shell/mdlCodesMap.h"
#include "shell/mdlDefineValue.h"
#include "shell/mdlPublicFunction.h"

#include "data/DbError.h"
#include "data/Values.h"
#include "sheet/SheetView.h"
#include "ui/MsgBox.h"

namespace MirtManage {

bool frmPreview::fnFillGzKq() {
    if (!fnOpenTemplate(QStringLiteral("gz_kq.cll"))) return false;
    Platform::SheetDocument& doc = Cell1->document();
    // fnInitCell turns grid lines off, so this table turns them back on afterwards.
    fnInitCell();
    doc.SheetSetSwitch(Platform::SheetDocument::SwitchGridLines, true);
    fnSetCompany();
    doc.SheetSetText(1, 1,
                     CurrentYear() + QStringLiteral("年度") + CurrentMonth() + QStringLiteral("月份") +
                         QStringLiteral("工资考勤表"));
    fnRepeatRows(2, 2); // the template's column headers

    // The sheet's own statement, so its filters, period and order apply; it is the program's own text.
    const frmMoneyDetail* sheet = Platform::loadedForm<frmMoneyDetail>();
    Platform::Recordset rs;
    int fields[7]; // BM, JKCJ, XM, XB and the month's three columns, as the statement names them
    try {
        // When no salary window is loaded, sql is empty and the throw below fires. The sheet->
        // calls that follow are reached only with a non-null sheet.
        const QString sql = sheet ? sheet->sql() : QString();
        if (sql.isEmpty()) throw Platform::DbError(-1, QStringLiteral("工资录入尚未显示任何人员。"));
        rs = cnnMain.query(sql);
        const QString names[] = {QStringLiteral("BM"), QStringLiteral("JKCJ"), QStringLiteral("XM"),
                                 QStringLiteral("XB"), sheet->YcqField(),      sheet->SjcqField(),
                                 sheet->YgzField()};
        // Resolving every index up front makes a renamed column fail before the sheet is touched,
        // not halfway through the rows.
        for (int i = 0; i < 7; ++i) {
            fields[i] = rs.fieldIndex(names[i]);
            if (fields[i] < 0)
                throw Platform::DbError(3265, QStringLiteral("在集合中找不到项目：") + names[i]);
        }
    } catch (const Platform::DbError& e) {
        inform(Platform::withReason(QStringLiteral("生成工资考勤表错误！"), e.description()),
               Platform::MsgExclamation);
        return false;
    }
    // A null day count gives an empty cell, while a stored 0 still prints as a number.
    auto days = [](const QVariant& v) { return v.isNull() ? QString() : Platform::numberText(v.toDouble()); };

    int k = 1;
    int r = 3;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        fnBodyRow(doc, r, 20, 1, 8); // the template holds rows up to 20
        const QVariant bm = rs.value(fields[0]);
        const QVariant money = rs.value(fields[6]);
        doc.SheetSetText(1, r, QString::number(k));
        // The department is looked up by its number as text; a null department looks up "0".
        doc.SheetSetText(2, r, colBM.value(QString::number(bm.isNull() ? 0 : bm.toInt())));
        doc.SheetSetText(3, r, codeName(colJKCJ, rs.value(fields[1])));
        doc.SheetSetText(4, r, rs.value(fields[2]).toString());
        doc.SheetSetText(5, r, codeName(colXB, rs.value(fields[3])));
        doc.SheetSetText(6, r, days(rs.value(fields[4])));
        doc.SheetSetText(7, r, days(rs.value(fields[5])));
        // The month's salary column is written with amountText, and a null leaves the cell empty.
        doc.SheetSetText(8, r, money.isNull() ? QString() : Platform::amountText(money.toDouble()));
        ++r;
        ++k;
    }
    // From the header row to the last line written.
    doc.SheetDrawBorders(1, 2, 8, r - 1);
    return true;
}

} // namespace MirtManage
