#pragma once

// Runs the page buttons without camera, window, dialogs or files: every
// pageActions member is a recorder that appends one line to a log, the
// page maps and fixed textures carry numbered textures named after their
// images, and the scan cells are plain fields here.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "drawing_2d.h"
#include "support/program_state_guard.h"

constexpr int kBoxFails = -1;

// The recorder's view of the world outside the page logic.
struct PageWorld {
  std::vector<std::string> log;  // one line per call, oldest first
  bool scanning = false;
  bool cameraReady = false;
  bool cameraStopped = false;  // a frame grab of the open device failed
  int frameWidth = 0;
  int distanceIndicatorState = -1;
  std::deque<int> boxAnswers;  // answers of the message boxes, in order (then IDOK); kBoxFails throws
  bool saveThrows = false;     // the settings save throws std::runtime_error
};
extern PageWorld pageWorld;

// The window of the tests: W = 1590 (so (W/2 - 888)/2 is negative and odd
// halves show truncation), H = 900, t = H/2 + H/4 = 675.
constexpr int kW = 1590, kH = 900, kT = 675;

class PageButtonTest : public ProgramStateTest {
 protected:
  // Every cell to its rest value, the recorder installed, the log empty.
  void SetUp() override;
  // One call of ProcessPageButtons; returns the lines it logged.
  std::vector<std::string> Frame();
};

// The recorder's lines for a drawn image (with its marker), a text, a
// WM_COMMAND and a key message.
std::string Draw(const std::string& image, const QuadRect& q, int depth);
std::string Ring(const std::string& image, const QuadRect& q, int depth, int cursorType, float radius);
std::string Text(const std::wstring& text, int height, int weight, float x, float y, float depth);
std::string Command(unsigned id);
std::string Key(unsigned message, unsigned key);
