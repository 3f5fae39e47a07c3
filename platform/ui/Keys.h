#pragma once
// The classic key codes the windows compare against (Enter 13, Esc 27, Up 38, A 65 ...).
#include "platform_export.h"

#include <Qt>

class QKeyEvent;

namespace Platform {

// The classic code of the key; keys without one give 0.
PLATFORM_EXPORT int classicKeyCode(const QKeyEvent* e);
// The classic shift state: 1 Shift, 2 Ctrl, 4 Alt, added together.
PLATFORM_EXPORT int classicShift(Qt::KeyboardModifiers m);

} // namespace Platform
