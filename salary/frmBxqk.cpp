/*
 * Lists insurance policies from BXQK joined with their persons in MIRTPEOPLE, and lets the clerk
 * delete and search them. fnFillGrid fills the grid and, for each policy row, remembers in m_shown
 * the person, year and policy number it showed. fnDeletePolicy deletes a row only while it still
 * matches those values. A delete whose outcome is unknown is kept in m_unsettled, and
 * fnSettleDelete resolves it before the next delete goes ahead. The condition of the list shown is
 * kept, so that a refused delete or a settled outcome shows the same list again.
 */
#include "frmBxqk.h"
#include "frmBxqkDetail.h"

#include "shell/mdlCodesMap.h"
#include "shell/mdlDbProcess.h"
#include "shell/mdlDefineValue.h"
#include "shell/mdlPublicFunction.h"
#include "shell/mdlRule.h"

#include "DisplayGrid/DisplayGrid.h"
#include "Filter/clsdll.h"
#include "data/DbError.h"
#include "data/LoadedRow.h"
#include "data/Values.h"
#include "ui/Behaviours.h"
#include "ui/Clock.h"
#include "ui/KeyedToolBar.h"
#include "ui/MsgBox.h"
#include "ui/WindowKit.h"

#include <QVBoxLayout>

namespace MirtManage {

namespace {
// Column titles for the grid; fnSearch resets them before it refills.
const QString kHeader =
    QStringLiteral("姓名,部门,保单编号,参保总类,参保日期,参保金额,保险公司,人员类型,人员状态");

// The name of a code; a Null code or one its map does not hold stops the fill.
QString knownCodeName(const CodesMap& map, const QVariant& code) {
    const QString name = codeName(map, code);
    // The DbError stops fnFillGrid at this row; rows already written stay, and the error message
    // is shown.
    if (name.isNull()) throw Platform::DbError(5, QStringLiteral("无效的过程调用或参数"));
    return name;
}

QString dateText(const QVariant& value) {
    // A Null date shows as an empty cell.
    return value.isNull() ? QString() : value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
}
} // namespace

frmBxqk::frmBxqk() {
    setObjectName(QStringLiteral("frmBxqk"));
    setWindowTitle(QStringLiteral("保险情况"));

    // The key of each entry is what buttonClicked passes to fnClickToolBar.
    Toolbar1 = Platform::makeCoolBar(this, CoolBar1,
                                     {
                                         {"strNew", "编辑", nullptr, QStyle::SP_FileIcon},
                                         {"strEdit", "修改 ", nullptr, QStyle::SP_FileDialogContentsView},
                                         {"strDelete", "删除 ", nullptr, QStyle::SP_TrashIcon},
                                         {"strSearch", "查询", nullptr, QStyle::SP_FileDialogContentsView},
                                         {"strTotal", "统计", nullptr, QStyle::SP_FileDialogListView},
                                         {"s_printview", "预览", nullptr, QStyle::SP_FileDialogInfoView},
                                         {"s_print", "打印", nullptr, QStyle::SP_DriveFDIcon},
                                         {"Exit", "关闭", nullptr, QStyle::SP_DialogCloseButton},
                                     });
    Toolbar1->addMenuEntry(QStringLiteral("s_printview"), QStringLiteral("s_printviewedit"),
                           QStringLiteral("预览打印"));

    Grid_Bxqk = new MirtDisplayGrid::DisplayGrid(this);
    Grid_Bxqk->setObjectName(QStringLiteral("Grid_Bxqk"));
    Grid_Bxqk->setFont(QFont(QStringLiteral("宋体")));
    Grid_Bxqk->setBufferPage(false);
    Grid_Bxqk->setCols(10);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(CoolBar1);
    layout->addWidget(Grid_Bxqk, 1);
    resize(Platform::twips(13500), Platform::twips(7800));

    connect(Toolbar1, &Platform::KeyedToolBar::buttonClicked, this,
            [this](const QString& key) { fnClickToolBar(key); });
}

void frmBxqk::formLoad() {
    fnInitGrid();
}

bool frmBxqk::formCheck() {
    // The window opens only when fnCheckRight grants it for intGroupId.
    return fnCheckRight(this, intGroupId);
}

void frmBxqk::fnInitGrid() {
    Grid_Bxqk->InitHeader(kHeader);
    // Pairs of column index and width.
    const int widths[][2] = {{0, 800},  {2, 1000}, {3, 1200}, {4, 1500}, {5, 1800},
                             {6, 1000}, {7, 800},  {8, 2500}, {9, 1000}, {10, 1000}};
    for (const auto& w : widths)
        Grid_Bxqk->SetColWidth(w[0], w[1]);
    // An empty condition lists the current calendar year's policies.
    fnFillGrid(QString());
}

void frmBxqk::fnFillGrid(const QString& strCondition) {
    Platform::WaitCursor wait;
    // Stored before the query, so a later refill after a delete shows this same list even when
    // this fill fails.
    m_strCondition = strCondition;
    QString sql = QStringLiteral(" SELECT BXQK.ID,XM,BM,BD_BH,CB_ZL,CB_DATE,CB_JE,CB_COMPANY,RYLX,JKCJ,RY_ID,"
                                 "CB_YEAR FROM BXQK,MIRTPEOPLE WHERE BXQK.RY_ID=MIRTPEOPLE.ID");
    QVariantList params;
    if (strCondition.isEmpty()) {
        sql += QStringLiteral(" AND CB_YEAR=?");
        // The year comes from Platform::today and is bound rather than written into the SQL.
        params << Platform::today().year();
    } else {
        // In parentheses: a condition joined by OR would otherwise undo the join.
        sql += QStringLiteral(" AND (") + strCondition + QLatin1Char(')');
    }
    // Policies in the order they were entered on both engines: the server would list an edited one last.
    sql += QStringLiteral(" ORDER BY BXQK.ID");
    // Hidden while rows are written, and shown again on both the success and the failure path.
    Grid_Bxqk->setVisible(false);
    Grid_Bxqk->ClearContent();
    // Cleared together with the grid, so m_shown holds only the policies of the list now shown.
    m_shown.clear();
    try {
        Platform::Recordset rs = cnnMain.query(sql, params);
        // At least 25 rows; otherwise one more than the records, since the first record goes to
        // row 1. For example, 30 policies give 31 rows.
        Grid_Bxqk->setRows(rs.recordCount() < 25 ? 25 : rs.recordCount() + 1);
        Grid_Bxqk->setDefaultRowHeight(350);
        int r = 1;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext(), ++r) {
            // Column 0 holds the running row number and column 1 the policy ID, which the grid's
            // Key gives back to a delete.
            const QStringList cells{
                QString::number(r),
                rs.value(0).toString(),
                rs.value(QStringLiteral("XM")).toString(),
                knownCodeName(colBM, rs.value(QStringLiteral("BM"))),
                rs.value(QStringLiteral("BD_BH")).toString(),
                knownCodeName(colCBZL, rs.value(QStringLiteral("CB_ZL"))),
                dateText(rs.value(QStringLiteral("CB_DATE"))),
                rs.value(QStringLiteral("CB_JE")).isNull()
                    ? QString()
                    : Platform::amountText(rs.value(QStringLiteral("CB_JE")).toDouble()),
                knownCodeName(colBXGS, rs.value(QStringLiteral("CB_COMPANY"))),
                knownCodeName(colRYLX, rs.value(QStringLiteral("RYLX"))),
                knownCodeName(colJKCJ, rs.value(QStringLiteral("JKCJ"))),
            };
            for (int c = 0; c < cells.size(); ++c)
                Grid_Bxqk->SetCellText(r, c, cells.at(c));
            // What a delete compares against: the person, year and policy number as read now.
            m_shown.insert(rs.value(0).toInt(),
                           {rs.value(QStringLiteral("RY_ID")), rs.value(QStringLiteral("CB_YEAR")),
                            rs.value(QStringLiteral("BD_BH"))});
        }
    } catch (const Platform::DbError& e) {
        // The wait cursor is restored before the message box appears.
        wait.release();
        Grid_Bxqk->setVisible(true);
        inform(Platform::withReason(QStringLiteral("显示保险单信息错误，错误原因："), e.description()),
               Platform::MsgExclamation);
        return;
    }
    Grid_Bxqk->setVisible(true);
}

