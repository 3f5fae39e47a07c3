#pragma once
// A box that comes up while the clerk is typing is not answered by the keys already on their way: it takes
// no key until the keyboard has rested a moment with the box up. Once it takes keys it takes only those the
// clerk can have meant for it (Enter, Esc, Space, Tab, a key with Alt or Ctrl): a digit, a letter or an
// arrow is the clerk still typing, and is held back too, and the keyboard must rest again. The keys it did
// not take are named in the box itself ("本提示出现时的…次按键未执行…"), never passed on to the window
// behind: a key replayed after a refusal could write a value where the clerk did not mean it. A box that
// comes up with the keyboard at rest, or that the clerk's own command raised (a key with Alt or Ctrl, a
// click on a button, a choice in a menu or list), takes its answer at once; the mouse is never held back (a
// click on a button is aimed). A box whose focus is on a line (an input box) takes typing once it takes keys.
//
// Every QMessageBox of the program (the program's own and those inside Qt's dialogs) is guarded; other
// boxes ask for it with guardKeys().
#include "platform_export.h"
#include <QStringList>
#include <functional>

class QWidget;

namespace Platform {

// Keys and clicks the clerk made that nothing took, named as the clerk knows them: typed text in runs,
// other keys by name ("1602 ↓ 1703 回车"), a click as "点击".
class PLATFORM_EXPORT KeyNames {
public:
    // A key press; a modifier alone names nothing.
    void addKey(const QString& text, int key, Qt::KeyboardModifiers mods);
    void addClick();
    // Typed characters count one each.
    int count() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    // The names in the order made, shortened past 60 characters.
    QString names() const;

private:
    QStringList m_names;
    bool m_inText = false;
    int m_count = 0;
};

// How long the keyboard rests before a box that came up during typing takes a key, in ms.
PLATFORM_EXPORT extern const int kKeyQuietMs;

// Guards `box`, a dialog that is not a QMessageBox, from the time it shows. `say` gets the line naming the
// keys not taken each time it grows.
PLATFORM_EXPORT void guardKeys(QWidget* box, std::function<void(const QString&)> say);

// Puts the watch over the keyboard before the application's other event filters: a filter that runs a
// command on a key (the Alt-key rule) must not raise a box before the watch has seen that key.
PLATFORM_EXPORT void watchKeysFirst();

// Whether a key typed now reaches `box` (true for a box that is not guarded or not shown).
PLATFORM_EXPORT bool takesKeys(const QWidget* box);

// The line `box` shows about the keys it did not take; empty when it took every key.
PLATFORM_EXPORT QString keysNotTaken(const QWidget* box);

} // namespace Platform
