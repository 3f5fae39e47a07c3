#pragma once
// Keys typed on the X server's own keyboard (its test extension), from a thread of their own at a clerk's
// pace: they reach the program as a person's do, through the display, addressed to whichever window has
// the keyboard when each is typed, whatever the program is busy with meanwhile. Qt Test's key events go
// straight to a widget and never meet the display's timing.
#include <QString>

#include <atomic>
#include <thread>

namespace RealKeyboard {

// Whether the program runs on an X display whose keyboard can be typed on.
bool available();

// Keys as below, typed now, all at once: the display has them when this returns, the program not yet.
void typeNow(const QString& keys);

class Typist {
public:
    ~Typist();
    // Digits and letters, '↓' Down, '⏎' Return, '⇥' Tab: a key every `pace` ms, the first after `pace`;
    // '…' is a rest of `rest` ms in place of a key.
    void type(const QString& keys, int pace, int rest = 0);
    bool done() const { return m_done; }

private:
    std::thread m_thread;
    std::atomic<bool> m_done{true};
};

} // namespace RealKeyboard
