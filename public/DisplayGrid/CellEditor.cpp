#include "CellEditor.h"
#include "DisplayGrid.h"

#include "ui/Behaviours.h"
#include "ui/WholeWidget.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QChildEvent>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>

namespace MirtDisplayGrid {

// Watches the whole program while an entry is held: a press outside the editor ends the entry, and the
// input that waited behind the refused write is taken before the message.
class CellEditor::Holder : public QObject {
public:
    explicit Holder(CellEditor* owner) : QObject(owner), m_owner(owner) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        return m_owner->holdingFilter(watched, event);
    }

private:
    CellEditor* m_owner;
};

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
    m_editing = false;
    QTimer::singleShot(0, this, [this] {
        if (m_entering && isPlaced()) selectOnEntry();
    });
}

void CellEditor::selectOnEntry() {
    m_entering = false;
    Platform::selectWholeText(m_editor);
}

namespace {
// The text box a part of an editor edits in: itself, or the box inside a spin box (a date editor).
QLineEdit* textBoxOf(QObject* part) {
    if (auto* box = qobject_cast<QLineEdit*>(part)) return box;
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(part)) return spin->findChild<QLineEdit*>();
    return nullptr;
}
} // namespace

// Double-click or F2: the caret goes into the text, at the click or at the end, for editing the value.
void CellEditor::editInText(QObject* watched, const QPoint* at) {
    QLineEdit* box = textBoxOf(watched);
    if (!box) return;
    m_entering = false;
    m_editing = true;
    if (!box->hasFocus()) box->setFocus(Qt::MouseFocusReason);
    box->deselect();
    box->setCursorPosition(at && qobject_cast<QLineEdit*>(watched) ? box->cursorPositionAt(*at)
                                                                   : int(box->text().size()));
}

// Whether Left or Right would take the cursor out of the text: nothing to move over in that direction.
bool CellEditor::arrowLeavesText(QObject* watched, int key) const {
    if (m_editing) return false; // editing inside the text: the arrows move the caret
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box) return true;
    if (box->hasSelectedText()) return box->selectedText() == box->text();
    return key == Qt::Key_Left ? box->cursorPosition() == 0 : box->cursorPosition() == box->text().size();
}

bool CellEditor::isEditorPart(const QObject* o) const {
    for (; o; o = o->parent())
        if (o == m_editor.data()) return true;
    return false;
}

void CellEditor::holdUntilSettled(std::function<void()> settle) {
    if (m_settle) return; // one message per entry
    m_settle = std::move(settle);
    m_unheard = 0;
    if (!m_holder) m_holder = new Holder(this);
    qApp->installEventFilter(m_holder);
    // A choice (a check box, a list) is a whole entry by itself: no keys follow it.
    if (m_editor && !textBoxOf(m_editor) && !m_editor->findChild<QLineEdit*>()) {
        QPointer<CellEditor> self(this);
        QTimer::singleShot(0, this, [self] {
            if (self) self->endEntry();
        });
    }
}

// The refused entry is over: the clicks and keys that waited meanwhile are taken, unheard, so that none of
// them acts on another cell or answers the message, and the message comes.
void CellEditor::endEntry() {
    if (!m_settle || m_draining) return;
    m_draining = true;
    QCoreApplication::processEvents();
    m_draining = false;
    settleNow();
}

void CellEditor::settleNow() {
    if (!m_settle) return;
    const std::function<void()> settle = std::move(m_settle);
    m_settle = nullptr;
    m_entering = false;
    m_editing = false;
    QPointer<CellEditor> self(this);
    settle();
    if (!self) return;
    m_unheard = 0;
    if (m_holder && !m_swallowRelease) qApp->removeEventFilter(m_holder);
    if (!m_editor) return;
    // The entry is over where it began: a press elsewhere may have moved the focus before it was taken, and
    // coming back from the message gives the focus without selecting. The editor takes the focus and its
    // whole text is selected, so what is typed next replaces the stored value.
    if (isPlaced()) {
        QWidget* part = textBoxOf(m_editor);
        if (!part) part = m_editor->findChild<QLineEdit*>();
        if (!part) part = m_editor;
        if (!part->hasFocus()) part->setFocus(Qt::OtherFocusReason);
    }
    Platform::selectWholeText(m_editor);
}

