#pragma once
// Small behaviours shared by the windows: sizes in twips, Enter moving to the next field, Esc pressing
// a dialog's Cancel button, number boxes with a spinner.
#include "platform_export.h"

#include <QChar>
#include <QList>
#include <QString>
#include <functional>

class QWidget;
class QAbstractButton;
class QLineEdit;
class QAbstractSpinBox;
class QContextMenuEvent;
class QMenu;
class QObject;
class QSpinBox;

namespace Platform {

// Window sizes were drawn in twips: 15 to a logical pixel.
constexpr int twips(int value) {
    return value >= 0 ? (value + 7) / 15 : -((-value + 7) / 15);
}
// A size in logical pixels, back in twips.
constexpr int pixelsToTwips(int pixels) {
    return pixels * 15;
}

// Enter (either key) in the field moves the focus to the next field in the tab order.
PLATFORM_EXPORT void installEnterToTab(QWidget* field);
PLATFORM_EXPORT void installEnterToTab(const QList<QWidget*>& fields);

// Enter (either key) on one of these buttons, when it has the focus, presses it.
PLATFORM_EXPORT void installEnterPresses(const QList<QAbstractButton*>& buttons);

// Entering a one-line box (a line edit, spin box or editable combo; by click, Tab, Enter or from the program)
// selects its whole text, so what is typed replaces it; coming back from a menu or another window does not.
// A click only selects when it gave the box the focus and dragged out no selection of its own, so a second
// click places the cursor. Installed once for the whole program, with the first window (Forms.h); the
// controls that promise it install it too. Idempotent.
PLATFORM_EXPORT void installSelectOnEntry();
// The box keeps its cursor where it was when entered (a box whose text is to be added to, not replaced).
PLATFORM_EXPORT void keepCursorOnEntry(QLineEdit* box);

// Selects the whole text of an editor: a line edit, a spin or date box, or the first line edit inside it.
PLATFORM_EXPORT void selectWholeText(QWidget* editor);

// A field the operator types text into: an editable line, spin or date box, text area or editable combo.
PLATFORM_EXPORT bool isTypingField(const QWidget* w);

// Alt+X for every caption with "(X)" or "&X": toolbar buttons (which Qt gives no mnemonic) and buttons
// captioned "(X)" without the ampersand run their command. Only the window the operator works in answers:
// its menu bar first (a menu title with the letter opens), then its own captions; in the main window the
// active inner window's, and a main window's toolbar only for the inner window it serves. An Alt+letter
// that nothing takes is dropped rather than typed into a field. Installed once for the whole program;
// KeyedToolBar installs it.
PLATFORM_EXPORT void installMnemonics();
// The letter (upper case) that Alt presses in `caption`: "保存(&S)", "预览(V)", "&Print"; null when none.
PLATFORM_EXPORT QChar mnemonicOf(const QString& caption);

// A number box with a spinner beside it that only shows its arrows (the box is the Tab stop). The box takes
// the keyboard: typed digits replace what entering it selected and are taken when the typing ends (Tab,
// Enter, leaving the box, an Alt key); Up and Down step the spinner, PageUp and PageDown ten steps, within
// its range; a pasted number (Ctrl+V, Shift+Insert, the context menu) is taken whole. A typed or pasted value
// that is not a whole number in the spinner's range is refused with a message, and the box shows its last
// value again. Each change of the spinner is written into the box, so what the box shows is what is handed
// on.
PLATFORM_EXPORT void installSteppedBox(QLineEdit* box, QSpinBox* spinner);

// Pops `menu` (a box's standard context menu) up where `event` asked for it, its Paste running `paste`
// (with `receiver` as context) instead of the box's own paste, which would take the text unchecked.
PLATFORM_EXPORT void popupWithOwnPaste(QMenu* menu, QContextMenuEvent* event, QObject* receiver,
                                       const std::function<void()>& paste);
// Esc anywhere in the window clicks `button` (when it is enabled), so the window's own cancel command runs
// instead of the dialog just hiding itself; but while the window's input differs from what it showed when
// it opened (inputChanged), Esc does nothing, so that typed input is not thrown away by one key. A window
// that writes each change as it is made (`writesAsTyped`) holds no input to lose: Esc always cancels there.
PLATFORM_EXPORT void setCancelButton(QWidget* window, QAbstractButton* button, bool writesAsTyped = false);
// For a window whose cancel command itself asks whether to save changed input: Esc presses its cancel button
// (setCancelButton) also while the input is changed, so the question comes, as from the button.
PLATFORM_EXPORT void escAsksWhenChanged(QWidget* window);

// Whether a box, list choice or check of the window the operator can change now differs from what it held
// when the window was last shown (or marked unchanged). False for a window without a cancel button.
PLATFORM_EXPORT bool inputChanged(QWidget* window);
// What the window holds now counts as unchanged: for a window that stays open after its input was applied.
PLATFORM_EXPORT void markInputUnchanged(QWidget* window);

} // namespace Platform
