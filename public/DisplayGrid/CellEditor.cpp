#include "CellEditor.h"
#include "DisplayGrid.h"

#include "ui/Behaviours.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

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
    const QPoint topLeft =
        m_grid->mapTo(m_editor->parentWidget(),
                      QPoint(Platform::twips(m_grid->CellLeft()), Platform::twips(m_grid->CellTop())));
    m_editor->setGeometry(topLeft.x(), topLeft.y(), qMax(1, Platform::twips(m_grid->CellWidth() - 10)),
                          qMax(1, Platform::twips(m_grid->CellHeight() - 10)));
    m_editor->raise();
    m_editor->show();
    m_entering = true;
    QTimer::singleShot(0, this, [this] {
        if (m_entering && isPlaced()) selectOnEntry();
    });
}

void CellEditor::selectOnEntry() {
    m_entering = false;
    Platform::selectWholeText(m_editor);
}

// Whether Left or Right would take the cursor out of the text: nothing to move over in that direction.
bool CellEditor::arrowLeavesText(QObject* watched, int key) const {
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box) return true;
    if (box->hasSelectedText()) return box->selectedText() == box->text();
    return key == Qt::Key_Left ? box->cursorPosition() == 0 : box->cursorPosition() == box->text().size();
}

void CellEditor::holdUntilSettled(std::function<void()> settle) {
    if (m_settle) return; // one message per entry
    m_settle = std::move(settle);
    QPointer<CellEditor> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->m_settle) return;
        // Keys typed before the message appears are still part of the refused entry: let them reach the
        // editor now, so none of them lands on the message's default button.
        QCoreApplication::processEvents();
        if (self) self->settleNow();
    });
}

void CellEditor::settleNow() {
    if (!m_settle) return;
    const std::function<void()> settle = std::move(m_settle);
    m_settle = nullptr;
    m_entering = false;
    settle();
    // Coming back from the message gives the editor the focus without selecting: select here, so what is
    // typed next replaces the stored value.
    if (m_editor) Platform::selectWholeText(m_editor);
}

void CellEditor::hide() {
    if (m_editor) m_editor->hide();
}

bool CellEditor::isPlaced() const {
    return m_editor && !m_editor->isHidden();
}

bool CellEditor::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ChildAdded) {
        if (auto* w = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
            w->installEventFilter(this);
    } else if (event->type() == QEvent::FocusIn) {
        // Coming back from a message or a menu is not entering the cell: what was typed stays as it is.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (isPlaced() && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            selectOnEntry();
    } else if (event->type() == QEvent::KeyPress) {
        if (m_entering) selectOnEntry();
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (m_arrowsToHost && (key == Qt::Key_Up || key == Qt::Key_Down)) {
            emit arrowKey(key);
            return true;
        }
        if (m_arrowsToHost && (key == Qt::Key_Left || key == Qt::Key_Right) &&
            arrowLeavesText(watched, key)) {
            const int row = m_row, col = m_col;
            emit arrowKey(key);
            // Where the host went nowhere, the key is the editor's.
            return row != m_row || col != m_col || !isPlaced();
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace MirtDisplayGrid
