#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "drawing_2d.h"
#include "support/program_state_guard.h"

// The program's window from the GUI harness with its OpenGL context current;
// the tests draw into its bottom-left 320 x 240 pixels and read the back
// buffer. Needs a display (the tests carry the gui label).
class GlDrawingTest : public ProgramStateTest {
 public:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 240;
  static constexpr std::array<int, 3> kGreyRgb = {128, 128, 128};

 protected:
  static void SetUpTestSuite();
  void SetUp() override;

  // The window in pixels, origin bottom left, depth -15000..15000.
  static OrthoBox PixelBox() { return {0, kWidth, 0, kHeight, -15000, 15000}; }
  // Grey clear colour, depth 1, depth test on with GL_LEQUAL, as the
  // program's fixed state has it.
  static void Clear();
  // The back buffer's pixel at (x, y), origin bottom left.
  static std::array<int, 3> Pixel(int x, int y);
  // Saves the back buffer as build/gui-shots/<test>/<step>.png.
  static void Shot(const std::string& step);
};
