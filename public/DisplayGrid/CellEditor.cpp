#include "CellEditor.h"
#include "DisplayGrid.h"

#include "ui/Behaviours.h"
#include "ui/DateField.h"
#include "ui/WholeWidget.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QChildEvent>
#include <QClipboard>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTableView>
#include <QTimer>
#include <QWheelEvent>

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
    m_sentTo = nullptr;
    // A cell of its own is a new entry, from the moment the editor stands on it: a note its settle (or
    // anything else) gave waits for the entry's end, so no box comes up under the keys typed meanwhile.
    finishEntry();
    m_keyed = false;
    beginEntry();
    QTimer::singleShot(0, this, [this] {
        if (m_entering && isPlaced()) selectOnEntry();
    });
}

void CellEditor::beginEntry() {
    if (!m_noteHold && isPlaced()) m_noteHold.emplace(m_editor.data());
}

// The entry is over: the notes held back go now, with no key of the entry left to take.
void CellEditor::finishEntry() {
    m_noteHold.reset();
}

// A key is about to be taken by the editor: the first of an entry lets the host settle the cell first
// (a read, its note held), and then goes into the whole text as it stands.
void CellEditor::keyBegins() {
    beginEntry();
    if (m_keyed) return;
    m_keyed = true;
    if (!m_beforeEntry) return;
    QPointer<CellEditor> self(this);
    m_beforeEntry();
    if (self && isPlaced() && !m_editing) m_entering = true;
}

// The wheel over the editor scrolls the grid beneath it; it never steps the editor's value.
bool CellEditor::scrollGrid(QEvent* event) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    auto* view = m_grid->findChild<QTableView*>(QStringLiteral("grid"));
    if (!view || m_replaying) return true;
    QWidget* port = view->viewport();
    QWheelEvent scroll(port->mapFromGlobal(wheel->globalPosition()), wheel->globalPosition(),
                       wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                       wheel->phase(), wheel->inverted(), wheel->source());
    QCoreApplication::sendEvent(port, &scroll);
    return true;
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

// Double-click: the caret goes into the text, at the click (at the end for a click beside the text), for
// editing the value. A date editor edits its shown date as text, judged whole when the entry ends.
void CellEditor::editInText(QObject* watched, const QPoint* at) {
    QLineEdit* box = textBoxOf(watched);
    if (!box) return;
    if (!m_keyed) {
        m_keyed = true;
        beginEntry();
        if (m_beforeEntry) {
            QPointer<CellEditor> self(this);
            m_beforeEntry();
            if (!self || !isPlaced()) return;
        }
    }
    m_entering = false;
    m_editing = true;
    beginEntry();
    const int caret =
        at && qobject_cast<QLineEdit*>(watched) ? box->cursorPositionAt(*at) : int(box->text().size());
    if (auto* date = qobject_cast<Platform::DateEdit*>(m_editor.data())) {
        if (!date->hasFocus()) date->setFocus(Qt::MouseFocusReason);
        date->editShownText(caret);
        return;
    }
    if (!box->hasFocus()) box->setFocus(Qt::MouseFocusReason);
    box->deselect();
    box->setCursorPosition(caret);
}

// A date being typed is taken (or refused, with its message) before the editor moves on.
bool CellEditor::commitTyping() {
    auto* date = qobject_cast<Platform::DateEdit*>(m_editor.data());
    return !date || date->commitTyping();
}

// The clipboard's first line goes in key by key, through the editor's own filter (a number box refuses a
// letter as it does when typed), so the paste is part of the entry as typed keys are.
void CellEditor::pasteAsTyped(QWidget* box) {
    QString text = QGuiApplication::clipboard()->text();
    text = text.left(text.indexOf(QLatin1Char('\n')) < 0 ? text.size() : text.indexOf(QLatin1Char('\n')));
    QPointer<QWidget> target(box);
    for (const QChar ch : text.trimmed()) {
        if (!target) return;
        // Printable ASCII keys are numbered by their upper-case character.
        const int key = ch.unicode() > 0x20 && ch.unicode() < 0x7f ? ch.toUpper().unicode() : Qt::Key_unknown;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(target, &press);
        if (!target) return;
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(target, &release);
    }
}

