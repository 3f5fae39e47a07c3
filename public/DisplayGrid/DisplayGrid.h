#pragma once
// The list control: a read-only table with a row-number column, a hidden key column, alternating row
// colours and a sort on a header double click, filled from a DataSpy or cell by cell.
//
// Numbering at the interface is the grid's own: row 0 is the header, column 0 the row numbers, column
// FixCols the key (width 0, so unseen), data columns FixCols+1 .. Cols. Sizes are twips.
// A row or column outside the grid throws Platform::DbError 9.
#include "displaygrid_export.h"

#include "Dataspy/DataSpy.h"

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QSet>
#include <QString>
#include <QVector>
#include <QWidget>

class QTableView;

namespace MirtDisplayGrid {

class VScroll;
namespace detail {
class GridModel;
class GridView;
} // namespace detail

class MIRTDISPLAYGRID_EXPORT DisplayGrid : public QWidget {
    Q_OBJECT
    // Kept with the host window's design, in this order.
    Q_PROPERTY(int FixCols READ FixCols WRITE setFixCols)
    Q_PROPERTY(int FixRows READ FixRows WRITE setFixRows)
    Q_PROPERTY(int Cols READ Cols WRITE setCols)
    Q_PROPERTY(int Rows READ Rows WRITE setRows)
    Q_PROPERTY(int DefaultColWidth READ DefaultColWidth WRITE setDefaultColWidth)
    Q_PROPERTY(int DefaultRowHeight READ DefaultRowHeight WRITE setDefaultRowHeight)
    Q_PROPERTY(QColor BackColor1 READ BackColor1 WRITE setBackColor1)
    Q_PROPERTY(QColor BackColor2 READ BackColor2 WRITE setBackColor2)
    Q_PROPERTY(QColor FixedBackColor1 READ FixedBackColor1 WRITE setFixedBackColor1)
    Q_PROPERTY(QFont Font READ Font WRITE setFont)
    Q_PROPERTY(udfSelectMode SelectMode READ SelectMode WRITE setSelectMode)
    Q_PROPERTY(bool BufferPage READ BufferPage WRITE setBufferPage)
    Q_PROPERTY(int PageRows READ PageRows WRITE setPageRows)
    Q_PROPERTY(bool CouldSort READ CouldSort WRITE setCouldSort)
    // Run-time state only.
    Q_PROPERTY(udtCompare SortType READ SortType WRITE setSortType STORED false)
    Q_PROPERTY(int StartRow READ StartRow WRITE setStartRow STORED false)
    Q_PROPERTY(int Row READ Row WRITE setRow STORED false)
    Q_PROPERTY(int col READ col WRITE setCol STORED false)
    Q_PROPERTY(int CurrentSelectRow READ CurrentSelectRow WRITE setCurrentSelectRow STORED false)
    Q_PROPERTY(QString Key READ Key STORED false)
    Q_PROPERTY(int CellTop READ CellTop STORED false)
    Q_PROPERTY(int CellLeft READ CellLeft STORED false)
    Q_PROPERTY(int CellWidth READ CellWidth STORED false)
    Q_PROPERTY(int CellHeight READ CellHeight STORED false)

public:
    enum udfSelectMode { Free = 0, ByRow = 1, ByCol = 2 };
    Q_ENUM(udfSelectMode)
    enum udtCompare { Big = 0, Small = 1 }; // descending, ascending
    Q_ENUM(udtCompare)
    enum udfScrollBar { None = 0, Horizontal = 1, Vertical = 2, Both = 3 };
    Q_ENUM(udfScrollBar)

    explicit DisplayGrid(QWidget* parent = nullptr);
    ~DisplayGrid() override;

    // Filling, paging and scrolling.
    // Draws the records from record number lngCurrentRow (1-based; 0 = from the first with a fresh page
    // set-up). blIsInit takes a copy of rsResult as the grid's records and its order as the display order;
    // false redraws from the records the grid already has (rsResult is then not read).
    void FillContent(const MirtDataSpy::DataSpy& rsResult, const QString& strKeyField = QString(),
                     int lngCurrentRow = 0, bool blIsInit = true);
    void InitHeader(const QString& strHeader); // comma-separated captions from the first data column
    void ClearContent();                       // empties every data row; header, row count, colours stay
    void Refresh();                            // redoes the layout
    void fnAppendBlankRow(int intRows = 1);
    void TopRow(int lngRow);
    int UsedRowsCount(); // rows from the first data row whose key or first data cell is set; also
                         // CurrentSelectRow

    // The current cell and the scroll position, kept over work that moves them (a print reads every cell
    // through the current cell) and put back after it.
    struct ViewPosition {
        int row = 0, col = 0, currentSelectRow = 0;
        int h = 0, v = 0;
    };
    ViewPosition viewPosition() const;
    void restoreViewPosition(const ViewPosition& position);
    // The height (pixels) at which every row shows without scrolling, for windows with a fixed set of rows
    // (columns that fit, so no horizontal scroll bar).
    int heightForAllRows() const;

    // Rows and cells. A value string holds the data columns from the first one on, separated by ",".
    void UpdateRow(const QString& strValue, const QString& strKey = QString(), int lngRow = 0);
    int InsertRow(const QString& strValue, const QString& strKey = QString(), int lngRow = 0); // the row used
    void DeleteRow(int lngRow = 0);
    void setKey(int lngRow, const QString& strKey);
    void SelectRow(int lngRow);
    void SetCellText(int lngRow, int intCol, const QString& strValue, int intCellAlignment = 4);
    void SetCellPicture(int lngRow, int intCol, const QPixmap& objPicture, int intCellAlignment = 1);
    QString getCellText(int lngRow, int intCol) const;
    QString Text() const; // first data column of CurrentSelectRow
    void SetColWidth(int intCol, int intWidth);
    int GetColWidth(int intCol) const;
    void SetRowHeight(int introw, int intHeight);
    void ColAlignment(int intCol, int intAlignment);
    int GetCellAlligment(int intCol, int lngRow);
    void MergeRow(int lngRow, bool blTrue = true);
    void MergeCol(int intCol, bool blTrue = true);
    void SetMergeStyle(int intType);

