/*
 * Maintains the CODES table from one window. The left list holds the code types (rows with CODE_ID
 * 0). Selecting a type or switching tabs reloads the grid with that type's items whose CANCELFLAG
 * is 0 or 1. Toolbar presses act on the selected type. Adding and editing pass their context to
 * frmCodesDetails through shared variables (strEditMode, strEditKey, strEditName, strEditId), and
 * the dialog hands saved values back through strEditValues and fnRefreshCode. Delete and restore
 * only flip CANCELFLAG. An outcome left unknown is kept in m_unsettled and settled before the next
 * delete or restore goes on.
 */
#include "settings/frmCodes.h"
#include "settings/frmCodesDetails.h"

#include "shell/mdlCodesMap.h"
#include "shell/mdlDbProcess.h"
#include "shell/mdlDefineValue.h"
#include "shell/mdlInitApp.h"
#include "shell/mdlPublicFunction.h"
#include "shell/mdlRule.h"

#include "Dataspy/DataSpy.h"
#include "DisplayGrid/DisplayGrid.h"
#include "Filter/clsdll.h"
#include "data/DbError.h"
#include "data/LoadedRow.h"
#include "ui/Behaviours.h"
#include "ui/KeyedToolBar.h"
#include "ui/MsgBox.h"
#include "ui/WindowKit.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStyle>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace MirtManage {

namespace {
constexpr int KeyRole = Qt::UserRole;
// A type key is this prefix plus the CODE_TYPE number, for example "key_3"; fnGetCodeType strips
// the prefix again.
const QString kKeyPrefix = QStringLiteral("key_");
// Stored as tab data; tabKey returns one of these two values, and every tab test compares against
// them.
const QString kUsed = QStringLiteral("strUsed");
const QString kDeleted = QStringLiteral("strDeleted");
// Every grid query starts from this column list and appends its own conditions after WHERE;
// FillContent keys grid rows by CODE_ID.
const QString kColumns =
    QStringLiteral("SELECT CODE_ID AS KEY1,CODE_ID,CODE_NAME,PY_CODE,WB_CODE,OTHER_CODE FROM "
                   "CODES WHERE ");

} // namespace

