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
// Entering a cell selects the editor's whole text, once the host has filled it: on the focus, on the next
// turn of the event loop, or at the latest on the next key, so that typing replaces the old value. A single
// click on the editor (the cell already current) selects the whole text as well; a double-click anywhere in
// the cell puts the caret into the text for editing (a date editor edits its shown date as text, and never
// opens its calendar for it), and the clicks and Left and Right keys that follow then move the caret. An
// entry ends with Enter, Tab, an arrow that moves on, a press elsewhere or the editor losing the focus: the
// text then shows selected again, so the next key or a click on the cell starts a new entry that replaces
// it. A paste (Ctrl+V, Shift+Insert) goes into the text as typed keys and joins the entry.
// An entry begins when the editor is placed on a cell, and again at the first key after an entry ended
// there (Enter). While it is under way the program's waiting notes (a lost answer found kept, an earlier
// save settled) stay back: they come with the entry's own message, or alone once the entry has ended,
// never between its keys. setBeforeEntry() gives the host a quiet moment before each entry's first key is
// taken (to settle the cell and show what is stored): the key then goes into the whole text, as typed.
// The wheel never changes a cell: turned over the editor it scrolls the grid.
// With arrowKeysToHost set, Up and Down pressed in the editor are reported by arrowKey(), and so are Left and
// Right from the ends of the text (or when the whole text is selected, or the editor has no text); the host
// decides where to go and places the editor again. Left or Right the host does not take move the cursor.
//
// A host that writes each key as typed and meets a refused or failed write calls holdUntilSettled(): its
// change handler then writes nothing while isHolding(), and the keys typed on stay in the editor: they
// belong to the entry that was refused. The entry ends with Enter, Tab, an arrow, a press anywhere outside
// the editor, the editor losing the focus or being hidden, or its window closing. The clicks and keys still
// waiting (made while the program waited on the database) are then taken unheard, and `settle` runs once:
// it reads the whole entry from the editor, shows the stored value in the cell and the editor, and gives the
// message (mentioning unheardInput() when there was any). Once the message is answered, the key or press
// that ended the entry does what it does (an arrow or Tab moves on, a click places the editor on the
// clicked cell); it never answers the message. An editor without a text box (a check box, a list) makes a
// choice, a whole entry by itself: it settles at once. A host that moves the editor or acts on the grid
// while holding calls settleNow() first.
#include "displaygrid_export.h"

#include "ui/KeyQuiet.h"
#include "ui/MsgBox.h"

#include <QEvent>
#include <QObject>
#include <QPointF>
#include <QPointer>

#include <functional>
#include <optional>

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
    // Run before the first key of an entry is taken; it may change the editor's text (quietly, with the
    // host's own flag set): the key then replaces the whole text.
    void setBeforeEntry(std::function<void()> fn) { m_beforeEntry = std::move(fn); }

    void holdUntilSettled(std::function<void()> settle);
    bool isHolding() const { return bool(m_settle); }
    void settleNow();
    // While `settle` runs: the clicks and keys made while the program waited, taken unheard; withUnheard()
    // adds the line that names them to a message, where there were any.
    int unheardInput() const { return m_unheard.count(); }
    QString withUnheard(const QString& message) const;

signals:
    void arrowKey(int key); // Qt::Key_Up, Key_Down, Key_Left or Key_Right; row() and col() say where

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QWidget* w);
    void selectOnEntry();
    bool arrowLeavesText(QObject* watched, int key) const;
    bool isEditorPart(const QObject* o) const;
    bool holdingFilter(QObject* watched, QEvent* event);
    void endEntry();
    void actOnEnding();
    void beginEntry();
    void finishEntry();
    void editInText(QObject* watched, const QPoint* at);
    bool commitTyping();
    void pasteAsTyped(QWidget* box);
    void keyBegins();
    bool scrollGrid(QEvent* event);
    QWidget* workWindow() const;
    QWidget* tabOut(bool next);
    class Holder;

    // The key or press that ended a held entry, done once the entry's message is answered.
    struct Ending {
        QPointer<QWidget> target;
        QEvent::Type type = QEvent::None; // KeyPress or MouseButtonPress
        int key = 0;
        Qt::KeyboardModifiers modifiers;
        QPointF at;
        bool blind = false; // queued while the program waited on the database
    };

    DisplayGrid* m_grid;
    QPointer<QWidget> m_editor;
    int m_row = 0;
    int m_col = 0;
    bool m_arrowsToHost = false;
    bool m_entering = false; // placed, and its text not selected yet
    bool m_editing = false;  // double-click: the caret is in the text
    std::function<void()> m_settle;
    Holder* m_holder = nullptr;    // watches the whole program while holding
    bool m_draining = false;       // taking the input that waited, before the message
    bool m_swallowRelease = false; // the press that ended the entry was taken: so is its release
    bool m_blind = false;          // the input queued during the refused write is still coming
    bool m_replaying = false;      // the ending key or press is being done: the filters let it through
    Platform::KeyNames m_unheard;
    Ending m_ending;
    std::optional<Platform::NoteHold> m_noteHold; // an entry under way
    bool m_keyed = false;                         // a key of the entry under way has been taken
    std::function<void()> m_beforeEntry;
    // Where the key that ended a held entry sent the focus: a window activation that comes back late
    // (the message's window gone) does not return it to the cell.
    QPointer<QWidget> m_sentTo;
    QPointer<QWidget> m_popupPress; // a press on a date editor's button, not yet a click
    QPointF m_popupAt;
};

} // namespace MirtDisplayGrid