QString CellEditor::withUnheard(const QString& message) const {
    if (m_unheard == 0) return message;
    return message + QStringLiteral("\n等待数据库期间的%1次点击或按键未执行，请重新操作！").arg(m_unheard);
}

bool CellEditor::holdingFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    const bool input = press || type == QEvent::MouseButtonRelease || type == QEvent::KeyPress ||
                       type == QEvent::KeyRelease || type == QEvent::ShortcutOverride ||
                       type == QEvent::Wheel;
    // Each input event reaches the window before its widget: the widget's turn decides.
    if (!input || !qobject_cast<QWidget*>(watched)) return false;
    if (m_swallowRelease) {
        // The release of the press that ended the entry: it must not finish a click on what lies beneath.
        m_swallowRelease = false;
        if (!m_settle && m_holder) qApp->removeEventFilter(m_holder);
        if (type == QEvent::MouseButtonRelease) return true;
    }
    if (!m_settle) return false;
    if (m_draining) {
        if (press || type == QEvent::KeyPress) ++m_unheard;
        return true;
    }
    if (!press || isEditorPart(watched)) return false;
    m_swallowRelease = true;
    endEntry();
    return true;
}

void CellEditor::hide() {
    endEntry(); // the cell goes out of sight: its held entry is told now
    if (m_editor) m_editor->hide();
}

bool CellEditor::isPlaced() const {
    return m_editor && !m_editor->isHidden();
}

bool CellEditor::eventFilter(QObject* watched, QEvent* event) {
    // A part being destroyed is no longer what it was built as: nothing is asked of it, and every other
    // event takes the part's kind anew from `watched` (the window kit's rule, ui/WholeWidget.h).
    if (event->type() == QEvent::Destroy || event->type() == QEvent::DeferredDelete) return false;
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (auto* w = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child()))
            w->installEventFilter(this);
        break;
    case QEvent::FocusIn: {
        // Coming back from a message or a menu is not entering the cell: what was typed stays as it is.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (isPlaced() && !m_editing && reason != Qt::ActiveWindowFocusReason &&
            reason != Qt::PopupFocusReason)
            selectOnEntry();
        break;
    }
    case QEvent::FocusOut:
        // The window losing the focus, or the focus taken elsewhere, ends a held entry.
        if (m_settle && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason)
            QTimer::singleShot(0, this, [this] {
                if (!isEditorPart(QApplication::focusWidget()) || !QApplication::activeWindow()) endEntry();
            });
        break;
    case QEvent::MouseButtonPress: {
        // A click on the cell already current selects its whole text, as entering it does: typing replaces.
        auto* mouse = static_cast<QMouseEvent*>(event);
        QLineEdit* box = Platform::wholeAs<QLineEdit>(watched, event);
        if (mouse->button() != Qt::LeftButton || m_editing || !box || !isPlaced()) break;
        if (!box->hasFocus()) box->setFocus(Qt::MouseFocusReason);
        selectOnEntry();
        return true;
    }
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !Platform::wholeAs<QLineEdit>(watched, event) || !isPlaced())
            break;
        const QPoint at = mouse->position().toPoint();
        editInText(watched, &at);
        return true;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const Qt::KeyboardModifiers mods = static_cast<QKeyEvent*>(event)->modifiers();
        if (m_settle) {
            // Enter, Tab or an arrow ends the held entry; the key itself does nothing else.
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab ||
                key == Qt::Key_Backtab || key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left ||
                key == Qt::Key_Right) {
                endEntry();
                return true;
            }
            break; // the entry's keys stay in the editor
        }
        if (key == Qt::Key_F2 && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
            editInText(watched, nullptr);
            return true;
        }
        if (m_entering) selectOnEntry();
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
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace MirtDisplayGrid
