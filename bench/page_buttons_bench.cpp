// The page-button pass of one frame under a real OpenGL context, with the
// real settings save (into a scratch copy of set_edit.xml) and the real
// language switch: the Smooth popup open with the knob at rest and moving
// (a save per frame, written only when the knob moved), and a language
// button held (a save and the language's textures uploaded per frame), the
// English one as the program sees it and both alternating (a real write and
// upload every frame). Run under xvfb-run; the target is for llvmpipe on 2
// cores (LP_NUM_THREADS=2, taskset -c 0,1): under 10 ms per pass.
#include <GL/gl.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app_config.h"
#include "camhub.h"
#include "drawing_2d.h"
#include "editor_settings.h"
#include "gui_language.h"
#include "gui_page_maps.h"
#include "gui_resources.h"
#include "input_state.h"
#include "page_actions.h"
#include "page_buttons.h"
#include "platform/display.h"
#include "platform/window.h"
#include "shell/startup.h"
#include "smooth_slider.h"
#include "tarvel3d.h"
#include "ui_text_table.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFrames = 120;
constexpr int kWidth = 1280, kHeight = 800;

double WallMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// CPU time of all threads (llvmpipe's included): on a busy machine the wall
// time overstates what two free cores need.
double CpuMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Runs kFrames passes, each followed by glFinish, after `before` prepares
// the frame; prints the median and 95th percentile of wall and CPU time.
void Measure(const char* name, const std::function<void(int frame)>& before) {
  std::vector<double> wall, cpu;
  for (int frame = 0; frame < kFrames; ++frame) {
    before(frame);
    const double w0 = WallMs(), c0 = CpuMs();
    ProcessPageButtons();
    glFinish();
    wall.push_back(WallMs() - w0);
    cpu.push_back(CpuMs() - c0);
  }
  std::sort(wall.begin(), wall.end());
  std::sort(cpu.begin(), cpu.end());
  std::printf("%-44s wall median %7.3f ms p95 %7.3f ms   CPU median %7.3f ms p95 %7.3f ms\n", name,
              wall[kFrames / 2], wall[kFrames * 95 / 100], cpu[kFrames / 2], cpu[kFrames * 95 / 100]);
}

LRESULT IgnoreMessages(HWND, UINT, WPARAM, LPARAM) { return 0; }

// A scratch work folder: the run tree's packs linked, its settings copied.
std::string MakeWorkFolder() {
  std::string folder = (fs::temp_directory_path() / "page_buttons_bench_XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) return "";
  const fs::path run = TARVEL_RUN_DIR;
  fs::copy_file(run / "set_edit.xml", fs::path(folder) / "set_edit.xml");
  for (const char* pack : {"resource_en.bin", "resource_tw.bin"})
    fs::create_symlink(run / pack, fs::path(folder) / pack);
  return folder;
}

}  // namespace

int main(int argc, char** argv) {
  if (!platform::OpenDisplay(argc, argv)) {
    std::fprintf(stderr, "no display: run under xvfb-run -s \"-screen 0 1920x1080x24\"\n");
    return 1;
  }
  platform::WindowFailure failure;
  const auto window =
      platform::Window::Create({"Page buttons bench", kWidth, kHeight, &IgnoreMessages}, &failure);
  if (window == nullptr || !window->MakeCurrent()) {
    std::fprintf(stderr, "no window with a GL context\n");
    return 1;
  }
  const std::string folder = MakeWorkFolder();
  std::snprintf(workFolder, sizeof workFolder, "%s", folder.c_str());
  uiTexts = new UiTextTable;
  static ulvo::XmlParser3D settingsTree;
  settingsParser = &settingsTree;
  LoadEditorSettings();
  sizeModeName = "medium";
  iWidth = kWidth;
  iHeight = kHeight;
  orthoBoxes["image"] = orthoBoxes["text"] = {0, double(kWidth), 0, double(kHeight), -15000, 15000};
  deviceContext = &window->Dc();
  InitGuiResources();
  ApplyGuiLanguage();
  toolbarLabels = uiTexts->GetToolbarLabels(Editor.LanguageIndex);
  uiFontFace = uiTexts->GetUiFontFace(Editor.LanguageIndex);
  InstallPageActions();

  currentPage = 4;
  WriteFlag(editPopupOpen, "smooth.png", true);
  Measure("Smooth popup open, knob at rest", [](int) {});
  WriteFlag(editHover, "scroll_bar.png", true);
  dragPosition = {300, 100};
  clickPending = true;
  Measure("Smooth popup open, knob moving", [](int frame) { dragPosition.x = 300.0f + frame % 50; });
  WriteFlag(editHover, "scroll_bar.png", false);
  WriteFlag(editPopupOpen, "smooth.png", false);

  currentPage = 1;
  WriteFlag(indexPopupOpen, "Language.png", true);
  WriteFlag(indexHover, "eng_small_button.png", true);
  Measure("English button held", [](int) { clickPending = true; });
  Measure("language buttons alternating while held", [](int frame) {
    WriteFlag(indexHover, "eng_small_button.png", frame % 2 == 0);
    WriteFlag(indexHover, "chinese_small_button.png", frame % 2 == 1);
    clickPending = true;
  });
  fs::remove_all(folder);
  return 0;
}
