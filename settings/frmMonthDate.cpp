#include "frmMonthDate.h"

#include "shell/mdlDbProcess.h"
#include "shell/mdlDefineValue.h"
#include "shell/mdlPublicFunction.h"
#include "shell/mdlRule.h"

#include "Dataspy/DataSpy.h"
#include "DisplayGrid/CellEditor.h"
#include "DisplayGrid/DisplayGrid.h"
#include "data/DbError.h"
#include "data/LoadedRow.h"
#include "data/Values.h"
#include "ui/Behaviours.h"
#include "ui/Clock.h"
#include "ui/DateField.h"
#include "ui/LengthLimit.h"
#include "ui/MsgBox.h"
#include "ui/WindowKit.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QVBoxLayout>

namespace MirtManage {

frmMonthDate::frmMonthDate() {
    setObjectName(QStringLiteral("frmMonthDate"));
    setWindowTitle(QStringLiteral("日期月份设置"));

    Frame2 = new QGroupBox(QStringLiteral("年度选择"), this);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    Label1 = new QLabel(QStringLiteral("年度"), Frame2);
    Label1->setObjectName(QStringLiteral("Label1"));
    txt_year = new QLineEdit(Frame2);
    txt_year->setObjectName(QStringLiteral("txt_year"));
    Platform::limitLength(txt_year, 4);
    txt_year->setFixedWidth(Platform::twips(900));
    UpDown1 = new QSpinBox(Frame2); // only its arrows show: the year is in txt_year
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    UpDown1->setFixedWidth(Platform::twips(300));
    UpDown1->setRange(0, 9999);
    // A year without months is made as soon as it is chosen: the wheel does not choose one.
    Platform::keepWheelOff(UpDown1);
    bt_ok = Platform::makeButton(Frame2, "bt_ok", QStringLiteral("确定(&O)"));
    auto* yearRow = new QHBoxLayout(Frame2);
    yearRow->addWidget(Label1);
    yearRow->addWidget(txt_year);
    yearRow->addWidget(UpDown1);
    yearRow->addStretch();
    yearRow->addWidget(bt_ok);

    Frame1 = new QGroupBox(QStringLiteral("月份设置"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    gridMonth = new MirtDisplayGrid::DisplayGrid(Frame1);
    gridMonth->setObjectName(QStringLiteral("gridMonth"));
    gridMonth->setBufferPage(false);
    gridMonth->setSelectMode(MirtDisplayGrid::DisplayGrid::Free);
    gridMonth->setCouldSort(false);
    gridMonth->setCols(3);
    gridMonth->setRows(13);
    gridMonth->setMinimumHeight(gridMonth->heightForAllRows()); // the twelve months, without scrolling
    auto* gridBox = new QVBoxLayout(Frame1);
    gridBox->addWidget(gridMonth);

    // On the window itself, over the frame, like the grid's cells it stands on.
    dtDate = new Platform::DateEdit(this);
    dtDate->setObjectName(QStringLiteral("dtDate"));
    m_editor = new MirtDisplayGrid::CellEditor(gridMonth, dtDate);
    // The arrows move between the date cells, as in the other grids edited in place.
    m_editor->setArrowKeysToHost(true);
    m_editor->setBeforeEntry([this] { fnSettleCell(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame2);
    layout->addWidget(Frame1, 1);
    resize(Platform::twips(5100), Platform::twips(6200));

    connect(bt_ok, &QPushButton::clicked, this, [this] { bt_ok_Click(); });
    connect(txt_year, &QLineEdit::textChanged, this, [this] { txt_year_Change(); });
    connect(UpDown1, &QSpinBox::valueChanged, this, [this] { UpDown1_Change(); });
    connect(gridMonth, &MirtDisplayGrid::DisplayGrid::Click, this, [this] { gridMonth_Click(); });
    connect(dtDate, &QDateEdit::dateChanged, this, [this] { dtDate_Change(); });
    connect(m_editor, &MirtDisplayGrid::CellEditor::arrowKey, this, [this](int key) { dtDate_KeyDown(key); });
}

void frmMonthDate::formLoad() {
    m_isLoad = true;
    fnInitYear();
    m_isLoad = false;
}

void frmMonthDate::fnInitYear() {
    const int thisYear = Platform::today().year();
    UpDown1->setRange(qMin(intStartYear, thisYear), thisYear);
    UpDown1->setValue(thisYear);
    txt_year->setText(QString::number(thisYear));
    bt_ok_Click();
}

// The typed year, when the box holds a whole four-digit year that can be chosen; else 0, so the
// keystrokes on the way to a year neither query nor create anything.
int frmMonthDate::typedYear() const {
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    const QString text = txt_year->text();
    if (!fourDigits.match(text).hasMatch()) return 0;
    const int year = text.toInt();
    return year >= intStartYear && year <= Platform::today().year() ? year : 0;
}

namespace {
// Whether the year has its twelve months: made by another clerk while this one was making them, the year
// this clerk asked for is there all the same.
bool fnYearHasMonths(int intYear) {
    try {
        return cnnMain.query(QStringLiteral("SELECT COUNT(*) FROM MONTHDATE WHERE YD=?"), {intYear})
                   .value(0)
                   .toLongLong() == 12;
    } catch (const Platform::DbError&) {
        return false;
    }
}
} // namespace

void frmMonthDate::bt_ok_Click() {
    const int year = typedYear();
    if (year == 0) return;
    qint64 months = 0;
    try {
        months = cnnMain.query(QStringLiteral("SELECT COUNT(*) FROM MONTHDATE WHERE YD=?"), {year})
                     .value(0)
                     .toLongLong();
    } catch (const Platform::DbError&) {
        return;
    }
    if (months == 0)
        inform(fnCreateYearMonths(QString::number(year)) == 0 || fnYearHasMonths(year)
                   ? QStringLiteral("新增年度成功！")
                   : QStringLiteral("新增年度失败！"));
    fnFillMonthGrid(year);
}

void frmMonthDate::txt_year_Change() {
    if (!m_isLoad) bt_ok_Click();
}

void frmMonthDate::UpDown1_Change() {
    if (!m_isLoad) txt_year->setText(QString::number(UpDown1->value()));
}

void frmMonthDate::fnFillMonthGrid(int intYear) {
    m_editor->settleNow();
    m_year = intYear;
    gridMonth->InitHeader(QStringLiteral("开始日期,结束日期"));
    gridMonth->SetCellText(0, 0, QStringLiteral("月份"));
    gridMonth->SetColWidth(0, 600);
    // Wide enough for the date editor with its drop-down button over the cell.
    gridMonth->SetColWidth(2, 1700);
    gridMonth->SetColWidth(3, 1700);
    gridMonth->ClearContent(); // hides the date editor too
    m_known.clear();
    try {
        Platform::Recordset rs = cnnMain.query(
            QStringLiteral("SELECT YF,KSRQ,JSRQ FROM MONTHDATE WHERE YD=? ORDER BY YF"), {intYear});
        if (rs.recordCount() == 0) return;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            m_known.insert(rs.value(0).toInt(), {rs.value(1), rs.value(2)});
        rs.moveFirst();
        MirtDataSpy::DataSpy spy;
        spy.SetMainRecordSet(rs);
        spy.GetRecordSet();
        gridMonth->FillContent(spy, QStringLiteral("YF"));
    } catch (const Platform::DbError&) {
        // the grid stays cleared
    }
    // A date write of unknown outcome is settled over what was read: its cell is judged on against what the
    // write left.
    fnSettleCell();
}

// The month a grid row stands for: its key YF, or the row number on a row without one.
int frmMonthDate::monthOfRow(int row) const {
    bool ok = false;
    const int month = gridMonth->getCellText(row, 1).trimmed().toInt(&ok);
    return ok ? month : row;
}

void frmMonthDate::gridMonth_Click() {
    m_editor->settleNow();
    m_row = gridMonth->Row();
    m_col = gridMonth->col();
    fnClickMonth();
}

void frmMonthDate::dtDate_KeyDown(int key) {
    m_editor->settleNow();
    m_row = m_editor->row();
    m_col = m_editor->col();
    if (key == Qt::Key_Down && m_row < gridMonth->Rows() - 1)
        ++m_row;
    else if (key == Qt::Key_Up && m_row > 1)
        --m_row;
    else if (key == Qt::Key_Left && m_col > 2)
        --m_col;
    else if (key == Qt::Key_Right && m_col < 3)
        ++m_col;
    else
        return;
    fnClickMonth();
}

void frmMonthDate::fnClickMonth() {
    // Only a date cell below the header; elsewhere the editor stays where and as it was.
    if (m_col <= 1 || m_row <= 0 || m_year == 0) return;
    // An unsettled date is settled first, quietly: the cell shows what is stored, and what the settling
    // tells waits for the entry's end.
    Platform::NoteHold quiet(this);
    fnSettleCell();
    m_isLoad = true;
    try {
        m_editor->place(m_row, m_col);
        QDate date = Platform::parseDate(gridMonth->getCellText(m_row, m_col));
        // An empty cell starts from the first day of its month in the shown year; nothing is written
        // until the date changes.
        if (!date.isValid()) date = QDate(m_year, qBound(1, monthOfRow(m_row), 12), 1);
        dtDate->setDate(date);
    } catch (const Platform::DbError&) {
        m_editor->hide();
    }
    m_isLoad = false;
    if (m_editor->isPlaced()) dtDate->setFocus();
}

void frmMonthDate::dtDate_Change() {
    // After a refused or failed write the date typed on belongs to that entry: nothing more is written.
    if (m_isLoad || !m_editor->isPlaced() || m_editor->isHolding()) return;
    // The cell the editor stands over, in the year the grid shows, by the row's month key.
    const int row = m_editor->row();
    const int col = m_editor->col();
    const QDate date = dtDate->date();
    const QString column = col == 2 ? QStringLiteral("KSRQ") : QStringLiteral("JSRQ");
    QString reason;
    bool changed = false;
    bool unknown = false;
    bool ok = false;
    const int month = gridMonth->getCellText(row, 1).trimmed().toInt(&ok);
    // An operator deleted or changed since the login writes nothing, here as at every guarded press.
    const QString refusal = fnOperatorRefusal(&reason);
    if (!refusal.isEmpty()) {
        reason = refusal;
    } else if (!reason.isEmpty()) {
        // The operator could not be checked: nothing is written, and the entry fails with the reason.
    } else if (!fnSettleCell(&reason)) {
        // An earlier write's outcome cannot be learned yet: nothing is written.
    } else if (const auto known = m_known.find(month); ok && known != m_known.end()) {
        QVariant& stored = (*known)[col == 2 ? 0 : 1];
        const QVariant before = stored;
        const QString read =
            QStringLiteral("SELECT ") + column + QStringLiteral(" FROM MONTHDATE WHERE YD=? AND YF=?");
        try {
            // Only over the date the grid showed: another clerk's date is never overwritten unseen.
            if (cnnMain.execute(QStringLiteral("UPDATE MONTHDATE SET ") + column +
                                    QStringLiteral("=? WHERE YD=? AND YF=? AND ") +
                                    Platform::LoadedRow::sameAs(cnnMain.kind(), column),
                                {date, m_year, month, stored}) > 0) {
                stored = date;
                gridMonth->SetCellText(row, col, fnFormatDate(date), 4);
                return;
            }
            const Platform::Recordset rs = cnnMain.query(read, {m_year, month});
            if (rs.recordCount() > 0) {
                stored = rs.value(0);
                changed = true;
            } else {
                reason = QStringLiteral("%1年%2月的会计期间已不存在").arg(m_year).arg(month);
            }
        } catch (const Platform::DbError& e) {
            reason = e.description();
            if (m_unsettled.keep(e)) {
                // Perhaps written: held, named, and settled before the cell's next entry.
                unknown = true;
                m_unsettledCell = {m_year, month, col, date, before};
            }
            // Nothing was written: show what is stored, where it can still be read.
            if (!unknown) {
                try {
                    const Platform::Recordset rs = cnnMain.query(read, {m_year, month});
                    if (rs.recordCount() > 0) stored = rs.value(0);
                } catch (const Platform::DbError&) {
                }
            }
        }
    }
    const int year = m_year;
    m_editor->holdUntilSettled([this, year, row, col, month, date, changed, reason, refusal, unknown] {
        fnShowStoredDate(year, row, col, month, date, changed, reason, refusal, unknown);
    });
}

// A date write refused (another clerk's change, the operator no longer valid) or failed, once the clerk's
// entry has ended: the cell and its editor show the stored date, and one message names the cell and the
// date set, which was not saved.
void frmMonthDate::fnShowStoredDate(int intYear, int intRow, int intCol, int intMonth, const QDate& dtTyped,
                                    bool blnChanged, const QString& strReason, const QString& strRefusal,
                                    bool blnUnknown) {
    if (intYear != m_year || intRow >= gridMonth->Rows()) return; // another year is shown by now
    // The whole entry: the date the editor holds when it ended, where it still stands over the cell.
    const bool over = m_editor->isPlaced() && m_editor->row() == intRow && m_editor->col() == intCol;
    const QDate typed = over ? dtDate->date() : dtTyped;
    // Unknown: the cell shows the date the write carried until it is settled.
    const QVariant stored = blnUnknown ? QVariant(dtTyped) : m_known.value(intMonth).at(intCol == 2 ? 0 : 1);
    gridMonth->SetCellText(intRow, intCol, stored.isNull() ? QString() : fnFormatDate(stored.toDate()), 4);
    if (over && stored.toDate().isValid()) {
        m_isLoad = true;
        dtDate->setDate(stored.toDate());
        m_isLoad = false;
    }
    const QString column = intCol == 2 ? QStringLiteral("开始日期") : QStringLiteral("结束日期");
    const int shownMonth = intMonth > 0 ? intMonth : monthOfRow(intRow); // a row without its key
    if (!strRefusal.isEmpty()) {
        Platform::msgBox(m_editor->withUnheard(strRefusal), Platform::MsgOkOnly, Platform::MsgInformation,
                         QStringLiteral("系统提示"));
    } else if (blnUnknown) {
        QString text = QStringLiteral("%1月的“%2”：您设置的%3，最后一次保存写的是%4，不知道它是否已经保存！"
                                      "再次编辑此单元格之前，将读取并显示数据库中保存的值。")
                           .arg(shownMonth)
                           .arg(column, fnFormatDate(typed), fnFormatDate(dtTyped));
        const QString why = strReason.section(QLatin1Char('\n'), 1).trimmed();
        if (!why.isEmpty()) text += QLatin1Char('\n') + why;
        Platform::msgBox(m_editor->withUnheard(text), Platform::MsgOkOnly, Platform::MsgExclamation,
                         Platform::kMsgTitle);
    } else if (blnChanged)
        Platform::msgBox(
            m_editor->withUnheard(QStringLiteral("%1月的“%2”在打开之后已被其他操作员修改，您设置的%3未保存，"
                                                 "现在显示的是修改后的日期！")
                                      .arg(intMonth)
                                      .arg(column, fnFormatDate(typed))),
            Platform::MsgOkOnly, Platform::MsgExclamation, Platform::kMsgTitle);
    else
        inform(m_editor->withUnheard(
            Platform::withReason(QStringLiteral("设置日期失败！%1月的“%2”：您设置的%3未保存！")
                                     .arg(shownMonth)
                                     .arg(column, fnFormatDate(typed)),
                                 strReason)));
}

// Settles the date write whose outcome was unknown, with no box: its one line waits as a note. What the
// write left (the date it carried when stored, the date before it when not) is what the cell's next write is
// judged against, so a date another clerk stored meanwhile is refused, naming it; the cell (and the editor,
// where it stands over the cell between entries) shows what is stored. False, with the reason, while the
// outcome cannot be learned yet.
bool frmMonthDate::fnSettleCell(QString* strReason) {
    if (!m_unsettled.pending()) return true;
    const auto cell = m_unsettledCell;
    const std::optional<QVariant> settled =
        m_unsettled.settledValue(strConnection, cell.before, QVariant(cell.carried), strReason);
    if (!settled) return false;
    if (cell.year != m_year) return true; // that year is read anew when it is shown
    const QVariant left = *settled;
    const int index = cell.col == 2 ? 0 : 1;
    QVariant now = left;
    try {
        const Platform::Recordset rs = cnnMain.query(
            QStringLiteral("SELECT ") + (cell.col == 2 ? QStringLiteral("KSRQ") : QStringLiteral("JSRQ")) +
                QStringLiteral(" FROM MONTHDATE WHERE YD=? AND YF=?"),
            {cell.year, cell.month});
        now = rs.recordCount() == 0 ? QVariant() : rs.value(0);
    } catch (const Platform::DbError&) {
        // Unread, the cell shows what the write left.
    }
    if (auto known = m_known.find(cell.month); known != m_known.end())
        (*known)[index] = m_unsettled.neverLearned() ? now : left;
    for (int r = 1; r < gridMonth->Rows(); ++r) {
        if (monthOfRow(r) != cell.month) continue;
        gridMonth->SetCellText(r, cell.col, now.isNull() ? QString() : fnFormatDate(now.toDate()), 4);
        if (m_editor->isPlaced() && !m_editor->isHolding() && m_editor->row() == r &&
            m_editor->col() == cell.col && now.toDate().isValid()) {
            const bool wasLoad = m_isLoad;
            m_isLoad = true;
            dtDate->setDate(now.toDate());
            m_isLoad = wasLoad;
        }
    }
    return true;
}

} // namespace MirtManage
