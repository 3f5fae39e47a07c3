/*
 * Builds the yearly headcount change summary from ydrsbdhz.cll. For all, healthy and disabled
 * staff it writes each month's head count up to the last month counted. It adds the disabled share
 * of each month and the rounded average of each group, followed by the disabled share of those
 * averages.
 */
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
// d of a in percent: the share rounded to 4 decimals, times 100.
QString shareText(double d, int a) {
    // For example, d=5 and a=40 gives 0.125, which prints as 12.5; a=0 divides as 1.
    return Platform::amountText(Platform::roundHalfEven(d / fnZeroToOne(a), 4) * 100);
}
} // namespace

bool frmPreview::fnYdRsBdhz() {
    if (!fnOpenTemplate(QStringLiteral("ydrsbdhz.cll"))) return false;
    Platform::SheetDocument& doc = Cell1->document();
    fnInitCell();
    doc.SheetSetSwitch(Platform::SheetDocument::SwitchGridLines, false);
    fnSetCompany();
    const QString strYear = CurrentYear();
    doc.SheetSetText(1, 1, strYear + QStringLiteral("年度 职工人事变动汇总表"));
    try {
        const int year = fnReportYear(strYear);
        const QDate today = Platform::today();
        const bool thisYear = strYear == QString::number(today.year());
        // The current year runs to the present month; any earlier or later year runs to 12.
        const int last = thisYear ? today.month() : 12;
        intLastMonth = last;

        const char* const kinds[] = {"all", "jk", "cj"};
        int counts[3][13] = {};
        int averages[3] = {};
        for (int k = 0; k < 3; ++k) {
            // The counts land in intMonthCount at indices 1 to 12. They are copied out right away,
            // because the next kind's call fills the same array.
            fnFillMonthCounts(QLatin1String(kinds[k]), year);
            int sum = 0;
            for (int m = 1; m <= 12; ++m) {
                counts[k][m] = intMonthCount[m];
                if (m <= last) sum += counts[k][m];
                // Months go to rows 5 to 16, and columns 2, 3 and 4 hold all, healthy and
                // disabled.
                if (m <= last) doc.SheetSetText(2 + k, m + 4, QString::number(counts[k][m]));
            }
            // Only the months counted are averaged; for example, a sum of 250 over 3 months gives
            // 83.33, which is written as 83.
            averages[k] = int(Platform::roundHalfEven(double(sum) / last));
        }
        for (int m = 1; m <= last; ++m)
            doc.SheetSetText(5, m + 4, shareText(counts[2][m], counts[0][m]));
        for (int k = 0; k < 3; ++k)
            doc.SheetSetText(2 + k, 17, QString::number(averages[k]));
        // The share of the rounded averages.
        doc.SheetSetText(5, 17, shareText(averages[2], averages[0]));
    } catch (const Platform::DbError& e) {
        inform(Platform::withReason(QStringLiteral("生成年度人数变动汇总表！"), e.description()),
               Platform::MsgExclamation);
    }
    return true;
}

} // namespace MirtManage
