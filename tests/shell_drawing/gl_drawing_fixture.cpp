#include "gl_drawing_fixture.h"

#include <GL/gl.h>

#include <filesystem>
#include <memory>
#include <opencv2/imgcodecs.hpp>
#include <vector>

#include "platform/display.h"
#include "platform/window.h"
#include "startup.h"

namespace {

LRESULT IgnoreMessages(HWND, UINT, WPARAM, LPARAM) { return 0; }

// Made once for the whole program; lives until the process ends.
platform::Window* window = nullptr;

}  // namespace

void GlDrawingTest::SetUpTestSuite() {
  if (window != nullptr) return;
  static int argc = 1;
  static char name[] = "test_shell_drawing";
  static char* argv[] = {name, nullptr};
  ASSERT_TRUE(platform::OpenDisplay(argc, argv)) << "no display: run under xvfb-run";
  platform::WindowFailure failure = platform::WindowFailure::kNone;
  static std::unique_ptr<platform::Window> created =
      platform::Window::Create({"drawing test", kWidth, kHeight, &IgnoreMessages}, &failure);
  ASSERT_NE(created, nullptr) << "window failure " << static_cast<int>(failure);
  window = created.get();
  window->Show(false);
  deviceContext = &window->Dc();
}

void GlDrawingTest::SetUp() {
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->MakeCurrent());
  glViewport(0, 0, kWidth, kHeight);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_BLEND);
  glDisable(GL_LIGHTING);
  glDisable(GL_DITHER);
  Clear();
}

void GlDrawingTest::Clear() {
  glClearColor(0.5f, 0.5f, 0.5f, 0.0f);
  glClearDepth(1.0);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

std::array<int, 3> GlDrawingTest::Pixel(int x, int y) {
  unsigned char rgb[3] = {};
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  return {rgb[0], rgb[1], rgb[2]};
}

void GlDrawingTest::Shot(const std::string& step) {
  std::vector<unsigned char> bgr(static_cast<size_t>(kWidth) * kHeight * 3);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, kWidth, kHeight, GL_BGR, GL_UNSIGNED_BYTE, bgr.data());
  cv::Mat image(kHeight, kWidth, CV_8UC3, bgr.data());
  cv::Mat upright;
  cv::flip(image, upright, 0);
  const auto* test = testing::UnitTest::GetInstance()->current_test_info();
  const std::filesystem::path folder = std::filesystem::path(TARVEL_GUI_SHOTS_DIR) /
                                       (std::string(test->test_suite_name()) + "." + test->name());
  std::filesystem::create_directories(folder);
  cv::imwrite((folder / (step + ".png")).string(), upright);
}
