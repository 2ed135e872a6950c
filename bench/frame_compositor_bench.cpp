// Whole frames of the program's window (RenderFrame, swap, glFinish) as the
// main loop draws them, at the window size start-up picks (1920 x 1000 on a
// 1920 x 1080 screen): every page without a mesh; the camera preview's work
// per new 1280 x 720 frame on the set-up and scanning pages; the hand-off of
// a 1M-triangle mesh; the Smooth popup with its knob moving and a language
// button held; and press-to-screen of page changes through the real main
// loop and layout thread (frames from the pass that takes the press to the
// first frame that shows the new page). Prints medians and 95th
// percentiles. With --edit-mesh FILE it measures only the edit page with
// that mesh handed over as a finished scan (the program benchmark passes the
// mesh the program scanned). Run under xvfb-run -s "-screen 0 1920x1080x24";
// the targets are for llvmpipe on 2 cores (LP_NUM_THREADS=2, taskset -c 0,1).
#include <GL/gl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/display.h"
#include "platform/messages.h"
#include "platform/window.h"
#include "shell/app_config.h"
#include "shell/camera_preview.h"
#include "shell/editor_settings.h"
#include "shell/gui_language.h"
#include "shell/gui_page_maps.h"
#include "shell/gui_resources.h"
#include "shell/gui_state_thread.h"
#include "shell/input_state.h"
#include "shell/main_loop.h"
#include "shell/mesh_slots.h"
#include "shell/page_actions.h"
#include "shell/scan_cells.h"
#include "shell/shell_services.h"
#include "shell/startup.h"
#include "shell/ui_text_table.h"
#include "support/mesh_builder.h"
#include "support/mesh_shapes.h"
#include "support/work_folder.h"
#include "tarvel3d.h"
#include "timing.h"
#include "workspace/scan_device.h"
#include "workspace/workspace_install.h"

