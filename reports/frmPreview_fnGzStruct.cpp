/*
 * Builds the payroll table. After the number column comes one column per active gz_struct item in
 * sort order, then one row per person in the salary entry window's statement, then a totals row.
 * All queries run before the sheet is touched. An item name may be split over two lines according
 * to its configured width. The item whose name contains the account word receives each person's
 * bank account. The builder also sets CurrentModule from the department, which becomes the
 * proposed file name for later saves.
 */
#include "frmPreview.h"
#include "personnel/mdlSearchData.h"
#include "salary/frmMoneyDetail.h"
#include "shell/mdlDefineValue.h"
#include "shell/mdlPublicFunction.h"

#include "data/DbError.h"
#include "sheet/SheetView.h"
#include "ui/MsgBox.h"

namespace MirtManage {

bool frmPreview::fnGzStruct() {
    if (!fnOpenTemplate(QStringLiteral("gz_struct.cll"))) return false;
    Platform::SheetDocument& doc = Cell1->document();
    fnInitCell();
    doc.SheetSetSwitch(Platform::SheetDocument::SwitchGridLines, true);
    fnSetCompany();

    // Everything is read before the sheet is filled, so a failure leaves no half-built table.
    const frmMoneyDetail* sheet = Platform::loadedForm<frmMoneyDetail>();
    int n = 0;
    Platform::Recordset items, people;
    int xm = -1, yhzh = -1;
    try {
        const QString sql = sheet ? sheet->sql() : QString();
        if (sql.isEmpty()) throw Platform::DbError(-1, QStringLiteral("工资录入尚未显示任何人员。"));
        // n comes from fnGetGzStructCount and is used only to widen the template's title rows.
        n = fnGetGzStructCount();
        items = cnnMain.query(QStringLiteral("select * from gz_struct where state='1' order by sort_id,id"));
        people = cnnMain.query(sql);
        xm = people.fieldIndex(QStringLiteral("XM"));
        yhzh = people.fieldIndex(QStringLiteral("YHZH"));
        if (xm < 0 || yhzh < 0)
            throw Platform::DbError(3265, QStringLiteral("在集合中找不到项目：") +
                                              QLatin1String(xm < 0 ? "XM" : "YHZH"));
    } catch (const Platform::DbError& e) {
        inform(Platform::withReason(QStringLiteral("生成工资表错误！"), e.description()),
               Platform::MsgExclamation);
        return false;
    }

    doc.SheetSetText(1, 1,
                     CurrentYear() + QStringLiteral("年度") + CurrentMonth() + QStringLiteral("月份") +
                         QStringLiteral("工资考勤表"));
    // The template has room for three items.
    if (n > 3) {
        // For example, n=5 appends two columns. The title rows 0 and 1 are then merged across
        // columns up to 6 (n+1), and row 2 is split into 1..3 and 4..6.
        doc.SheetAppendCols(n - 3);
        doc.SheetMerge(0, 0, n + 1, 0);
        doc.SheetMerge(1, 1, n + 1, 1);
        doc.SheetMerge(1, 2, 3, 2);
        doc.SheetMerge(4, 2, n + 1, 2);
    }
    // sheet is non-null here, because a missing window threw above and returned.
    const int department = sheet->departmentValue();
    if (department != 0) {
        doc.SheetSetText(1, 2, QStringLiteral("部门：") + sheet->departmentText());
        doc.SheetSetAlign(1, 2, Platform::SheetAlignLeft);
        // This title later becomes the proposed save and PDF file name.
        setCurrentModule(QStringLiteral("工资表->") + sheet->departmentText());
    } else {
        setCurrentModule(QStringLiteral("工资表->所有部门"));
    }
    doc.SheetSetText(4, 2, QStringLiteral("编制日期：    月  日"));
    doc.SheetSetAlign(4, 2, Platform::SheetAlignRight);
    doc.SheetSetText(1, 3, QStringLiteral("序号"));
    // Row 3, the item header row, repeats at the top of every printed page.
    fnRepeatRows(3, 3);

    int accountCol = 0;
    const int nameField = items.fieldIndex(QStringLiteral("S_NAME"));
    const int widthField = items.fieldIndex(QStringLiteral("COL_WIDTH"));
    // c starts at 1, so the first item lands in column 2, the column where each person's name is
    // written below.
    int c = 1;
    for (items.moveFirst(); !items.eof(); items.moveNext()) {
        ++c;
        const QString name = items.value(nameField).toString();
        const QVariant w = items.value(widthField);
        const int width = w.isNull() ? 0 : w.toInt();
        QString text = name;
        // A width of 0 or less would split nothing sensible; the column keeps the template's width.
        if (width > 0) {
            // For example, a width of 4 gives a column width of 83.
            doc.SheetSetColWidth(c, width * 20 + 3);
            // Counted in characters, so no character is cut in two.
            const QList<uint> ucs4 = name.toUcs4();
            const auto* chars = reinterpret_cast<const char32_t*>(ucs4.constData());
            const int length = int(ucs4.size());
            // The split needs the length to be a multiple of the width and is made at half the
            // length. Six characters at width 3 give 3+3, and nine at width 3 give 4+5; five at
            // width 3 stay on one line. Any split raises header row 3 to 60.
            if (length > width && length % width == 0) {
                const int half = length / 2;
                text = QString::fromUcs4(chars, half) + QLatin1Char('\r') +
                       QString::fromUcs4(chars + half, length - half);
                doc.SheetSetRowHeight(3, 60);
            }
        }
        doc.SheetSetText(c, 3, text);
        doc.SheetSetAlign(c, 3, Platform::SheetAlignCenterMiddle);
        QString bare = name;
        bare.remove(QLatin1Char(' '));
        // Spaces are removed before matching. If several items match, the last one wins, because
        // accountCol is overwritten.
        if (bare.trimmed().contains(QStringLiteral("帐号"))) accountCol = c;
    }

    int row = 4;
    for (people.moveFirst(); !people.eof(); people.moveNext()) {
        // One row is appended per person. The number row - 3 gives 1 for the first person on row
        // 4.
        doc.SheetAppendRows(1);
        doc.SheetSetAlign(1, row, Platform::SheetAlignCenterMiddle);
        doc.SheetSetAlign(2, row, Platform::SheetAlignCenterMiddle);
        doc.SheetSetRowHeight(row, 28);
        doc.SheetSetText(1, row, QString::number(row - 3));
        doc.SheetSetText(2, row, people.value(xm).toString());
        // Only the number, name and account cells are filled; every other item cell stays empty.
        if (accountCol > 0) doc.SheetSetText(accountCol, row, people.value(yhzh).toString());
        ++row;
    }

    doc.SheetAppendRows(1);
    // The totals label spans columns 1–2. Borders then cover every column from header row 3 down
    // to this row.
    doc.SheetMerge(1, row, 2, row);
    doc.SheetSetAlign(1, row, Platform::SheetAlignCenterMiddle);
    doc.SheetSetRowHeight(row, 32);
    doc.SheetSetText(1, row, QStringLiteral("  合   计  "));
    doc.SheetDrawBorders(1, 3, doc.SheetColCount(), row);
    return true;
}

} // namespace MirtManage