frmCodes::frmCodes() {
    setObjectName(QStringLiteral("frmCodes"));
    setWindowTitle(QStringLiteral("代码字典维护"));

    // These key strings are what fnClickToolBar and mayPress compare against.
    Toolbar1 =
        Platform::makeCoolBar(this, CoolBar1,
                              {
                                  {"NewCode", "新增(&N)", "增加代码", QStyle::SP_FileIcon},
                                  {"EditCode", "修改(&M)", "修改代码", QStyle::SP_FileDialogContentsView},
                                  {"DelCode", "删除(&D)", "删除代码", QStyle::SP_TrashIcon},
                                  {"Reset", "恢复(&R)", "", QStyle::SP_BrowserReload},
                                  {"Filter", "查询(&F)", "数据查找", QStyle::SP_FileDialogDetailedView},
                                  {"Exit", "退出(&E)", "退出", QStyle::SP_DialogCloseButton},
                              });

    Frame1 = new QGroupBox(QStringLiteral("代码类别 "), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setFixedWidth(Platform::twips(2800));
    lvwCodeSort = new QTreeWidget(Frame1);
    lvwCodeSort->setObjectName(QStringLiteral("lvwCodeSort"));
    lvwCodeSort->setRootIsDecorated(false);
    lvwCodeSort->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* left = new QVBoxLayout(Frame1);
    left->addWidget(lvwCodeSort);

    Frame2 = new QGroupBox(QStringLiteral("代码明细"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Tab1 = new QTabBar(Frame2);
    Tab1->setObjectName(QStringLiteral("Tab1"));
    Tab1->setExpanding(false);
    // fnLoadCodes maps the kUsed tab to CANCELFLAG 0 and the other tab to 1.
    Tab1->setTabData(Tab1->addTab(QStringLiteral("可使用代码")), kUsed);
    Tab1->setTabData(Tab1->addTab(QStringLiteral("已删除代码")), kDeleted);
    gridCode = new MirtDisplayGrid::DisplayGrid(Frame2);
    gridCode->setObjectName(QStringLiteral("gridCode"));
    gridCode->setBufferPage(false);
    gridCode->setCols(6);
    auto* right = new QVBoxLayout(Frame2);
    right->setSpacing(0);
    right->addWidget(Tab1);
    right->addWidget(gridCode, 1);

    auto* body = new QHBoxLayout;
    body->setSpacing(Platform::twips(50));
    body->addWidget(Frame1);
    body->addWidget(Frame2, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(CoolBar1);
    layout->addLayout(body, 1);
    resize(Platform::twips(11000), Platform::twips(6500));

    connect(Toolbar1, &Platform::KeyedToolBar::buttonClicked, this,
            [this](const QString& key) { fnClickToolBar(key); });
    // A type click and a tab change both reload the grid through fnLoadSelected, which does
    // nothing while no type is selected.
    connect(lvwCodeSort, &QTreeWidget::itemClicked, this, [this] { fnLoadSelected(); });
    connect(Tab1, &QTabBar::currentChanged, this, [this] { fnLoadSelected(); });
    connect(gridCode, &MirtDisplayGrid::DisplayGrid::DblClick, this,
            [this](const QString& key) { gridCode_DblClick(key); });
}

void frmCodes::formLoad() {
    fnInitCodeGrid();
}

bool frmCodes::formCheck() {
    return fnCheckRight(this, intGroupId);
}

void frmCodes::formUnload() {
    // At shutdown the connection is already closed: nothing is left to read the maps for.
    if (!fnExiting()) fnSetCodesMap();
}

QString frmCodes::itemKey(const QTreeWidgetItem* item) {
    // A null item gives an empty key, which selectedType treats as no selection.
    return item ? item->data(0, KeyRole).toString() : QString();
}

QTreeWidgetItem* frmCodes::typeItem(const QString& strKey) const {
    // Returns the first top-level item whose key matches, or nullptr when none does.
    for (int i = 0; i < lvwCodeSort->topLevelItemCount(); ++i)
        if (itemKey(lvwCodeSort->topLevelItem(i)) == strKey) return lvwCodeSort->topLevelItem(i);
    return nullptr;
}

QTreeWidgetItem* frmCodes::selectedType() const {
    const QList<QTreeWidgetItem*> selected = lvwCodeSort->selectedItems();
    // Only the first selected item counts, and an item with an empty key counts as no selection.
    if (selected.isEmpty() || itemKey(selected.first()).isEmpty()) return nullptr;
    return selected.first();
}

QString frmCodes::tabKey() const {
    return Tab1->tabData(Tab1->currentIndex()).toString();
}

int frmCodes::fnGetCodeType(const QString& strKey) {
    // The prefix is removed from a copy, since strKey is const; "key_12" gives the text "12" for
    // numberOf.
    return numberOf(QString(strKey).remove(kKeyPrefix, Qt::CaseSensitive));
}

// --- filling ---

void frmCodes::fnInitCodeGrid() {
    gridCode->InitHeader(QStringLiteral("代码,代码名称,拼音码,五笔码,其他码"));
    gridCode->SetColWidth(0, 800);
    // Columns 2 to 6 get 800, 2000, 1200, 1200 and 1200; column 1 keeps its default width.
    const int widths[] = {800, 2000, 1200, 1200, 1200};
    for (int c = 0; c < 5; ++c)
        gridCode->SetColWidth(c + 2, widths[c]);
    gridCode->ColAlignment(3, 1);
    fnLoadCodeTypes();
}

void frmCodes::fnLoadCodeTypes() {
    // Clearing first means a reload never lists a type twice.
    lvwCodeSort->clear();
    lvwCodeSort->setColumnCount(1);
    lvwCodeSort->setHeaderLabels({QStringLiteral("名称")});
    try {
        Platform::Recordset rs = cnnMain.query(
            QStringLiteral("SELECT CODE_TYPE,CODE_NAME FROM CODES WHERE CODE_ID = 0 ORDER BY CODE_TYPE"));
        const QIcon icon = style()->standardIcon(QStyle::SP_DirIcon);
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            auto* item = new QTreeWidgetItem(lvwCodeSort);
            // The type is formatted as a whole number, so type 3 gives the key "key_3".
            item->setData(0, KeyRole, kKeyPrefix + QString::number(rs.value(0).toLongLong()));
            item->setText(0, rs.value(1).toString());
            item->setIcon(0, icon);
        }
        // The first type is made current and its items are loaded; with no types the grid is left
        // as it was.
        if (lvwCodeSort->topLevelItemCount() > 0) {
            lvwCodeSort->setCurrentItem(lvwCodeSort->topLevelItem(0));
            fnLoadSelected();
        }
    } catch (const Platform::DbError& e) {
        inform(Platform::withReason(QStringLiteral("显示代码错误！"), e.description()),
               Platform::MsgExclamation, QStringLiteral("系统提示"));
    }
}

void frmCodes::fnLoadSelected() {
    if (const QTreeWidgetItem* item = selectedType()) fnLoadCodes(fnGetCodeType(itemKey(item)));
}

void frmCodes::fnLoadCodes(int intType) {
    const QTreeWidgetItem* item = selectedType();
    Frame2->setTitle(QStringLiteral("代码明细 --选择代码：（") + (item ? item->text(0) : QString()) +
                     QStringLiteral("）"));
    // Clearing before the query means a failure or an empty result shows an empty grid, not the
    // previous type's items.
    gridCode->ClearContent();
    try {
        Platform::Recordset rs = cnnMain.query(
            kColumns + QStringLiteral("CANCELFLAG=? AND CODE_ID <> 0 AND CODE_TYPE=? ORDER BY CODE_ID"),
            {tabKey() == kUsed ? 0 : 1, intType});
        if (rs.recordCount() == 0) return;
        MirtDataSpy::DataSpy spy;
        spy.SetMainRecordSet(rs);
        spy.GetRecordSet();
        gridCode->FillContent(spy, QStringLiteral("CODE_ID"));
        // Scrolls to and selects the first data row.
        gridCode->TopRow(1);
        gridCode->SelectRow(1);
    } catch (const Platform::DbError&) {
        // the grid stays empty
    }
}

void frmCodes::gridCode_DblClick(const QString& strKey) {
    // The double click is the edit command: it needs the same grant as the toolbar button.
    if (strKey.trimmed().isEmpty() || !Toolbar1->mayPress(QStringLiteral("EditCode"))) return;
    fnClickToolBar(QStringLiteral("EditCode"));
}

// --- hand-back from the entry dialog ---

void frmCodes::fnRefreshCode(const QStringList& strValues) {
    // Element 0 is the row key and elements 1 onward are cell values; an empty list changes
    // nothing.
    if (strValues.isEmpty()) return;
    QString text;
    // Joins values 1 onward, each followed by a comma. {"5","5","Tea","C","T",""} gives
    // "5,Tea,C,T,,".
    for (qsizetype i = 1; i < strValues.size(); ++i)
        text += strValues.at(i) + QLatin1Char(',');
    int row = 0;
    if (strEditMode == QStringLiteral("新增")) {
        row = gridCode->InsertRow(text, strValues.at(0));
    } else if (strEditMode == QStringLiteral("编辑")) {
        // The row is read before UpdateRow, which rewrites the selected row.
        row = gridCode->CurrentSelectRow();
        gridCode->UpdateRow(text, strValues.at(0));
    } else {
        // Any other mode leaves the grid untouched.
        return;
    }
    // The row text is split at commas: each cell is written whole, so a value holding one stays in place.
    if (row < gridCode->FixRows()) return;
    // Values go to consecutive columns from one past the fixed columns, and the loop stops at the
    // last column. With one fixed column, value 1 goes to column 2 and value 5 to column 6.
    const int first = gridCode->FixCols() + 1;
    for (qsizetype i = 1; i < strValues.size() && first + i - 1 <= gridCode->Cols(); ++i) {
        const int c = first + int(i) - 1;
        gridCode->SetCellText(row, c, strValues.at(i), gridCode->GetCellAlligment(c, row));
    }
}

// --- commands ---

void frmCodes::fnClickToolBar(const QString& strButtonKey) {
    // Exit is handled before the type check, so the window closes even with no type selected.
    if (strButtonKey == QStringLiteral("Exit")) {
        fnRegisterModule(this, Toolbar1);
        Platform::unloadForm(this);
        return;
    }
    // Without a code type there is nothing to work on.
    QTreeWidgetItem* type = selectedType();
    if (!type) return;
    const int intType = fnGetCodeType(itemKey(type));

    if (strButtonKey == QStringLiteral("NewCode")) {
        // Reset before the dialog, so only a save made during this showing counts.
        blnDataChanged = false;
        strEditMode = QStringLiteral("新增");
        strEditName = type->text(0);
        // The dialog reads the type's name and number from these shared variables.
        strEditKey = QString::number(intType);
        // The dialog appends each item it saves to the grid itself.
        Platform::showModal(Platform::form<frmCodesDetails>());
    } else if (strButtonKey == QStringLiteral("EditCode")) {
        blnDataChanged = false;
        strEditMode = QStringLiteral("编辑");
        // The edit mode is already set when a press without a selected row stops here.
        if (gridCode->Key().isEmpty()) return;
        strEditKey = QString::number(intType);
        strEditName = type->text(0);
        strEditId = gridCode->Key();
        Platform::showModal(Platform::form<frmCodesDetails>());
        // Only a saved edit rewrites the row, from the values the dialog left in strEditValues.
        if (blnDataChanged) fnRefreshCode(strEditValues);
    } else if (strButtonKey == QStringLiteral("DelCode")) {
        // Delete needs the in-use tab and a selected row. An earlier unknown outcome is settled
        // before the confirmation is asked.
        if (tabKey() == kDeleted) {
            inform(QStringLiteral("请选择未删除代码!"), Platform::MsgInformation);
        } else if (gridCode->Key().isEmpty()) {
            inform(QStringLiteral("请先选择代码！"), Platform::MsgInformation);
        } else if (fnSettleCancelFlag() &&
                   ask(QStringLiteral("确定要删除代码（") + gridCode->getCellText(gridCode->Row(), 3) +
                       QStringLiteral("）吗?"))) {
            fnSetCancelFlag(numberOf(gridCode->Key()), intType, 1);
        }
    } else if (strButtonKey == QStringLiteral("Reset")) {
        // Restore mirrors delete on the deleted tab, without a confirmation, and sets CANCELFLAG
        // back to 0.
        if (tabKey() == kUsed)
            inform(QStringLiteral("请选择已删除代码!"), Platform::MsgInformation);
        else if (gridCode->Key().isEmpty())
            inform(QStringLiteral("请先选择代码！"), Platform::MsgInformation);
        else if (fnSettleCancelFlag())
            fnSetCancelFlag(numberOf(gridCode->Key()), intType, 0);
    } else if (strButtonKey == QStringLiteral("Filter")) {
        fnFilter(intType);
    }
}

// Flips one item's CANCELFLAG, expecting the opposite flag as the stored one: setting 1 needs 0
// and setting 0 needs 1. On success the grid row is removed, since the item now belongs to the
// other tab.
void frmCodes::fnSetCancelFlag(int intCode, int intType, int intFlag) {
    try {
        // Only an item still in the state and under the name the list showed: one gone, already deleted
        // or restored elsewhere meanwhile, or its number given to a new item, is no success.
        fnExpectOne(cnnMain.execute(
            QStringLiteral("UPDATE CODES SET CANCELFLAG=? WHERE CODE_TYPE=? AND CODE_ID = ? AND CANCELFLAG=? "
                           "AND TRIM(CODE_NAME)=?"),
            {intFlag, intType, intCode, intFlag == 1 ? 0 : 1,
             gridCode->getCellText(gridCode->Row(), 3).trimmed()}));
    } catch (const Platform::DbError& e) {
        // Only an error whose outcome is unknown is kept. m_lastFlag then records the item and
        // flag, so a later settle failure can word delete or restore.
        if (m_unsettled.keep(e)) m_lastFlag = {intType, intCode, intFlag};
        inform(Platform::withReason(intFlag == 1 ? QStringLiteral("删除代码失败！")
                                                 : QStringLiteral("恢复代码失败！"),
                                    e.description()),
               Platform::MsgExclamation);
        // When the error says the row changed meanwhile, the grid is reloaded to show what is
        // stored.
        if (Platform::LoadedRow::isChanged(e)) fnLoadCodes(intType);
        return;
    }
    // Reached only after fnExpectOne accepted the count; DeleteRow drops the current row.
    gridCode->DeleteRow();
}

bool frmCodes::fnSettleCancelFlag() {
    // Nothing pending: the press may go on.
    if (!m_unsettled.pending()) return true;
    Platform::Outcome outcome;
    try {
        // The settle runs on strConnection; if it fails, the press stops with a message in the
        // last flag's wording.
        outcome = m_unsettled.settle(strConnection);
    } catch (const Platform::DbError& e) {
        inform(Platform::withReason(m_lastFlag.flag == 1 ? QStringLiteral("删除代码失败！")
                                                         : QStringLiteral("恢复代码失败！"),
                                    e.description()),
               Platform::MsgExclamation);
        return false;
    }
    // The earlier press turned out not stored, so the list is still right and the new press goes
    // on.
    if (outcome == Platform::Outcome::NotStored) return true;
    // The list shows what is stored; the clerk chooses again from it.
    fnLoadSelected();
    Platform::showNotes();
    return false;
}

void frmCodes::fnFilter(int intType) {
    MirtFilter::clsdll filter;
    filter.InitFilter(QStringLiteral("CODE_ID,CODE_NAME,PY_CODE,WB_CODE,OTHER_CODE"),
                      QStringLiteral("代码,代码名称,拼音码,五笔码,其他码"), QStringLiteral("1,0,0,0,0"),
                      cnnMain, QStringLiteral("SQLSERVER"));
    const QString condition = filter.GetData();
    // An empty condition leaves the grid as it was.
    if (condition.isEmpty()) return;
    // Unlike fnLoadCodes, this query ignores the tab and shows matching items whatever their
    // CANCELFLAG.
    gridCode->ClearContent();
    try {
        // The condition is the filter dialog's own text, its typed values quoted by the dialog.
        Platform::Recordset rs = cnnMain.query(
            kColumns + QStringLiteral("CODE_TYPE=? AND CODE_ID <> 0 AND (") + condition + QStringLiteral(")"),
            {intType});
        if (rs.recordCount() == 0) return;
        MirtDataSpy::DataSpy spy;
        spy.SetMainRecordSet(rs);
        spy.GetRecordSet();
        gridCode->FillContent(spy, QStringLiteral("CODE_ID"));
    } catch (const Platform::DbError&) {
        // the grid stays empty
    }
}

} // namespace MirtManage
