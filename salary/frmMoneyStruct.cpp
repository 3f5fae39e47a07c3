/*
 * Lists the active salary items (GZ_STRUCT rows with STATE '1') in sort order, and turns toolbar
 * keys and double-clicks into adding, editing, deleting or reordering them. New and Edit hand the
 * item to frmMoneyStructDetail through its static setters before showing it modally. Delete first
 * checks fnCanChange, then fnDeleteStruct, whose statement removes a row only if its id, trimmed
 * name and changeable flag still match what the clerk confirmed. A delete whose outcome could not
 * be learned is held in m_unsettled with its id, and fnSettleDelete resolves it before any key
 * other than Exit acts.
 */
#include "frmMoneyStruct.h"
#include "frmMoneyStructDetail.h"
#include "frmMoneyStructSort.h"

#include "shell/mdlDbProcess.h"
#include "shell/mdlDefineValue.h"
#include "shell/mdlPublicFunction.h"
#include "shell/mdlRule.h"

#include "DisplayGrid/DisplayGrid.h"
#include "data/DbError.h"
#include "data/LoadedRow.h"
#include "ui/Behaviours.h"
#include "ui/KeyedToolBar.h"
#include "ui/MsgBox.h"
#include "ui/WindowKit.h"

#include <QVBoxLayout>

namespace MirtManage {

namespace {
// Ordering by ID after SORT_ID gives items with the same sort number a fixed order between
// refills.
const QString kListSql = QStringLiteral("SELECT * FROM GZ_STRUCT WHERE STATE='1' ORDER BY SORT_ID,ID");
} // namespace

frmMoneyStruct::frmMoneyStruct() {
    setObjectName(QStringLiteral("frmMoneyStruct"));
    setWindowTitle(QStringLiteral("工资项目定义"));

    Toolbar1 = Platform::makeCoolBar(this, CoolBar1,
                                     {
                                         {"New", " 新增 ", nullptr, QStyle::SP_FileIcon},
                                         {"Edit", " 修改 ", nullptr, QStyle::SP_FileDialogContentsView},
                                         {"Deleted", " 删除 ", nullptr, QStyle::SP_TrashIcon},
                                         {"Sort", "排序", nullptr, QStyle::SP_ArrowDown},
                                         {"Exit", " 退出 ", nullptr, QStyle::SP_DialogCloseButton},
                                     });

    gridContent = new MirtDisplayGrid::DisplayGrid(this);
    gridContent->setObjectName(QStringLiteral("gridContent"));
    gridContent->setFont(QFont(QStringLiteral("宋体")));
    gridContent->setCouldSort(false);
    gridContent->setBufferPage(false);
    gridContent->setCols(3);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(CoolBar1);
    layout->addWidget(gridContent, 1);
    resize(Platform::twips(5200), Platform::twips(5600));

    connect(Toolbar1, &Platform::KeyedToolBar::buttonClicked, this,
            [this](const QString& key) { fnClickToolBar(key); });
    // A double-click on a row acts exactly like the Edit button, with its selection check and
    // settling.
    connect(gridContent, &MirtDisplayGrid::DisplayGrid::DblClick, this,
            [this](const QString&) { fnClickToolBar(QStringLiteral("Edit")); });
}

void frmMoneyStruct::formLoad() {
    fnInitForm();
}

bool frmMoneyStruct::formCheck() {
    return fnCheckRight(this, intGroupId);
}

void frmMoneyStruct::fnInitForm() {
    // Widths are set for columns 0, 2 and 3 only; column 1 holds the item's ID.
    gridContent->ColAlignment(2, 1);
    gridContent->ColAlignment(3, 1);
    gridContent->InitHeader(QStringLiteral("工资项名称,宽度"));
    gridContent->SetColWidth(0, 600);
    gridContent->SetColWidth(2, 2500);
    gridContent->SetColWidth(3, 1000);
    fnFillContent();
}

void frmMoneyStruct::fnFillContent() {
    try {
        Platform::Recordset rs = cnnMain.query(kListSql);
        gridContent->ClearContent();
        // The grid is hidden only while rows are written, and both the success path and the error
        // path show it again.
        gridContent->setVisible(false);
        // One header row plus one per record: 5 records give 6 rows, with data in rows 1 to 5.
        gridContent->setRows(rs.recordCount() + 1);
        int r = 1;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext(), ++r) {
            gridContent->SetCellText(r, 0, QString::number(r));
            gridContent->SetCellText(r, 1, rs.value(QStringLiteral("ID")).toString());
            gridContent->SetCellText(r, 2, rs.value(QStringLiteral("S_NAME")).toString(), 1);
            gridContent->SetCellText(r, 3, rs.value(QStringLiteral("COL_WIDTH")).toString(), 1);
        }
        gridContent->setVisible(true);
    } catch (const Platform::DbError& e) {
        gridContent->setVisible(true);
        inform(Platform::withReason(QStringLiteral("显示工资结构表错误"), e.description()),
               Platform::MsgExclamation);
    }
}

