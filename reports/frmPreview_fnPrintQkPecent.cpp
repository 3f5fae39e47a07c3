/*
 * Builds the monthly situation report from the qk_month.cll template. It fills in the headcount
 * summary lines, with the ceiling rule on non-production staff applied, and the attendance and
 * on-duty rates typed by the clerk. It then adds hires and leavers and a per-department table of
 * healthy and disabled people. Departments are laid out 19 to a block, two blocks to a sheet,
 * copying the continuation sheet as often as needed. Any departments that still do not fit are
 * named in a message instead of being dropped silently. A database error is reported, and the
 * preview still opens with whatever was written before it.
 */
#include "BuilderParts.h"
#include "frmPreview.h"
#include "mdlTotalReport.h"

#include "personnel/mdlRatio.h"
#include "shell/mdlDefineValue.h"
#include "shell/mdlPublicFunction.h"

#include "data/DbError.h"
#include "sheet/SheetView.h"
#include "ui/Clock.h"
#include "ui/MsgBox.h"

#include <QDate>

namespace MirtManage {

bool frmPreview::fnPrintQkPecent(const QString& strCqPecent, const QString& strSgPecent,
                                 const QString& strZbbm) {
    if (!fnOpenTemplate(QStringLiteral("qk_month.cll"))) return false;
    Platform::SheetDocument& doc = Cell1->document();
    fnInitCell();
    doc.SheetSetSwitch(Platform::SheetDocument::SwitchGridLines, true);
    fnSetCompany();

    const QString start = StartDate(), end = EndDate();
    try {
        // When the period counts come back empty, every count is zero, and the lines below print
        // zeros rather than failing.
        const PeriodCounts period = fnCountPeriodKinds(start, end).value_or(PeriodCounts{});
        RatioCounts counts;
        counts.production = period.production;
        counts.nonProduction = period.nonProduction;
        counts.disabled = period.disabled;
        counts.total = period.total;
        // The ceiling rule; a total or production count of 0 divides by 1 but prints as counted.
        const RatioOutcome r = fnComputeRatio(counts, intFscRybl);
        const QString limit = QString::number(intFscRybl);
        // The people the ceiling rule moves are added to production and taken from non-production,
        // so the two printed figures still sum to the total.
        const qint64 production = counts.production + r.moved;
        const qint64 nonProduction = counts.nonProduction - r.moved;
        const auto n = [](qint64 v) { return QString::number(v); };

        const QString title = fnSpaceOut(strCompanyName) + CurrentYear() + QStringLiteral("年度") +
                              CurrentMonth() + QStringLiteral(" 月 份");
        const QString line1 =
            QStringLiteral("一、本月全公司总人数") + n(counts.total) + QStringLiteral("人，其中非生产人员") +
            n(nonProduction) + QStringLiteral("人，生产人员") + n(production) +
            QStringLiteral("人；其中生产人员中残疾人员") + n(counts.disabled) + QStringLiteral("人");
        // When the limit is exceeded, the printed share is the limit itself, and the real share
        // appears only in the note that follows.
        QString line2 = QStringLiteral("    残疾人员占生产人员的") + r.strDisabledPercent +
                        QStringLiteral("%，非生产人员占全公司总人数的") +
                        (r.blnExceeded ? limit : r.strShare) + QStringLiteral("%。");
        if (r.blnExceeded)
            line2 += QStringLiteral("\r   （注：实际非生产人员占全公司总人数的") + r.strShare +
                     QStringLiteral("%，但按非生产人员占全部职工的上限") + limit + QStringLiteral("%计算，") +
                     QStringLiteral("\r    非生产人员中将去除") + n(r.moved) +
                     QStringLiteral("人计入生产人员中。）");
        const QString line3 = QStringLiteral("二、本月残疾员工出勤率") + strCqPecent +
                              QStringLiteral("%,上岗率") + strSgPecent + QStringLiteral("%");
        // Each key selects one of six period counts: hires or leavers, overall, healthy ("jk") or
        // disabled ("cj").
        const auto inOut = [&](const char* key) { return n(fnCountInOut(start, end, QLatin1String(key))); };
        const QString line4 =
            QStringLiteral("三、本月新招员工") + inOut("in") + QStringLiteral("名（健康人员") +
            inOut("in_jk") + QStringLiteral("名、残疾人员") + inOut("in_cj") +
            QStringLiteral("名），离厂员工") + inOut("out") + QStringLiteral("名（健康人员") +
            inOut("out_jk") + QStringLiteral("名、残疾人员") + inOut("out_cj") + QStringLiteral("名）");
        const QDate today = Platform::today();
        const QString dateLine = QStringLiteral("日期：") + n(today.year()) + QStringLiteral("年") +
                                 n(today.month()) + QStringLiteral("月") + n(today.day()) +
                                 QStringLiteral("日");

        if (r.blnExceeded) {
            doc.SheetSetRowHeight(5, 60);
            doc.SheetSetRowHeight(3, 0);
        } else {
            doc.SheetSetRowHeight(5, 25);
        }
        doc.SheetSetText(1, 1, title);
        doc.SheetSetText(1, 4, line1);
        doc.SheetSetText(1, 5, line2);
        doc.SheetSetText(1, 6, line3);
        doc.SheetSetText(1, 7, line4);
        doc.SheetSetText(1, 31, dateLine);
        // The preparing department typed in the dialog prints beside the date on row 31.
        doc.SheetSetText(7, 31, QStringLiteral("制表：") + strZbbm);

        // Departments in code order, 19 to a block: A and B on the first sheet, C and D on the continuation
        // sheet, and further ones on copies of that sheet, so that no department with its people is left out.
        struct Department {
            QString name;
            int healthy, disabled;
        };
        QList<Department> departments;
        Platform::Recordset rs = cnnMain.query(QStringLiteral(
            "SELECT  * FROM CODES WHERE CODE_TYPE=8 AND CODE_ID<>0 AND CANCELFLAG=0 ORDER BY CODE_ID"));
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            const int code = rs.value(QStringLiteral("CODE_ID")).toInt();
            departments.append({rs.value(QStringLiteral("CODE_NAME")).toString(),
                                fnCountDeptPeople(start, end, code, QStringLiteral("jk")),
                                fnCountDeptPeople(start, end, code, QStringLiteral("cj"))});
        }
        constexpr int kPerBlock = 19;
        constexpr int kPerSheet = 2 * kPerBlock;
        // These are the departments beyond the 76 that fit on the first sheet and the continuation
        // sheet. With 100 departments, further is 24 and one copy is made; with 76 or fewer, no
        // copy is made.
        const qsizetype further = qMax<qsizetype>(0, departments.size() - 2 * kPerSheet);
        // Without a second sheet in the template, only the first sheet is filled and no copies are
        // made.
        const bool hasContinuation = doc.sheetCount() > 1;
        for (qsizetype copies = 0; hasContinuation && copies * kPerSheet < further; ++copies) {
            const QString number = QString::number(copies + 2);
            // Each copy is made from sheet 1, the continuation sheet, and named after it with a
            // number from 2 upward. A negative result stops copying, and the departments left over
            // are reported below.
            const int copy = fnCopySheet(doc, 1, doc.sheetName(1) + number);
            if (copy < 0) break;
            // Numbered on paper as on its tab, so that a missing page shows.
            doc.SheetSelect(copy);
            doc.SheetSetText(1, 1, doc.SheetGetText(1, 1) + number);
        }

        qsizetype next = 0;
        // Every sheet the document now holds is filled in order, starting at sheet 0.
        const int sheets = hasContinuation ? doc.sheetCount() : 1;
        // Sheet 0 is always written, so its block totals print even with no departments. Later
        // sheets are visited only while departments remain.
        for (int sheet = 0; sheet < sheets && (sheet == 0 || next < departments.size()); ++sheet) {
            doc.SheetSelect(sheet);
            // On sheet 0 the table starts at row 11 and on the continuation sheets at row 7. Each
            // block's total row follows its 19 department rows, at row 30 or row 26.
            const int firstRow = sheet == 0 ? 11 : 7;
            const int totalRow = firstRow + kPerBlock;
            // The left block uses columns 1 to 4 and the right block columns 6 to 9: name,
            // healthy, disabled, and their sum.
            for (const int nameCol : {1, 6}) {
                int healthy = 0, disabled = 0;
                for (int row = firstRow; row < totalRow && next < departments.size(); ++row, ++next) {
                    const Department& dept = departments.at(next);
                    doc.SheetSetText(nameCol, row, dept.name);
                    doc.SheetSetText(nameCol + 1, row, fnZeroToEmpty(float(dept.healthy)));
                    doc.SheetSetText(nameCol + 2, row, fnZeroToEmpty(float(dept.disabled)));
                    doc.SheetSetText(nameCol + 3, row, fnZeroToEmpty(float(dept.healthy + dept.disabled)));
                    healthy += dept.healthy;
                    disabled += dept.disabled;
                }
                // A block's totals are written even when no department fell into it.
                doc.SheetSetText(nameCol + 1, totalRow, fnZeroToEmpty(float(healthy)));
                doc.SheetSetText(nameCol + 2, totalRow, fnZeroToEmpty(float(disabled)));
                doc.SheetSetText(nameCol + 3, totalRow, fnZeroToEmpty(float(healthy + disabled)));
            }
        }
        // Only where the sheets ran out (a template without its continuation sheet, or the most sheets a
        // document holds): the clerk learns before printing what the report does not show.
        if (next < departments.size()) {
            QStringList names;
            int people = 0;
            for (qsizetype i = next; i < departments.size(); ++i) {
                const Department& dept = departments.at(i);
                names << dept.name + QStringLiteral("（") + QString::number(dept.healthy + dept.disabled) +
                             QStringLiteral("人）");
                people += dept.healthy + dept.disabled;
            }
            // Sheet 0 is shown while the message lists each left-out department with its head
            // count.
            doc.SheetSelect(0);
            inform(QStringLiteral("情况月报表容纳不下全部部门，以下") + QString::number(names.size()) +
                       QStringLiteral("个部门共") + QString::number(people) +
                       QStringLiteral("人未列入报表：\n") + names.join(QStringLiteral("、")),
                   Platform::MsgExclamation);
        }
    } catch (const Platform::DbError& e) {
        // The error ends the report where it stood, and true is still returned, so the caller
        // shows the partly filled preview.
        inform(Platform::withReason(QStringLiteral("统计情况月报表错误"), e.description()),
               Platform::MsgExclamation);
    }
    // Whatever happened, the preview opens on the first sheet.
    doc.SheetSelect(0);
    return true;
}

} // namespace MirtManage