// Whether Left or Right would take the cursor out of the text: nothing to move over in that direction.
bool CellEditor::arrowLeavesText(QObject* watched, int key) const {
    if (m_editing) return false; // editing inside the text: the arrows move the caret
    QLineEdit* box = textBoxOf(watched);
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
    m_unheard = {};
    if (!m_holder) m_holder = new Holder(this);
    qApp->installEventFilter(m_holder);
    // Input already queued behind the refused write was made blind: an ending key or click among it ends
    // the entry but is not acted on.
    m_blind = true;
    QTimer::singleShot(0, this, [this] { m_blind = false; });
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
    QPointer<CellEditor> self(this);
    settleNow();
    if (self) actOnEnding();
}

// The key or press that ended the held entry does now, the message answered, what it does in the cell: an
// arrow or Tab moves on, a click places the editor on the clicked cell or presses the clicked button.
void CellEditor::actOnEnding() {
    const Ending ending = std::exchange(m_ending, Ending());
    if (ending.blind || !ending.target || !ending.target->isVisible() || !ending.target->isEnabled()) return;
    m_replaying = true;
    QPointer<CellEditor> self(this);
    if (ending.type == QEvent::KeyPress && (ending.key == Qt::Key_Tab || ending.key == Qt::Key_Backtab)) {
        // Tab or Shift+Tab takes the focus out of the cell, as it does without a message: the message's
        // window going may activate this window again a moment later, and that must not give the cell the
        // focus back (the next keys would overwrite the value just shown).
        if (QWidget* to = tabOut(ending.key == Qt::Key_Tab)) m_sentTo = to;
    } else if (ending.type == QEvent::KeyPress) {
        QKeyEvent press(QEvent::KeyPress, ending.key, ending.modifiers);
        QCoreApplication::sendEvent(ending.target, &press);
        if (ending.target) {
            QKeyEvent release(QEvent::KeyRelease, ending.key, ending.modifiers);
            QCoreApplication::sendEvent(ending.target, &release);
        }
    } else {
        const QPointF global = ending.target->mapToGlobal(ending.at);
        QMouseEvent press(QEvent::MouseButtonPress, ending.at, global, Qt::LeftButton, Qt::LeftButton,
                          ending.modifiers);
        QCoreApplication::sendEvent(ending.target, &press);
        if (ending.target) {
            QMouseEvent release(QEvent::MouseButtonRelease, ending.at, global, Qt::LeftButton, Qt::NoButton,
                                ending.modifiers);
            QCoreApplication::sendEvent(ending.target, &release);
        }
    }
    if (self) m_replaying = false;
}

// The window the grid works in: its child window in the main window's area, else its own window.
QWidget* CellEditor::workWindow() const {
    for (QWidget* w = m_editor; w; w = w->parentWidget())
        if (w->isWindow() || w->windowType() == Qt::SubWindow) return w;
    return nullptr;
}

// Tab (next) or Shift+Tab: the focus goes to the window's next (previous) stop after the cell, the same
// whether the entry ended plainly or after its message, and whether the window is active yet or not. In
// the main window's area the child window itself is no stop: it would hand the focus straight back.
QWidget* CellEditor::tabOut(bool next) {
    QWidget* scope = workWindow();
    QWidget* from = m_editor;
    if (!scope || !from) return nullptr;
    if (QWidget* part = from->focusWidget(); part && isEditorPart(part)) from = part;
    QWidget* to = nullptr;
    for (QWidget* w = next ? from->nextInFocusChain() : from->previousInFocusChain(); w && w != from;
         w = next ? w->nextInFocusChain() : w->previousInFocusChain()) {
        if (w != scope && scope->isAncestorOf(w) && !isEditorPart(w) && (w->focusPolicy() & Qt::TabFocus) &&
            !w->focusProxy() && w->isVisible() && w->isEnabled()) {
            to = w;
            break;
        }
    }
    if (to) to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return to;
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
    finishEntry();
    m_keyed = false;
    m_unheard = {};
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
    if (m_unheard.isEmpty()) return message;
    return message + QStringLiteral("\n等待数据库期间的%1次点击或按键未执行：%2\n请重新操作！")
                         .arg(m_unheard.count())
                         .arg(m_unheard.names());
}

