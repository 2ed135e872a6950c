#include "workspace_recorder.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "shell/comparison_state.h"
#include "shell/gui_resources.h"
#include "shell/main_wnd_proc.h"
#include "shell/workspace_operations.h"
#include "tarvel3d.h"

namespace {

// Every lambda in the recording table reaches the recorder through this pointer, so the table may
// only be called while a recorder lives.
WorkspaceRecorder* active = nullptr;

// The keys and tools set cursors, which Qt makes only inside an application;
// the offscreen platform needs no display. The application stays for the
// whole run: its offscreen screen objects outlive a deleted application.
class OffscreenApplication : public testing::Environment {
 public:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // These are static because QGuiApplication keeps references to argc and argv, which must stay
    // valid for the application's whole life.
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* application = new QGuiApplication(argc, argv);
    (void)application;
  }
};
// Registering at static initialisation lets Google Test run SetUp once, before any test.
const testing::Environment* const offscreenApplication =
    testing::AddGlobalTestEnvironment(new OffscreenApplication);

std::string Join(std::initializer_list<std::string> parts) {
  std::string line;
  for (const std::string& part : parts) {
    line += (line.empty() ? "" : " ") + part;
  }
  return line;
}

std::string Text(double value) {
  std::string text = std::to_string(value);
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text;
}

// Indexes outside the selection array are ignored, so the fake brush and rectangle can be aimed
// off the mesh without harm.
void Mark(int index, unsigned char value) {
  if (index >= 0 && index < static_cast<int>(active->selection.size())) active->selection[index] = value;
}

WorkspaceOperations RecordingOperations() {
  WorkspaceOperations ops;
  ops.executeEditCommand = [](int command) {
    active->Log(Join({"executeEditCommand", std::to_string(command)}));
  };
  ops.redoEditStep = [] { active->Log("redoEditStep"); };
  ops.recordMeshHistory = [](TriangleMesh* mesh) {
    active->Log(mesh == pObj[0] ? "recordMeshHistory slot0" : "recordMeshHistory other");
  };
  ops.exitEditTool = [] { active->Log("exitEditTool"); };
  ops.brushSelect = [](int x, int y, double radius, int* node, int* triangle, bool throughAll,
                       unsigned char value) {
    active->Log(Join({"brushSelect", std::to_string(x), std::to_string(y), Text(radius),
                      throughAll ? "through" : "front", std::to_string(value),
                      node == &SelectNode && triangle == &SelectTri ? "pick" : "elsewhere"}));
    Mark(x, value);
    // The brush reports a hit exactly when x names a byte of the selection.
    return x >= 0 && x < static_cast<int>(active->selection.size());
  };
  ops.selectTrianglesInRect = [](PixelPoint p1, PixelPoint p2) {
    active->Log(Join({"selectTrianglesInRect", std::to_string(p1.x), std::to_string(p1.y),
                      std::to_string(p2.x), std::to_string(p2.y)}));
    for (int x = std::min(p1.x, p2.x); x <= std::max(p1.x, p2.x); ++x) Mark(x, 1);
  };
  ops.panView = [](float dx, float dy) { active->Log(Join({"panView", Text(dx), Text(dy)})); };
  // Only slot 0 has bytes; any other slot, or an empty selection, answers a null pointer with the
  // count set to 0.
  ops.slotSelection = [](int slot, int* count) -> unsigned char* {
    if (slot != 0 || active->selection.empty()) {
      *count = 0;
      return nullptr;
    }
    *count = static_cast<int>(active->selection.size());
    return active->selection.data();
  };
  ops.rebuildSlotDisplay = [](int slot, std::string*) {
    active->Log(Join({"rebuildSlotDisplay", std::to_string(slot)}));
    return true;
  };
  ops.runComparisonCommand = [](unsigned id) {
    active->Log(Join({"runComparisonCommand", std::to_string(id)}));
  };
  ops.pickComparisonAnchor = [](int x, int y) {
    active->Log(Join({"pickComparisonAnchor", std::to_string(x), std::to_string(y)}));
  };
  ops.cameraReady = [] { return active->cameraOpen; };
  ops.stopScanning = [] { active->Log("stopScanning"); };
  // Logs the request and raises stopRequested, which a fake scanner thread polls before it
  // acknowledges.
  ops.requestScannerStop = [] {
    active->Log("requestScannerStop");
    active->stopRequested.store(true);
  };
  // Answers whatever a scanner thread has stored, so a stalled fake keeps this false forever.
  ops.scannerStopped = [] { return active->scannerAcknowledged.load(); };
  return ops;
}

}  // namespace

// The pointer is set before the table is installed so that no recording lambda can run without a
// recorder to log into.
WorkspaceRecorder::WorkspaceRecorder() {
  active = this;
  workspaceOperations = RecordingOperations();
  ResetInputCells();
}

// An empty table replaces the recording one before the pointer is cleared, so nothing is left that
// would log into this recorder once it is gone.
WorkspaceRecorder::~WorkspaceRecorder() {
  workspaceOperations = WorkspaceOperations{};
  active = nullptr;
}

std::vector<std::string> WorkspaceRecorder::Take() {
  std::vector<std::string> calls;
  // Swapping hands the log to the caller and leaves the recorder's own log empty for the next
  // Take.
  calls.swap(calls_);
  return calls;
}

void WorkspaceRecorder::Log(std::string line) {
  // The "[workspace] " prefix and the flush from std::endl let a parent process find each call in
  // a child's output in the order it happened.
  if (echo) std::cout << "[workspace] " << line << std::endl;
  calls_.push_back(std::move(line));
}

void ResetInputCells() {
  mousePosition.store(PointF{});
  dragPosition = PointF{};
  dragStart = dragEnd = releasePoint = PixelPoint{};
  clickPending.store(false);
  leftDown = false;
  ctrlDown = altDown = panMode = false;
  editMode = kEditModeAfterDrag;
  activeTool = -1;
  recordFrameRequested.store(false);
  remindCheckLatch = false;
  comparisonPhase.store(0);
  aftersel_mousex = aftersel_mousey = 0;
}

// Messages go to the window procedure with a null window handle and are handled synchronously.
void Send(UINT message, WPARAM wParam, LPARAM lParam) { MainWndProc(nullptr, message, wParam, lParam); }
void Press(int x, int y) { Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y)); }
// The left-button flag is sent only while leftDown is set, so a move between Press and Release
// arrives as a drag.
void MoveTo(int x, int y) { Send(WM_MOUSEMOVE, leftDown ? WPARAM{MK_LBUTTON} : WPARAM{0}, MAKELPARAM(x, y)); }
void Release(int x, int y) { Send(WM_LBUTTONUP, 0, MAKELPARAM(x, y)); }
void KeyDown(WPARAM key) { Send(WM_KEYDOWN, key, 1); }
void KeyUp(WPARAM key) { Send(WM_KEYUP, key, 1); }
void Command(unsigned id) { Send(WM_COMMAND, MAKEWPARAM(id, 0), 0); }
// A notch of -1 gives -120; cast to unsigned and packed into the high word, its low 16 bits still
// carry the sign in two's complement.
void WheelNotch(int direction) {
  Send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<unsigned>(direction * WHEEL_DELTA)), 0);
}