void frmMoneyStruct::fnClickToolBar(const QString& strKey) {
    const auto needItem = [this] {
        // An empty Key means no item row is selected.
        if (!gridContent->Key().isEmpty()) return true;
        inform(QStringLiteral("请先选择工资项目！"));
        return false;
    };
    // Exit skips settling, so the form can still close when the database cannot be reached to
    // settle a pending delete.
    if (strKey != QStringLiteral("Exit")) {
        const QString key = gridContent->Key();
        QString storedId;
        // This is false only when settling itself raised an error, and then the key does nothing.
        if (!fnSettleDelete(storedId)) return;
        // Pressed again over the clerk's own stored delete: it is done (and no longer there to edit).
        if (!storedId.isEmpty() && storedId == key &&
            (strKey == QStringLiteral("Deleted") || strKey == QStringLiteral("Edit"))) {
            Platform::showNotes();
            return;
        }
    }
    if (strKey == QStringLiteral("New")) {
        // The detail form reads these static values in fnInitFrom, so they must be set before it
        // is fetched and initialised.
        frmMoneyStructDetail::setIsNew(true);
        frmMoneyStructDetail::setStructId(0);
        frmMoneyStructDetail* d = Platform::form<frmMoneyStructDetail>();
        d->fnInitFrom();
        Platform::showModal(d);
    } else if (strKey == QStringLiteral("Edit")) {
        if (!needItem()) return;
        const int row = gridContent->Row();
        frmMoneyStructDetail::setIsNew(false);
        frmMoneyStructDetail::setStructId(numberOf(gridContent->Key()));
        frmMoneyStructDetail::setStructName(gridContent->getCellText(row, 2));
        frmMoneyStructDetail::setColWidth(numberOf(gridContent->getCellText(row, 3)));
        frmMoneyStructDetail* d = Platform::form<frmMoneyStructDetail>();
        d->fnInitFrom();
        Platform::showModal(d);
    } else if (strKey == QStringLiteral("Deleted")) {
        if (!needItem()) return;
        const QString name = gridContent->getCellText(gridContent->Row(), 2);
        bool reported = false;
        // fnCanChange has already told the clerk when the item is gone or the query failed; only a
        // built-in item reaches this generic refusal.
        if (!fnCanChange(numberOf(gridContent->Key()), name, reported)) {
            if (!reported) inform(QStringLiteral("工资项（") + name + QStringLiteral("）不能删除！"));
            return;
        }
        if (ask(QStringLiteral("确定要删除工资项（") + name + QStringLiteral("）吗？"))) fnDeleteStruct();
    } else if (strKey == QStringLiteral("Sort")) {
        Platform::showModal(Platform::form<frmMoneyStructSort>());
        // Refilled after the modal sort form closes, because it may have changed SORT_ID values.
        fnFillContent();
    } else if (strKey == QStringLiteral("Exit")) {
        fnRegisterModule(this, Toolbar1);
        Platform::unloadForm(this);
    }
}

void frmMoneyStruct::fnDeleteStruct() {
    // Id and name are taken now, so the delete is judged against the row the clerk confirmed, not
    // a later selection.
    const int id = numberOf(gridContent->Key());
    const QString name = gridContent->getCellText(gridContent->Row(), 2);
    try {
        // Only the item the clerk confirmed, still one that may be deleted: removed, renamed or made
        // built-in elsewhere meanwhile (or its number taken by a new item) is no success.
        fnExpectOne(
            cnnMain.execute(QStringLiteral("DELETE FROM GZ_STRUCT WHERE ID=? AND COALESCE(TRIM(S_NAME),'')=? "
                                           "AND COALESCE(IS_CHANGE,'')<>'1'"),
                            {id, name.trimmed()}));
    } catch (const Platform::DbError& e) {
        // When the error leaves the outcome unknown, the id is kept so fnSettleDelete can later
        // tell whether this item was the one deleted.
        if (m_unsettled.keep(e)) m_deletedId = id;
        // The stored row no longer matched what was confirmed, so the list is refilled to show
        // what is stored now.
        if (Platform::LoadedRow::isChanged(e)) {
            inform(Platform::withReason(QStringLiteral("删除记录失败！"), e.description()),
                   Platform::MsgExclamation);
            fnFillContent();
            return;
        }
        inform(Platform::withReason(QStringLiteral("删除记录失败！"), e.description()),
               Platform::MsgExclamation);
        return;
    }
    // Only the grid row is removed on success, with no refill; the other rows keep their display
    // numbers.
    gridContent->DeleteRow();
}

bool frmMoneyStruct::fnSettleDelete(QString& storedId) {
    // Cleared first so callers see an empty id unless the pending delete turns out stored.
    storedId.clear();
    if (!m_unsettled.pending()) return true;
    Platform::Outcome outcome;
    try {
        outcome = m_unsettled.settle(strConnection);
    } catch (const Platform::DbError& e) {
        inform(Platform::withReason(QStringLiteral("删除记录失败！"), e.description()),
               Platform::MsgExclamation);
        return false;
    }
    // Nothing was deleted, so the list is still right and is not refilled.
    if (outcome == Platform::Outcome::NotStored) return true;
    // Never to be learned (the save left no mark): not called done; the list shows what is stored.
    if (outcome == Platform::Outcome::Stored) storedId = QString::number(m_deletedId);
    // Refilled both when stored and when never to be learned, so the list reflects the database.
    fnFillContent();
    return true;
}

bool frmMoneyStruct::fnCanChange(int intId, const QString& strName, bool& blnReported) {
    blnReported = false;
    try {
        Platform::Recordset rs =
            cnnMain.query(QStringLiteral("SELECT IS_CHANGE FROM GZ_STRUCT WHERE ID=?"), {intId});
        // No row with this ID: the item was removed elsewhere.
        if (rs.recordCount() == 0) {
            // Deleted by another running copy meanwhile: say so and show what is there now.
            blnReported = true;
            inform(QStringLiteral("工资项（") + strName + QStringLiteral("）已不存在！"));
            fnFillContent();
            return false;
        }
        // Only an IS_CHANGE that reads as 1 marks a built-in item that may not be deleted; empty
        // or other values allow it.
        return numberOf(rs.value(0).toString()) != 1;
    } catch (const Platform::DbError& e) {
        blnReported = true;
        inform(Platform::withReason(QStringLiteral("删除记录失败！"), e.description()),
               Platform::MsgExclamation);
        return false;
    }
}

} // namespace MirtManage
