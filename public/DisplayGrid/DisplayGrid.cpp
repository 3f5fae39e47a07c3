#include "DisplayGrid.h"

#include "GridModel_p.h"
#include "GridView_p.h"
#include "VScroll.h"
#include "ui/Behaviours.h"

#include "data/DbError.h"
#include "data/Values.h"
#include "ui/MsgBox.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QHeaderView>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QStylePainter>
#include <QTimer>
#include <algorithm>
#include <limits>
#include <numeric>
#include <utility>

namespace MirtDisplayGrid {

using detail::AlignCentre;
using detail::GridModel;
using detail::GridRow;

namespace {

constexpr int MinRowsKept = 20; // deleting rows never takes a grid below this

[[noreturn]] void outOfRange() {
    throw Platform::DbError(9, QStringLiteral("下标越界"));
}

enum class SortKind { Text, Number, Date };

SortKind kindOfType(int adoType) {
    switch (adoType) {
    case 2:   // small integer
    case 3:   // integer
    case 4:   // single
    case 5:   // double
    case 6:   // currency
    case 14:  // decimal
    case 16:  // tiny integer
    case 17:  // unsigned tiny integer
    case 18:  // unsigned small integer
    case 19:  // unsigned integer
    case 20:  // big integer
    case 21:  // unsigned big integer
    case 131: // numeric
    case 139: // variable numeric
        return SortKind::Number;
    case 7:   // date
    case 133: // database date
    case 135: // database timestamp
    case 137: // file time
        return SortKind::Date;
    default:
        return SortKind::Text;
    }
}

double numberKey(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? value : Platform::leadingNumber(text); // text without a leading number counts as 0
}

// Seconds from a fixed day; a text that is no date comes before every date.
qint64 dateKey(const QString& text) {
    const QDate date = Platform::parseDate(text);
    if (date.isValid()) return date.toJulianDay() * 86400;
    const QDateTime stamp = QDateTime::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (stamp.isValid())
        return stamp.date().toJulianDay() * 86400 + stamp.time().msecsSinceStartOfDay() / 1000;
    return std::numeric_limits<qint64>::min();
}

// A column that no typed field filled counts as numbers or dates when every text in it reads as one.
SortKind inferKind(const QStringList& texts) {
    bool any = false, numbers = true, dates = true;
    for (const QString& text : texts) {
        if (text.trimmed().isEmpty()) continue;
        any = true;
        if (numbers) text.toDouble(&numbers);
        if (dates) dates = dateKey(text) != std::numeric_limits<qint64>::min();
        if (!numbers && !dates) break;
    }
    if (!any) return SortKind::Text;
    return numbers ? SortKind::Number : dates ? SortKind::Date : SortKind::Text;
}

// Positions 0..n-1 ordered by the texts: ascending with ties in their base order, descending as the
// exact reverse of that.
QVector<int> sortedPositions(const QStringList& texts, const QVector<qint64>& base, SortKind kind,
                             bool ascending) {
    const int n = int(texts.size());
    QVector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    auto byBase = [&](int a, int b) { return base[a] < base[b]; };
    switch (kind) {
    case SortKind::Number: {
        QVector<double> keys(n);
        for (int i = 0; i < n; ++i)
            keys[i] = numberKey(texts[i]);
        std::sort(order.begin(), order.end(),
                  [&](int a, int b) { return keys[a] != keys[b] ? keys[a] < keys[b] : byBase(a, b); });
        break;
    }
    case SortKind::Date: {
        QVector<qint64> keys(n);
        for (int i = 0; i < n; ++i)
            keys[i] = dateKey(texts[i]);
        std::sort(order.begin(), order.end(),
                  [&](int a, int b) { return keys[a] != keys[b] ? keys[a] < keys[b] : byBase(a, b); });
        break;
    }
    case SortKind::Text:
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            const int c = texts[a].compare(texts[b], Qt::CaseSensitive); // by character codes
            return c != 0 ? c < 0 : byBase(a, b);
        });
        break;
    }
    if (!ascending) std::reverse(order.begin(), order.end());
    return order;
}

} // namespace