void frmBxqk::fnClickToolBar(const QString& strKey) {
    if (strKey == QStringLiteral("strNew")) {
        const QString answer =
            Platform::inputBox(QStringLiteral("请要输入保险单的年份"), QStringLiteral("年份输入"), QString());
        // The leading number of the typed text, rounded half to even; an answer that gives 0 ends
        // the press without a message.
        const double year = Platform::roundHalfEven(Platform::leadingNumber(answer));
        if (year == 0) return;
        const int thisYear = Platform::today().year();
        // Only years from intStartYear through the current year are accepted.
        if (year < intStartYear || year > thisYear) {
            inform(QStringLiteral("输入年份区间为%1到%2").arg(intStartYear).arg(thisYear));
            return;
        }
        frmBxqkDetail::setCurrentYear(int(year));
        Platform::showModal(Platform::form<frmBxqkDetail>());
        // Refills with the current year, not with the condition shown before.
        fnFillGrid(QString());
    } else if (strKey == QStringLiteral("strDelete")) {
        const QString key = Grid_Bxqk->Key();
        if (key.isEmpty()) {
            inform(QStringLiteral("请先选择保险单!"));
            return;
        }
        // Before the question: a policy the earlier delete removed is not asked about again.
        if (fnSettleDelete()) fnDeletePolicy(int(Platform::leadingNumber(key)));
    } else if (strKey == QStringLiteral("strSearch")) {
        fnSearch();
    } else if (strKey == QStringLiteral("Exit")) {
        fnRegisterModule(this, Toolbar1);
        Platform::unloadForm(this);
    }
}

