/*
 * Maps a Qt key number to a virtual-key code by trying rules in a fixed order and returning at the
 * first match. When keypad is set, keypad digits and kKeypadTable come first. Then letters and
 * digits pass through as their own number, F1 to F12 are offset from VK_F1, and everything else is
 * searched in kKeyTable. A key that no rule knows gives 0.
 */
#include "platform/key_map.h"

#include <Qt>
#include <array>
#include <utility>

namespace platform {
namespace {

// Keys whose codes are not their ASCII letters or digits.
constexpr std::array<std::pair<int, WPARAM>, 43> kKeyTable = {{
    {Qt::Key_Backspace, VK_BACK},
    {Qt::Key_Tab, VK_TAB},
    {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL},
    {Qt::Key_Alt, VK_MENU},
    {Qt::Key_AltGr, VK_MENU},
    {Qt::Key_Pause, VK_PAUSE},
    {Qt::Key_CapsLock, VK_CAPITAL},
    {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_NumLock, VK_NUMLOCK},
    {Qt::Key_ScrollLock, VK_SCROLL},
    {Qt::Key_Semicolon, VK_OEM_1},
    {Qt::Key_Colon, VK_OEM_1},
    {Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_Plus, VK_OEM_PLUS},
    {Qt::Key_Comma, VK_OEM_COMMA},
    {Qt::Key_Less, VK_OEM_COMMA},
    {Qt::Key_Minus, VK_OEM_MINUS},
    {Qt::Key_Underscore, VK_OEM_MINUS},
    {Qt::Key_Period, VK_OEM_PERIOD},
    {Qt::Key_Greater, VK_OEM_PERIOD},
    {Qt::Key_Slash, VK_OEM_2},
    {Qt::Key_Question, VK_OEM_2},
    {Qt::Key_QuoteLeft, VK_OEM_3},
    {Qt::Key_BracketLeft, VK_OEM_4},
    {Qt::Key_Backslash, VK_OEM_5},
    {Qt::Key_BracketRight, VK_OEM_6},
    {Qt::Key_Apostrophe, VK_OEM_7},
    {Qt::Key_QuoteDbl, VK_OEM_7},
}};

// Keypad keys other than digits.
constexpr std::array<std::pair<int, WPARAM>, 6> kKeypadTable = {{
    {Qt::Key_Asterisk, VK_MULTIPLY},
    {Qt::Key_Plus, VK_ADD},
    {Qt::Key_Minus, VK_SUBTRACT},
    {Qt::Key_Period, VK_DECIMAL},
    {Qt::Key_Comma, VK_DECIMAL},
    {Qt::Key_Slash, VK_DIVIDE},
}};

}  // namespace

WPARAM VirtualKeyFromQtKey(int qtKey, bool keypad) {
  // The keypad rules must run first: Qt::Key_Plus is in both tables, and only this order gives
  // VK_ADD rather than VK_OEM_PLUS for the keypad plus. A keypad key missing here, such as Enter,
  // falls through to the rules below.
  if (keypad) {
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) {
      // Keypad 7 gives VK_NUMPAD0 + (Key_7 - Key_0), that is VK_NUMPAD0 + 7.
      return VK_NUMPAD0 + static_cast<WPARAM>(qtKey - Qt::Key_0);
    }
    for (const auto& [key, code] : kKeypadTable) {
      if (key == qtKey) {
        return code;
      }
    }
  }
  if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)) {
    return static_cast<WPARAM>(qtKey);  // Qt numbers these by their upper-case ASCII codes
  }
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) {
    // Key_F5 gives VK_F1 + 4. Keys beyond F12 fall to the table, which lists none of them, so they
    // give 0.
    return VK_F1 + static_cast<WPARAM>(qtKey - Qt::Key_F1);
  }
  for (const auto& [key, code] : kKeyTable) {
    if (key == qtKey) {
      return code;
    }
  }
  return 0;
}

}  // namespace platform