DisplayGrid::DisplayGrid(QWidget* parent) : QWidget(parent) {
    m_model = new GridModel(this);
    m_grid = new detail::GridView(this);
    m_grid->setObjectName(QStringLiteral("grid"));
    m_grid->setVerticalHeader(new detail::GridRowHeader(m_grid));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setWordWrap(false);
    m_grid->setCornerButtonEnabled(false);
    m_grid->setTabKeyNavigation(false);
    QHeaderView* top = m_grid->horizontalHeader();
    top->setSectionResizeMode(QHeaderView::Fixed);
    top->setHighlightSections(false);
    top->setMinimumSectionSize(1);
    top->setStretchLastSection(false);
    QHeaderView* left = m_grid->verticalHeader();
    left->setSectionResizeMode(QHeaderView::Fixed);
    left->setHighlightSections(false);
    left->setMinimumSectionSize(1);
    for (QWidget* w : {m_grid->viewport(), top->viewport(), left->viewport()})
        w->installEventFilter(this);
    m_corner = m_grid->findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
    if (m_corner) m_corner->installEventFilter(this);
    m_grid->onArrow = [this] { arrowKey(); };
    // Keys other than the arrows move the view's cell too; Row, col and Key follow it.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (!m_movingCurrent) syncCurrentFromView();
    });
    connect(m_grid->verticalScrollBar(), &QScrollBar::valueChanged, this, &DisplayGrid::Scroll);
    connect(m_grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, &DisplayGrid::Scroll);

    m_v1 = new VScroll(this);
    m_v1->setObjectName(QStringLiteral("V1"));
    m_v1->hide();
    connect(m_v1, &VScroll::PageChanged, this, &DisplayGrid::fnGotoPage);
    connect(m_v1, &VScroll::RowChanged, this, &DisplayGrid::fnGotoRow);

    // The defaults go through the set accessors, so they meet the same limits as stored values.
    setFixCols(1);
    setFixRows(1);
    setCols(6);
    setRows(20);
    setDefaultColWidth(1000);
    setDefaultRowHeight(350);
    setBackColor1(QColor(247, 247, 247));
    setBackColor2(QColor(255, 255, 255));
    setFixedBackColor1(palette().color(QPalette::Button));
    setCouldSort(true);
    m_font = m_grid->font(); // the view keeps following the host's font until Font is set
    setSelectMode(ByRow);
    setBufferPage(true);
    setPageRows(0);
    resize(Platform::twips(6000), Platform::twips(3000));
}

DisplayGrid::~DisplayGrid() {
    m_model->setRecords(nullptr, {}, {}); // the records go before the model
}

// ---- checks and the current cell ----

void DisplayGrid::checkRow(int r) const {
    if (!m_model->validRow(r)) outOfRange();
}

void DisplayGrid::checkCol(int c) const {
    if (!m_model->validCol(c)) outOfRange();
}

void DisplayGrid::moveCurrent(int r, int c) {
    m_row = r;
    m_col = c;
    const QModelIndex index = visibleIndex(r, c);
    if (!index.isValid()) return; // header cells are never the view's
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::ClearAndSelect;
    if (m_selectMode == ByRow) flags |= QItemSelectionModel::Rows;
    if (m_selectMode == ByCol) flags |= QItemSelectionModel::Columns;
    // The view may land on a shown neighbour of the cell; the cell asked for stays current.
    const bool wasMoving = std::exchange(m_movingCurrent, true);
    m_grid->selectionModel()->setCurrentIndex(index, flags);
    m_movingCurrent = wasMoving;
}

// The view's cell for a grid cell; a hidden column (the key) gives the nearest shown one, since the view
// cannot move its cursor from a hidden cell.
QModelIndex DisplayGrid::visibleIndex(int r, int c) const {
    if (r < m_model->headRows() || !m_model->validRow(r) || m_model->columnCount() == 0) return {};
    const int vr = m_model->toViewRow(r);
    int vc = qBound(0, m_model->toViewCol(c), m_model->columnCount() - 1);
    for (int right = vc; right < m_model->columnCount(); ++right)
        if (!m_grid->isColumnHidden(right)) return m_model->index(vr, right);
    for (int left = vc - 1; left >= 0; --left)
        if (!m_grid->isColumnHidden(left)) return m_model->index(vr, left);
    return m_model->index(vr, vc);
}

void DisplayGrid::syncCurrentFromView() {
    const QModelIndex index = m_grid->currentIndex();
    if (!index.isValid()) return;
    m_row = m_model->toGridRow(index.row());
    m_col = m_model->toGridCol(index.column());
}

void DisplayGrid::setRow(int value) {
    checkRow(value);
    moveCurrent(value, m_col);
}

void DisplayGrid::setCol(int value) {
    checkCol(value);
    moveCurrent(m_row, value);
}

QString DisplayGrid::Key() const {
    if (!m_model->validRow(m_row)) return QString();
    return m_model->text(m_row, m_model->fixedCols());
}

// ---- properties ----

void DisplayGrid::setFixCols(int value) {
    if (value < 0 || value > 10) value = 1;
    if (value >= m_model->gridCols()) value = m_model->gridCols() - 1;
    m_fixCols = value;
    m_model->setFixed(m_model->fixedRows(), value);
    applyColumnWidths();
    applyRowHeights();
}

void DisplayGrid::setFixRows(int value) {
    if (value < 0 || value > 10) value = 1;
    if (value >= m_model->gridRows()) value = m_model->gridRows() - 1;
    m_fixRows = value;
    m_model->setFixed(value, m_model->fixedCols());
    applyColumnWidths();
    applyRowHeights();
}

int DisplayGrid::Cols() const {
    return m_model->gridCols() - 1;
}

void DisplayGrid::setCols(int value) {
    if (value <= m_model->fixedCols()) value = m_model->fixedCols() + 2;
    const int count = value + 1; // the key column comes on top
    m_model->setGridCols(count);
    m_colWidths.resize(count);
    m_colField.resize(count, -1);
    m_colType.resize(count, 0);
    m_colMerge.resize(count, false);
    if (m_col >= count) m_col = count - 1;
    fnSetColWidths(m_defaultColWidth);
    applyRowHeights();
    scheduleMerge();
}

int DisplayGrid::Rows() const {
    return m_model->gridRows();
}