bool CellEditor::holdingFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // The window closing, whichever way (its close box, Ctrl+F4, a button): the held entry is told first.
    if (type == QEvent::Close && m_settle && m_editor && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isAncestorOf(m_editor)) {
        m_ending = Ending();
        endEntry();
        return false;
    }
    if (m_replaying) return false;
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
        if (press) {
            m_unheard.addClick();
        } else if (type == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            m_unheard.addKey(key->text(), key->key(), key->modifiers());
        }
        return true;
    }
    if (!press || isEditorPart(watched)) return false;
    m_swallowRelease = true;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() == Qt::LeftButton)
        m_ending = {static_cast<QWidget*>(watched),
                    QEvent::MouseButtonPress,
                    0,
                    mouse->modifiers(),
                    mouse->position(),
                    m_blind};
    endEntry();
    return true;
}

void CellEditor::hide() {
    endEntry(); // the cell goes out of sight: its held entry is told now
    finishEntry();
    m_popupPress = nullptr;
    if (m_editor) m_editor->hide();
}

bool CellEditor::isPlaced() const {
    return m_editor && !m_editor->isHidden();
}

namespace {
bool isEndingKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab || key == Qt::Key_Backtab ||
           key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
}
// Ctrl+V or Shift+Insert into a text box of the cell's own (a date editor takes a paste as a date).
bool isPasteIntoText(QObject* watched, QKeyEvent* key) {
    return (key->matches(QKeySequence::Paste) ||
            (key->key() == Qt::Key_Insert && key->modifiers() == Qt::ShiftModifier)) &&
           qobject_cast<QLineEdit*>(watched) && !qobject_cast<QAbstractSpinBox*>(watched->parent());
}
} // namespace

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
        if (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason ||
            reason == Qt::BacktabFocusReason) {
            m_sentTo = nullptr; // the clerk came back to the cell
        } else if (m_sentTo) {
            QPointer<QWidget> to = m_sentTo;
            QTimer::singleShot(0, this, [to] {
                if (to && to->isVisible() && to->isEnabled()) to->setFocus(Qt::OtherFocusReason);
            });
            break;
        }
        if (isPlaced() && !m_editing && reason != Qt::ActiveWindowFocusReason &&
            reason != Qt::PopupFocusReason)
            selectOnEntry();
        break;
    }
    case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) break;
        // The focus taken elsewhere ends the entry: coming back is a new one, whose first key replaces.
        if (!m_settle) {
            QTimer::singleShot(0, this, [this] {
                if (isEditorPart(QApplication::focusWidget())) return;
                // The editor took what was typed as the focus left it, and that write was refused or
                // failed: the entry is over, its message comes now.
                if (m_settle) {
                    endEntry();
                    return;
                }
                m_editing = false;
                m_entering = true;
                finishEntry();
                m_keyed = false;
            });
            break;
        }
        // The window losing the focus, or the focus taken elsewhere, ends a held entry.
        QTimer::singleShot(0, this, [this] {
            if (!isEditorPart(QApplication::focusWidget()) || !QApplication::activeWindow()) endEntry();
        });
        break;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !isPlaced() || m_replaying) break;
        // A press on a date editor's calendar button opens the calendar only once it is not the first press
        // of a double-click, and only while no key was typed meanwhile.
        if (auto* date = Platform::wholeAs<QDateTimeEdit>(watched, event);
            date && date->calendarPopup() && !m_settle) {
            m_popupPress = date;
            m_popupAt = mouse->position();
            QTimer::singleShot(QApplication::doubleClickInterval(), this, [this] {
                QPointer<QWidget> target = std::exchange(m_popupPress, nullptr);
                if (!target || !isPlaced()) return;
                m_replaying = true;
                const QPointF global = target->mapToGlobal(m_popupAt);
                QMouseEvent press(QEvent::MouseButtonPress, m_popupAt, global, Qt::LeftButton, Qt::LeftButton,
                                  {});
                QCoreApplication::sendEvent(target, &press);
                if (target) {
                    QMouseEvent release(QEvent::MouseButtonRelease, m_popupAt, global, Qt::LeftButton,
                                        Qt::NoButton, {});
                    QCoreApplication::sendEvent(target, &release);
                }
                m_replaying = false;
            });
            return true;
        }
        // A click on the cell already current selects its whole text, as entering it does: typing replaces.
        QLineEdit* box = Platform::wholeAs<QLineEdit>(watched, event);
        if (m_editing || !box) break;
        if (!box->hasFocus()) box->setFocus(Qt::MouseFocusReason);
        selectOnEntry();
        return true;
    }
    case QEvent::Wheel: {
        auto* part = qobject_cast<QWidget*>(watched);
        // A popup of the editor (a calendar, a list) keeps its own wheel.
        if (!part || !m_editor || part->window() != m_editor->window()) break;
        return scrollGrid(event);
    }
    case QEvent::MouseButtonDblClick: {
        // Anywhere in the cell, the date editor's button included: the caret goes into the text.
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !isPlaced() || !textBoxOf(watched)) break;
        m_popupPress = nullptr;
        const QPoint at = mouse->position().toPoint();
        editInText(watched, &at);
        return true;
    }
    case QEvent::KeyPress: {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        const int key = keyEvent->key();
        m_popupPress = nullptr; // typed into the cell: no calendar opens after it
        if (m_settle) {
            // Enter, Tab or an arrow ends the held entry; once its message is answered, Tab or the arrow
            // does what it does (Enter has done its part: the entry is over).
            if (isEndingKey(key)) {
                if (key != Qt::Key_Return && key != Qt::Key_Enter)
                    m_ending = {static_cast<QWidget*>(watched), QEvent::KeyPress, key,
                                keyEvent->modifiers(),          QPointF(),        m_blind};
                endEntry();
                return true;
            }
            if (isPasteIntoText(watched, keyEvent)) {
                pasteAsTyped(static_cast<QWidget*>(watched));
                return true;
            }
            break; // the entry's keys stay in the editor
        }
        if (!isPlaced()) break;
        if (key != Qt::Key_Tab && key != Qt::Key_Backtab && !(keyEvent->modifiers() & Qt::ControlModifier))
            keyBegins();
        else
            beginEntry();
        if (m_entering) selectOnEntry();
        if (isPasteIntoText(watched, keyEvent)) {
            pasteAsTyped(static_cast<QWidget*>(watched));
            return true;
        }
        if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) &&
            !(keyEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            // A date being typed is taken first; refused, the cell keeps the focus.
            if (!commitTyping()) return true;
            if (m_settle) { // that write was refused or failed: the Tab ended the entry
                m_ending = {static_cast<QWidget*>(watched), QEvent::KeyPress, key,
                            keyEvent->modifiers(),          QPointF(),        false};
                endEntry();
                return true;
            }
            if (tabOut(key == Qt::Key_Tab)) return true;
            break;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The entry ends here: the editor (a date being typed) takes the key first, then the cell's
            // text shows selected, and the next key or a click on the cell starts a new entry.
            m_editing = false;
            m_entering = true;
            QTimer::singleShot(0, this, [this] {
                // A write the Enter itself made (a date taken as it ends) and that was refused or failed:
                // the Enter ended that entry, so its message comes now, not with the next entry.
                if (m_settle) {
                    endEntry();
                    return;
                }
                if (!isPlaced()) return;
                finishEntry();
                m_keyed = false;
                if (m_entering) selectOnEntry();
            });
            break;
        }
        if (m_arrowsToHost && (key == Qt::Key_Up || key == Qt::Key_Down)) {
            if (commitTyping()) emit arrowKey(key);
            return true;
        }
        if (m_arrowsToHost && (key == Qt::Key_Left || key == Qt::Key_Right) &&
            arrowLeavesText(watched, key)) {
            const int row = m_row, col = m_col;
            if (!commitTyping()) return true;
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
