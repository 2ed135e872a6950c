#pragma once

// Keyboard codes: Qt's key numbers to the virtual-key codes of WM_KEYDOWN
// and WM_KEYUP. Plain code, testable without a display.
#include "platform/win32_constants.h"

namespace platform {

// The virtual-key code for a Qt key number (Qt::Key) and whether it came from
// the keypad; 0 for keys without one. Left and right modifier keys give the
// one code of their kind; keypad digits give VK_NUMPAD0..9; letters their
// upper-case code whatever the shift state.
WPARAM VirtualKeyFromQtKey(int qtKey, bool keypad);

}  // namespace platform
