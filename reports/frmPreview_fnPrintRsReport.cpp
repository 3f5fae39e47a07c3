#include "frmPreview.h"
#include "mdlTotalReport.h"

#include "shell/mdlCodesMap.h"
#include "shell/mdlDefineValue.h"

#include "data/DbError.h"
#include "sheet/SheetView.h"
#include "ui/Clock.h"
#include "ui/MsgBox.h"

#include <QDate>

namespace MirtManage {

namespace {

// A code's name; a Null code or one missing from its map prints empty and the report goes on.
QString codeName(const CodesMap& map, const QVariant& code) {
    if (code.isNull()) return QString();
    return map.value(QString::number(code.toLongLong()));
}

QString textOf(const QVariant& v) {
    if (v.isNull()) return QString();
    if (v.typeId() == QMetaType::QDate) return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    return v.toString();
}

QString healthText(const QVariant& jkcj) {
    return !jkcj.isNull() && jkcj.toInt() == 0 ? QStringLiteral("残疾") : QStringLiteral("健康");
}

// The merged column ranges of a hire-list row.
const int kHireMerges[][2] = {{1, 2}, {4, 5}, {8, 9}, {10, 11}, {12, 13}, {14, 16}, {17, 20}, {21, 24}};

void mergeHireRow(Platform::SheetView* cell, int row) {
    for (const auto& m : kHireMerges)
        cell->SheetMerge(m[0], row, m[1], row);
}

} // namespace

bool frmPreview::fnPrintRsReport() {
    if (!fnOpenTemplate(QStringLiteral("rs_month_new.cll"))) return false;
    fnInitCell();
    Cell1->SheetSetSwitch(7, true);
    Cell1->SheetSetSwitch(4, true);
    fnSetCompany();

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
            Cell1->SheetSelect(sheet);
            Cell1->SheetSetText(0, 1, dateLine);
            Cell1->SheetSetText(0, 0, title);
        }
        Cell1->SheetSelect(0);

        for (int g = 0; g < 4; ++g)
            for (int k = 0; k < 3; ++k) {
                const int total = 1 + 6 * g, row = 3 + k;
                const int men = counts.count[g][k][0], women = counts.count[g][k][1];
                Cell1->SheetSetText(total + 2, row, QString::number(men));
                Cell1->SheetSetText(total + 4, row, QString::number(women));
                Cell1->SheetSetText(total, row, QString::number(men + women));
            }

        // The hire list: the template's row 9 is merged; rows 10 to 26 get merged here.
        for (int i = 1; i <= 17; ++i) {
            Cell1->SheetAppendRows(1);
            mergeHireRow(Cell1, 9 + i);
        }
        const QVariantList period{QDate::fromString(start, QStringLiteral("yyyy-MM-dd")),
                                  QDate::fromString(end, QStringLiteral("yyyy-MM-dd"))};
        Platform::Recordset rs = cnnMain.query(
            QStringLiteral(
                "SELECT * FROM MIRTPEOPLE WHERE YXX=0 AND JCRQ>=? AND JCRQ<=? ORDER BY JCRQ DESC,BM,ID"),
            period);
        int row = 9;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext(), ++row) {
            if (row > 25) {
                Cell1->SheetAppendRows(1);
                mergeHireRow(Cell1, row);
            }
            for (int c = 0; c <= Cell1->SheetColCount() - 1; ++c)
                Cell1->SheetSetAlign(c, row, 36);
            Cell1->SheetSetRowHeight(row, 22);
            Cell1->SheetSetText(0, row, QString::number(row - 8));
            Cell1->SheetSetText(1, row, textOf(rs.value(QStringLiteral("XM"))));
            Cell1->SheetSetText(3, row, codeName(colXB, rs.value(QStringLiteral("XB"))));
            Cell1->SheetSetText(4, row, codeName(colJG, rs.value(QStringLiteral("JG"))));
            Cell1->SheetSetText(6, row, codeName(colGZ, rs.value(QStringLiteral("GZ"))));
            Cell1->SheetSetText(7, row, codeName(colZZMM, rs.value(QStringLiteral("ZZMM"))).left(1));
            Cell1->SheetSetText(8, row, codeName(colXL, rs.value(QStringLiteral("XL"))));
            Cell1->SheetSetText(10, row, codeName(colZC, rs.value(QStringLiteral("ZC"))));
            Cell1->SheetSetText(12, row, codeName(colBM, rs.value(QStringLiteral("BM"))));
            Cell1->SheetSetText(14, row, textOf(rs.value(QStringLiteral("JCRQ"))));
            Cell1->SheetSetText(17, row, textOf(rs.value(QStringLiteral("SFZH"))));
            Cell1->SheetSetText(21, row, textOf(rs.value(QStringLiteral("JTZZ"))));
            Cell1->SheetSetText(25, row, healthText(rs.value(QStringLiteral("JKCJ"))));
        }
        Cell1->SheetDrawBorders(0, 7, 25, rs.recordCount() <= 18 ? 28 : row - 1, 0, 1, 1);
        rs.close();

        Cell1->SheetSelect(1);
        rs = cnnMain.query(QStringLiteral("SELECT * FROM MIRTPEOPLE WHERE YXX=0 AND LCRQ>=? AND LCRQ<=? AND "
                                          "RYZT IN(2,3,4) ORDER BY JCRQ DESC,BM,ID"),
                           period);
        row = 4;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext(), ++row) {
            if (row > 25) Cell1->SheetAppendRows(1);
            for (int c = 0; c <= Cell1->SheetColCount() - 1; ++c)
                Cell1->SheetSetAlign(c, row, 36);
            Cell1->SheetSetRowHeight(row, 22);
            Cell1->SheetSetText(0, row, QString::number(row - 3));
            Cell1->SheetSetText(1, row, textOf(rs.value(QStringLiteral("XM"))));
            Cell1->SheetSetText(2, row, codeName(colXB, rs.value(QStringLiteral("XB"))));
            Cell1->SheetSetText(3, row, codeName(colBM, rs.value(QStringLiteral("BM"))));
            Cell1->SheetSetText(4, row, textOf(rs.value(QStringLiteral("LCRQ"))));
            Cell1->SheetSetText(5, row, healthText(rs.value(QStringLiteral("JKCJ"))));
            Cell1->SheetSetText(6, row, textOf(rs.value(QStringLiteral("LZYY"))));
        }
        // The frame reaches the last written row, whatever the number of leavers.
        Cell1->SheetDrawBorders(0, 3, 6, qMax(26, row - 1), 0, 1, 1);
        Cell1->SheetSelect(0);
    } catch (const Platform::DbError& e) {
        Platform::msgBox(QStringLiteral("产生人事月报表错误！") + e.description(), Platform::MsgOkOnly,
                         Platform::MsgExclamation, QStringLiteral("提示信息"));
    }
    return true;
}

} // namespace MirtManage
