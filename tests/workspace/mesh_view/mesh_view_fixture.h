#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "shell/editor_settings.h"
#include "support/mesh_builder.h"
#include "support/workspace_state_guard.h"
#include "workspace/view_projection.h"

// The program's window from the GUI harness with its OpenGL context current;
// the view is its bottom-left kWidth x kHeight pixels (iWidth and iHeight
// follow), front view, zoom and pan as a new mesh gets them. Slots filled by
// Load are emptied, and the Editor settings put back, when the test ends.
class MeshViewTest : public WorkspaceStateTest {
 public:
  static constexpr int kWidth = 400;
  static constexpr int kHeight = 400;

 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Puts a mesh made of data into slot, sets up its view as a new mesh (with
  // MeshNum := slot while it does) and builds its render buffer.
  void Load(int slot, const test_support::MeshData& data);
  // Clears and draws the slots as the frame does (channel as given).
  void Draw(int channel = 0);
  // The back buffer's pixel at window point p (origin top left).
  static std::array<int, 3> Pixel(ScreenPoint p);
  // The view's pixels, top row first, as RGB bytes.
  static std::string ReadView();
  // Saves the view as build/gui-shots/<test>/<step>.png.
  static void Shot(const std::string& step);
};
