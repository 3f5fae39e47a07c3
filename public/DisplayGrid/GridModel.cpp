/*
 * Holds a display grid's cells in the grid's own numbering and serves them to a QTableView, which
 * sees grid row 0 and column 0 as its header sections and everything after them as data. After a
 * fill a row usually holds no cell vector: its record columns are read from the DataSpy through
 * the row's record number and the column-to-field map, and its alignments come from an index into
 * the shared list of centred-column sets plus the numbered flag. Any write to a row first copies
 * the record texts into real cells (ownTexts) and builds cells with the alignments the row showed
 * (ownCells), so what is displayed does not change. Single changes are reported through notifyCell
 * and bulk ones through rowsUpdated, both translating grid numbers to view numbers.
 */
#include "GridModel_p.h"

#include "Dataspy/DataSpy.h"
#include "data/DbError.h"

#include <QApplication>
#include <QPalette>

namespace MirtDisplayGrid::detail {

namespace {
// Codes 0 to 8 are a 3 by 3 table: code / 3 picks left, centre or right and code % 3 picks top,
// middle or bottom, so 7 gives right and middle. Any other code, such as NoAlignment or
// AlignGeneral, falls to the default branch.
Qt::Alignment toQt(int code, const QString& text) {
    switch (code) {
    case 0:
        return Qt::AlignLeft | Qt::AlignTop;
    case 1:
        return Qt::AlignLeft | Qt::AlignVCenter;
    case 2:
        return Qt::AlignLeft | Qt::AlignBottom;
    case 3:
        return Qt::AlignHCenter | Qt::AlignTop;
    case 4:
        return Qt::AlignCenter;
    case 5:
        return Qt::AlignHCenter | Qt::AlignBottom;
    case 6:
        return Qt::AlignRight | Qt::AlignTop;
    case 7:
        return Qt::AlignRight | Qt::AlignVCenter;
    case 8:
        return Qt::AlignRight | Qt::AlignBottom;
    default: {
        // General: numbers to the right, everything else to the left.
        bool number = false;
        // " 12.5 " parses and goes right; "abc" and the empty string do not parse and go left.
        text.trimmed().toDouble(&number);
        return (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    }
    }
}

// The text is empty, so a general code always gives left and middle for a picture.
Qt::Alignment pictureAlignment(int code) {
    return toQt(code, QString());
}
} // namespace

// Starts with two columns and two blank rows (the header row and one data row), each taking its
// own fill sequence number.
GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent), m_nextSeq(0) {
    m_colAlign.fill(AlignGeneral, m_cols);
    m_rows.reserve(2);
    for (int i = 0; i < 2; ++i)
        m_rows << blankRow(nextSeq());
}

GridRow GridModel::blankRow(qint64 seq) const {
    GridRow row;
    row.seq = seq;
    return row;
}

// A reset is needed because the header row and column count change every view index.
void GridModel::setFixed(int fixedRows, int fixedCols) {
    if (fixedRows == m_fixedRows && fixedCols == m_fixedCols) return;
    beginResetModel();
    m_fixedRows = fixedRows;
    m_fixedCols = fixedCols;
    endResetModel();
}

void GridModel::setGridRows(int rows) {
    const int old = gridRows();
    if (rows > old) {
        appendRows(rows - old);
    } else if (rows < old) {
        // The header row is never removed: with one head row, going from 5 rows to 0 keeps 1 and
        // removes view rows 0 to 3.
        const int keep = qMax(rows, headRows());
        if (keep < old) {
            beginRemoveRows({}, toViewRow(keep), toViewRow(old - 1));
            m_rows.resize(keep);
            endRemoveRows();
        }
    }
}

// A reset is needed because every view column may shift. Rows without a record and without cells
// stay cell-less; pictures at or beyond the new count are dropped.
void GridModel::setGridCols(int cols) {
    if (cols == m_cols) return;
    beginResetModel();
    m_cols = cols;
    for (GridRow& row : m_rows) {
        ownTexts(row); // a column cut off and added again comes back blank
        if (!row.cells.isEmpty()) row.cells.resize(cols);
        for (auto it = row.pictures.begin(); it != row.pictures.end();)
            it = it.key() >= cols ? row.pictures.erase(it) : std::next(it);
    }
    for (QVector<bool>& centred : m_centredSets)
        centred.resize(cols); // added columns centre nothing
    const int old = int(m_colAlign.size());
    m_colAlign.resize(cols);
    for (int c = old; c < cols; ++c)
        m_colAlign[c] = AlignGeneral;
    endResetModel();
}

// Signals only the appended rows that are not header rows: from 0 rows, appending 3 with one head
// row signals view rows 0 to 1, while appending 1 signals nothing and returns false.
bool GridModel::beginAppend(int oldRows, int count) {
    const int first = qMax(oldRows, headRows());
    const int last = oldRows + count - 1;
    if (last < first) return false;
    beginInsertRows({}, toViewRow(first), toViewRow(last));
    return true;
}

void GridModel::appendRows(int count) {
    if (count <= 0) return;
    const int old = gridRows();
    const bool visible = beginAppend(old, count);
    m_rows.reserve(old + count);
    for (int i = 0; i < count; ++i)
        m_rows << blankRow(nextSeq());
    if (visible) endInsertRows();
}

// r is in grid numbering. The fresh sequence number puts the row after every row made so far when
// a sort breaks ties.
void GridModel::insertBlankRow(int r) {
    beginInsertRows({}, toViewRow(r), toViewRow(r));
    m_rows.insert(r, blankRow(nextSeq()));
    endInsertRows();
}

void GridModel::removeGridRow(int r) {
    beginRemoveRows({}, toViewRow(r), toViewRow(r));
    m_rows.remove(r);
    endRemoveRows();
}

int GridModel::cellAlignment(int r, int c) const {
    const GridRow& row = m_rows[r];
    // A row without cells uses what filling and numbering left it; NoAlignment then falls back to
    // the column.
    const int own = row.cells.isEmpty() ? keptAlignment(row, c) : row.cells[c].align;
    return own == NoAlignment ? colAlignment(c) : own;
}

QString GridModel::text(int r, int c) const {
    const GridRow& row = m_rows[r];
    // The row number takes precedence over both record text and the cell's own text in column 0.
    if (c == 0 && row.number >= 0) return QString::number(row.number);
    QString fromRecord;
    if (recordText(row, c, fromRecord)) return fromRecord;
    return row.cells.isEmpty() ? QString() : row.cells[c].text;
}

bool GridModel::recordText(const GridRow& row, int c, QString& text) const {
    // Columns past the end of the field map count as showing no field.
    const int field = m_fieldOf.value(c, -1);
    if (row.record < 0 || !m_records || field < 0) return false;
    try {
        text = m_records->GetFields(row.record, field);
        return true;
    } catch (const Platform::DbError&) {
        // Returning false makes text() fall back to the row's own cell text.
        return false; // an unreadable value: the cell shows what it holds
    }
}

void GridModel::setRecords(const MirtDataSpy::DataSpy* records, const QVector<int>& fieldOf,
                           const QVector<bool>& centred) {
    m_records = records;
    m_fieldOf = fieldOf;
    if (!records) return;
    QVector<bool> set = centred;
    // The set is padded or cut to the current column count, then deduplicated: a second fill
    // centring the same columns reuses the first fill's index, so rows share one entry.
    set.resize(m_cols);
    m_fillAlign = int(m_centredSets.indexOf(set));
    if (m_fillAlign < 0) {
        m_fillAlign = int(m_centredSets.size());
        m_centredSets << set;
    }
}

void GridModel::fillRow(GridRow& row, int record) {
    row.record = record;
    // Fast path: a cell-less row that was never filled, or was filled with the same centred set,
    // only records the set's index, so a plain fill allocates no cells.
    if (row.cells.isEmpty() && (row.fillAlign < 0 || row.fillAlign == m_fillAlign)) {
        row.fillAlign = m_fillAlign;
        return;
    }
    ownCells(row); // it keeps what an earlier fill centred too
    const QVector<bool>& centred = m_centredSets[m_fillAlign];
    for (int c = 0; c < row.cells.size(); ++c)
        if (centred[c]) row.cells[c].align = qint8(AlignCentre);
}

// A cell-less row just sets the flag; a row with cells has its column 0 text cleared and centred,
// and text() then shows the number.
void GridModel::numberRow(GridRow& row, int number) {
    row.number = number;
    if (row.cells.isEmpty()) {
        row.numbered = true;
    } else {
        row.cells[0].text.clear();
        row.cells[0].align = qint8(AlignCentre);
    }
}

int GridModel::keptAlignment(const GridRow& row, int c) const {
    if (c == 0 && row.numbered) return AlignCentre;
    // value() gives false for a column beyond the set, so such a column is not centred.
    if (row.fillAlign >= 0 && m_centredSets[row.fillAlign].value(c)) return AlignCentre;
    return NoAlignment;
}

void GridModel::ownCells(GridRow& row) const {
    if (!row.cells.isEmpty()) return;
    row.cells = QVector<GridCell>(m_cols); // exactly the columns: resize() would reserve room to grow
    for (int c = 0; c < m_cols; ++c)
        row.cells[c].align = qint8(keptAlignment(row, c));
    // These flags only describe rows without cells; from here on the cells hold the alignments.
    row.fillAlign = -1;
    row.numbered = false;
}

void GridModel::ownTexts(GridRow& row) const {
    // Only a row showing a record has texts to copy; afterwards record is -1, so text() reads the
    // cells. Columns with no field keep their own text because recordText leaves it untouched.
    if (row.record < 0) return;
    ownCells(row);
    for (int c = 0; c < row.cells.size(); ++c)
        recordText(row, c, row.cells[c].text);
    row.record = -1;
}

void GridModel::setText(int r, int c, const QString& text) {
    ownTexts(m_rows[r]);
    // ownCells is still needed for a row that shows no record.
    ownCells(m_rows[r]);
    // Writing column 0 drops the row number so the written text is what shows.
    if (c == 0) m_rows[r].number = -1;
    m_rows[r].cells[c].text = text;
    notifyCell(r, c);
}

void GridModel::setCellAlignment(int r, int c, int align) {
    ownCells(m_rows[r]);
    m_rows[r].cells[c].align = qint8(align);
    notifyCell(r, c);
}

void GridModel::setPicture(int r, int c, const QPixmap& pixmap, int align) {
    // A null pixmap removes the cell's picture; the alignment code is kept raw and converted when
    // painted.
    if (pixmap.isNull())
        m_rows[r].pictures.remove(c);
    else
        m_rows[r].pictures.insert(c, {pixmap, align});
    notifyCell(r, c);
}

void GridModel::setColAlignment(int c, int align) {
    m_colAlign[c] = align;
    // Clears every per-cell alignment, the numbered flag and the column in every shared centred
    // set, so the column's alignment wins on every row, past fills included.
    for (GridRow& row : m_rows) {
        if (!row.cells.isEmpty())
            row.cells[c].align = NoAlignment;
        else if (c == 0)
            row.numbered = false;
    }
    for (QVector<bool>& centred : m_centredSets)
        centred[c] = false;
    rowsUpdated();
}

void GridModel::setColors(const QColor& back1, const QColor& back2, const QColor& fixedBack) {
    m_back1 = back1;
    m_back2 = back2;
    m_fixedBack = fixedBack;
    rowsUpdated();
}

QColor GridModel::backColor(int r, int c) const {
    // Every fixed row and column takes the fixed colour, not only the header ones. Parity uses
    // grid numbers, so with one header row grid row 1 takes back2 and grid row 2 takes back1.
    if (r < m_fixedRows || c < m_fixedCols) return m_fixedBack;
    return r % 2 == 0 ? m_back1 : m_back2;
}

void GridModel::rowsUpdated(int firstRow) {
    if (rowCount() > 0 && columnCount() > 0) {
        // firstRow is in grid numbering; with firstRow 0 toViewRow gives -1, clamped to 0.
        const int from = qMax(0, toViewRow(firstRow));
        if (from < rowCount()) emit dataChanged(index(from, 0), index(rowCount() - 1, columnCount() - 1));
    }
    if (headCols() > 0 && rowCount() > 0) emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
    // The horizontal header shows grid row 0, so it is refreshed only when the update starts
    // there.
    if (headRows() > 0 && columnCount() > 0 && firstRow == 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void GridModel::notifyCell(int r, int c) {
    // The header row's cells map to horizontal sections and column 0 to vertical sections. For the
    // corner cell, both in the head row and in the head column, nothing is emitted.
    if (r < headRows()) {
        if (c >= headCols()) emit headerDataChanged(Qt::Horizontal, toViewCol(c), toViewCol(c));
    } else if (c < headCols()) {
        emit headerDataChanged(Qt::Vertical, toViewRow(r), toViewRow(r));
    } else {
        const QModelIndex i = index(toViewRow(r), toViewCol(c));
        emit dataChanged(i, i);
    }
}

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : qMax(0, gridRows() - headRows());
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : qMax(0, m_cols - headCols());
}

QVariant GridModel::cellData(int r, int c, int role) const {
    if (!validRow(r) || !validCol(c)) return {};
    const GridRow& row = m_rows[r];
    switch (role) {
    case Qt::DisplayRole:
        return text(r, c);
    case Qt::TextAlignmentRole: {
        const int align = cellAlignment(r, c);
        const bool general = align < 0 || align > 8; // only the general alignment looks at the text
        return QVariant::fromValue(toQt(align, general ? text(r, c) : QString()));
    }
    case Qt::BackgroundRole:
        return backColor(r, c);
    case Qt::DecorationRole: {
        auto it = row.pictures.constFind(c);
        return it == row.pictures.cend() ? QVariant() : QVariant(it->pixmap);
    }
    case Qt::UserRole: { // the picture's alignment, for whoever paints it
        auto it = row.pictures.constFind(c);
        return it == row.pictures.cend() ? QVariant() : QVariant::fromValue(pictureAlignment(it->align));
    }
    default:
        return {};
    }
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    return cellData(toGridRow(index.row()), toGridCol(index.column()), role);
}

// Horizontal sections read grid row 0; vertical sections read column 0 of their grid row, so the
// row numbers appear in the vertical header.
QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        if (headRows() == 0) return {};
        return cellData(0, toGridCol(section), role);
    }
    if (headCols() == 0) return {};
    return cellData(toGridRow(section), 0, role);
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Without ItemIsEditable the view cannot open an editor.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable; // read-only
}

} // namespace MirtDisplayGrid::detail