void DisplayGrid::setRows(int value) {
    if (value <= m_model->fixedRows()) value = m_model->fixedRows() + 1;
    m_model->setGridRows(value);
    if (m_row >= value) m_row = value - 1;
    scheduleMerge();
}

void DisplayGrid::setDefaultColWidth(int value) {
    if (value < 1) value = 20;
    m_defaultColWidth = value;
    fnSetColWidths(value);
}

void DisplayGrid::setDefaultRowHeight(int value) {
    if (value < 1) value = 20;
    m_defaultRowHeight = value;
    m_headerHeight = value;
    applyRowHeights();
    // Every row, also those given their own height.
    QHeaderView* left = m_grid->verticalHeader();
    const int px = qMax(1, Platform::twips(value));
    for (int i = 0; i < left->count(); ++i)
        if (left->sectionSize(i) != px) left->resizeSection(i, px);
}

void DisplayGrid::setBackColor1(const QColor& value) {
    m_backColor1 = value;
    updateColors();
}

void DisplayGrid::setBackColor2(const QColor& value) {
    m_backColor2 = value;
    updateColors();
}

void DisplayGrid::setFixedBackColor1(const QColor& value) {
    m_fixedBackColor1 = value;
    updateColors();
}

void DisplayGrid::updateColors() {
    m_model->setColors(m_backColor1, m_backColor2, m_fixedBackColor1);
}

void DisplayGrid::setFont(const QFont& value) {
    m_font = value;
    m_grid->setFont(value);
}

void DisplayGrid::setSelectMode(udfSelectMode value) {
    m_selectMode = value;
    switch (value) {
    case ByRow:
        m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        break;
    case ByCol:
        m_grid->setSelectionBehavior(QAbstractItemView::SelectColumns);
        break;
    default:
        m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
        break;
    }
}

void DisplayGrid::setBufferPage(bool value) {
    m_bufferPage = value;
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_grid->setVerticalScrollBarPolicy(value ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    m_v1->setVisible(value);
    layoutGrid();
}

// ---- sizes ----

void DisplayGrid::fnSetColWidths(int width) {
    const int keyCol = m_model->fixedCols();
    for (int c = 0; c < m_colWidths.size(); ++c)
        m_colWidths[c] = c == keyCol ? 0 : width;
    applyColumnWidths();
}

void DisplayGrid::applyColumnWidths() {
    m_grid->horizontalHeader()->setVisible(m_model->headRows() > 0);
    if (m_model->headCols() == 0) m_grid->verticalHeader()->setVisible(false);
    for (int c = 0; c < m_colWidths.size(); ++c)
        applyColumnWidth(c);
}

void DisplayGrid::applyColumnWidth(int c) {
    const int px = Platform::twips(m_colWidths[c]);
    if (c < m_model->headCols()) {
        m_grid->verticalHeader()->setFixedWidth(px);
        m_grid->verticalHeader()->setVisible(px > 0);
        return;
    }
    const int vc = m_model->toViewCol(c);
    m_grid->setColumnHidden(vc, px <= 0);
    // A shown column is never narrower than its caption and its dates: the widths were drawn for another
    // font. GetColWidth keeps the width that was set.
    if (px > 0) m_grid->setColumnWidth(vc, qMax(px, m_colFloors.value(c)));
}

void DisplayGrid::fitColumnsToContent() {
    static const QRegularExpression date(QStringLiteral("^\\d{4}-\\d{1,2}-\\d{1,2}$"));
    const QFontMetrics header(m_grid->horizontalHeader()->font());
    const QFontMetrics cells(m_grid->font());
    const int margin = 2 * m_grid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, m_grid) + 4;
    const int dateWidth = cells.horizontalAdvance(QStringLiteral("0000-00-00")) + margin;
    const int headRows = m_model->headRows();
    const int lastRow = qMin(m_model->gridRows(), m_model->fixedRows() + 50); // a page tells enough
    m_colFloors.fill(0, m_colWidths.size());
    for (int c = m_model->headCols(); c < m_colWidths.size(); ++c) {
        int floor = headRows > 0 ? header.horizontalAdvance(m_model->text(0, c)) + margin : 0;
        for (int r = m_model->fixedRows(); r < lastRow; ++r)
            if (date.match(m_model->text(r, c)).hasMatch()) {
                floor = qMax(floor, dateWidth);
                break;
            }
        m_colFloors[c] = floor;
    }
    applyColumnWidths();
}

DisplayGrid::ViewPosition DisplayGrid::viewPosition() const {
    return {m_row, m_col, m_currentSelectRow, m_grid->horizontalScrollBar()->value(),
            m_grid->verticalScrollBar()->value()};
}

void DisplayGrid::restoreViewPosition(const ViewPosition& position) {
    if (m_model->validRow(position.row) && m_model->validCol(position.col))
        moveCurrent(position.row, position.col);
    m_currentSelectRow = position.currentSelectRow;
    m_grid->horizontalScrollBar()->setValue(position.h);
    m_grid->verticalScrollBar()->setValue(position.v);
}

int DisplayGrid::heightForAllRows() const {
    // Asked before the window shows too: what is not hidden counts.
    int h = m_grid->horizontalHeader()->isHidden() ? 0 : m_grid->horizontalHeader()->height();
    QHeaderView* left = m_grid->verticalHeader();
    for (int r = 0; r < m_model->rowCount(); ++r)
        h += left->sectionSize(r);
    return h + 2 * m_grid->frameWidth();
}