void frmBxqk::fnDeletePolicy(int lngId) {
    // Column 2 holds the person's name, read from the selected row for the question.
    const QString name = Grid_Bxqk->getCellText(Grid_Bxqk->Row(), 2);
    if (!ask(QStringLiteral("确定要删除姓名为(") + name + QStringLiteral(")的保险单吗?"))) return;
    try {
        // Only the policy listed: one removed meanwhile, or its number given to another person's new
        // policy, is no success.
        const auto shown = m_shown.constFind(lngId);
        // A number missing from m_shown is treated as a changed row, so the list is refilled
        // below.
        if (shown == m_shown.constEnd())
            throw Platform::DbError(Platform::LoadedRow::Changed, kListRowChanged);
        // The ID and the three shown values are bound together, so the row is deleted only while
        // its ID, person, year and policy number all still match; the affected count goes to
        // fnExpectOne.
        fnExpectOne(cnnMain.execute(
            QStringLiteral("DELETE FROM BXQK WHERE ID=? AND ") +
                fnSameAsShown(cnnMain.kind(),
                              {QStringLiteral("RY_ID"), QStringLiteral("CB_YEAR"), QStringLiteral("BD_BH")}),
            QVariantList{lngId} + *shown));
    } catch (const Platform::DbError& e) {
        // Only an error that m_unsettled keeps records which policy, and which shown values, it
        // concerned.
        if (m_unsettled.keep(e)) {
            m_deletedId = lngId;
            m_deletedShown = m_shown.value(lngId);
        }
        inform(Platform::withReason(QStringLiteral("删除保单失败!"), e.description()));
        // A changed row refills the list under the kept condition, so the clerk sees what is
        // stored.
        if (Platform::LoadedRow::isChanged(e)) fnFillGrid(m_strCondition);
        return;
    }
    // On success the policy leaves both the map and the grid, which keeps the two in step.
    m_shown.remove(lngId);
    Grid_Bxqk->DeleteRow();
}

bool frmBxqk::fnSettleDelete() {
    // With nothing pending, the delete goes ahead.
    if (!m_unsettled.pending()) return true;
    Platform::Outcome outcome;
    try {
        // A failure to learn the outcome informs the clerk and stops this press.
        outcome = m_unsettled.settle(strConnection);
    } catch (const Platform::DbError& e) {
        inform(Platform::withReason(QStringLiteral("删除保单失败!"), e.description()));
        return false;
    }
    // The earlier delete was not stored, so this press may go on; any other outcome refills the
    // list and stops.
    if (outcome == Platform::Outcome::NotStored) return true;
    // The list shows what is stored; the clerk chooses again from it.
    fnFillGrid(m_strCondition);
    Platform::showNotes();
    return false;
}

void frmBxqk::fnSearch() {
    MirtFilter::clsdll filter;
    // The fields with their labels and filter types over cnnMain; the filter's result is a SQL
    // condition for fnFillGrid.
    filter.InitFilter(
        QStringLiteral("XM,BM[CODES|8],BD_BH,CB_ZL[CODES|16],CB_DATE,CB_JE,CB_COMPANY[CODES|17]"),
        QStringLiteral("姓名,部门,保单编号,参保总类,参保日期,参保金额,保险公司"),
        QStringLiteral("0,1,0,1,2,1,1"), cnnMain);
    Grid_Bxqk->InitHeader(kHeader);
    // GetData's condition goes into fnFillGrid unchanged; an empty one lists the current year
    // again.
    fnFillGrid(filter.GetData());
}

} // namespace MirtManage
