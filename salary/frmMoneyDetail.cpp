#include "frmMoneyDetail.h"
#include "frmMoney.h"
#include "frmMoneyStruct.h"
#include "frmMoneyTotal.h"
#include "mdlGzkq.h"
#include "personnel/mdlSearchData.h"
#include "reports/frmPreview.h"

#include "shell/frmProcessBar.h"
#include "shell/mdlCodesMap.h"
#include "shell/mdlDbProcess.h"
#include "shell/mdlDefineValue.h"
#include "shell/mdlPublicFunction.h"
#include "shell/mdlRule.h"

#include "Dataspy/DataSpy.h"
#include "DisplayGrid/CellEditor.h"
#include "DisplayGrid/DisplayGrid.h"
#include "NumberText/NumericText.h"
#include "RelationLink/cmbRelationLink.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "data/Values.h"
#include "ui/Behaviours.h"
#include "ui/KeyedToolBar.h"
#include "ui/MsgBox.h"
#include "ui/WindowKit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace MirtManage {

namespace {
constexpr int kFirstEditCol = 6;
constexpr int kLastEditCol = 8;

QString numberCell(const QVariant& v) {
    return v.isNull() ? QString() : Platform::amountText(v.toDouble());
}
} // namespace

frmMoneyDetail::frmMoneyDetail() {
    setObjectName(QStringLiteral("frmMoneyDetail"));
    setWindowTitle(QStringLiteral("工资录入"));

    Toolbar1 = Platform::makeCoolBar(this, CoolBar1,
                                     {
                                         {"Preview", "预览", nullptr, QStyle::SP_FileDialogContentsView},
                                         {"Print", "打印", nullptr, QStyle::SP_DialogSaveButton},
                                         {},
                                         {"Copy", "复制", nullptr, QStyle::SP_FileDialogNewFolder},
                                         {"Table", "表格", nullptr, QStyle::SP_FileDialogDetailedView},
                                         {"Total", "统计", nullptr, QStyle::SP_FileDialogInfoView},
                                         {},
                                         {"Exit", "关闭", nullptr, QStyle::SP_DialogCloseButton},
                                     });
    Toolbar1->addMenuEntry(QStringLiteral("Table"), QStringLiteral("TableStruct"),
                           QStringLiteral("定义工资表项目"));
    Toolbar1->addMenuEntry(QStringLiteral("Table"), QStringLiteral("TablePrint"),
                           QStringLiteral("打印工资表"));

    Frame1 = new QGroupBox(QStringLiteral("人员过滤"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    cmbBm = new MirtComboRelation::cmbRelationLink(Frame1);
    cmbBm->setObjectName(QStringLiteral("cmbBm"));
    cmbBm->setSearchType(MirtComboRelation::SearchCodes);
    cmbBm->setTypeCode(8);
    cmbBm->setComboWidth(2400);
    cmbJkcj = new QComboBox(Frame1);
    cmbJkcj->setObjectName(QStringLiteral("cmbJkcj"));
    cmbJkcj->addItems({QStringLiteral("所有人员"), QStringLiteral("残疾人员"), QStringLiteral("健康人员")});
    cmdOK = Platform::makeButton(Frame1, "cmdOK", QStringLiteral("确定(&O)"));
    auto* filters = new QHBoxLayout(Frame1);
    filters->addWidget(new QLabel(QStringLiteral("部门"), Frame1));
    filters->addWidget(cmbBm);
    filters->addSpacing(Platform::twips(300));
    filters->addWidget(new QLabel(QStringLiteral("人员"), Frame1));
    cmbJkcj->setMinimumWidth(Platform::twips(1800));
    filters->addWidget(cmbJkcj);
    filters->addSpacing(Platform::twips(300));
    filters->addWidget(cmdOK);
    filters->addStretch(1);

    lblYear = new QLabel(this);
    lblYear->setObjectName(QStringLiteral("lblYear"));
    lblDateRange = new QLabel(this);
    lblDateRange->setObjectName(QStringLiteral("lblDateRange"));
    lbl_rs = new QLabel(QStringLiteral("共0人"), this);
    lbl_rs->setObjectName(QStringLiteral("lbl_rs"));
    auto* info = new QHBoxLayout;
    info->addWidget(lblYear);
    info->addSpacing(Platform::twips(600));
    info->addWidget(lblDateRange);
    info->addStretch(1);
    info->addWidget(lbl_rs);

    grid_Money = new MirtDisplayGrid::DisplayGrid(this);
    grid_Money->setObjectName(QStringLiteral("grid_Money"));
    grid_Money->setBufferPage(false);
    grid_Money->setSelectMode(MirtDisplayGrid::DisplayGrid::Free);
    grid_Money->setCouldSort(false);
    grid_Money->setCols(8);
    grid_Money->setRows(2);

    txtValue = new MirtNumberText::NumericText(this);
    txtValue->setObjectName(QStringLiteral("txtValue"));
    txtValue->setAppearance(MirtNumberText::txtFlat);
    txtValue->setContentStyle(MirtNumberText::txtNumber);
    txtValue->setIsFz(false);
    m_editor = new MirtDisplayGrid::CellEditor(grid_Money, txtValue);
    m_editor->setArrowKeysToHost(true);
    m_editor->setBeforeEntry([this] { fnBeforeEntry(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(CoolBar1);
    layout->addWidget(Frame1);
    layout->addLayout(info);
    layout->addWidget(grid_Money, 1);
    resize(Platform::twips(11400), Platform::twips(7000));

    connect(Toolbar1, &Platform::KeyedToolBar::buttonClicked, this,
            [this](const QString& key) { fnClickToolBar(key); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { fnFillGrid(); });
    connect(grid_Money, &MirtDisplayGrid::DisplayGrid::Click, this, [this] { grid_Money_Click(); });
    connect(m_editor, &MirtDisplayGrid::CellEditor::arrowKey, this,
            [this](int key) { txtValue_KeyDown(key); });
    connect(txtValue, &MirtNumberText::NumericText::Change, this, [this] { txtValue_Change(); });
}

bool frmMoneyDetail::formCheck() {
    return fnCheckRight(this, intGroupId);
}

void frmMoneyDetail::formUnload() {
    Platform::unloadForm<frmMoney>();
}

int frmMoneyDetail::departmentValue() const {
    return int(cmbBm->HiddenValue().toDouble());
}

QString frmMoneyDetail::departmentText() const {
    return cmbBm->TEXT();
}

void frmMoneyDetail::fnInitForm() {
    m_isLoad = true;
    cmbJkcj->setCurrentIndex(m_rylx >= 0 && m_rylx <= 2 ? m_rylx : 0);
    cmbBm->fnFillCodeName(cnnMain, 0, QStringLiteral(" CANCELFLAG=0 "), false, QStringLiteral("所有部门"));
    lblYear->setText(QStringLiteral("所属日期： ") + QString::number(m_currentYear) + QStringLiteral("年") +
                     QString::number(m_currentMonth) + QStringLiteral("月"));
    lblDateRange->setText(QStringLiteral(" 会计期间：") + m_startDate + QStringLiteral(" 到 ") + m_endDate);
    grid_Money->InitHeader(QStringLiteral("部门,健康残疾,姓名,性别,应出勤天数,实际出勤天数,月工资(元)"));
    const int widths[] = {600, 0, 2100, 1200, 1200, 600, 1300, 1300, 1300};
    for (int c = 0; c < 9; ++c)
        if (c != 1) grid_Money->SetColWidth(c, widths[c]);
    fnFillGrid();
    m_isLoad = false;
}

// The month's period, for the statement text: dates rebuilt from the properties, so only a date reaches it.
QString frmMoneyDetail::periodCondition() const {
    return QStringLiteral(" AND YXX=0 AND ") +
           fnOnBooksCondition(Platform::parseDate(m_startDate), Platform::parseDate(m_endDate)) +
           QStringLiteral(" AND MONEYYEAR=") + QString::number(m_currentYear);
}

void frmMoneyDetail::fnFillGrid() {
    m_editor->settleNow();
    if (!fnIsGzkqField(m_ycqField) || !fnIsGzkqField(m_sjcqField) || !fnIsGzkqField(m_ygzField)) {
        inform(QStringLiteral("工资内容显示错误!"), Platform::MsgExclamation);
        return;
    }
    Platform::WaitCursor wait;
    QString filter = periodCondition();
    if (cmbJkcj->currentIndex() > 0)
        filter += QStringLiteral(" AND JKCJ=") + QString::number(cmbJkcj->currentIndex() - 1);
    if (departmentValue() != 0) filter += QStringLiteral(" AND BM=") + QString::number(departmentValue());
    const QString statement = QStringLiteral("SELECT PEOPLEID,JKCJ,BM,XM,XB,YHZH,") + m_ycqField +
                              QLatin1Char(',') + m_sjcqField + QLatin1Char(',') + m_ygzField +
                              QStringLiteral(" FROM GZKQ,MIRTPEOPLE WHERE GZKQ.PEOPLEID=MIRTPEOPLE.ID") +
                              filter + QStringLiteral(" ORDER BY ") + fnOrderKey(QStringLiteral("BM")) +
                              QStringLiteral(",PEOPLEID,JKCJ");
    Platform::Recordset rs;
    try {
        rs = cnnMain.query(statement);
    } catch (const Platform::DbError& e) {
        wait.release();
        inform(Platform::withReason(QStringLiteral("工资内容显示错误!"), e.description()),
               Platform::MsgExclamation);
        return;
    }
    const int n = rs.recordCount();
    ProgressScope progress(n);
    m_sql = statement;
    lbl_rs->setText(QStringLiteral("共") + QString::number(n) + QStringLiteral("人"));

    // The cells as shown; days not set yet take the month's required days.
    const QString ycqText = QString::number(m_ycq);
    QVector<QVector<QVariant>> cells;
    cells.reserve(n);
    QHash<qint32, std::array<QVariant, 3>> known;
    known.reserve(n);
    bool ycqMissing = false, sjcqMissing = false;
    // The bar moves in steps of about a hundredth: drawing it for every row would cost more than the fill.
    const int step = qMax(1, n / 100);
    int row = 0;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const QVariant bm = rs.value(2);
        const QVariant ycq = rs.value(6);
        const QVariant sjcq = rs.value(7);
        const bool noYcq = ycq.isNull() || ycq.toDouble() == 0;
        ycqMissing |= noYcq;
        sjcqMissing |= sjcq.isNull();
        known.insert(rs.value(0).toInt(), {ycq, sjcq, rs.value(8)});
        cells.append({rs.value(0).toString(), codeName(colBM, bm.isNull() ? QVariant(0) : bm),
                      codeName(colJKCJ, rs.value(1)), rs.value(3).toString(), codeName(colXB, rs.value(4)),
                      noYcq ? ycqText : numberCell(ycq), sjcq.isNull() ? ycqText : numberCell(sjcq),
                      numberCell(rs.value(8))});
        if (++row % step == 0) progress.step(step);
    }

    bool defaultsFailed = false;
    if (ycqMissing || sjcqMissing) {
        // All the month's defaults, for the listed rows, or none of them.
        try {
            Platform::Transaction t(strConnection);
            const QString listed =
                QStringLiteral(" AND EXISTS (SELECT 1 FROM MIRTPEOPLE WHERE MIRTPEOPLE.ID=GZKQ.PEOPLEID") +
                filter + QLatin1Char(')');
            if (ycqMissing)
                t.execute(QStringLiteral("UPDATE GZKQ SET ") + m_ycqField + QStringLiteral("=? WHERE (") +
                              m_ycqField + QStringLiteral(" IS NULL OR ") + m_ycqField +
                              QStringLiteral("=0)") + listed,
                          {double(m_ycq)});
            if (sjcqMissing)
                t.execute(QStringLiteral("UPDATE GZKQ SET ") + m_sjcqField + QStringLiteral("=? WHERE ") +
                              m_sjcqField + QStringLiteral(" IS NULL") + listed,
                          {double(m_ycq)});
            t.commit();
            // What the defaults wrote is what the cells hold now.
            for (auto& cell : known) {
                if (cell[0].isNull() || cell[0].toDouble() == 0) cell[0] = double(m_ycq);
                if (cell[1].isNull()) cell[1] = double(m_ycq);
            }
        } catch (const Platform::DbError&) {
            defaultsFailed = true;
        }
    }
    m_known = std::move(known);
    // The copy checks every record of the period against what this sheet read: the salaries of the records
    // the filters leave out are read too.
    m_unlisted.clear();
    if (filter != periodCondition()) {
        try {
            Platform::Recordset all =
                cnnMain.query(QStringLiteral("SELECT PEOPLEID,") + m_ygzField +
                              QStringLiteral(" FROM GZKQ,MIRTPEOPLE WHERE GZKQ.PEOPLEID=MIRTPEOPLE.ID") +
                              periodCondition());
            for (all.moveFirst(); !all.eof(); all.moveNext())
                if (!m_known.contains(all.value(0).toInt()))
                    m_unlisted.insert(all.value(0).toInt(), all.value(1));
        } catch (const Platform::DbError&) {
            // Unread records count as empty: the copy then keeps any salary they hold.
        }
    }

    grid_Money->hide();
    grid_Money->ClearContent();
    grid_Money->setRows(n + 1);
    grid_Money->setDefaultRowHeight(grid_Money->DefaultRowHeight());
    const QStringList names{"PEOPLEID", "BM", "JKCJ", "XM", "XB", "YCQ", "SJCQ", "MONEY"};
    MirtDataSpy::DataSpy spy;
    Platform::Recordset shown = Platform::Recordset::fromRows(
        names, QVector<QMetaType::Type>(names.size(), QMetaType::QString), cells);
    spy.SetMainRecordSet(shown);
    spy.GetRecordSet();
    grid_Money->FillContent(spy, QStringLiteral("PEOPLEID"));
    // A cell write of unknown outcome is settled over what was read: the cell is judged on against what
    // the write left.
    fnSettleCell();
    grid_Money->show();
    progress.finish();
    wait.release();
    if (defaultsFailed) inform(QStringLiteral("保存数据失败！"), Platform::MsgExclamation);
}

// --- the in-cell editor ---

void frmMoneyDetail::grid_Money_Click() {
    const int col = grid_Money->col();
    if (col < kFirstEditCol) return;
    m_editor->settleNow();
    lngEditRow = grid_Money->Row();
    intEditCol = col;
    fnPlaceEditor();
}

void frmMoneyDetail::fnPlaceEditor() {
    if (lngEditRow <= 0 || intEditCol < kFirstEditCol) return;
    // A copy or a cell write whose outcome is unknown is settled before the entry begins, quietly: the cells
    // then show what is stored, and what the settling tells waits for the entry's end.
    Platform::NoteHold quiet(this);
    fnBeforeEntry();
    m_editor->place(lngEditRow, intEditCol);
    m_isChanged = false;
    txtValue->setText(grid_Money->getCellText(lngEditRow, intEditCol));
    m_isChanged = true;
    txtValue->SetFocus();
}

// Before an entry's first key: what is unsettled is settled, a read with no box. Where it cannot be learned
// yet, the entry's write says so when the entry ends.
void frmMoneyDetail::fnBeforeEntry() {
    if (m_copyUnsettled.pending()) fnSettleCopy(true);
    if (m_unsettled.pending()) fnSettleCell();
}

void frmMoneyDetail::txtValue_KeyDown(int key) {
    m_editor->settleNow();
    const int lastRow = grid_Money->Rows() - 1;
    if (key == Qt::Key_Down && lngEditRow < lastRow)
        ++lngEditRow;
    else if (key == Qt::Key_Up && lngEditRow > 1)
        --lngEditRow;
    else if (key == Qt::Key_Left && intEditCol > kFirstEditCol)
        --intEditCol;
    else if (key == Qt::Key_Right && intEditCol < kLastEditCol)
        ++intEditCol;
    else
        return;
    fnPlaceEditor();
}

void frmMoneyDetail::txtValue_Change() {
    // After a refused or failed write the keys typed on belong to that entry: nothing more is written.
    if (!m_isChanged || !m_editor->isPlaced() || m_editor->isHolding()) return;
    const qint32 person = grid_Money->getCellText(lngEditRow, 1).trimmed().toInt();
    if (person == 0) return;
    // A text that reads as a number is written, 0 included; an empty text or a lone point is not.
    const QString text = txtValue->txtNumeric()->text().trimmed();
    if (text.isEmpty() || text == QLatin1String(".")) return;
    const double value = Platform::roundHalfEven(Platform::leadingNumber(text), 2);
    const auto known = m_known.find(person);
    if (known == m_known.end()) return;
    QString reason;
    // An operator deleted or changed since the login writes nothing, here as at every guarded press.
    const QString refusal = fnOperatorRefusal(&reason);
    GzkqSave result = GzkqFailed;
    // An earlier write whose outcome is unknown (a cell's, the copy's) is settled first: this one is judged
    // against what that write left.
    if (refusal.isEmpty() && reason.isEmpty() && (fnSettleCopy(true, &reason), !m_copyUnsettled.pending()) &&
        fnSettleCell(&reason)) {
        QVariant& stored = (*known)[intEditCol - kFirstEditCol];
        const QVariant before = stored;
        result = fnSaveGzkq(fieldOf(intEditCol), value, stored, m_currentYear, person, &reason, &m_unsettled);
        if (result == GzkqSaved) {
            grid_Money->SetCellText(lngEditRow, intEditCol, Platform::amountText(value));
            return;
        }
        if (result == GzkqUnknown) m_unsettledCell = {person, intEditCol, value, before};
    }
    const int row = lngEditRow, col = intEditCol;
    m_editor->holdUntilSettled([this, row, col, person, result, reason, refusal, value] {
        fnShowStoredCell(row, col, person, result, reason, refusal, value);
    });
}

QString frmMoneyDetail::fieldOf(int intCol) const {
    return intCol == 6 ? m_ycqField : intCol == 7 ? m_sjcqField : m_ygzField;
}

// Settles the cell write whose outcome was unknown, with no box: its one line waits as a note. What the
// write left (the value it carried when stored, the value before it when not) is what the cell's next write
// is judged against, so a value another clerk stored meanwhile is refused, naming it; the cell (and the
// editor, where it stands over the cell between entries) shows what is stored. False, with the reason,
// while the outcome cannot be learned yet.
bool frmMoneyDetail::fnSettleCell(QString* strReason) {
    if (!m_unsettled.pending()) return true;
    const auto cell = m_unsettledCell;
    const std::optional<QVariant> settled =
        m_unsettled.settledValue(strConnection, cell.before, QVariant(cell.carried), strReason);
    if (!settled) return false;
    const QVariant left = *settled;
    QVariant now = left;
    try {
        const Platform::Recordset rs =
            cnnMain.query(QStringLiteral("SELECT ") + fieldOf(cell.col) +
                              QStringLiteral(" FROM GZKQ WHERE PEOPLEID=? AND MONEYYEAR=?"),
                          {cell.person, m_currentYear});
        now = rs.recordCount() == 0 ? QVariant() : rs.value(0);
    } catch (const Platform::DbError&) {
        // Unread, the cell shows what the write left.
    }
    const auto known = m_known.find(cell.person);
    if (known != m_known.end()) (*known)[cell.col - kFirstEditCol] = m_unsettled.neverLearned() ? now : left;
    for (int r = 1; r < grid_Money->Rows(); ++r) {
        if (grid_Money->getCellText(r, 1).trimmed().toInt() != cell.person) continue;
        grid_Money->SetCellText(r, cell.col, numberCell(now));
        if (m_editor->isPlaced() && !m_editor->isHolding() && m_editor->row() == r &&
            m_editor->col() == cell.col) {
            m_isChanged = false;
            txtValue->setText(numberCell(now));
            m_isChanged = true;
            Platform::selectWholeText(txtValue);
        }
    }
    return true;
}

// A cell write refused (another clerk's change, the operator no longer valid) or failed, once the clerk's
// entry has ended: the cell and its editor show what is stored now, and one message names the cell and the
// whole entry typed, which was not saved.
void frmMoneyDetail::fnShowStoredCell(int lngRow, int intCol, qint32 lngPeople, int intResult,
                                      const QString& strReason, const QString& strRefusal,
                                      double dblCarried) {
    if (lngRow >= grid_Money->Rows() || grid_Money->getCellText(lngRow, 1).trimmed().toInt() != lngPeople)
        return; // the sheet was filled again meanwhile: it shows what is stored
    const QString typed = txtValue->txtNumeric()->text().trimmed();
    const QString carried = Platform::amountText(dblCarried);
    // A failed entry shows what is stored now, read at its end; where it cannot be read (the server down),
    // the message says that the cell shows the value last read, not what is stored.
    bool storedRead = intResult != GzkqFailed;
    if (intResult == GzkqFailed &&
        !(m_unsettled.pending() && m_unsettledCell.person == lngPeople && m_unsettledCell.col == intCol)) {
        try {
            const Platform::Recordset rs =
                cnnMain.query(QStringLiteral("SELECT ") + fieldOf(intCol) +
                                  QStringLiteral(" FROM GZKQ WHERE PEOPLEID=? AND MONEYYEAR=?"),
                              {lngPeople, m_currentYear});
            if (rs.recordCount() > 0) {
                if (auto known = m_known.find(lngPeople); known != m_known.end())
                    (*known)[intCol - kFirstEditCol] = rs.value(0);
                storedRead = true;
            }
        } catch (const Platform::DbError&) {
        }
    }
    // Unknown: the cell shows what the last write carried until it is settled; it is marked unsettled.
    const QString now =
        intResult == GzkqUnknown ? carried : numberCell(m_known.value(lngPeople).at(intCol - kFirstEditCol));
    grid_Money->SetCellText(lngRow, intCol, now);
    if (m_editor->isPlaced() && m_editor->row() == lngRow && m_editor->col() == intCol) {
        m_isChanged = false;
        txtValue->setText(now);
        m_isChanged = true;
        Platform::selectWholeText(txtValue);
    }
    if (!strRefusal.isEmpty()) {
        Platform::msgBox(m_editor->withUnheard(strRefusal), Platform::MsgOkOnly, Platform::MsgInformation,
                         QStringLiteral("系统提示"));
        return;
    }
    const QString person = grid_Money->getCellText(lngRow, 4);
    static const char* const captions[] = {"应出勤天数", "实际出勤天数", "月工资(元)"};
    const QString caption = QString::fromUtf8(captions[intCol - kFirstEditCol]);
    QString text;
    if (intResult == GzkqUnknown) {
        text = QStringLiteral("人员（%1）的“%2”：您输入的%3，最后一次保存写的是%4，不知道它是否已经保存！"
                              "再次编辑此单元格之前，将读取并显示数据库中保存的值。")
                   .arg(person, caption, typed, carried);
        const QString why = strReason.section(QLatin1Char('\n'), 1).trimmed();
        if (!why.isEmpty()) text += QLatin1Char('\n') + why;
    } else if (intResult == GzkqGone)
        text =
            QStringLiteral("人员（%1）本年度的工资记录已不存在，可能已被其他操作员删除，您输入的%2未保存！")
                .arg(person, typed);
    else if (intResult == GzkqChanged)
        text = QStringLiteral("人员（%1）的“%2”在打开之后已被其他操作员修改，您输入的%3未保存，"
                              "现在显示的是修改后的值！")
                   .arg(person, caption, typed);
    else if (storedRead)
        text = Platform::withReason(
            QStringLiteral("保存数据失败！人员（%1）的“%2”：您输入的%3未保存，现在显示的是保存的值！")
                .arg(person, caption, typed),
            strReason);
    else
        text = Platform::withReason(
            QStringLiteral("保存数据失败！人员（%1）的“%2”：您输入的%3未保存，现在显示的是上次读取的值%4，"
                           "无法读取数据库中保存的值！")
                .arg(person, caption, typed, now.isEmpty() ? QStringLiteral("（空）") : now),
            strReason);
    Platform::msgBox(m_editor->withUnheard(text), Platform::MsgOkOnly, Platform::MsgExclamation,
                     Platform::kMsgTitle);
}

// --- commands ---

void frmMoneyDetail::fnClickToolBar(const QString& strButtonKey) {
    m_editor->settleNow();
    if (strButtonKey == QLatin1String("Copy")) fnSettleCell(); // the copy judges against what is stored
    if (strButtonKey == QLatin1String("Copy")) {
        if (m_currentMonth == 1) {
            inform(QStringLiteral("1月份的工资不能复制！"));
            return;
        }
        // Before the question: a copy already stored is not asked for again.
        if (fnSettleCopy() && ask(QStringLiteral("确定要复制上个月的工资到本月吗？"))) fnCopyLastMonth();
    } else if (strButtonKey == QLatin1String("Total")) {
        Platform::showModal(Platform::form<frmMoneyTotal>());
    } else if (strButtonKey == QLatin1String("Preview") || strButtonKey == QLatin1String("Print") ||
               strButtonKey == QLatin1String("Table") || strButtonKey == QLatin1String("TablePrint")) {
        fnPrintSheet(strButtonKey);
    } else if (strButtonKey == QLatin1String("TableStruct")) {
        Platform::showModal(Platform::form<frmMoneyStruct>());
    } else if (strButtonKey == QLatin1String("Exit")) {
        fnRegisterModule(this, Toolbar1);
        Platform::unloadForm(this);
    }
}

// The two prints of the month: the preview window is shown only when its builder made the sheet, and
// "Print" prints nothing after a failed build.
void frmMoneyDetail::fnPrintSheet(const QString& strButtonKey) {
    frmPreview::setCurrentYear(QString::number(m_currentYear));
    frmPreview::setCurrentMonth(QString::number(m_currentMonth));
    // Its files are proposed under the sheet's own title, never the last report's (the table print sets its
    // own).
    frmPreview::setCurrentModule(QString::number(m_currentYear) + QStringLiteral("年度") +
                                 QString::number(m_currentMonth) + QStringLiteral("月份工资考勤表"));
    // "Print" prints without showing the preview window, so its rights do not apply.
    frmPreview* preview = strButtonKey == QLatin1String("Print") ? Platform::hiddenForm<frmPreview>()
                                                                 : Platform::form<frmPreview>();
    if (!preview) return;
    if (strButtonKey == QLatin1String("Preview")) {
        if (preview->fnFillGzKq()) Platform::showModal(preview);
    } else if (strButtonKey == QLatin1String("Print")) {
        if (preview->fnFillGzKq()) preview->fnPrint();
    } else if (preview->fnGzStruct()) {
        Platform::showModal(preview);
    }
}

void frmMoneyDetail::fnCopyLastMonth() {
    const QString previous = fnGzkqField(QStringLiteral("MONEY"), m_currentMonth - 1);
    if (previous.isEmpty() || !fnIsGzkqField(m_ygzField)) return;
    Platform::WaitCursor wait;
    // Every valid record of the period, whatever the filters, all or nothing; a salary another clerk
    // changed since this sheet was read is kept.
    int kept = 0;
    QHash<qint32, CopiedCell> cells;
    try {
        Platform::Transaction t(strConnection);
        kept = fnCopyGzkqMonth(
            t.connection(), m_ygzField, previous, m_currentYear,
            QStringLiteral("YXX=0 AND ") +
                fnOnBooksCondition(Platform::parseDate(m_startDate), Platform::parseDate(m_endDate)),
            [this, &cells](qint32 person) {
                const auto known = m_known.constFind(person);
                return cells[person].replaced =
                           known != m_known.constEnd() ? known->at(2) : m_unlisted.value(person);
            },
            [&cells](qint32 person, double carried, bool copied) {
                cells[person].carried = carried;
                cells[person].copied = copied;
            });
        t.commit();
    } catch (const Platform::DbError& e) {
        if (m_copyUnsettled.keep(e)) m_copyCells = std::move(cells);
        wait.release();
        inform(Platform::withReason(QStringLiteral("复制上月工资失败!"), e.description()),
               Platform::MsgExclamation);
        return;
    }
    wait.release();
    QList<qint32> keptIds;
    for (auto it = cells.cbegin(); it != cells.cend(); ++it)
        if (!it->copied) keptIds << it.key();
    Q_UNUSED(kept);
    inform(fnCopyText(keptIds));
    fnFillGrid();
}

// What a copy did: done, and the persons whose salary another clerk changed since the sheet was read, kept
// and named.
QString frmMoneyDetail::fnCopyText(const QList<qint32>& lstKept) const {
    QString text = QStringLiteral("复制上月工资完成!");
    if (lstKept.isEmpty()) return text;
    text +=
        QStringLiteral("\n有%1人的“月工资(元)”在打开之后已被其他操作员修改，未复制，现在显示的是修改后的值！")
            .arg(lstKept.size());
    QList<qint32> ids = lstKept;
    std::sort(ids.begin(), ids.end());
    QStringList numbers;
    for (qint32 id : ids)
        numbers << QString::number(id);
    QHash<qint32, QString> names;
    try {
        // Only the program's own numbers reach the statement.
        Platform::Recordset rs = cnnMain.query(QStringLiteral("SELECT ID,XM FROM MIRTPEOPLE WHERE ID IN (") +
                                               numbers.join(QLatin1Char(',')) + QLatin1Char(')'));
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            names.insert(rs.value(0).toInt(), rs.value(1).toString());
    } catch (const Platform::DbError&) {
    }
    QStringList shown;
    for (qint32 id : ids)
        shown << names.value(id, QString::number(id));
    return text + QStringLiteral("\n未复制的人员：") + shown.join(QStringLiteral("、"));
}

bool frmMoneyDetail::fnSettleCopy(bool blnQuiet, QString* strReason) {
    if (!m_copyUnsettled.pending()) return true;
    Platform::Outcome outcome = Platform::Outcome::Unknown;
    try {
        outcome = m_copyUnsettled.settle(strConnection);
    } catch (const Platform::DbError& e) {
        if (strReason) *strReason = e.description();
        if (!blnQuiet)
            inform(Platform::withReason(QStringLiteral("复制上月工资失败!"), e.description()),
                   Platform::MsgExclamation);
        return false;
    }
    const QHash<qint32, CopiedCell> cells = std::exchange(m_copyCells, {});
    if (outcome == Platform::Outcome::NotStored) return true;
    // Stored: a copied cell is judged on against the salary the copy carried; a kept one, named below,
    // against what is stored now, which the cell shows. Every cell of the copy shows what is stored.
    // Never to be learned (the copy left no mark, told so once): every cell goes on from what is stored.
    const bool unknown = outcome == Platform::Outcome::Unknown;
    QHash<qint32, QVariant> now;
    bool read = false;
    try {
        Platform::Recordset rs = cnnMain.query(QStringLiteral("SELECT PEOPLEID,") + m_ygzField +
                                                   QStringLiteral(" FROM GZKQ WHERE MONEYYEAR=?"),
                                               {m_currentYear});
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            now.insert(rs.value(0).toInt(), rs.value(1));
        read = true;
    } catch (const Platform::DbError&) {
    }
    QList<qint32> keptIds;
    for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
        if (!it->copied && !unknown) keptIds << it.key();
        const QVariant left =
            it->copied && !unknown ? QVariant(it->carried) : now.value(it.key(), it->replaced);
        if (auto known = m_known.find(it.key()); known != m_known.end())
            (*known)[2] = left;
        else if (m_unlisted.contains(it.key()))
            m_unlisted[it.key()] = left;
    }
    for (int r = 1; r < grid_Money->Rows(); ++r) {
        const qint32 person = grid_Money->getCellText(r, 1).trimmed().toInt();
        const auto cell = cells.constFind(person);
        if (cell == cells.cend()) continue;
        const QString text = numberCell(read ? now.value(person) : QVariant(cell->carried));
        grid_Money->SetCellText(r, kLastEditCol, text);
        if (m_editor->isPlaced() && !m_editor->isHolding() && m_editor->row() == r &&
            m_editor->col() == kLastEditCol) {
            m_isChanged = false;
            txtValue->setText(text);
            m_isChanged = true;
        }
    }
    if (unknown) return true;
    const QString text = fnCopyText(keptIds);
    if (blnQuiet)
        Platform::addNote(text);
    else
        inform(text);
    return false;
}

} // namespace MirtManage
