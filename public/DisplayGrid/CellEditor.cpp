#include "CellEditor.h"
#include "DisplayGrid.h"

#include "ui/Behaviours.h"

#include <QChildEvent>
#include <QKeyEvent>

namespace MirtDisplayGrid {

CellEditor::CellEditor(DisplayGrid* grid, QWidget* editor) : QObject(editor), m_grid(grid), m_editor(editor) {
    editor->hide();
    watch(editor);
    connect(grid, &DisplayGrid::Scroll, this, &CellEditor::hide);
    connect(grid, &DisplayGrid::Cleared, this, &CellEditor::hide);
}

void CellEditor::watch(QWidget* w) {
    // Keys reach the inner boxes of composite editors, so every part of the editor is watched.
    w->installEventFilter(this);
    for (QWidget* child : w->findChildren<QWidget*>())
        child->installEventFilter(this);
}

void CellEditor::place(int row, int col) {
    // Moving the current cell may scroll the grid, which hides the editor: lay it out afterwards.
    m_grid->setRow(row);
    m_grid->setCol(col);
    m_row = row;
    m_col = col;
    if (!m_editor) return;
    const QPoint topLeft = m_grid->mapTo(m_editor->parentWidget(), QPoint(Platform::twips(m_grid->CellLeft()),
                                                                          Platform::twips(m_grid->CellTop())));
    m_editor->setGeometry(topLeft.x(), topLeft.y(), qMax(1, Platform::twips(m_grid->CellWidth() - 10)),
                          qMax(1, Platform::twips(m_grid->CellHeight() - 10)));
    m_editor->raise();
    m_editor->show();
}

void CellEditor::hide() {
    if (m_editor) m_editor->hide();
}

bool CellEditor::isPlaced() const {
    return m_editor && !m_editor->isHidden();
}

bool CellEditor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ChildAdded) {
        if (auto* w = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) w->installEventFilter(this);
    } else if (m_arrowsToHost && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right) {
            emit arrowKey(key);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace MirtDisplayGrid
