/*
 * Drives the X server's test extension. Each call opens its own display connection, so keys can be
 * sent from any thread without touching Qt's. press maps one character to a key and sends its down
 * and up events, typeNow types a string at once, and Typist types one on its own thread with waits
 * between keys.
 */
#include "RealKeyboard.h"

#include <QGuiApplication>

#include <chrono>

// After Qt's headers: Xlib's macros clash with Qt's names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace RealKeyboard {

bool available() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return false;
    Display* d = XOpenDisplay(nullptr);
    if (!d) return false;
    int event = 0, error = 0, major = 0, minor = 0;
    const bool has = XTestQueryExtension(d, &event, &error, &major, &minor);
    XCloseDisplay(d);
    return has;
}

namespace {

void press(Display* d, QChar c) {
    const KeySym sym = c == QChar(u'↓')   ? XK_Down
                       : c == QChar(u'⏎') ? XK_Return
                       : c == QChar(u'⇥') ? XK_Tab
                                          : KeySym(c.toLower().unicode());
    const KeyCode code = XKeysymToKeycode(d, sym);
    XTestFakeKeyEvent(d, code, True, 0);
    XTestFakeKeyEvent(d, code, False, 0);
    XFlush(d);
}

} // namespace

void typeNow(const QString& keys) {
    Display* d = XOpenDisplay(nullptr);
    if (!d) return;
    for (const QChar c : keys)
        press(d, c);
    XSync(d, False);
    XCloseDisplay(d);
}

Typist::~Typist() {
    if (m_thread.joinable()) m_thread.join();
}

void Typist::type(const QString& keys, int pace, int rest) {
    // A previous typing thread is joined first, so keys from two calls never interleave and the
    // thread object can be reassigned.
    if (m_thread.joinable()) m_thread.join();
    m_done = false;
    m_thread = std::thread([this, keys, pace, rest] {
        // Without a display the thread still waits out each pace and sets m_done, but types
        // nothing.
        Display* d = XOpenDisplay(nullptr);
        for (const QChar c : keys) {
            const bool resting = c == QChar(u'…');
            std::this_thread::sleep_for(std::chrono::milliseconds(resting ? rest : pace));
            if (d && !resting) press(d, c);
        }
        if (d) {
            XSync(d, False);
            XCloseDisplay(d);
        }
        m_done = true;
    });
}

} // namespace RealKeyboard
