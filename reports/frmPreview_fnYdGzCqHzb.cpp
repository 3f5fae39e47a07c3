/*
 * Builds the yearly wage and attendance summary from ydgzcqhz.cll. For all staff, disabled staff
 * and healthy staff it works out the following figures: year-end headcount, average monthly
 * headcount, total wages, wages per head by year and by month, required and actual attendance per
 * head, and the attendance rate. Every figure is computed first and written afterwards, so an
 * error never leaves a half-filled table. It closes with a line comparing disabled staff's income
 * per head with all staff's and with healthy staff's.
 */
#include "BuilderParts.h"
#include "frmPreview.h"
#include "mdlTotalExportReport.h"
#include "shell/mdlPublicFunction.h"

#include "data/DbError.h"
#include "data/Values.h"
#include "sheet/SheetView.h"
#include "ui/Clock.h"
#include "ui/MsgBox.h"

namespace MirtManage {

namespace {
using Platform::amountText;
using Platform::roundHalfEven;

// a over b taken as a whole number (0 as 1), rounded to 4 decimals, in percent.
double percentOf(double a, double b) {
    // The divisor is rounded to a whole number and 0 counts as 1. For example, a=1 and b=3 gives
    // 0.3333, which prints as 33.33; a=3 and b=0 gives 300.
    return roundHalfEven(a / fnZeroToOne(int(roundHalfEven(b))), 4) * 100;
}
} // namespace

bool frmPreview::fnYdGzCqHzb() {
    if (!fnOpenTemplate(QStringLiteral("ydgzcqhz.cll"))) return false;
    Platform::SheetDocument& doc = Cell1->document();
    fnInitCell();
    doc.SheetSetSwitch(Platform::SheetDocument::SwitchGridLines, false);
    fnSetCompany();
    const QString strYear = CurrentYear();
    doc.SheetSetText(1, 1, strYear + QStringLiteral("年度 职工工资、出勤汇总表"));
    const int rows = doc.SheetRowCount();
    for (int r = 1; r <= rows; ++r)
        fnCentreRow(doc, r, 1, doc.SheetColCount());
    try {
        const int year = fnReportYear(strYear);
        const QDate today = Platform::today();
        // For the current year, the average covers the months up to the present one; for any other
        // year it covers all 12.
        intLastMonth = strYear == QString::number(today.year()) ? today.month() : 12;

        // Rows 3, 4, 5: all, disabled, healthy. Everything is computed before the first figure is written.
        const char* const kinds[] = {"all", "cj", "jk"};
        double figures[3][8] = {};
        for (int k = 0; k < 3; ++k)
            figures[k][0] = fnCountAtYearEnd(QLatin1String(kinds[k]), year);
        for (int k = 0; k < 3; ++k)
            figures[k][1] =
                roundHalfEven(double(fnFillMonthCounts(QLatin1String(kinds[k]), year)) / intLastMonth);
        for (int k = 0; k < 3; ++k) {
            // A zero average headcount divides as 1.
            const int heads = fnZeroToOne(int(figures[k][1]));
            figures[k][2] = fnSumYearGzkq(QLatin1String(kinds[k]), year, QStringLiteral("s_money"));
            figures[k][3] = roundHalfEven(figures[k][2] / heads, 2);
            // The monthly figure is the yearly wage per head over 12, whatever the number of
            // months averaged.
            figures[k][4] = roundHalfEven(figures[k][3] / 12, 2);
        }
        for (int k = 0; k < 3; ++k)
            figures[k][5] = fnSumYearGzkq(QLatin1String(kinds[k]), year, QStringLiteral("s_ycq"));
        for (int k = 0; k < 3; ++k)
            figures[k][6] =
                roundHalfEven(fnSumYearGzkq(QLatin1String(kinds[k]), year, QStringLiteral("s_sjcq")) /
                                  fnZeroToOne(int(figures[k][1])),
                              1);
        for (int k = 0; k < 3; ++k)
            figures[k][7] = percentOf(figures[k][6], figures[k][5]);
        // x compares disabled staff's income per head with all staff's; z compares it with healthy
        // staff's.
        const double x = percentOf(figures[1][3], figures[0][3]);
        const double z = percentOf(figures[1][3], figures[2][3]);

        // Row k + 3 and columns 2 to 9 take the eight figures in order.
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < 8; ++i)
                doc.SheetSetText(2 + i, 3 + k, amountText(figures[k][i]));
        const QString gap = QStringLiteral("     ");
        doc.SheetSetText(1, 6,
                         QStringLiteral("残疾职工年人均收入：") + amountText(figures[1][3]) + gap +
                             QStringLiteral("为全厂职工的（%）：") + amountText(x) + gap +
                             QStringLiteral("为健康职工的（%）：") + amountText(z));
    } catch (const Platform::DbError& e) {
        inform(Platform::withReason(QStringLiteral("生成年度工资出勤汇总表错误！"), e.description()),
               Platform::MsgExclamation);
    }
    return true;
}

} // namespace MirtManage