namespace {

using bench::Clock;
using bench::Median;
using bench::Ms;
using bench::Report;
constexpr int kFrames = 120;
constexpr int kFrameWidth = 1280, kFrameHeight = 720;

// count frames after `before` prepares each; the first ten of a kind run
// slower (caches, the driver's first use) and are not kept.
std::vector<double> Frames(const std::function<void(int frame)>& before = {}, int count = kFrames) {
  std::vector<double> samples;
  for (int frame = -10; frame < count; ++frame) {
    if (before) before(frame);
    glFinish();
    const auto start = Clock::now();
    RenderFrame();
    mainWindow->SwapBuffers();
    glFinish();
    if (frame >= 0) samples.push_back(Ms(Clock::now() - start));
  }
  return samples;
}

void SetPage(int page, int subPage = 0) {
  currentPage = page;
  guideSubPage = subPage;
  clickPending = false;
}

void MeasurePages() {
  struct Page {
    const char* name;
    int page, subPage;
  };
  const Page pages[] = {{"frame: guide page 1", 0, 0},
                        {"frame: guide page 2", 0, 1},
                        {"frame: index page", 1, 0},
                        {"frame: scan set-up page, no camera", 2, 0},
                        {"frame: scanning page, no camera", 3, 0},
                        {"frame: edit page, no mesh", 4, 0}};
  for (const Page& page : pages) {
    Editor.DoNotRemindMe = page.page != 0;
    SetPage(page.page, page.subPage);
    Report(page.name, Frames());
  }
  Editor.DoNotRemindMe = true;
}

// A 1280 x 720 picture whose content changes with seed, and a depth
// colour that is in range except for a band.
cv::Mat Picture(int seed) {
  cv::Mat image(kFrameHeight, kFrameWidth, CV_8UC3);
  cv::randu(image, cv::Scalar::all(seed % 7), cv::Scalar::all(200 + seed % 50));
  return image;
}

void FeedFrame(const cv::Mat& colour, const cv::Mat& depthColour) {
  std::lock_guard<std::mutex> lock(frameLock);
  scanDevice.shownColour = colour;
  scanDevice.shownDepthColour = depthColour;
  scanDevice.shownScanPreview = colour;
  hasNewFrame = true;
}

// The preview's own work: DrawCameraPreview with and without a new picture
// (each followed by glFinish), and whole frames with a new picture each.
void MeasurePreview() {
  scanDevice.frameWidth = kFrameWidth;
  scanDevice.frameHeight = kFrameHeight;
  scanDevice.sizeIndex = 1;
  resolutionName = "1280x720";
  roiTable[resolutionName] = {RoiRect{0, 0, kFrameWidth, kFrameHeight},
                              RoiRect{0, 0, kFrameWidth, kFrameHeight},
                              RoiRect{0, 0, kFrameWidth, kFrameHeight}};
  if (scanDevice.previewTexture == 0) CreateTexture(&scanDevice.previewTexture);
  std::vector<cv::Mat> pictures;
  for (int i = 0; i < 8; ++i) pictures.push_back(Picture(i));
  const cv::Mat depthColour = Picture(99);
  lastFrameTracked = true;
  depthRangeBin = 0;
  isCameraReady = true;
  for (const bool scanning : {false, true}) {
    isScanning = scanning;
    SetPage(scanning ? 3 : 2);
    auto preview = [&](bool fresh) {
      std::vector<double> samples;
      for (int i = -10; i < kFrames; ++i) {
        if (fresh) FeedFrame(pictures[(i + 10) % pictures.size()], depthColour);
        glFinish();
        const auto start = Clock::now();
        DrawCameraPreview();
        glFinish();
        if (i >= 0) samples.push_back(Ms(Clock::now() - start));
      }
      return samples;
    };
    const std::vector<double> fresh = preview(true), same = preview(false);
    std::printf("%s\n", scanning ? "scanning page, 1280 x 720:" : "scan set-up page, 1280 x 720:");
    Report("  preview with a new picture", fresh);
    Report("  preview without one", same);
    std::printf("  %-44s %8.2f ms\n", "preview work per new picture (difference)",
                Median(fresh) - Median(same));
    Report("  frame with a new picture",
           Frames([&](int frame) { FeedFrame(pictures[(frame + 10) % pictures.size()], depthColour); }));
  }
  isScanning = false;
  isCameraReady = false;
}

// One hand-off of a 1M-triangle mesh from the scanner thread's cell, in a
// frame of the index page (no 3D view drawn), three times.
void MeasureHandOff() {
  SetPage(1);
  const double indexFrame = Median(Frames());
  test_support::MeshData sphere = test_support::BumpyCubeSphere(289, 5);
  std::printf("hand-off of a %zu-triangle mesh (index page frame alone: %.2f ms):\n", sphere.triangles.size(),
              indexFrame);
  for (int run = 0; run < 3; ++run) {
    finishedScanMesh.store(test_support::MakeMesh(sphere).release());
    hasNewMesh.store(true, std::memory_order_release);
    glFinish();
    const auto start = Clock::now();
    RenderFrame();
    mainWindow->SwapBuffers();
    glFinish();
    const double frame = Ms(Clock::now() - start);
    std::printf("  frame with the hand-off %8.2f ms, the hand-off alone about %8.2f ms\n", frame,
                frame - indexFrame);
  }
  SetPage(4);
  Report("frame: edit page, the 1M-triangle mesh", Frames({}, 20));
  DeleteAllMeshes();
  MeshNum = 0;
}

// The edit page with the mesh of file, handed over from the scanner
// thread's cell as a scan's, after the page alone for comparison; false when
// the file cannot be read.
bool MeasureEditPageWith(const char* file) {
  SetPage(4);
  Report("frame: edit page, no mesh", Frames());
  int kind = -1;
  TriangleMesh* mesh = ImportFile(file, &kind);
  if (mesh == nullptr) {
    std::printf("cannot read the mesh %s\n", file);
    return false;
  }
  int triangles = 0;
  mesh->GetTriangleBuffer(&triangles);
  finishedScanMesh.store(mesh);
  hasNewMesh.store(true, std::memory_order_release);
  std::printf("edit page with %s (%d triangles):\n", file, triangles);
  Report("frame: edit page, the mesh of the file", Frames());
  DeleteAllMeshes();
  MeshNum = 0;
  return true;
}

// The Smooth popup open with the knob following the mouse, and the English
// button held on the index page's Language popup (both save the settings
// and the second applies the language in every frame).
void MeasureHeldButtons() {
  SetPage(4);
  WriteFlag(editPopupOpen, "smooth.png", true);
  WriteFlag(editHover, "scroll_bar.png", true);
  dragPosition = {300, 100};
  Report("frame: Smooth popup, knob moving", Frames([](int frame) {
           clickPending = true;
           dragPosition.x = 300.0f + frame % 50;
         }));
  WriteFlag(editHover, "scroll_bar.png", false);
  WriteFlag(editPopupOpen, "smooth.png", false);
  SetPage(1);
  WriteFlag(indexPopupOpen, "Language.png", true);
  WriteFlag(indexHover, "eng_small_button.png", true);
  Report("frame: English button held", Frames([](int) { clickPending = true; }));
  Report("frame: language buttons alternating, held", Frames([](int frame) {
           WriteFlag(indexHover, "eng_small_button.png", frame % 2 == 0);
           WriteFlag(indexHover, "chinese_small_button.png", frame % 2 != 0);
           clickPending = true;
         }));
  WriteFlag(indexHover, "eng_small_button.png", false);
  WriteFlag(indexHover, "chinese_small_button.png", false);
  WriteFlag(indexPopupOpen, "Language.png", false);
  Editor.LanguageIndex = 0;
  ApplyGuiLanguage();
  SetPage(1);
}

// A move onto (x, y) and a press there, queued as the window's input
// arrives, then main-loop passes: the number of frames from the pass that
// dispatches the press to the first one that draws a page other than the
// one before, and the time from queueing the press to that frame's swap.
struct PressResult {
  int frames = 0;
  double ms = 0;
};
PressResult PressToScreen(int x, int y) {
  const auto changed = [before = std::make_pair(currentPage.load(), guideSubPage.load())] {
    return std::make_pair(currentPage.load(), guideSubPage.load()) != before;
  };
  platform::PostMessage(mainWindow, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
  platform::PostMessage(mainWindow, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  const auto start = Clock::now();
  int quitCode = 0;
  RunMainLoopPass(&quitCode);  // the move
  PressResult result;
  // The press's pass draws the old page; the pass after a change draws the
  // new one.
  for (bool changedBefore = false; result.frames < 10;) {
    RunMainLoopPass(&quitCode);
    ++result.frames;
    if (changedBefore) break;
    changedBefore = changed();
  }
  glFinish();
  result.ms = Ms(Clock::now() - start);
  platform::PostMessage(mainWindow, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  RunMainLoopPass(&quitCode);
  return result;
}

void MeasurePressToScreen() {
  if (!StartGuiStateThread()) return;
  const int W = iWidth, H = iHeight;
  std::vector<double> frames, times;
  Editor.DoNotRemindMe = false;
  for (int run = 0; run < 20; ++run) {
    SetPage(0, 0);
    for (int i = 0; i < 3; ++i) {
      int quitCode = 0;
      RunMainLoopPass(&quitCode);
    }
    // The guide's next-page arrow, then its previous-page arrow.
    for (const PressResult r : {PressToScreen(W / 2 + 365, H / 2), PressToScreen(W / 2 + 365, H / 2)}) {
      frames.push_back(r.frames);
      times.push_back(r.ms);
    }
  }
  std::sort(frames.begin(), frames.end());
  std::printf("press to screen of a guide page change: frames median %.0f, max %.0f\n", Median(frames),
              frames.back());
  Report("press to screen, time", times);
  StopGuiStateThread();
  Editor.DoNotRemindMe = true;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // Absolute: the benchmark runs in a work folder of its own.
  std::string editMesh;
  if (argc == 3 && std::string(argv[1]) == "--edit-mesh") {
    editMesh = std::filesystem::absolute(argv[2]).string();
    argc = 1;
  }
  if (!platform::OpenDisplay(argc, argv)) {
    std::fprintf(stderr, "no display: run under xvfb-run -s \"-screen 0 1920x1080x24\"\n");
    return 1;
  }
  WorkFolder folder(CAMERA_PLUGIN, TARVEL_RUN_DIR);
  std::snprintf(workFolder, sizeof workFolder, "%s", folder.Path().c_str());
  // The configuration is read from the current folder, as the program runs.
  if (::chdir(workFolder) != 0) return 1;
  // Any message box is logged and answered as cancelled, never waits.
  folder.Write("dialog_answers.txt", "");
  ::setenv(platform::kDialogScriptVariable, (folder.Path() / "dialog_answers.txt").c_str(), 1);
  InstallDialogs();
  cameraDeviceName = "QS10";
  uiTexts = new UiTextTable;
  InitAppConfig();
  Editor.LanguageIndex = 0;
  Editor.RemindScan = false;
  CreateMainWindow();
  InstallWorkspaceOperations();
  InstallPageActions();
  MSG msg;
  while (!mainWindow->IsExposed()) {
    platform::WaitForMessage(10);
    while (platform::PeekMessage(&msg)) platform::DispatchMessage(msg);
  }
  while (platform::PeekMessage(&msg)) platform::DispatchMessage(msg);
  // The frames below set the cells the layout thread would write.
  StopGuiStateThread();
  std::printf("window %d x %d\n", iWidth, iHeight);
  if (!editMesh.empty()) {
    const bool measured = MeasureEditPageWith(editMesh.c_str());
    KillGLWindow();
    return measured ? 0 : 1;
  }
  MeasurePages();
  MeasureHeldButtons();
  MeasurePreview();
  MeasureHandOff();
  MeasurePressToScreen();
  // The window goes before Qt's own statics do.
  KillGLWindow();
  return 0;
}