void DisplayGrid::applyRowHeights() {
    m_grid->verticalHeader()->setDefaultSectionSize(qMax(1, Platform::twips(m_defaultRowHeight)));
    m_grid->horizontalHeader()->setFixedHeight(qMax(1, Platform::twips(m_headerHeight)));
}

void DisplayGrid::SetColWidth(int intCol, int intWidth) {
    checkCol(intCol);
    m_colWidths[intCol] = qMax(0, intWidth);
    applyColumnWidth(intCol);
}

int DisplayGrid::GetColWidth(int intCol) const {
    checkCol(intCol);
    return m_colWidths[intCol];
}

void DisplayGrid::SetRowHeight(int introw, int intHeight) {
    checkRow(introw);
    const int px = qMax(1, Platform::twips(intHeight));
    if (introw < m_model->headRows()) {
        m_headerHeight = intHeight;
        m_grid->horizontalHeader()->setFixedHeight(px);
    } else {
        m_grid->verticalHeader()->resizeSection(m_model->toViewRow(introw), px);
    }
}

int DisplayGrid::CellTop() const {
    if (m_row < m_model->headRows())
        return Platform::pixelsToTwips(m_grid->horizontalHeader()->geometry().top());
    return Platform::pixelsToTwips(
        m_grid->viewport()->geometry().top() +
        m_grid->verticalHeader()->sectionViewportPosition(m_model->toViewRow(m_row)));
}

int DisplayGrid::CellHeight() const {
    if (m_row < m_model->headRows()) return Platform::pixelsToTwips(m_grid->horizontalHeader()->height());
    return Platform::pixelsToTwips(m_grid->verticalHeader()->sectionSize(m_model->toViewRow(m_row)));
}

int DisplayGrid::CellLeft() const {
    if (m_col < m_model->headCols())
        return Platform::pixelsToTwips(m_grid->verticalHeader()->geometry().left());
    return Platform::pixelsToTwips(
        m_grid->viewport()->geometry().left() +
        m_grid->horizontalHeader()->sectionViewportPosition(m_model->toViewCol(m_col)));
}

int DisplayGrid::CellWidth() const {
    if (m_col < m_model->headCols()) return Platform::pixelsToTwips(m_grid->verticalHeader()->width());
    const int vc = m_model->toViewCol(m_col);
    if (m_grid->isColumnHidden(vc)) return 0;
    return Platform::pixelsToTwips(m_grid->horizontalHeader()->sectionSize(vc));
}

// ---- layout ----

void DisplayGrid::resizeEvent(QResizeEvent*) {
    layoutGrid();
}

void DisplayGrid::Refresh() {
    layoutGrid();
}

void DisplayGrid::layoutGrid() {
    const bool withBar = m_bufferPage && !m_v1->isHidden();
    const int gridWidth = withBar ? qMax(0, width() - m_v1->width()) : width();
    m_grid->setGeometry(0, 0, gridWidth, height());
    m_v1->setGeometry(gridWidth, 0, m_v1->width(), height());
}

// ---- filling and paging ----

void DisplayGrid::FillContent(const MirtDataSpy::DataSpy& rsResult, const QString& strKeyField,
                              int lngCurrentRow, bool blIsInit) {
    if (lngCurrentRow == 0) {
        if (!m_bufferPage) {
            m_pageRows = 20;
        } else {
            m_pageRows = m_pageRowsSetting > 0 ? m_pageRowsSetting : fnCalcPageRows();
            fnInitScroll(blIsInit ? rsResult.RecordCount() : m_spy.RecordCount());
        }
        lngCurrentRow = 1;
    }
    m_keyField = strKeyField;
    m_firstRecord = lngCurrentRow;
    if (blIsInit) {
        m_spy = rsResult;
        m_order.resize(m_spy.RecordCount());
        std::iota(m_order.begin(), m_order.end(), 0);
    }
    ClearContent();
    m_pagedFill = m_bufferPage;
    const int count = int(m_order.size());
    if (count == 0) {
        numberRows();
        return;
    }

    // Which column each field goes to: the key field to the key column wherever it stands, the others to
    // the data columns in field order, until the columns run out.
    const int keyCol = m_model->fixedCols();
    const int cols = m_model->gridCols();
    const int fields = m_spy.FieldCount();
    for (int k = 0, c = keyCol + 1; k < fields && c < cols; ++k) {
        bool isKey = false;
        try {
            isKey = m_spy.FieldName(k).compare(strKeyField, Qt::CaseInsensitive) == 0;
            const int column = isKey ? keyCol : c++;
            m_colField[column] = k;
            m_colType[column] = m_spy.FieldType(k).toInt();
        } catch (const Platform::DbError&) {
        }
    }

    const int start = qMax(0, m_firstRecord - 1);
    int toDraw = qMax(0, count - start);
    if (m_bufferPage) toDraw = qMin(toDraw, qMax(0, m_pageRows));
    const int firstRow = m_model->fixedRows();
    QVector<bool> centred(cols); // the columns records fill, but for the key and those given an alignment
    for (int c = 0; c < cols; ++c)
        centred[c] = m_colField[c] >= 0 && c != keyCol && !m_alignedCols.contains(c);
    // A row holds its record's number; the model reads the texts from the record when they are asked for.
    m_model->setRecords(&m_spy, m_colField, centred);
    auto fillRow = [&](GridRow& row, int i) { m_model->fillRow(row, m_order[start + i]); };
    // The rows the grid has are written over; the rest are made already filled.
    if (m_model->gridRows() < firstRow) m_model->appendRows(firstRow - m_model->gridRows());
    const int present = qBound(0, m_model->gridRows() - firstRow, toDraw);
    QVector<GridRow>& rows = m_model->rowsForUpdate();
    for (int i = 0; i < present; ++i)
        fillRow(rows[firstRow + i], i);
    m_model->appendFilledRows(toDraw - present, [&](GridRow& row, int i) { fillRow(row, present + i); });
    numberRows();
    m_model->rowsUpdated(firstRow);
    fitColumnsToContent();
    scheduleMerge();

    m_currentSelectRow = firstRow;
    SelectRow(m_currentSelectRow);
    emit ScrollPage();
}

