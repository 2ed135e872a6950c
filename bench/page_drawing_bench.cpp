// The layout and hover thread and the page drawing at 1920 x 1080: the time
// of one round (edit page, View popup open, the mouse among the toolbar's
// buttons), the thread's share of one core over 10 s (the whole process's
// CPU time while the main thread sleeps), and per page the frame time of its
// drawing functions plus a swap (median, p95). Run under xvfb-run -s
// "-screen 0 1920x1080x24"; the design's figures are for llvmpipe on 2 cores
// (LP_NUM_THREADS=2, taskset -c 0,1).
#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <thread>
#include <vector>

#include "device_frame.h"
#include "drawing_2d.h"
#include "editor_settings.h"
#include "gui_language.h"
#include "gui_page_maps.h"
#include "gui_resources.h"
#include "gui_state_round.h"
#include "gui_state_thread.h"
#include "input_state.h"
#include "page_drawing.h"
#include "platform/display.h"
#include "platform/window.h"
#include "shell/startup.h"
#include "tarvel3d.h"
#include "ui_text_table.h"
#include "window_size.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 1920, kHeight = 1080;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double ProcessCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

void Report(const char* name, std::vector<double> samples, const char* unit = "ms") {
  std::sort(samples.begin(), samples.end());
  std::printf("%-34s median %9.4f %s   p95 %9.4f %s   (%zu runs)\n", name, samples[samples.size() / 2], unit,
              samples[samples.size() * 95 / 100], unit, samples.size());
}

LRESULT IgnoreMessages(HWND, UINT, WPARAM, LPARAM) { return 0; }

// Rounds of the edit page with the View popup open and the mouse on the
// default view item, in batches of 1000: microseconds per round.
void MeasureRounds() {
  GuiStateCells cells;
  if (!ResolveGuiStateCells(cells)) return;
  GuiStateInputs in;
  in.width = kWidth;
  in.height = kHeight;
  in.page = 4;
  in.viewPopupOpen = in.displayPopupOpen = true;
  in.mouse = {190, 468};
  std::vector<double> perRound;
  for (int batch = 0; batch < 200; ++batch) {
    const auto start = Clock::now();
    for (int i = 0; i < 1000; ++i) RunGuiStateRound(cells, in);
    perRound.push_back(Ms(Clock::now() - start));  // ms per 1000 rounds = us per round
  }
  Report("round (edit page, popups open)", perRound, "us");
  in.page = 1;
  in.languagePopupOpen = true;
  in.mouse = {960, 780};
  perRound.clear();
  for (int batch = 0; batch < 200; ++batch) {
    const auto start = Clock::now();
    for (int i = 0; i < 1000; ++i) RunGuiStateRound(cells, in);
    perRound.push_back(Ms(Clock::now() - start));
  }
  Report("round (index page, popup open)", perRound, "us");
}

// The process's share of one core over 10 s while this thread sleeps.
double ProcessShare() {
  const double cpu = ProcessCpuMs();
  const auto start = Clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(10));
  return (ProcessCpuMs() - cpu) / Ms(Clock::now() - start);
}

// The real thread for 10 s on the edit page while this thread sleeps, less
// what the process spends without it (Qt's and the GL driver's threads).
void MeasureThreadShare() {
  const double idle = ProcessShare();
  currentPage = 4;
  WriteFlag(editPopupOpen, "view_button.png", true);
  mousePosition.store({190, 468});
  if (!StartGuiStateThread()) return;
  const std::uint64_t rounds = guiStateRounds.load();
  const double share = ProcessShare() - idle;
  const std::uint64_t done = guiStateRounds.load() - rounds;
  StopGuiStateThread();
  std::printf(
      "layout thread over 10 s: %.2f %% of one core (process without it %.2f %%), %.0f rounds per second\n",
      share * 100, idle * 100, static_cast<double>(done) / 10);
  // What the thread's pause alone costs here: a loop of 1 ms sleeps.
  std::atomic<bool> stop{false};
  std::thread sleeper([&] {
    while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  const double sleeping = ProcessShare() - idle;
  stop = true;
  sleeper.join();
  std::printf("a bare loop of 1 ms sleeps:      %.2f %% of one core\n", sleeping * 100);
}

void MeasurePages(platform::Window& window) {
  // The layers as the compositor and start-up set them for this window.
  orthoBoxes["image"] = {0, kWidth, 0, kHeight, -15000, 15000};
  orthoBoxes["text"] = orthoBoxes["image"];
  glViewport(0, 0, kWidth, kHeight);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  struct Page {
    const char* name;
    int page, subPage;
    bool remind;
  };
  const Page pages[] = {{"guide page 1", 0, 0, false},  {"guide page 2", 0, 1, false},
                        {"index page", 1, 0, false},    {"scan set-up page", 2, 0, false},
                        {"scanning page", 3, 0, false}, {"scanning page, remind dialog", 3, 0, true},
                        {"edit page", 4, 0, false}};
  std::vector<double> background;
  for (int i = 0; i < 120; ++i) {
    const auto start = Clock::now();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    *quadRect = {0, kHeight, kWidth, 0};
    DrawTexturedQuad(fixedTextures.editBackground, orthoBoxes["image"], *quadRect, 255, -4995);
    window.SwapBuffers();
    glFinish();
    if (i >= 20) background.push_back(Ms(Clock::now() - start));
  }
  Report("frame: a 3840 x 2000 background", background);
  for (const Page& page : pages) {
    currentPage = page.page;
    guideSubPage = page.subPage;
    remindDialogShown = page.remind;
    std::vector<double> frames;
    for (int i = 0; i < 120; ++i) {
      const auto start = Clock::now();
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      DrawUserGuidePage();
      DrawIndexPage();
      DrawEditToolbar();
      DrawScanPages();
      DrawRemindScanDialog();
      window.SwapBuffers();
      glFinish();
      if (i >= 20) frames.push_back(Ms(Clock::now() - start));
    }
    char name[64];
    std::snprintf(name, sizeof name, "frame: %s", page.name);
    Report(name, frames);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (!platform::OpenDisplay(argc, argv)) {
    std::fprintf(stderr, "no display: run under xvfb-run -s \"-screen 0 1920x1080x24\"\n");
    return 1;
  }
  platform::WindowFailure failure;
  auto window = platform::Window::Create({"page drawing bench", kWidth, kHeight, &IgnoreMessages}, &failure);
  if (window == nullptr || !window->MakeCurrent()) {
    std::fprintf(stderr, "no window with a GL context\n");
    return 1;
  }
  window->Show(true);
  mainWindow = window.get();
  deviceContext = &window->Dc();
  std::snprintf(workFolder, sizeof workFolder, "%s", TARVEL_RUN_DIR);
  uiTexts = new UiTextTable;
  Editor.LanguageIndex = 0;
  Editor.RemindScan = true;
  iWidth = kWidth;
  iHeight = kHeight;
  PublishWindowSize(kWidth, kHeight);
  InitGuiResources();
  ApplyGuiLanguage();
  InitGL();
  MeasureRounds();
  MeasureThreadShare();
  MeasurePages(*window);
  mainWindow = nullptr;
  deviceContext = nullptr;
  return 0;
}
