#pragma once
// The cells of a display grid, in the grid's own numbering (row 0 the header, column 0 the row
// numbers). The table view sees the first fixed row and column as its headers, so they stay in place
// while the data scrolls.
#include <QAbstractTableModel>
#include <QColor>
#include <QMap>
#include <QPixmap>
#include <QString>
#include <QVector>

namespace MirtDataSpy {
class DataSpy;
}

namespace MirtDisplayGrid::detail {

constexpr int NoAlignment = -1; // a cell without its own alignment shows its column's
constexpr int AlignGeneral = 9;
constexpr int AlignCentre = 4;

struct GridCell {
    QString text;
    qint8 align = NoAlignment;
};

struct GridPicture {
    QPixmap pixmap;
    int align = 1;
};

// A row gets its cells when one is written; until then the texts are empty and the alignments those
// that filling and numbering gave it (fillAlign, numbered), so a filled list holds no cells at all.
struct GridRow {
    QVector<GridCell> cells; // empty, or one per column
    QMap<int, GridPicture> pictures;
    qint64 seq = 0;        // place in the order the rows were filled in; ties of a sort keep it
    int record = -1;       // the record of the last fill it shows: the record columns' texts are read from it
    int number = -1;       // the row number column 0 shows, written out when asked; -1: the cell's own text
    int fillAlign = -1;    // without cells: the fill whose centred columns it keeps (the model's list)
    bool numbered = false; // without cells: column 0 centred, as numbering leaves it
    bool merge = false;
};

class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(QObject* parent = nullptr);

    int gridRows() const { return int(m_rows.size()); }
    int gridCols() const { return m_cols; }
    int fixedRows() const { return m_fixedRows; }
    int fixedCols() const { return m_fixedCols; }
    int headRows() const { return m_fixedRows > 0 ? 1 : 0; } // grid rows shown as the view's header
    int headCols() const { return m_fixedCols > 0 ? 1 : 0; }
    bool validRow(int r) const { return r >= 0 && r < gridRows(); }
    bool validCol(int c) const { return c >= 0 && c < m_cols; }

    void setFixed(int fixedRows, int fixedCols);
    void setGridRows(int rows);
    void setGridCols(int cols);
    void appendRows(int count);
    // Appends `count` rows, each written once by fill(row, i) as it is made, before the view hears of them.
    template <class Fill> void appendFilledRows(int count, Fill fill) {
        if (count <= 0) return;
        const int old = gridRows();
        const bool visible = beginAppend(old, count);
        m_rows.reserve(old + count);
        for (int i = 0; i < count; ++i) {
            GridRow& row = m_rows.emplaceBack();
            row.seq = nextSeq();
            fill(row, i);
        }
        if (visible) endInsertRows();
    }
    void insertBlankRow(int r);
    void removeGridRow(int r);

    const GridRow& row(int r) const { return m_rows[r]; }
    QString text(int r, int c) const;
    // The records rows may show, the field each column shows of them (-1 none) and the columns a fill
    // centres. A row given a record reads those columns' texts from it when they are asked for, rather
    // than holding a copy of each.
    void setRecords(const MirtDataSpy::DataSpy* records, const QVector<int>& fieldOf,
                    const QVector<bool>& centred);
    void fillRow(GridRow& row, int record);   // shows the record, its columns centred as setRecords said
    void numberRow(GridRow& row, int number); // column 0 shows the number, centred
    void ownCells(int r) { ownCells(m_rows[r]); }
    int cellAlignment(int r, int c) const; // its own, else its column's
    void setText(int r, int c, const QString& text);
    void setCellAlignment(int r, int c, int align);
    void setPicture(int r, int c, const QPixmap& pixmap, int align);
    void setRowMerge(int r, bool merge) { m_rows[r].merge = merge; }

    int colAlignment(int c) const { return m_colAlign.value(c, AlignGeneral); }
    // Gives the whole column the alignment: cells lose their own.
    void setColAlignment(int c, int align);

    void setColors(const QColor& back1, const QColor& back2, const QColor& fixedBack);
    QColor backColor(int r, int c) const;

    // Direct access for operations over many rows: call begin/end around them, which tells the view once.
    QVector<GridRow>& rowsForUpdate() { return m_rows; }
    void rowsUpdated(int firstRow = 0);
    qint64 nextSeq() { return m_nextSeq++; }

    // Qt model side: rows and columns after the header row and column.
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    int toGridRow(int viewRow) const { return viewRow + headRows(); }
    int toGridCol(int viewCol) const { return viewCol + headCols(); }
    int toViewRow(int r) const { return r - headRows(); }
    int toViewCol(int c) const { return c - headCols(); }

private:
    QVariant cellData(int r, int c, int role) const;
    // The text the row's record gives column c; false where the column shows no value of a record.
    bool recordText(const GridRow& row, int c, QString& text) const;
    // Writes the row's record texts into its cells: the row then holds its own, ready to be changed.
    void ownTexts(GridRow& row) const;
    // Gives the row its cells, with the alignments it shows.
    void ownCells(GridRow& row) const;
    int keptAlignment(const GridRow& row, int c) const; // of a row without cells
    void notifyCell(int r, int c);
    GridRow blankRow(qint64 seq) const;
    bool beginAppend(int oldRows, int count); // false when the appended rows are all header rows

    QVector<GridRow> m_rows;
    int m_cols = 2;
    int m_fixedRows = 1;
    int m_fixedCols = 1;
    QVector<int> m_colAlign;
    const MirtDataSpy::DataSpy* m_records = nullptr;
    QVector<int> m_fieldOf;
    QVector<QVector<bool>> m_centredSets; // the columns each fill centred; rows point into it
    int m_fillAlign = -1;                 // the last fill's
    QColor m_back1, m_back2, m_fixedBack;
    qint64 m_nextSeq;
};

} // namespace MirtDisplayGrid::detail