void DisplayGrid::numberRows() {
    if (m_model->fixedCols() == 0) return;
    QVector<GridRow>& rows = m_model->rowsForUpdate();
    const int first = m_firstRecord == 0 ? 1 : m_firstRecord;
    const int firstRow = m_model->fixedRows();
    for (int r = firstRow; r < rows.size(); ++r)
        m_model->numberRow(rows[r], first + (r - firstRow));
    if (m_model->headCols() > 0 && m_model->rowCount() > 0)
        emit m_model->headerDataChanged(Qt::Vertical, 0, m_model->rowCount() - 1);
}

void DisplayGrid::ClearContent() {
    m_pagedFill = false; // rows written from now on are the grid's own: a sort keeps them
    m_mergeMode = 0;
    m_colMerge.fill(false);
    m_colField.fill(-1);
    m_colType.fill(0);
    QVector<GridRow>& rows = m_model->rowsForUpdate();
    for (int r = m_model->fixedRows(); r < rows.size(); ++r) {
        GridRow& row = rows[r];
        for (detail::GridCell& cell : row.cells)
            cell.text.clear();
        row.record = -1;
        row.number = -1;
        row.pictures.clear();
        row.merge = false;
        row.seq = m_model->nextSeq(); // the base order of a sort starts again from the rows as they stand
    }
    m_model->rowsUpdated(m_model->fixedRows());
    scheduleMerge();
    emit Cleared();
}

void DisplayGrid::InitHeader(const QString& strHeader) {
    const QStringList captions = strHeader.isEmpty() ? QStringList() : strHeader.split(QLatin1Char(','));
    m_row = 0;
    const int keyCol = m_model->fixedCols();
    int k = 0;
    for (int c = keyCol + 1; c < m_model->gridCols(); ++c) {
        if (k < captions.size()) m_model->setText(0, c, captions[k++]);
        if (!m_alignedCols.contains(c)) m_model->setCellAlignment(0, c, AlignCentre);
    }
    if (keyCol == 1) m_model->setText(0, 0, QStringLiteral("序号"));
    m_model->setCellAlignment(0, 0, AlignCentre);
    fitColumnsToContent();
}

void DisplayGrid::fnAppendBlankRow(int intRows) {
    m_model->appendRows(intRows);
    scheduleMerge();
}

void DisplayGrid::TopRow(int lngRow) {
    checkRow(lngRow);
    const QModelIndex index = visibleIndex(lngRow, m_model->fixedCols() + 1);
    if (index.isValid())
        m_grid->scrollTo(index, QAbstractItemView::PositionAtTop);
    else
        m_grid->verticalScrollBar()->setValue(0);
}

int DisplayGrid::UsedRowsCount() {
    const int keyCol = m_model->fixedCols();
    int count = 0;
    for (int r = m_model->fixedRows(); r < m_model->gridRows(); ++r) {
        if (m_model->text(r, keyCol).isEmpty() && m_model->text(r, keyCol + 1).isEmpty()) break;
        ++count;
    }
    m_currentSelectRow = count;
    return count;
}

int DisplayGrid::fnCalcPageRows() {
    layoutGrid(); // a grid not shown yet has not followed the control's size
    const int gridHeight = Platform::pixelsToTwips(m_grid->height());
    // Row 0 is the view's header, or without fixed rows its first row.
    const int headerHeight =
        Platform::pixelsToTwips(m_model->headRows() > 0 ? m_grid->horizontalHeader()->height()
                                                        : m_grid->verticalHeader()->sectionSize(0));
    int n = int(Platform::roundHalfEven(double(gridHeight - headerHeight) / m_defaultRowHeight)) + 1;
    n = qMax(n, m_model->fixedRows() + 1);
    m_model->setGridRows(n);
    // The page is the data rows the grid shows; a record drawn below them could never be seen.
    return n - m_model->fixedRows();
}

