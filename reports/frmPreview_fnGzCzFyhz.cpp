/*
 * Builds the per-month summary of attendance days, salary or both for months a..b of CurrentYear.
 * intGzKq picks the content (0 both, 1 salary, 2 attendance) and which template columns are
 * deleted; intJkcj picks the people filter and the title. fnGetMonthDate turns the month range
 * into a period, and GZKQ rows of people on the books in it are queried. Each person gets one row
 * per chosen content, with month m in column m+2 and a total, plus an average for salary, at the
 * right. Any DbError, including an incomplete month setup, shows one message and returns false.
 */
#include "BuilderParts.h"
#include "frmPreview.h"
#include "mdlTotalExportReport.h"
#include "personnel/mdlSearchData.h"
#include "salary/mdlGzkq.h"
#include "shell/mdlDbProcess.h"
#include "shell/mdlDefineValue.h"
#include "shell/mdlPublicFunction.h"

#include "data/DbError.h"
#include "data/Values.h"
#include "sheet/SheetView.h"
#include "ui/MsgBox.h"
#include "ui/WindowKit.h"

namespace MirtManage {

namespace {
// "" for 0, else the value with at most two decimals.
QString zeroToEmpty(double value) {
    // Zero and no value look the same in the sheet, so a month without days or pay shows blank.
    return value == 0 ? QString() : Platform::amountText(value);
}

double monthValue(const Platform::Recordset& rs, const char* stem, int month) {
    // fnGzkqField builds the month's column name from the stem. A null counts as 0, so it adds
    // nothing to the total.
    const QVariant v = rs.value(fnGzkqField(QLatin1String(stem), month));
    return v.isNull() ? 0 : v.toDouble();
}
} // namespace

bool frmPreview::fnGzCzFyhz(int intMinMonth, int intMaxMonth, int intJkcj, int intGzKq) {
    // The wait cursor is held for the whole build, including the query, and is restored on every
    // return path.
    const Platform::WaitCursor wait;

    const int a = intMinMonth;
    const int b = intMaxMonth;
    // n counts the months in range; for example, a=3 and b=5 give 3. When a > b, n is 0 or less
    // and the month loops run no times.
    const int n = b - a + 1;
    const int g = intGzKq;
    if (!fnOpenTemplate(QStringLiteral("gzczfyhz.cll"))) return false;
    Platform::SheetDocument& doc = Cell1->document();
    fnInitCell();
    doc.SheetSetSwitch(Platform::SheetDocument::SwitchGridLines, false);
    fnSetCompany();
    fnRepeatRows(2, 3); // the template's two header rows

    const QString strYear = CurrentYear();
    static const char* const suffixes[3][3] = {
        {"月 职工出勤及工资分月汇总表", "月 职工工资分月汇总表", "月 职工出勤分月汇总表"},
        {"月 健康职工出勤及工资分月汇总表", "月 健康职工工资分月汇总表", "月 健康职工出勤分月汇总表"},
        {"月 残疾职工出勤及工资分月汇总表", "月 残疾职工工资分月汇总表", "月 残疾职工出勤分月汇总表"},
    };
    // Only the title and the JKCJ filter use these clamped values. The row and column choices
    // below use g exactly as passed.
    const int f = intJkcj >= 0 && intJkcj <= 2 ? intJkcj : 0;
    const int gi = g >= 0 && g <= 2 ? g : 0;
    doc.SheetSetText(1, 1,
                     strYear + QStringLiteral("年度") + QString::number(a) + QStringLiteral("月-") +
                         QString::number(b) + QString::fromUtf8(suffixes[f][gi]));
    // The cells written below match these deletions. Attendance only puts its total in 15. Salary
    // only puts its average in 16. Both put the days total in 16, the salary total in 15 and the
    // average in 17.
    if (g == 2) {
        doc.SheetDeleteCols(15, 1);
        doc.SheetDeleteCols(16, 1);
    } else if (g == 1) {
        doc.SheetDeleteCols(16, 1);
    }

    try {
        const int year = fnReportYear(strYear);
        QString s, e, unused;
        int ycq = 0;
        // s takes the start of month a and e the end of month b; the other outputs are discarded.
        fnGetMonthDate(year, a, s, unused, ycq);
        fnGetMonthDate(year, b, unused, e, ycq);
        // A month without its period would silently list nobody.
        if (s.isEmpty() || e.isEmpty())
            throw Platform::DbError(-1, strYear + QStringLiteral("年的月份设置不完整"));
        const QDate t = QDate::fromString(fnGetYearEndDate(year), QStringLiteral("yyyy-MM-dd"));

        // On the books by the year end as by the months' period: an entry on the last day counts.
        QString sql = QStringLiteral("SELECT MIRTPEOPLE.XM,GZKQ.* FROM GZKQ,MIRTPEOPLE WHERE "
                                     "GZKQ.PEOPLEID=MIRTPEOPLE.ID AND YXX=0 AND MONEYYEAR=? AND JCRQ<=?");
        // t is the year's end date; the JCRQ<=t condition binds it together with the year.
        QVariantList params{year, t};
        if (f == 1 || f == 2) {
            sql += QStringLiteral(" AND JKCJ=?");
            // Filter 1 binds JKCJ=1 and filter 2 binds JKCJ=0, the same mapping as the insurance
            // list.
            params << (f == 1 ? 1 : 0);
        }
        sql += QStringLiteral(" AND ") + fnOnBooksCondition(Platform::parseDate(s), Platform::parseDate(e)) +
               QStringLiteral(" ORDER BY ") + fnOrderKey(QStringLiteral("BM")) + QStringLiteral(",PEOPLEID");
        Platform::Recordset rs = cnnMain.query(sql, params);

        int k = 1;
        int r = 4;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            doc.SheetSetRowHeight(r, kBodyRowHeight);
            // Past row 20 the template's prepared rows are used up. Rows are then appended for
            // each person: two when both contents are written, one otherwise.
            if (r > 20) doc.SheetAppendRows(g == 0 ? 2 : 1);
            const QString name = rs.value(QStringLiteral("XM")).toString();
            if (g == 0 || g == 2) {
                fnCentreRow(doc, r, 1, 18);
                doc.SheetSetText(1, r, QString::number(k));
                doc.SheetSetText(2, r, name);
                double total = 0;
                for (int m = a; m <= b; ++m) {
                    // Attendance reads the SJCQ stem; the salary row below reads MONEY.
                    const double days = monthValue(rs, "SJCQ", m);
                    total += days;
                    doc.SheetSetText(m + 2, r, zeroToEmpty(days));
                }
                doc.SheetSetText(g == 2 ? 15 : 16, r, zeroToEmpty(total));
                ++r;
            }
            if (g == 0 || g == 1) {
                fnCentreRow(doc, r, 1, 18);
                if (g == 0) {
                    // With both contents, the salary row merges its number and name cells with the
                    // attendance row above. The person's two rows then share one number and name.
                    doc.SheetMerge(1, r - 1, 1, r);
                    doc.SheetMerge(2, r - 1, 2, r);
                } else {
                    doc.SheetSetText(1, r, QString::number(k));
                    doc.SheetSetText(2, r, name);
                }
                double total = 0;
                for (int m = a; m <= b; ++m) {
                    const double money = monthValue(rs, "MONEY", m);
                    total += money;
                    doc.SheetSetText(m + 2, r, zeroToEmpty(money));
                }
                doc.SheetSetText(15, r, zeroToEmpty(total));
                // Without a month in the range there is nothing to divide by.
                if (n > 0)
                    doc.SheetSetText(g == 1 ? 16 : 17, r, zeroToEmpty(Platform::roundHalfEven(total / n, 1)));
                ++r;
            }
            // k counts people, not sheet rows, so it advances once per person even when two rows
            // were written.
            ++k;
        }
        doc.SheetDrawBorders(1, 2, 17, r - 1);
    } catch (const Platform::DbError& e) {
        inform(Platform::withReason(QStringLiteral("生成工资出勤分月汇总表错误！"), e.description()),
               Platform::MsgExclamation);
        return false;
    }
    return true;
}

} // namespace MirtManage
