// The application's frame costs on the machine's display (run it under
// xvfb-run on the CI machine): start-up to the first swapped frame split
// into the application object and the window with its GL context, the
// idle pass (clear and swap of the full window), and drawing 40 cached
// glyphs. Prints medians and 95th percentiles in milliseconds.
#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "platform/display.h"
#include "platform/fonts.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "shell/main_loop.h"
#include "shell/main_wnd_proc.h"
#include "shell/shell_services.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Report(const char* name, std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  std::printf("%-28s median %8.3f ms   p95 %8.3f ms   (%zu runs)\n", name, samples[samples.size() / 2],
              samples[samples.size() * 95 / 100], samples.size());
}

// Times runs calls of work, each finished with glFinish. A first round is
// thrown away: the first draws after another kind of work run much slower.
std::vector<double> Measure(int runs, const std::function<void()>& work) {
  std::vector<double> samples;
  for (int i = 0; i < 2 * runs; ++i) {
    if (i == runs) {
      samples.clear();
    }
    const auto start = Clock::now();
    work();
    glFinish();
    samples.push_back(Ms(Clock::now() - start));
  }
  return samples;
}

}  // namespace

int main(int argc, char** argv) {
  const auto start = Clock::now();
  if (!platform::OpenDisplay(argc, argv)) {
    std::fprintf(stderr, "no display: run under xvfb-run -s \"-screen 0 1920x1080x24\"\n");
    return 1;
  }
  const auto applicationReady = Clock::now();
  const platform::Rect desktop = GetDesktopRect();
  platform::WindowFailure failure;
  auto window =
      platform::Window::Create({"shell bench", desktop.right, desktop.Height() - 80, &MainWndProc}, &failure);
  if (window == nullptr) {
    std::fprintf(stderr, "no window\n");
    return 1;
  }
  window->Show(true);
  MSG msg;
  while (!window->IsExposed()) {
    platform::WaitForMessage(10);
    platform::PeekMessage(&msg);
  }
  const auto windowReady = Clock::now();
  glClearColor(0.5f, 0.5f, 0.5f, 0.0f);
  RenderFrame();
  window->SwapBuffers();
  glFinish();
  const auto firstFrame = Clock::now();
  std::printf(
      "start to first swapped frame %8.1f ms: application %.1f ms, window and GL context %.1f ms, "
      "first frame %.1f ms\n",
      Ms(firstFrame - start), Ms(applicationReady - start), Ms(windowReady - applicationReady),
      Ms(firstFrame - windowReady));

  Report("idle pass (clear, swap)", Measure(300, [&] {
           RenderFrame();
           window->SwapBuffers();
         }));

  platform::DeviceContext dc;
  dc.SelectFont({-20, 500, L"Arial"});
  const std::u32string text = U"Tarvel 3D v3.0.2.204 measure 12.50 mm OK";
  static_assert(sizeof(U"Tarvel 3D v3.0.2.204 measure 12.50 mm OK") / sizeof(char32_t) == 41,
                "40 characters");
  const auto drawText = [&] {
    glRasterPos2f(-0.9f, 0.0f);
    platform::CallGlyphs(dc, text);
  };
  drawText();  // fills the glyph cache
  Report("40 cached glyphs one by one", Measure(300, [&] {
           glRasterPos2f(-0.9f, 0.0f);
           for (char32_t c : text) {
             platform::CallGlyph(dc, c);
           }
         }));
  Report("40 cached glyphs", Measure(300, drawText));
  platform::DeviceContext chinese;
  chinese.SelectFont({-20, 500, L"微軟正黑體"});
  const auto firstUse = Clock::now();
  glRasterPos2f(-0.9f, 0.5f);
  platform::CallGlyphs(chinese, U"不用再提醒我請在此相機解析度下延長掃描時間");
  glFinish();
  std::printf("first use of a Chinese text   %8.3f ms\n", Ms(Clock::now() - firstUse));

  std::vector<double> calls;
  for (int i = 0; i < 300; ++i) {
    glFinish();
    const auto begin = Clock::now();
    drawText();
    calls.push_back(Ms(Clock::now() - begin));
  }
  Report("40 cached glyphs, calls only", calls);
  return 0;
}
