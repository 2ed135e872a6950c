/*
 * Checks VirtualKeyFromQtKey, which turns a Qt key code and a keypad flag into a Windows
 * virtual-key code. Letters and digits keep their character code, while keypad digits and plus get
 * the numpad codes. Keypad Enter and the arrows map like their main-keyboard keys, and an unmapped
 * key such as Meta gives 0.
 */
#include "platform/key_map.h"

#include <gtest/gtest.h>

#include <Qt>
#include <vector>

namespace platform {
namespace {

TEST(KeyMap, QtKeysBecomeVirtualKeyCodes) {
  struct Case {
    int key;
    bool keypad;
    WPARAM code;
  };
  const std::vector<Case> cases = {
      {Qt::Key_A, false, 'A'},
      {Qt::Key_Y, false, 'Y'},
      {Qt::Key_0, false, '0'},
      {Qt::Key_6, false, '6'},
      {Qt::Key_6, true, VK_NUMPAD6},
      {Qt::Key_0, true, VK_NUMPAD0},
      {Qt::Key_9, true, VK_NUMPAD9},
      {Qt::Key_Plus, true, VK_ADD},
      {Qt::Key_Shift, false, VK_SHIFT},
      {Qt::Key_Control, false, VK_CONTROL},
      {Qt::Key_Alt, false, VK_MENU},
      {Qt::Key_Up, false, VK_UP},
      {Qt::Key_Up, true, VK_UP},  // keypad 8 without NumLock
      {Qt::Key_Delete, false, VK_DELETE},
      {Qt::Key_Escape, false, VK_ESCAPE},
      {Qt::Key_Return, false, VK_RETURN},
      {Qt::Key_Enter, true, VK_RETURN},
      {Qt::Key_F1, false, VK_F1},
      {Qt::Key_F12, false, VK_F12},
      {Qt::Key_Space, false, VK_SPACE},
      {Qt::Key_Comma, false, VK_OEM_COMMA},
      {Qt::Key_Meta, false, 0},
  };
  for (const Case& c : cases) {
    // On failure, prints the Qt key in hex along with the keypad flag so the failing case can be
    // found.
    EXPECT_EQ(VirtualKeyFromQtKey(c.key, c.keypad), c.code) << std::hex << c.key << " keypad " << c.keypad;
  }
}

}  // namespace
}  // namespace platform