void DisplayGrid::fnInitScroll(int count) {
    const int pageRows = qMax(1, m_pageRows);
    const int pages = count <= pageRows ? 1 : (count + pageRows - 1) / pageRows;
    m_v1->setSetCurrentValue(true);
    m_v1->setPageMaxValue(pages);
    m_v1->setPageCurrentValue(1);
    m_v1->setRowMaxValue(count);
    m_v1->setRowCurrentValue(1);
    m_v1->setSetCurrentValue(false);
    m_rowStep = 1; // the row bar spans any record count
    m_v1->setVisible(pages > 1);
    layoutGrid();
}

void DisplayGrid::fnGotoPage() {
    const int pageRows = qMax(1, m_pageRows);
    const int first = (m_v1->PageCurrentValue() - 1) * pageRows + 1;
    m_v1->setSetCurrentValue(true);
    m_v1->setRowCurrentValue(first);
    m_v1->setSetCurrentValue(false);
    FillContent(m_spy, m_keyField, first, false);
}

void DisplayGrid::fnGotoRow() {
    const int pageRows = qMax(1, m_pageRows);
    const int first = m_v1->RowCurrentValue() * m_rowStep;
    m_firstRecord = first;
    m_v1->setSetCurrentValue(true);
    m_v1->setPageCurrentValue((first - 1) / pageRows + 1);
    m_v1->setSetCurrentValue(false);
    FillContent(m_spy, m_keyField, first, false);
}

// ---- rows and cells ----

void DisplayGrid::UpdateRow(const QString& strValue, const QString& strKey, int lngRow) {
    if (lngRow != 0) {
        checkRow(lngRow);
        moveCurrent(lngRow, m_col);
    } else {
        lngRow = m_currentSelectRow;
        if (lngRow < m_model->fixedRows()) return; // no row selected: the header is not a row to rewrite
        checkRow(lngRow);
    }
    writeRow(strValue, strKey, lngRow);
}

void DisplayGrid::writeRow(const QString& strValue, const QString& strKey, int lngRow) {
    const QStringList values = strValue.isEmpty() ? QStringList() : strValue.split(QLatin1Char(','));
    const int keyCol = m_model->fixedCols();
    int k = 0;
    for (int c = keyCol + 1; c < m_model->gridCols(); ++c) {
        if (k < values.size()) m_model->setText(lngRow, c, values[k++]);
        if (!m_alignedCols.contains(c)) m_model->setCellAlignment(lngRow, c, AlignCentre);
    }
    if (!strKey.isEmpty()) m_model->setText(lngRow, keyCol, strKey);
    scheduleMerge();
}

bool DisplayGrid::rowIsBlank(int r) const {
    if (!m_model->row(r).pictures.isEmpty()) return false;
    for (int c = m_model->fixedCols() > 0 ? 1 : 0; c < m_model->gridCols(); ++c)
        if (!m_model->text(r, c).trimmed().isEmpty()) return false;
    return true;
}

int DisplayGrid::fnEnsureBlankRow() {
    for (int r = m_model->fixedRows(); r < m_model->gridRows(); ++r)
        if (rowIsBlank(r)) return r;
    const int first = m_model->gridRows();
    fnAppendBlankRow(2);
    return first;
}

int DisplayGrid::InsertRow(const QString& strValue, const QString& strKey, int lngRow) {
    if (lngRow == 0 || lngRow < m_model->fixedRows()) {
        lngRow = fnEnsureBlankRow();
    } else {
        checkRow(lngRow);
        // A new, empty row: it takes neither texts nor the key of the row it pushes down.
        m_model->insertBlankRow(lngRow);
        if (m_currentSelectRow >= lngRow) ++m_currentSelectRow;
    }
    // Written by its number: without a header row the row used can be row 0, which to UpdateRow means
    // the selected row.
    checkRow(lngRow);
    moveCurrent(lngRow, m_col);
    writeRow(strValue, strKey, lngRow);
    numberRows();
    return lngRow;
}

void DisplayGrid::DeleteRow(int lngRow) {
    if (lngRow < 0 || lngRow >= m_model->gridRows()) {
        Platform::msgBox(QStringLiteral("删除行超过最大行数！"), Platform::MsgOkOnly,
                         Platform::MsgExclamation, Platform::kMsgTitle);
        return;
    }
    const int r = lngRow != 0 ? lngRow : m_row;
    if (r < m_model->fixedRows()) return; // header rows are not deleted
    const int before = m_model->gridRows();
    m_model->removeGridRow(r);
    if (before <= MinRowsKept) m_model->appendRows(1);
    numberRows();
    // The row that moved up is current when it holds a record; otherwise no row is, so a later command
    // never acts on a row the operator did not pick. The selected row follows, so that hosts which pick
    // a record by Key() and write it back to CurrentSelectRow name the same row.
    if (r < m_model->gridRows() && !m_model->text(r, m_model->fixedCols()).isEmpty()) {
        moveCurrent(r, m_col);
        m_currentSelectRow = r;
    } else {
        m_row = 0;
        m_currentSelectRow = 0;
        const bool wasMoving = std::exchange(m_movingCurrent, true);
        m_grid->selectionModel()->clear();
        m_movingCurrent = wasMoving;
    }
    scheduleMerge();
}

void DisplayGrid::setKey(int lngRow, const QString& strKey) {
    checkRow(lngRow);
    m_model->setText(lngRow, m_model->fixedCols(), strKey);
}

