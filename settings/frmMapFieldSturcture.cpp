#include "frmMapFieldSturcture.h"
#include "frmMapFieldSort.h"

#include "shell/mdlDbProcess.h"
#include "shell/mdlDefineValue.h"
#include "shell/mdlPublicFunction.h"
#include "shell/mdlRule.h"

#include "Dataspy/DataSpy.h"
#include "DisplayGrid/CellEditor.h"
#include "DisplayGrid/DisplayGrid.h"
#include "NumberText/NumericText.h"
#include "data/DbError.h"
#include "data/LoadedRow.h"
#include "ui/Behaviours.h"
#include "ui/Keys.h"
#include "ui/MsgBox.h"
#include "ui/WindowKit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace MirtManage {

namespace {

// Shown fields first, each group by SORTID; nulls placed alike on both engines (an empty flag with the
// hidden ones, an empty position first) and ties in the order the fields were made.
QString fillOrder() {
    return QStringLiteral(" ORDER BY ") + fnOrderKey(QStringLiteral("ISSHOW"), true) + QLatin1Char(',') +
           fnOrderKey(QStringLiteral("SORTID")) + QStringLiteral(",ID");
}

enum Column { colCaption = 2, colShow = 3, colAlign = 4, colWidth = 5 };

QString showText(const QString& value) {
    return value.trimmed() == QLatin1String("1") ? QStringLiteral("是") : QStringLiteral("否");
}

QString alignText(const QString& value) {
    const QString v = value.trimmed();
    if (v == QLatin1String("1")) return QStringLiteral("左对齐");
    if (v == QLatin1String("4")) return QStringLiteral("距中对齐");
    return QStringLiteral("右对齐");
}

} // namespace