    // Properties.
    int FixCols() const { return m_fixCols; }
    void setFixCols(int value);
    int FixRows() const { return m_fixRows; }
    void setFixRows(int value);
    int Cols() const; // the last column's number
    void setCols(int value);
    int Rows() const; // rows with the header rows
    void setRows(int value);
    int DefaultColWidth() const { return m_defaultColWidth; }
    void setDefaultColWidth(int value);
    int DefaultRowHeight() const { return m_defaultRowHeight; }
    void setDefaultRowHeight(int value);
    QColor BackColor1() const { return m_backColor1; }
    void setBackColor1(const QColor& value);
    QColor BackColor2() const { return m_backColor2; }
    void setBackColor2(const QColor& value);
    QColor FixedBackColor1() const { return m_fixedBackColor1; }
    void setFixedBackColor1(const QColor& value);
    QFont Font() const { return m_font; }
    void setFont(const QFont& value);
    udfSelectMode SelectMode() const { return m_selectMode; }
    void setSelectMode(udfSelectMode value);
    bool BufferPage() const { return m_bufferPage; }
    void setBufferPage(bool value);
    int PageRows() const { return m_pageRowsSetting; }
    void setPageRows(int value) { m_pageRowsSetting = value; }
    bool CouldSort() const { return m_couldSort; }
    void setCouldSort(bool value) { m_couldSort = value; }
    udtCompare SortType() const { return m_sortType; }
    void setSortType(udtCompare value) { m_sortType = value; }
    int StartRow() const { return m_startRow; }
    void setStartRow(int value) { m_startRow = value; }
    int Row() const { return m_row; }
    void setRow(int value);
    int col() const { return m_col; }
    void setCol(int value);
    int CurrentSelectRow() const { return m_currentSelectRow; }
    void setCurrentSelectRow(int value) { m_currentSelectRow = value; }
    QString Key() const; // key of the current row
    int CellTop() const;
    int CellLeft() const;
    int CellWidth() const;
    int CellHeight() const;

signals:
    void ItemClick(const QString& strKey);
    void Click();
    void DblClick(const QString& strKey);
    void Scroll();
    void ScrollPage();
    void HeaderDbClick(int intColumn);
    void Cleared(); // the data rows were emptied: ClearContent, and so every fill

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void checkRow(int r) const;
    void checkCol(int c) const;
    void checkCell(int r, int c) const { checkRow(r), checkCol(c); }
    void moveCurrent(int r, int c);
    QModelIndex visibleIndex(int r, int c) const;
    void syncCurrentFromView();
    void applyColumnWidths();
    void applyColumnWidth(int c);
    void applyRowHeights();
    void fitColumnsToContent();
    void fnSetColWidths(int width);
    void numberRows();
    int fnCalcPageRows();
    void fnInitScroll(int count);
    void fnGotoPage();
    void fnGotoRow();
    int fnEnsureBlankRow();
    void writeRow(const QString& strValue, const QString& strKey, int lngRow);
    bool rowIsBlank(int r) const;
    void gridClicked();
    void gridDblClicked();
    void arrowKey();
    void headerSort(int c);
    void sortHeldRows(int c);
    void sortRecords(int c);
    void scheduleMerge();
    void applyMerges();
    void layoutGrid();
    void updateColors();

    detail::GridModel* m_model;
    detail::GridView* m_grid;
    VScroll* m_v1;

    int m_fixCols = 1;
    int m_fixRows = 1;
    int m_defaultColWidth = 1000;
    int m_defaultRowHeight = 350;
    QColor m_backColor1;
    QColor m_backColor2;
    QColor m_fixedBackColor1;
    QFont m_font;
    udfSelectMode m_selectMode = ByRow;
    bool m_bufferPage = true;
    int m_pageRowsSetting = 0;
    bool m_couldSort = true;
    udtCompare m_sortType = Big;
    int m_startRow = 0;
    int m_row = 0;
    int m_col = 0;
    int m_currentSelectRow = 0;

    // The records of the last fill, in display order.
    MirtDataSpy::DataSpy m_spy;
    QVector<int> m_order;
    QString m_keyField;
    QVector<int> m_colField; // field of the records shown in each column; -1 none
    QVector<int> m_colType;  // its type number; 0 for columns not filled from records
    int m_firstRecord = 0;   // record number shown in the first data row
    int m_pageRows = 20;     // records drawn per page
    int m_rowStep = 1;
    QSet<int> m_alignedCols{0};
    QVector<int> m_colWidths;    // twips
    QVector<int> m_colFloors;    // pixels a column needs for its header caption and its dates
    QWidget* m_corner = nullptr; // the view's top-left cell, which paints cell (0, 0)
    int m_headerHeight = 0;      // twips; 0 until set
    int m_mergeMode = 0;
    QVector<bool> m_colMerge;
    bool m_mergePending = false;
    bool m_fitPending = false;
    bool m_spansShown = false;
    bool m_afterDblClick = false;
    bool m_movingCurrent = false; // the grid itself moves the view's current cell
    bool m_pagedFill = false;     // the last fill drew one page
};

} // namespace MirtDisplayGrid
