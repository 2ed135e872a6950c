// Start-up and language switching of the GUI textures under a real OpenGL
// context: InitGuiResources + ApplyGuiLanguage once (as the program starts),
// then ApplyGuiLanguage alternating English and Chinese, as it runs every
// frame while a language button is held. Run under xvfb-run; the figures of
// the design are for llvmpipe on 2 cores (LP_NUM_THREADS=2, taskset -c 0,1).
#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <vector>

#include "editor_settings.h"
#include "gui_language.h"
#include "gui_resources.h"
#include "platform/display.h"
#include "platform/window.h"
#include "shell/startup.h"
#include "ui_text_table.h"

namespace {

constexpr int kSwitches = 60;

double Milliseconds(std::chrono::steady_clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

// CPU time of all the process's threads (decoders and llvmpipe's included):
// on a busy machine the wall time overstates what two free cores need.
double ProcessCpuMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

LRESULT IgnoreMessages(HWND, UINT, WPARAM, LPARAM) { return 0; }

}  // namespace

int main(int argc, char** argv) {
  if (!platform::OpenDisplay(argc, argv)) {
    std::fprintf(stderr, "no display: run under xvfb-run -s \"-screen 0 1920x1080x24\"\n");
    return 1;
  }
  platform::WindowFailure failure;
  const auto window = platform::Window::Create({"GUI resources bench", 1280, 800, &IgnoreMessages}, &failure);
  if (window == nullptr || !window->MakeCurrent()) {
    std::fprintf(stderr, "no window with a GL context\n");
    return 1;
  }
  std::snprintf(workFolder, sizeof workFolder, "%s", TARVEL_RUN_DIR);
  uiTexts = new UiTextTable;
  Editor.LanguageIndex = 0;
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = ProcessCpuMilliseconds();
  InitGuiResources();
  ApplyGuiLanguage();
  glFinish();
  const double startUp = Milliseconds(std::chrono::steady_clock::now() - start);
  const double startUpCpu = ProcessCpuMilliseconds() - cpuStart;

  std::vector<double> switches;
  for (int i = 0; i < kSwitches; ++i) {
    Editor.LanguageIndex = (i + 1) % 2;
    const auto begin = std::chrono::steady_clock::now();
    ApplyGuiLanguage();
    glFinish();
    switches.push_back(Milliseconds(std::chrono::steady_clock::now() - begin));
  }
  std::sort(switches.begin(), switches.end());
  std::cout << "InitGuiResources + ApplyGuiLanguage: " << startUp << " ms wall, " << startUpCpu << " ms CPU\n"
            << "ApplyGuiLanguage: median " << switches[kSwitches / 2] << " ms, p95 "
            << switches[kSwitches * 95 / 100] << " ms, max " << switches.back() << " ms (" << kSwitches
            << " switches)" << std::endl;
  return 0;
}