void DisplayGrid::SelectRow(int lngRow) {
    if (m_selectMode != ByRow) return;
    checkRow(lngRow);
    moveCurrent(lngRow, 1);
    const QModelIndex index = visibleIndex(lngRow, 1);
    if (index.isValid()) m_grid->scrollTo(index);
    m_currentSelectRow = lngRow;
    emit ItemClick(m_model->text(lngRow, m_model->fixedCols()));
}

void DisplayGrid::SetCellText(int lngRow, int intCol, const QString& strValue, int intCellAlignment) {
    checkCell(lngRow, intCol);
    moveCurrent(lngRow, intCol);
    m_model->setText(lngRow, intCol, strValue);
    m_model->setCellAlignment(lngRow, intCol, intCellAlignment);
    scheduleMerge();
    if (lngRow == 0 && intCol == 0 && m_corner) m_corner->update();
    // Windows fill cell by cell: the columns fit once they are done.
    if (!m_fitPending) {
        m_fitPending = true;
        QTimer::singleShot(0, this, [this] {
            m_fitPending = false;
            fitColumnsToContent();
        });
    }
}

void DisplayGrid::SetCellPicture(int lngRow, int intCol, const QPixmap& objPicture, int intCellAlignment) {
    checkCell(lngRow, intCol);
    moveCurrent(lngRow, intCol);
    m_model->setPicture(lngRow, intCol, objPicture, intCellAlignment);
}

QString DisplayGrid::getCellText(int lngRow, int intCol) const {
    checkCell(lngRow, intCol);
    return m_model->text(lngRow, intCol);
}

QString DisplayGrid::Text() const {
    return getCellText(m_currentSelectRow, m_model->fixedCols() + 1);
}

void DisplayGrid::ColAlignment(int intCol, int intAlignment) {
    checkCol(intCol);
    m_model->setColAlignment(intCol, intAlignment);
    m_alignedCols.insert(intCol);
}

int DisplayGrid::GetCellAlligment(int intCol, int lngRow) {
    checkCell(lngRow, intCol);
    moveCurrent(lngRow, intCol);
    return m_model->cellAlignment(lngRow, intCol);
}

// ---- merging ----

void DisplayGrid::MergeRow(int lngRow, bool blTrue) {
    checkRow(lngRow);
    m_model->setRowMerge(lngRow, blTrue);
    scheduleMerge();
}

void DisplayGrid::MergeCol(int intCol, bool blTrue) {
    checkCol(intCol);
    m_mergeMode = 1;
    m_colMerge[intCol] = blTrue;
    scheduleMerge();
}

void DisplayGrid::SetMergeStyle(int intType) {
    m_mergeMode = intType;
    scheduleMerge();
}

// Spans are worked out once the current batch of changes is done.
void DisplayGrid::scheduleMerge() {
    if (m_mergePending || (m_mergeMode == 0 && !m_spansShown)) return;
    m_mergePending = true;
    QTimer::singleShot(0, this, [this] {
        m_mergePending = false;
        applyMerges();
    });
}

void DisplayGrid::applyMerges() {
    m_grid->clearSpans();
    m_spansShown = false;
    if (m_mergeMode <= 0) return;
    const int firstRow = m_model->headRows(), firstCol = m_model->headCols();
    const int rows = m_model->gridRows(), cols = m_model->gridCols();
    const bool restrictCols = m_mergeMode == 3 || m_mergeMode == 4; // a cell joins the one above only
    const bool restrictRows = m_mergeMode == 2 || m_mergeMode == 4; // when its left or upper neighbours do
    QSet<qint64> covered;
    auto at = [&](int r, int c) { return qint64(r) * cols + c; };

    for (int c = firstCol; c < cols; ++c) {
        if (!m_colMerge.value(c)) continue;
        for (int r = firstRow; r < rows;) {
            const QString text = m_model->text(r, c);
            int e = r + 1;
            if (!text.isEmpty()) {
                while (e < rows && m_model->text(e, c) == text &&
                       (!restrictCols || c == firstCol || m_model->text(e, c - 1) == m_model->text(r, c - 1)))
                    ++e;
            }
            if (e - r > 1) {
                m_grid->setSpan(m_model->toViewRow(r), m_model->toViewCol(c), e - r, 1);
                for (int i = r; i < e; ++i)
                    covered.insert(at(i, c));
                m_spansShown = true;
            }
            r = e;
        }
    }
    for (int r = firstRow; r < rows; ++r) {
        if (!m_model->row(r).merge) continue;
        for (int c = firstCol; c < cols;) {
            const QString text = m_model->text(r, c);
            int e = c + 1;
            if (!text.isEmpty() && !covered.contains(at(r, c))) {
                while (e < cols && !covered.contains(at(r, e)) && m_model->text(r, e) == text &&
                       (!restrictRows || r == firstRow || m_model->text(r - 1, e) == m_model->text(r - 1, c)))
                    ++e;
            }
            if (e - c > 1) {
                m_grid->setSpan(m_model->toViewRow(r), m_model->toViewCol(c), 1, e - c);
                m_spansShown = true;
            }
            c = e;
        }
    }
}

// ---- mouse, keys and the header sort ----