frmMapFieldSturcture::frmMapFieldSturcture() {
    setObjectName(QStringLiteral("frmMapFieldSturcture"));
    setWindowTitle(QStringLiteral("显示内容设置"));

    Label1 = new QLabel(QStringLiteral("选择设置内容"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    cmbContent = new QComboBox(this);
    cmbContent->setObjectName(QStringLiteral("cmbContent"));
    cmbContent->addItem(QStringLiteral("人员信息内容"), 1);
    cmbContent->addItem(QStringLiteral("花名册内容"), 2);
    auto* top = new QHBoxLayout;
    top->addWidget(Label1);
    top->addWidget(cmbContent);
    top->addStretch();

    gridContent = new MirtDisplayGrid::DisplayGrid(this);
    gridContent->setObjectName(QStringLiteral("gridContent"));
    gridContent->setBufferPage(false);
    gridContent->setSelectMode(MirtDisplayGrid::DisplayGrid::Free);
    gridContent->setCouldSort(false);
    gridContent->setCols(colWidth);

    cmdSort = Platform::makeButton(this, "cmdSort", QStringLiteral("排序(&O)"));
    cmdCancel = Platform::makeButton(this, "cmdCancel", QStringLiteral("取消(&Q)"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(gridContent, 1);
    layout->addLayout(Platform::buttonRow({cmdSort, cmdCancel}));
    resize(Platform::twips(7600), Platform::twips(6600));

    // The editors stand on the window itself, over the grid's cells; each starts hidden.
    txtCaption = new QLineEdit(this);
    txtCaption->setObjectName(QStringLiteral("txtCaption"));
    chkPicture = new QFrame(this);
    chkPicture->setObjectName(QStringLiteral("chkPicture"));
    chkPicture->setAutoFillBackground(true);
    chkShow = new QCheckBox(QStringLiteral("显示"), chkPicture);
    chkShow->setObjectName(QStringLiteral("chkShow"));
    cmdAllignment = new QComboBox(this);
    cmdAllignment->setObjectName(QStringLiteral("cmdAllignment"));
    cmdAllignment->addItem(QStringLiteral("左对齐"), 1);
    cmdAllignment->addItem(QStringLiteral("距中对齐"), 4);
    cmdAllignment->addItem(QStringLiteral("右对齐"), 7);
    txtWidth = new MirtNumberText::NumericText(this);
    txtWidth->setObjectName(QStringLiteral("txtWidth"));
    txtWidth->setAppearance(MirtNumberText::txtFlat);
    txtWidth->setContentStyle(MirtNumberText::txtInteger);
    txtWidth->setIsFz(false);
    m_captionEditor = new MirtDisplayGrid::CellEditor(gridContent, txtCaption);
    m_showEditor = new MirtDisplayGrid::CellEditor(gridContent, chkPicture);
    m_alignEditor = new MirtDisplayGrid::CellEditor(gridContent, cmdAllignment);
    m_widthEditor = new MirtDisplayGrid::CellEditor(gridContent, txtWidth);
    m_captionEditor->setArrowKeysToHost(true);
    m_widthEditor->setArrowKeysToHost(true);
    for (auto* editor : {m_captionEditor, m_widthEditor})
        editor->setBeforeEntry([this] { fnSettleUnknown(); });
    // WIDTH is a whole number: no decimal point, and no more digits than any integer column holds.
    txtWidth->setMaxLength(9);

    Platform::setCancelButton(this, cmdCancel, true); // each cell is written as it is edited

    connect(cmbContent, &QComboBox::currentIndexChanged, this, [this] { cmbContent_Click(); });
    connect(gridContent, &MirtDisplayGrid::DisplayGrid::ItemClick, this, [this] { gridContent_ItemClick(); });
    connect(txtCaption, &QLineEdit::textChanged, this, [this] { txtCaption_Change(); });
    connect(chkShow, &QCheckBox::toggled, this, [this] { chkShow_Click(); });
    connect(cmdAllignment, &QComboBox::currentIndexChanged, this, [this] { cmdAllignment_Click(); });
    connect(txtWidth, &MirtNumberText::NumericText::Change, this, [this] { txtWidth_Change(); });
    connect(txtWidth, &MirtNumberText::NumericText::KeyPress, this, [](int& keyAscii) {
        if (keyAscii == '.') {
            keyAscii = 0;
            QApplication::beep();
        }
    });
    for (auto* editor : {m_captionEditor, m_widthEditor})
        connect(editor, &MirtDisplayGrid::CellEditor::arrowKey, this, [this](int key) {
            const QKeyEvent arrow(QEvent::KeyPress, key, Qt::NoModifier);
            fnEditorKeyDown(Platform::classicKeyCode(&arrow));
        });
    connect(cmdSort, &QPushButton::clicked, this, [this] { cmdSort_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmMapFieldSturcture::formLoad() {
    fnInitForm();
}

bool frmMapFieldSturcture::formCheck() {
    return fnCheckRight(this, intGroupId);
}

QWidget* frmMapFieldSturcture::openEditor() const {
    for (auto* e : {m_captionEditor, m_showEditor, m_alignEditor, m_widthEditor})
        if (e->isPlaced()) return e->editor();
    return nullptr;
}

void frmMapFieldSturcture::fnInitForm() {
    m_isChanged = true;
    cmbContent->setCurrentIndex(0);
    gridContent->InitHeader(QStringLiteral("名称,显示,对齐方式,宽度"));
    gridContent->SetColWidth(0, 600);
    gridContent->SetColWidth(colCaption, 2400);
    gridContent->SetColWidth(colShow, 1000);
    gridContent->SetColWidth(colAlign, 1400);
    gridContent->SetColWidth(colWidth, 1400);
    fnFillGrid();
    m_isChanged = false;
}

void frmMapFieldSturcture::fnFillGrid() {
    fnSettle();
    fnHideEditors();
    gridContent->ClearContent();
    m_known.clear();
    Platform::Recordset rs;
    if (fnGetRecordset(
            QStringLiteral("SELECT ID,CHNAME,ISSHOW,ALLIGNMENT,WIDTH FROM MAPFIELD WHERE INTTYPE=") +
                QString::number(cmbContent->currentData().toInt()) + fillOrder(),
            rs) != 0 ||
        rs.recordCount() == 0)
        return;
    try {
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            m_known.insert(rs.value(0).toLongLong(), {rs.value(1), rs.value(2), rs.value(3), rs.value(4)});
        rs.moveFirst();
        MirtDataSpy::DataSpy spy;
        spy.SetMainRecordSet(rs);
        spy.GetRecordSet();
        gridContent->FillContent(spy, QStringLiteral("ID"));
        for (int r = 1; r < gridContent->Rows(); ++r) {
            gridContent->SetCellText(r, colShow, showText(gridContent->getCellText(r, colShow)));
            gridContent->SetCellText(r, colAlign, alignText(gridContent->getCellText(r, colAlign)));
        }
        // Each SetCellText made its cell current, and a grid not yet shown scrolls to its current cell
        // when it appears: bring the current cell back to the first row as well.
        gridContent->setRow(1);
        gridContent->TopRow(1);
        gridContent->setRows(rs.recordCount() + 1);
    } catch (const Platform::DbError& e) {
        inform(Platform::withReason(QStringLiteral("初始化窗体错误！错误原因："), e.description()));
    }
    // A cell write of unknown outcome is settled over what was read: the cell is judged on against what
    // the write left.
    fnSettleUnknown();
}

void frmMapFieldSturcture::fnHideEditors() {
    for (auto* e : {m_captionEditor, m_showEditor, m_alignEditor, m_widthEditor})
        e->hide();
}

void frmMapFieldSturcture::cmbContent_Click() {
    if (m_isChanged) return;
    fnSettle();
    fnHideEditors();
    fnFillGrid();
}

void frmMapFieldSturcture::gridContent_ItemClick() {
    fnSettle();
    m_isChanged = true;
    m_row = gridContent->Row();
    m_col = gridContent->col();
    fnEditCell();
    m_isChanged = false;
}

void frmMapFieldSturcture::fnEditCell() {
    if (m_col < colCaption || m_row < 1) return;
    fnHideEditors();
    // An unsettled cell is settled first, quietly: it shows what is stored, and what the settling tells
    // waits for the entry's end.
    Platform::NoteHold quiet(this);
    const bool wasChanged = m_isChanged;
    m_isChanged = true;
    fnSettleUnknown();
    m_isChanged = wasChanged;
    try {
        const QString text = gridContent->getCellText(m_row, m_col);
        switch (m_col) {
        case colCaption:
            m_captionEditor->place(m_row, m_col);
            txtCaption->setText(text);
            txtCaption->setFocus();
            break;
        case colShow:
            m_showEditor->place(m_row, m_col);
            chkShow->setGeometry(chkPicture->contentsRect());
            chkShow->setChecked(text == QStringLiteral("是"));
            chkShow->setFocus();
            break;
        case colAlign:
            m_alignEditor->place(m_row, m_col);
            cmdAllignment->resize(cmdAllignment->width(), cmdAllignment->sizeHint().height());
            cmdAllignment->setCurrentIndex(text == QStringLiteral("左对齐")     ? 0
                                           : text == QStringLiteral("距中对齐") ? 1
                                                                                : 2);
            cmdAllignment->setFocus();
            break;
        case colWidth:
            m_widthEditor->place(m_row, m_col);
            txtWidth->setText(text);
            txtWidth->SetFocus();
            break;
        default:
            break;
        }
    } catch (const Platform::DbError&) {
        fnHideEditors(); // a cell outside the grid
    }
}

// One column of the edited row, written only over the value the grid showed: another clerk's value is
// never overwritten unseen. Every value is bound, the key too.
bool frmMapFieldSturcture::fnSaveCell(const QString& vntValue, int intField) {
    static const char* const columns[] = {"CHNAME", "ISSHOW", "ALLIGNMENT", "WIDTH"};
    if (intField < 1 || intField > 4) return true;
    QVariant value;
    switch (intField) {
    case 1:
        value = vntValue.trimmed();
        break;
    case 2:
        value = vntValue.toInt() != 0 ? 1 : 0;
        break;
    case 3:
        value = vntValue.toInt();
        break;
    default: {
        bool ok = false;
        const int width = vntValue.trimmed().toInt(&ok);
        if (!ok) return true; // an empty box, or a width beyond an integer: nothing to write yet
        value = width;
        break;
    }
    }
    const QString column = QString::fromLatin1(columns[intField - 1]);
    const qint64 id = gridContent->getCellText(m_row, 1).trimmed().toLongLong();
    const auto known = m_known.find(id);
    if (known == m_known.end()) { // no value read for this row: nothing to check a write against
        // The number of a read without a current record.
        inform(Platform::withReason(QStringLiteral("修改数据失败!错误号:3021"),
                                    QStringLiteral("未能读取此行的字段")));
        return true;
    }
    QVariant& stored = (*known)[intField - 1];
    const QString name = (*known)[0].toString(); // as the clerk saw it
    const bool chosen = intField == 2 || intField == 3;
    const QString chosenText = intField == 2 ? showText(vntValue) : cmdAllignment->currentText();
    // An operator deleted or changed since the login writes nothing, here as at every guarded press.
    QString unreadable;
    if (const QString refusal = fnOperatorRefusal(&unreadable); !refusal.isEmpty() || !unreadable.isEmpty()) {
        const int row = m_row, col = m_col;
        // Refused, or failed when the operator could not be checked (the failure's first line as a write's).
        const int outcome = refusal.isEmpty() ? 3 : 4;
        const QString why = refusal.isEmpty() ? QStringLiteral("修改数据失败!\n") + unreadable : refusal;
        editorOf(col)->holdUntilSettled(
            [this, row, col, id, name, intField, outcome, why, chosen, chosenText] {
                fnSettleCell(row, col, id, name, intField, outcome, why, chosen ? chosenText : QString());
            });
        return false;
    }
    // 1 changed elsewhere, 2 field gone, 3 failed (4: the operator no longer valid), 5 outcome unknown
    int outcome = 0;
    QString reason;
    QString unsettled;
    if (!fnSettleUnknown(&unsettled)) {
        // An earlier write's outcome cannot be learned yet: nothing is written.
        const int row = m_row, col = m_col;
        const QString why = unsettled;
        editorOf(col)->holdUntilSettled([this, row, col, id, name, intField, why, chosen, chosenText] {
            fnSettleCell(row, col, id, name, intField, 3, why, chosen ? chosenText : QString());
        });
        return false;
    }
    const QVariant before = stored; // as the settling left it
    try {
        if (cnnMain.execute(QStringLiteral("UPDATE MAPFIELD SET ") + column +
                                QStringLiteral("=? WHERE ID=? AND ") +
                                Platform::LoadedRow::sameAs(cnnMain.kind(), column),
                            {value, id, stored}) > 0) {
            stored = value;
            return true;
        }
        // Nothing matched: the field is gone, or another clerk changed this value since it was shown.
        const Platform::Recordset rs = cnnMain.query(
            QStringLiteral("SELECT ") + column + QStringLiteral(" FROM MAPFIELD WHERE ID=?"), {id});
        if (rs.recordCount() == 0) {
            outcome = 2;
        } else {
            stored = rs.value(0);
            outcome = 1;
        }
    } catch (const Platform::DbError& e) {
        if (m_unsettled.keep(e)) {
            // Perhaps written: held, named, and settled before the cell's next entry.
            outcome = 5;
            reason = e.description();
            m_unsettledCell = {id, intField, value, before};
        } else {
            outcome = 3;
            reason = QStringLiteral("修改数据失败!错误号:") + QString::number(e.number()) +
                     QLatin1Char('\n') + e.description();
            // Nothing was written: show what is stored, where it can still be read.
            try {
                const Platform::Recordset rs = cnnMain.query(
                    QStringLiteral("SELECT ") + column + QStringLiteral(" FROM MAPFIELD WHERE ID=?"), {id});
                if (rs.recordCount() > 0) stored = rs.value(0);
            } catch (const Platform::DbError&) {
            }
        }
    }
    const int row = m_row, col = m_col;
    editorOf(col)->holdUntilSettled(
        [this, row, col, id, name, intField, outcome, reason, chosen, chosenText] {
            fnSettleCell(row, col, id, name, intField, outcome, reason, chosen ? chosenText : QString());
        });
    return false;
}

MirtDisplayGrid::CellEditor* frmMapFieldSturcture::editorOf(int intCol) const {
    return intCol == colCaption ? m_captionEditor
           : intCol == colShow  ? m_showEditor
           : intCol == colAlign ? m_alignEditor
                                : m_widthEditor;
}

bool frmMapFieldSturcture::fnHolding() const {
    for (auto* e : {m_captionEditor, m_showEditor, m_alignEditor, m_widthEditor})
        if (e->isHolding()) return true;
    return false;
}

void frmMapFieldSturcture::fnSettle() {
    for (auto* e : {m_captionEditor, m_showEditor, m_alignEditor, m_widthEditor})
        e->settleNow();
}

// A cell write refused by another clerk's change, or failed, once the clerk's typing is done: the cell and
// its editor show what is stored, and the message names the whole entry typed (or the choice made).
void frmMapFieldSturcture::fnSettleCell(int intRow, int intCol, qint64 lngId, const QString& strName,
                                        int intField, int intOutcome, const QString& strReason,
                                        const QString& strChosen) {
    static const char* const captions[] = {"名称", "显示", "对齐方式", "宽度"};
    const auto known = m_known.constFind(lngId);
    if (known == m_known.constEnd() || intRow >= gridContent->Rows() ||
        gridContent->getCellText(intRow, 1).trimmed().toLongLong() != lngId)
        return; // the grid was filled again meanwhile: it shows what is stored
    const bool chosen = !strChosen.isNull();
    const QString typed = chosen ? strChosen : intField == 1 ? txtCaption->text() : txtWidth->Text();
    const QString& name = strName;
    const QString how = chosen ? QStringLiteral("选择") : QStringLiteral("输入");
    if (intOutcome == 2) {
        fnFillGrid();
        Platform::msgBox(editorOf(intCol)->withUnheard(
                             QStringLiteral("字段（%1）已不存在，可能已被其他操作员删除，您%2的“%3”未保存！")
                                 .arg(name, how, typed)),
                         Platform::MsgOkOnly, Platform::MsgExclamation, Platform::kMsgTitle);
        return;
    }
    m_row = intRow;
    m_col = intCol;
    const QString caption = QString::fromUtf8(captions[intField - 1]);
    MirtDisplayGrid::CellEditor* editor = editorOf(intCol);
    if (intOutcome == 5) {
        // Unknown: the cell shows what the write carried until it is settled.
        const QVariant carried = m_unsettledCell.carried;
        const QString carriedText = carried.isNull() ? QString() : carried.toString();
        const QString carriedShown = intField == 2   ? showText(carriedText)
                                     : intField == 3 ? alignText(carriedText)
                                                     : carriedText;
        fnShowStoredCell(carried);
        QString text =
            QStringLiteral("字段（%1）的“%2”：您%3的“%4”，最后一次保存写的是“%5”，不知道它是否已经保存！"
                           "再次编辑此单元格之前，将读取并显示数据库中保存的值。")
                .arg(name, caption, how, typed, carriedShown);
        const QString why = strReason.section(QLatin1Char('\n'), 1).trimmed();
        if (!why.isEmpty()) text += QLatin1Char('\n') + why;
        Platform::msgBox(editor->withUnheard(text), Platform::MsgOkOnly, Platform::MsgExclamation,
                         Platform::kMsgTitle);
        return;
    }
    fnShowStoredCell((*known)[intField - 1]);
    if (intOutcome == 4) {
        Platform::msgBox(editor->withUnheard(strReason), Platform::MsgOkOnly, Platform::MsgInformation,
                         QStringLiteral("系统提示"));
    } else if (intOutcome == 1) {
        Platform::msgBox(editor->withUnheard(
                             QStringLiteral("字段（%1）的“%2”在打开之后已被其他操作员修改，您%3的“%4”未保存，"
                                            "现在显示的是修改后的值！")
                                 .arg(name, caption, how, typed)),
                         Platform::MsgOkOnly, Platform::MsgExclamation, Platform::kMsgTitle);
    } else {
        // The failure's number on the first line with the cell and the entry, the database's reason below.
        const qsizetype br = strReason.indexOf(QLatin1Char('\n'));
        const QString head = br < 0 ? strReason : strReason.left(br);
        inform(editor->withUnheard(Platform::withReason(
            head + QStringLiteral(" 字段（%1）的“%2”：您%3的“%4”未保存！").arg(name, caption, how, typed),
            br < 0 ? QString() : strReason.mid(br + 1))));
    }
}

// The edited cell and its editor show the stored value, as the grid shows it after a fill.
void frmMapFieldSturcture::fnShowStoredCell(const QVariant& vntStored) {
    const QString text = vntStored.isNull() ? QString() : vntStored.toString();
    gridContent->SetCellText(m_row, m_col,
                             m_col == colShow    ? showText(text)
                             : m_col == colAlign ? alignText(text)
                                                 : text,
                             m_col == colShow || m_col == colAlign ? 4 : 1);
    const bool wasChanged = m_isChanged;
    m_isChanged = true;
    fnEditCell();
    m_isChanged = wasChanged;
}

void frmMapFieldSturcture::txtCaption_Change() {
    if (m_isChanged || fnHolding()) return;
    if (fnSaveCell(txtCaption->text(), 1)) gridContent->SetCellText(m_row, m_col, txtCaption->text(), 1);
}

void frmMapFieldSturcture::chkShow_Click() {
    if (m_isChanged || fnHolding()) return;
    if (fnSaveCell(chkShow->isChecked() ? QStringLiteral("1") : QStringLiteral("0"), 2))
        gridContent->SetCellText(m_row, m_col,
                                 chkShow->isChecked() ? QStringLiteral("是") : QStringLiteral("否"), 4);
}

void frmMapFieldSturcture::cmdAllignment_Click() {
    if (m_isChanged || fnHolding() || cmdAllignment->currentIndex() < 0) return;
    if (fnSaveCell(QString::number(cmdAllignment->currentData().toInt()), 3))
        gridContent->SetCellText(m_row, m_col, cmdAllignment->currentText(), 4);
}

void frmMapFieldSturcture::txtWidth_Change() {
    if (m_isChanged || fnHolding()) return;
    if (fnSaveCell(txtWidth->Text(), 4)) gridContent->SetCellText(m_row, m_col, txtWidth->Text(), 1);
}

bool frmMapFieldSturcture::fnEditorKeyDown(int intKeyCode) {
    fnSettle();
    int row = m_row;
    int col = m_col;
    switch (intKeyCode) {
    case 40:
        if (row < gridContent->Rows() - 1) ++row;
        break;
    case 38:
        if (row > 1) --row;
        break;
    case 37:
        if (col >= 3) --col;
        break;
    case 39:
        if (col < gridContent->Cols()) ++col; // Cols() is the last column's number
        break;
    default:
        return false;
    }
    if (row == m_row && col == m_col) return false;
    m_isChanged = true;
    m_row = row;
    m_col = col;
    fnEditCell();
    m_isChanged = false;
    return true;
}

void frmMapFieldSturcture::cmdSort_Click() {
    m_isSort = false;
    Platform::showModal(Platform::form<frmMapFieldSort>());
    if (m_isSort) fnFillGrid();
}

void frmMapFieldSturcture::cmdCancel_Click() {
    fnRegisterModule(this, nullptr);
    Platform::unloadForm(this);
}

// Settles the cell write whose outcome was unknown, with no box: its one line waits as a note. What the
// write left (the value it carried when stored, the value before it when not) is what the cell's next write
// is judged against, so a value another clerk stored meanwhile is refused, naming it; the cell (and its
// editor, where it stands over the cell between entries) shows what is stored. False, with the reason,
// while the outcome cannot be learned yet.
bool frmMapFieldSturcture::fnSettleUnknown(QString* strReason) {
    if (!m_unsettled.pending()) return true;
    static const char* const columns[] = {"CHNAME", "ISSHOW", "ALLIGNMENT", "WIDTH"};
    const auto cell = m_unsettledCell;
    const std::optional<QVariant> settled =
        m_unsettled.settledValue(strConnection, cell.before, QVariant(cell.carried), strReason);
    if (!settled) return false;
    const QVariant left = *settled;
    const auto known = m_known.find(cell.id);
    if (known == m_known.end()) return true; // another field set is shown: it is read anew when shown
    QVariant now = left;
    try {
        const Platform::Recordset rs =
            cnnMain.query(QStringLiteral("SELECT ") + QString::fromLatin1(columns[cell.field - 1]) +
                              QStringLiteral(" FROM MAPFIELD WHERE ID=?"),
                          {cell.id});
        if (rs.recordCount() > 0) now = rs.value(0);
    } catch (const Platform::DbError&) {
        // Unread, the cell shows what the write left.
    }
    (*known)[cell.field - 1] = m_unsettled.neverLearned() ? now : left;
    const int col = cell.field + 1; // CHNAME is grid column 2, WIDTH column 5
    const QString text = now.isNull() ? QString() : now.toString();
    for (int r = 1; r < gridContent->Rows(); ++r) {
        if (gridContent->getCellText(r, 1).trimmed().toLongLong() != cell.id) continue;
        gridContent->SetCellText(r, col,
                                 col == colShow    ? showText(text)
                                 : col == colAlign ? alignText(text)
                                                   : text,
                                 col == colShow || col == colAlign ? 4 : 1);
        MirtDisplayGrid::CellEditor* editor = editorOf(col);
        if (editor->isPlaced() && !editor->isHolding() && editor->row() == r && editor->col() == col) {
            const bool wasChanged = m_isChanged;
            m_isChanged = true;
            if (col == colCaption)
                txtCaption->setText(text);
            else if (col == colWidth)
                txtWidth->setText(text);
            m_isChanged = wasChanged;
        }
    }
    return true;
}

} // namespace MirtManage
