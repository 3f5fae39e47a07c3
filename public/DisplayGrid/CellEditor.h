#pragma once
// Edits a DisplayGrid in place: lays one editor widget (date editor, numeric box, ...) over a grid cell.
//
//   auto* editor = new CellEditor(grid, dtDate); // dtDate's parent holds the grid (the window or a frame)
//   IsLoad = true; editor->place(row, col); dtDate->setDate(...); IsLoad = false; dtDate->setFocus();
//
// place() makes the cell the grid's current cell, remembers it (row(), col()) and shows the editor over it:
// at the cell's CellLeft/CellTop mapped into the editor's parent, CellWidth - 10 by CellHeight - 10 twips.
// It neither fills the editor nor gives it the focus: the host does, with its own flag (IsLoad, IsChanged)
// set so that its change handler stays quiet meanwhile. The editor hides itself when the grid scrolls or
// is emptied or refilled (ClearContent, FillContent), so it never stands over a cell it does not belong to.
// With arrowKeysToHost set, the arrow keys pressed in the editor are not handled by it but reported by
// arrowKey(); the host decides where to go and places the editor again.
#include "displaygrid_export.h"

#include <QObject>
#include <QPointer>

namespace MirtDisplayGrid {

class DisplayGrid;

class MIRTDISPLAYGRID_EXPORT CellEditor : public QObject {
    Q_OBJECT

public:
    // Starts hidden. The editor's parent widget must be the grid's parent or another ancestor of the grid.
    CellEditor(DisplayGrid* grid, QWidget* editor);

    void place(int row, int col); // throws Platform::DbError 9 for a cell outside the grid
    void hide();
    bool isPlaced() const; // shown over its cell

    int row() const { return m_row; } // the cell of the last place(); 0, 0 before the first
    int col() const { return m_col; }
    QWidget* editor() const { return m_editor; }

    void setArrowKeysToHost(bool on) { m_arrowsToHost = on; }

signals:
    void arrowKey(int key); // Qt::Key_Up, Key_Down, Key_Left or Key_Right; row() and col() say where

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QWidget* w);

    DisplayGrid* m_grid;
    QPointer<QWidget> m_editor;
    int m_row = 0;
    int m_col = 0;
    bool m_arrowsToHost = false;
};

} // namespace MirtDisplayGrid
