/*
 * Builds the monthly personnel report from rs_month_new.cll on two sheets. Sheet 0 holds
 * headcounts by sex for the start of the month, hires, leavers and the end of the month, each
 * split into all, healthy and disabled. Below them it lists the people hired in the period. Sheet
 * 1 lists the people who left in the period, with their reason. Both sheets carry the same title
 * and date. A database error is reported and the preview still opens.
 */
#include "BuilderParts.h"
#include "frmPreview.h"
#include "mdlTotalReport.h"

#include "shell/mdlCodesMap.h"
#include "shell/mdlDbProcess.h"
#include "shell/mdlDefineValue.h"
#include "shell/mdlPublicFunction.h"

#include "data/DbError.h"
#include "sheet/SheetView.h"
#include "ui/Clock.h"
#include "ui/MsgBox.h"

#include <QDate>

namespace MirtManage {

namespace {

// Dates print as yyyy-MM-dd, and a null value prints empty.
QString textOf(const QVariant& v) {
    if (v.isNull()) return QString();
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    return v.toString();
}

// Only a stored JKCJ of 0 prints as disabled; null or any other value prints as healthy.
QString healthText(const QVariant& jkcj) {
    return !jkcj.isNull() && jkcj.toInt() == 0 ? QStringLiteral("残疾") : QStringLiteral("健康");
}

// Latest entry first, then department; an empty date or department sorts alike on both engines.
QString hireOrder() {
    return fnOrderKey(QStringLiteral("JCRQ"), true) + QLatin1Char(',') + fnOrderKey(QStringLiteral("BM")) +
           QStringLiteral(",ID");
}

// The merged column ranges of a hire-list row.
const int kHireMerges[][2] = {{1, 2}, {4, 5}, {8, 9}, {10, 11}, {12, 13}, {14, 16}, {17, 20}, {21, 24}};

// The merges make each hire-list row span the same column ranges as the template's heading.
void mergeHireRow(Platform::SheetDocument& doc, int row) {
    for (const auto& m : kHireMerges)
        doc.SheetMerge(m[0], row, m[1], row);
}

} // namespace

bool frmPreview::fnPrintRsReport() {
    if (!fnOpenTemplate(QStringLiteral("rs_month_new.cll"))) return false;
    Platform::SheetDocument& doc = Cell1->document();
    fnInitCell();
    doc.SheetSetSwitch(Platform::SheetDocument::SwitchSheetTabs, true);
    doc.SheetSetSwitch(Platform::SheetDocument::SwitchGridLines, true);
    fnSetCompany();
    // Both lists may run over several pages: their column headings print again on each.
    doc.SheetSelect(1);
    fnRepeatRows(3, 3);
    doc.SheetSelect(0);
    fnRepeatRows(7, 8);

    const QString start = StartDate(), end = EndDate();
    try {
        // Groups: start headcount, hires, leavers, end headcount; total columns 1, 7, 13, 19. Kinds: all,
        // healthy, disabled; rows 3, 4, 5.
        const MonthBySexCounts counts = fnCountMonthBySexAll(start, end);

        const QString title = strCompanyName + CurrentYear() + QStringLiteral("年度") + CurrentMonth() +
                              QStringLiteral("月份人事月报表");
        const QDate today = Platform::today();
        const QString dateLine = QStringLiteral("日期：") + QString::number(today.year()) +
                                 QStringLiteral("年") + QString::number(today.month()) +
                                 QStringLiteral("月") + QString::number(today.day()) + QStringLiteral("日");
        for (int sheet : {0, 1}) {
            doc.SheetSelect(sheet);
            doc.SheetSetText(0, 1, dateLine);
            doc.SheetSetText(0, 0, title);
        }
        doc.SheetSelect(0);

        for (int g = 0; g < 4; ++g)
            for (int k = 0; k < 3; ++k) {
                // For group 2, kind 1 (leavers, healthy), the total goes to column 13, row 4, men
                // to column 15 and women to column 17.
                const int total = 1 + 6 * g, row = 3 + k;
                const int men = counts.count[g][k][0], women = counts.count[g][k][1];
                doc.SheetSetText(total + 2, row, QString::number(men));
                doc.SheetSetText(total + 4, row, QString::number(women));
                doc.SheetSetText(total, row, QString::number(men + women));
            }

        // The hire list: the template's row 9 is merged; rows 10 to 26 get merged here.
        for (int i = 1; i <= 17; ++i) {
            doc.SheetAppendRows(1);
            mergeHireRow(doc, 9 + i);
        }
        // The period strings are parsed as yyyy-MM-dd and bound to both queries.
        const QVariantList period{QDate::fromString(start, QStringLiteral("yyyy-MM-dd")),
                                  QDate::fromString(end, QStringLiteral("yyyy-MM-dd"))};
        Platform::Recordset rs = cnnMain.query(
            QStringLiteral("SELECT * FROM MIRTPEOPLE WHERE YXX=0 AND JCRQ>=? AND JCRQ<=? ORDER BY ") +
                hireOrder(),
            period);
        // Hires start at row 9, numbered from 1 in column 0.
        int row = 9;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext(), ++row) {
            fnBodyRow(doc, row, 25, 0, doc.SheetColCount() - 1);
            // From row 26 on, each written row gets the hire-list merges as well.
            if (row > 25) mergeHireRow(doc, row);
            doc.SheetSetText(0, row, QString::number(row - 8));
            doc.SheetSetText(1, row, textOf(rs.value(QStringLiteral("XM"))));
            doc.SheetSetText(3, row, codeName(colXB, rs.value(QStringLiteral("XB"))));
            doc.SheetSetText(4, row, codeName(colJG, rs.value(QStringLiteral("JG"))));
            doc.SheetSetText(6, row, codeName(colGZ, rs.value(QStringLiteral("GZ"))));
            // Only the first character of the political status name is printed.
            doc.SheetSetText(7, row, codeName(colZZMM, rs.value(QStringLiteral("ZZMM"))).left(1));
            doc.SheetSetText(8, row, codeName(colXL, rs.value(QStringLiteral("XL"))));
            doc.SheetSetText(10, row, codeName(colZC, rs.value(QStringLiteral("ZC"))));
            doc.SheetSetText(12, row, codeName(colBM, rs.value(QStringLiteral("BM"))));
            doc.SheetSetText(14, row, textOf(rs.value(QStringLiteral("JCRQ"))));
            doc.SheetSetText(17, row, textOf(rs.value(QStringLiteral("SFZH"))));
            doc.SheetSetText(21, row, textOf(rs.value(QStringLiteral("JTZZ"))));
            doc.SheetSetText(25, row, healthText(rs.value(QStringLiteral("JKCJ"))));
        }
        // With 18 hires or fewer, the frame covers the template's fixed area down to row 28;
        // otherwise it reaches the last written row.
        doc.SheetDrawBorders(0, 7, 25, rs.recordCount() <= 18 ? 28 : row - 1);
        rs.close();

        doc.SheetSelect(1);
        // A leaver is someone with a leaving date in the period and status 2, 3 or 4. Leavers are
        // listed in the same order as the hires.
        rs = cnnMain.query(QStringLiteral("SELECT * FROM MIRTPEOPLE WHERE YXX=0 AND LCRQ>=? AND LCRQ<=? AND "
                                          "RYZT IN(2,3,4) ORDER BY ") +
                               hireOrder(),
                           period);
        // Leavers start at row 4 and are numbered from 1.
        row = 4;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext(), ++row) {
            fnBodyRow(doc, row, 25, 0, doc.SheetColCount() - 1);
            doc.SheetSetText(0, row, QString::number(row - 3));
            doc.SheetSetText(1, row, textOf(rs.value(QStringLiteral("XM"))));
            doc.SheetSetText(2, row, codeName(colXB, rs.value(QStringLiteral("XB"))));
            doc.SheetSetText(3, row, codeName(colBM, rs.value(QStringLiteral("BM"))));
            doc.SheetSetText(4, row, textOf(rs.value(QStringLiteral("LCRQ"))));
            doc.SheetSetText(5, row, healthText(rs.value(QStringLiteral("JKCJ"))));
            doc.SheetSetText(6, row, textOf(rs.value(QStringLiteral("LZYY"))));
        }
        // The frame reaches the last written row, whatever the number of leavers.
        doc.SheetDrawBorders(0, 3, 6, qMax(26, row - 1));
        doc.SheetSelect(0);
    } catch (const Platform::DbError& e) {
        inform(Platform::withReason(QStringLiteral("产生人事月报表错误！"), e.description()),
               Platform::MsgExclamation);
    }
    return true;
}

} // namespace MirtManage
