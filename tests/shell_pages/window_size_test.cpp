// The window has no sizing border: restored it keeps the size start-up
// gives it (the desktop's width, its height less 80), tells the window
// manager so (minimum = maximum), and undoes a resize that an outside
// client (xdotool) or Qt itself asks for. The index and set-up pages lay
// their buttons inside the window and apart at that size and at the full
// screen's.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QWindow>
#include <regex>
#include <string>
#include <vector>

#include "app_config.h"
#include "draw_recording.h"
#include "drawing_2d.h"
#include "gui_page_maps.h"
#include "gui_resources.h"
#include "gui_state_thread.h"
#include "input_state.h"
#include "page_buttons.h"
#include "page_drawing.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "shell_services.h"
#include "startup.h"
#include "support/gui_harness.h"
#include "support/program_run.h"
#include "tarvel3d.h"

namespace {

constexpr int kDesktopHeightMargin = 80;

struct Size {
  int width, height;
  bool operator==(const Size& o) const { return width == o.width && height == o.height; }
};

std::ostream& operator<<(std::ostream& out, const Size& s) { return out << s.width << " x " << s.height; }

Size CreatedSize() {
  const platform::Rect desktop = GetDesktopRect();
  return {desktop.right, desktop.bottom - desktop.top - kDesktopHeightMargin};
}

std::string WindowId() { return std::to_string(platform::MainWindow()->NativeId()); }

ProgramOutcome X11Tool(const std::string& tool, const std::vector<std::string>& arguments) {
  return RunProgramToEnd(tool, arguments, ".", {}, std::chrono::seconds(30));
}

// The window's size as the X server has it.
Size ServerSize() {
  const ProgramOutcome geometry = X11Tool("/usr/bin/xdotool", {"getwindowgeometry", WindowId()});
  std::smatch match;
  if (!std::regex_search(geometry.out, match, std::regex("Geometry: (\\d+)x(\\d+)"))) return {0, 0};
  return {std::stoi(match[1]), std::stoi(match[2])};
}

// Runs passes until the X server, Qt and the window procedure all have
// size; true when they did within a minute.
bool SettlesAt(const Size& size) {
  return gui_harness::RunPassesUntil([&] {
    const QSize qt = gui_harness::NativeWindow()->size();
    return ServerSize() == size && Size{qt.width(), qt.height()} == size && Size{iWidth, iHeight} == size;
  });
}

TEST(WindowSize, KeepsItsCreatedSizeAgainstResizeRequests) {
  ASSERT_TRUE(gui_harness::Start());
  const Size created = CreatedSize();
  ASSERT_TRUE(gui_harness::ResizeClient(created.width, created.height));
  ASSERT_TRUE(SettlesAt(created));
  gui_harness::TakeMessages();

  // What a window manager reads: minimum and maximum size both the created
  // size, so it offers no sizing border.
  const ProgramOutcome hints = X11Tool("/usr/bin/xprop", {"-id", WindowId(), "WM_NORMAL_HINTS"});
  const std::string size = std::to_string(created.width) + " by " + std::to_string(created.height);
  EXPECT_NE(hints.out.find("program specified minimum size: " + size), std::string::npos) << hints.out;
  EXPECT_NE(hints.out.find("program specified maximum size: " + size), std::string::npos) << hints.out;

  // An outside client resizes the window on the X server (Xvfb runs no
  // window manager to refuse it): the window takes its size back.
  const ProgramOutcome resize = X11Tool("/usr/bin/xdotool", {"windowsize", WindowId(), "800", "600"});
  ASSERT_EQ(resize.exitCode, 0) << Describe(resize);
  EXPECT_TRUE(SettlesAt(created)) << "the X server has " << ServerSize();
  gui_harness::SaveShot(gui_harness::ReadFrame(), "after_xdotool_windowsize");

  // Qt's own resize request is refused the same way.
  gui_harness::NativeWindow()->resize(800, 600);
  EXPECT_TRUE(SettlesAt(created)) << "the X server has " << ServerSize();

  // The pages never saw another size.
  for (const MSG& msg : gui_harness::TakeMessages()) {
    if (msg.message != WM_SIZE) continue;
    EXPECT_EQ((Size{LOWORD(msg.lParam), HIWORD(msg.lParam)}), created);
  }
}

// The image quads a page draws besides its backgrounds.
std::vector<DrawRecord> ButtonQuads(int page) {
  currentPage = page;
  DrawRecording recording;
  orthoBoxes["image"] = {0, static_cast<double>(iWidth), 0, static_cast<double>(iHeight), -15000, 15000};
  orthoBoxes["text"] = orthoBoxes["image"];
  glViewport(0, 0, iWidth, iHeight);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  DrawIndexPage();
  DrawScanPages();
  const QImage frame = gui_harness::ReadBackBuffer(iWidth, iHeight);
  gui_harness::SaveShot(
      frame, "page_" + std::to_string(page) + "_" + std::to_string(iWidth) + "x" + std::to_string(iHeight));
  std::vector<DrawRecord> quads;
  for (const DrawRecord& r : recording.Records())
    if (r.kind == DrawKind::TexturedQuad && std::abs(r.x2 - r.x1) < iWidth) quads.push_back(r);
  return quads;
}

TEST(WindowSize, IndexAndSetUpButtonsLieInsideTheWindowAndApart) {
  ASSERT_TRUE(gui_harness::Start());
  ASSERT_TRUE(StopGuiStateThread());
  const platform::Rect desktop = GetDesktopRect();
  const Size screen = {desktop.right - desktop.left, desktop.bottom - desktop.top};
  for (const Size& size : {screen, CreatedSize()}) {
    ASSERT_TRUE(gui_harness::ResizeClient(size.width, size.height));
    ASSERT_TRUE(platform::MainWindow()->MakeCurrent());
    for (const int page : {1, 2}) {
      const std::vector<DrawRecord> quads = ButtonQuads(page);
      EXPECT_GE(quads.size(), 5u) << page;
      for (size_t i = 0; i < quads.size(); ++i) {
        const DrawRecord& a = quads[i];
        const float left = std::min(a.x1, a.x2), right = std::max(a.x1, a.x2);
        const float bottom = std::min(a.y1, a.y2), top = std::max(a.y1, a.y2);
        EXPECT_TRUE(left >= 0 && bottom >= 0 && right <= size.width && top <= size.height)
            << size << ", page " << page << ": the button at " << a.x1 << ", " << a.y1 << ", " << a.x2 << ", "
            << a.y2 << " leaves the window";
        for (size_t j = i + 1; j < quads.size(); ++j) {
          const DrawRecord& b = quads[j];
          // A pushed image drawn over its own button is the same button.
          if (a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2) continue;
          const bool apart = right <= std::min(b.x1, b.x2) || std::max(b.x1, b.x2) <= left ||
                             top <= std::min(b.y1, b.y2) || std::max(b.y1, b.y2) <= bottom;
          EXPECT_TRUE(apart) << size << ", page " << page << ": the buttons at " << a.x1 << ", " << a.y1
                             << " and " << b.x1 << ", " << b.y1 << " overlap";
        }
      }
    }
  }
  currentPage = 1;
}

}  // namespace