bool DisplayGrid::eventFilter(QObject* watched, QEvent* event) {
    QHeaderView* top = m_grid->horizontalHeader();
    if (watched == m_corner && event->type() == QEvent::Paint) {
        // The view's corner is a blank button: it paints cell (0, 0) as a header cell.
        QStylePainter painter(m_corner);
        QStyleOptionHeader option;
        option.initFrom(m_corner);
        option.rect = m_corner->rect();
        option.position = QStyleOptionHeader::OnlyOneSection;
        option.text = m_model->text(0, 0);
        option.textAlignment = Qt::AlignCenter;
        painter.setFont(top->font());
        painter.drawControl(QStyle::CE_Header, option);
        return true;
    }
    const bool onTop = watched == top->viewport();
    const bool onGrid = watched == m_grid->viewport() || watched == m_grid->verticalHeader()->viewport();
    if (!onTop && !onGrid) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_afterDblClick = false;
        break;
    case QEvent::MouseButtonRelease:
        // The release that ends a double click is no click of its own.
        if (m_afterDblClick) {
            m_afterDblClick = false;
            break;
        }
        if (watched == m_grid->viewport()) {
            syncCurrentFromView(); // the press has moved the current cell
        } else {
            // A header cell (the header row, or the row number) becomes the current cell itself, so
            // that the click does not report the data cell that was current before.
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            if (onTop) {
                const int section = top->logicalIndexAt(at);
                if (section >= 0) moveCurrent(0, m_model->toGridCol(section));
            } else {
                const int section = m_grid->verticalHeader()->logicalIndexAt(at);
                if (section >= 0) moveCurrent(m_model->toGridRow(section), 0);
            }
        }
        gridClicked();
        break;
    case QEvent::MouseButtonDblClick: {
        m_afterDblClick = true;
        if (onTop) {
            const int section = top->logicalIndexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            const int c = section < 0 ? -1 : m_model->toGridCol(section);
            if (c >= m_fixCols && m_couldSort) {
                headerSort(c);
                return true;
            }
        }
        emit DblClick(Key());
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void DisplayGrid::gridClicked() {
    const QString key = Key();
    if (!key.trimmed().isEmpty()) {
        m_currentSelectRow = m_row;
        emit ItemClick(key);
    }
    emit Click();
}

void DisplayGrid::arrowKey() {
    syncCurrentFromView();
    const QString key = Key();
    if (!key.trimmed().isEmpty()) {
        m_currentSelectRow = m_row;
        emit ItemClick(key);
    } else {
        emit Click();
    }
}

void DisplayGrid::headerSort(int c) {
    m_sortType = m_sortType == Big ? Small : Big;
    if (m_pagedFill && m_bufferPage && !m_order.isEmpty()) {
        // A page shows part of the records: sort them all and draw the same page again.
        sortRecords(c);
        FillContent(m_spy, m_keyField, m_firstRecord, false);
    } else {
        sortHeldRows(c);
    }
    emit HeaderDbClick(c - m_fixCols);
}

void DisplayGrid::sortRecords(int c) {
    const int k = m_colField.value(c, -1);
    const int n = int(m_order.size());
    if (k < 0 || n <= 1) return;
    QStringList texts;
    texts.reserve(n);
    QVector<qint64> base(n);
    try {
        for (int i = 0; i < n; ++i) {
            texts << m_spy.GetFields(i, k);
            base[i] = i; // always from the records' own order
        }
        const QVector<int> order =
            sortedPositions(texts, base, kindOfType(m_spy.FieldType(k).toInt()), m_sortType == Small);
        m_order = order;
    } catch (const Platform::DbError&) {
    }
}

void DisplayGrid::sortHeldRows(int c) {
    const int firstRow = m_model->fixedRows();
    QVector<int> used, blank;
    for (int r = firstRow; r < m_model->gridRows(); ++r)
        (rowIsBlank(r) ? blank : used) << r;
    const int n = int(used.size());
    if (n > 1) {
        for (int r = firstRow; r < m_model->gridRows(); ++r)
            m_model->ownCells(r); // the row numbers stay in place: the cells carry them
        QVector<GridRow>& rows = m_model->rowsForUpdate();
        QStringList texts;
        texts.reserve(n);
        QVector<qint64> base(n);
        for (int i = 0; i < n; ++i) {
            texts << m_model->text(used[i], c);
            base[i] = rows[used[i]].seq;
        }
        const SortKind kind = m_colType.value(c) > 0 ? kindOfType(m_colType[c]) : inferKind(texts);
        const QVector<int> order = sortedPositions(texts, base, kind, m_sortType == Small);

        // Rows keep their place in the row-number column; everything else moves with its row.
        const QVector<GridRow> old = rows;
        const bool keepNumbers = m_model->fixedCols() > 0;
        int r = firstRow;
        auto place = [&](int from) {
            GridRow moved = old[from];
            if (keepNumbers) {
                moved.cells[0] = old[r].cells[0];
                moved.number = old[r].number;
            }
            rows[r++] = moved;
        };
        for (int i : order)
            place(used[i]);
        for (int from : blank)
            place(from);
        m_model->rowsUpdated(firstRow);
        scheduleMerge();
    }
    if (n > 0) {
        // As after a fill: the first row is selected and the page reported.
        m_currentSelectRow = firstRow;
        SelectRow(firstRow);
        emit ScrollPage();
    }
}

} // namespace MirtDisplayGrid
