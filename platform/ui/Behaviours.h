#pragma once
// Small behaviours shared by the windows: sizes in twips, Enter moving to the next field, Esc pressing
// a dialog's Cancel button.
#include "platform_export.h"

#include <QChar>
#include <QList>
#include <QString>

class QWidget;
class QAbstractButton;
class QLineEdit;
class QAbstractSpinBox;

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

// Up and Down in `box` step `spinner`: a value shown in a box the operator cannot type into is still set
// from the keyboard. The box is the Tab stop, the spinner only shows its arrows.
PLATFORM_EXPORT void installSpinnerKeys(QWidget* box, QAbstractSpinBox* spinner);

// Esc anywhere in the window clicks `button` (when it is enabled), so the window's own cancel
// command runs instead of the dialog just hiding itself.
PLATFORM_EXPORT void setCancelButton(QWidget* window, QAbstractButton* button);

} // namespace Platform
