// Closing the window: a scan or an unsaved mesh is lost only after the home
// button's question, and Cancel leaves everything as it was; the history
// folder is emptied, the scanner thread lets go of the scan device before
// the device is freed, and a scanner thread that never answers cannot hold
// the close past its bound. A close that goes on ends the process, so each
// such close runs in a child process.
#include "shell/window_close.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <thread>

#include "shell/editor_settings.h"
#include "shell/page_actions.h"
#include "shell/scan_cells.h"
#include "shell/shell_services.h"
#include "shell/startup.h"
#include "shell/ui_text_table.h"
#include "shell/workspace_operations.h"
#include "support/child_process.h"
#include "support/temp_folder.h"
#include "tarvel3d/view_state.h"
#include "workspace_recorder.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A scanner thread as the close sees it: it runs cycles until asked to stop,
// then acknowledges after delay; a stalled one never does.
class FakeScannerThread {
 public:
  FakeScannerThread(WorkspaceRecorder* recorder, std::chrono::milliseconds delay, bool stalled)
      : thread_([=] {
          while (!recorder->stopRequested.load() && !quit_.load()) std::this_thread::sleep_for(1ms);
          if (stalled) return;
          std::this_thread::sleep_for(delay);
          recorder->scannerAcknowledged.store(true);
        }) {}
  ~FakeScannerThread() {
    quit_.store(true);
    thread_.join();
  }

 private:
  std::atomic<bool> quit_{false};
  std::thread thread_;
};

const test_support::MeshData kTriangle{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}};

// The work a close would lose, and whether it asks before.
struct LossCase {
  const char* name;
  bool scanning;
  bool finishedScanWaits;  // the scanner thread's mesh, not yet taken in by a frame
  bool handOffPending;     // hasNewMesh: slot 0 changed, the next frame counts it
  int meshes;
  bool saved;
  bool loses;
};

TEST(Close, LosesWorkDuringAScanWithANewMeshOrWithAnUnsavedMesh) {
  const LossCase cases[] = {
      {"nothing loaded", false, false, false, 0, false, false},
      {"a saved mesh", false, false, false, 1, true, false},
      {"an unsaved mesh", false, false, false, 1, false, true},
      {"a scan running, the last mesh saved", true, false, false, 0, true, true},
      {"a scan running", true, false, false, 0, false, true},
      {"a finished scan waiting for its frame", false, true, true, 0, false, true},
      {"a finished scan waiting beside a saved mesh", false, true, true, 1, true, true},
      {"an offline scan in slot 0 waiting for its frame", false, false, true, 0, false, true},
      {"a loaded file waiting for its frame", false, false, true, 0, true, false},
  };
  WorkspaceRecorder recorder;
  const std::unique_ptr<TriangleMesh> finished = test_support::MakeMesh(kTriangle);
  for (const LossCase& c : cases) {
    SCOPED_TRACE(c.name);
    isScanning = c.scanning;
    finishedScanMesh = c.finishedScanWaits ? finished.get() : nullptr;
    hasNewMesh = c.handOffPending;
    MeshNum = c.meshes;
    isMeshSaved = c.saved;
    EXPECT_EQ(CloseLosesWork(), c.loses);
  }
  isScanning = false;
  finishedScanMesh = nullptr;
  hasNewMesh = false;
  MeshNum = 0;
}

// The pass that dispatches WM_CLOSE runs before the frame that takes a
// finished scan's mesh in: held back there, the close asks, and Cancel
// leaves the mesh waiting for that frame.
TEST(Close, AFinishedScanHeldBeforeItsFrameIsAskedAboutAndKeptOnCancel) {
  static int asked;
  asked = 0;
  const EditorSettings editor = Editor;
  Editor.LanguageIndex = 0;
  UiTextTable* const savedTexts = uiTexts;
  const std::unique_ptr<UiTextTable> texts(uiTexts = new UiTextTable);
  const auto messageBox = pageActions.messageBox;
  pageActions.messageBox = [](const std::wstring&, const std::wstring&, UINT) {
    ++asked;
    return int{IDCANCEL};
  };
  WorkspaceRecorder recorder;
  const std::unique_ptr<TriangleMesh> finished = test_support::MakeMesh(kTriangle);
  isScanning = false;
  MeshNum = 0;
  isMeshSaved = false;
  finishedScanMesh = finished.get();
  hasNewMesh = true;
  // A close that does not ask ends this process: stop before it.
  ASSERT_TRUE(CloseLosesWork());
  Send(WM_CLOSE);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(finishedScanMesh.load(), finished.get());
  EXPECT_TRUE(hasNewMesh.load()) << "the next frame still takes the mesh in";
  EXPECT_TRUE(recorder.Take().empty()) << "the scanner thread and the device are left alone";
  finishedScanMesh = nullptr;
  hasNewMesh = false;
  pageActions.messageBox = messageBox;
  Editor = editor;
  uiTexts = savedTexts;
}

// The question as the home button asks it, in both languages; Cancel
// returns with the history, the mesh count and the scan untouched, and
// nothing of the scan device is asked.
TEST(Close, CancelOfTheQuestionKeepsTheScanTheMeshAndTheHistory) {
  struct Asked {
    std::wstring text, caption;
    UINT flags = 0;
    int count = 0;
  };
  static Asked asked;
  const EditorSettings editor = Editor;
  UiTextTable* const savedTexts = uiTexts;
  const std::unique_ptr<UiTextTable> texts(uiTexts = new UiTextTable);
  const auto messageBox = pageActions.messageBox;
  pageActions.messageBox = [](const std::wstring& text, const std::wstring& caption, UINT flags) {
    asked = {text, caption, flags, asked.count + 1};
    return int{IDCANCEL};
  };
  test_support::TempFolder folder;
  std::snprintf(configFolder, sizeof configFolder, "%s", folder.Path().c_str());
  fs::create_directories(folder.Path() / "tmp");
  std::ofstream(folder.Path() / "tmp" / "0.tgl") << "x";
  WorkspaceRecorder recorder;
  recorder.cameraOpen = true;
  const struct {
    int language;
    const wchar_t* text;
    const wchar_t* caption;
    bool scanning;
  } cases[] = {
      {0, L"The model aren't saved,Do you leave?", L"Notice", true},
      {1, L"尚未儲存已修改的模型,確定離開?", L"注意", false},
  };
  for (const auto& c : cases) {
    Editor.LanguageIndex = c.language;
    isScanning = c.scanning;
    MeshNum = c.scanning ? 0 : 1;
    isMeshSaved = false;
    asked = {};
    Send(WM_CLOSE);
    EXPECT_EQ(asked.count, 1);
    EXPECT_EQ(asked.text, c.text);
    EXPECT_EQ(asked.caption, c.caption);
    EXPECT_EQ(asked.flags, UINT{MB_OKCANCEL});
    EXPECT_EQ(isScanning.load(), c.scanning);
    EXPECT_EQ(MeshNum, c.scanning ? 0 : 1);
    EXPECT_FALSE(isMeshSaved.load());
    EXPECT_TRUE(fs::exists(folder.Path() / "tmp" / "0.tgl"));
    EXPECT_TRUE(recorder.Take().empty()) << "the scanner thread and the device are left alone";
    EXPECT_FALSE(recorder.stopRequested.load());
  }
  isScanning = false;
  MeshNum = 0;
  pageActions.messageBox = messageBox;
  Editor = editor;
  uiTexts = savedTexts;
}

TEST(Close, StopScannerThreadWaitsForTheAcknowledgement) {
  WorkspaceRecorder recorder;
  recorder.scannerAcknowledged.store(false);
  {
    FakeScannerThread thread(&recorder, 30ms, false);
    EXPECT_TRUE(StopScannerThread(60s));
    EXPECT_TRUE(recorder.scannerAcknowledged.load());
  }
  EXPECT_EQ(recorder.Take(), (std::vector<std::string>{"requestScannerStop"}));
}

TEST(Close, StopScannerThreadGivesUpAtItsBound) {
  WorkspaceRecorder recorder;
  recorder.scannerAcknowledged.store(false);
  FakeScannerThread thread(&recorder, 0ms, true);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(StopScannerThread(50ms));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
}

TEST(Close, WithoutAScannerThreadNothingIsAsked) {
  workspaceOperations = WorkspaceOperations{};
  EXPECT_TRUE(StopScannerThread(1ms));
}

struct CloseRun {
  ChildOutcome outcome;
  std::chrono::milliseconds took;
  bool historyEmptied;
};

// Sends WM_CLOSE in a child with a history folder holding two snapshots (one
// read-only) and a subfolder; the recorder echoes its calls. beforeClose
// (optional) runs in the child just before the close.
CloseRun RunClose(bool cameraOpen, bool threadRuns, bool stalled,
                  const std::function<void()>& beforeClose = {}) {
  test_support::TempFolder folder;
  const fs::path tmp = folder.Path() / "tmp";
  fs::create_directories(tmp / "keep");
  std::ofstream(tmp / "0.tgl") << "x";
  std::ofstream(tmp / "last.tgl") << "x";
  fs::permissions(tmp / "last.tgl", fs::perms::owner_read);
  std::snprintf(configFolder, sizeof configFolder, "%s", folder.Path().c_str());

  const auto start = std::chrono::steady_clock::now();
  CloseRun run;
  run.outcome = RunInChild(
      [&]() -> std::string {
        // Both live until the process ends, as the program's scanner thread
        // does: started once, never joined.
        auto* recorder = new WorkspaceRecorder;
        recorder->echo = true;
        recorder->cameraOpen = cameraOpen;
        if (!threadRuns) {
          workspaceOperations.requestScannerStop = nullptr;
          workspaceOperations.scannerStopped = nullptr;
        }
        recorder->scannerAcknowledged.store(false);
        auto* running = new std::atomic<bool>(false);
        StartThread([recorder, stalled, running] {
          running->store(true);
          while (!recorder->stopRequested.load() || stalled) std::this_thread::sleep_for(1ms);
          std::this_thread::sleep_for(20ms);
          recorder->scannerAcknowledged.store(true);
        });
        // The close's bound is for a scanner thread that runs; one that a
        // busy machine has not started yet would use it up.
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (!running->load() && std::chrono::steady_clock::now() < deadline) {
          std::this_thread::sleep_for(1ms);
        }
        if (beforeClose) beforeClose();
        Send(WM_CLOSE);
        return "the close returned";
      },
      60s, false);
  run.took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  run.historyEmptied =
      fs::exists(tmp / "keep") && !fs::exists(tmp / "0.tgl") && !fs::exists(tmp / "last.tgl");
  return run;
}

TEST(Close, TheScanDeviceIsFreedOnlyAfterTheScannerThreadLetGo) {
  const CloseRun run = RunClose(true, true, false);
  ASSERT_TRUE(run.outcome.finished) << Describe(run.outcome);
  EXPECT_EQ(run.outcome.exitCode, 0) << Describe(run.outcome);
  EXPECT_TRUE(run.outcome.result.empty()) << "the process ends inside the close";
  const std::string& log = run.outcome.log;
  const size_t asked = log.find("[workspace] requestScannerStop");
  const size_t freed = log.find("[workspace] stopScanning");
  ASSERT_NE(asked, std::string::npos) << log;
  ASSERT_NE(freed, std::string::npos) << log;
  EXPECT_LT(asked, freed);
  EXPECT_LT(log.find("Clear backup files of mesh history"), asked);
  EXPECT_TRUE(run.historyEmptied);
}

TEST(Close, AStalledScannerThreadCannotHoldTheCloseAndKeepsTheDevice) {
  const CloseRun run = RunClose(true, true, true);
  ASSERT_TRUE(run.outcome.finished) << Describe(run.outcome);
  EXPECT_EQ(run.outcome.exitCode, 0) << Describe(run.outcome);
  EXPECT_NE(run.outcome.log.find("[workspace] requestScannerStop"), std::string::npos);
  EXPECT_EQ(run.outcome.log.find("stopScanning"), std::string::npos)
      << "the device the thread may be in stays";
  EXPECT_NE(run.outcome.log.find("Scanner thread did not stop within 2000 ms"), std::string::npos);
  EXPECT_GE(run.took, kScannerStopBound);
  EXPECT_TRUE(run.historyEmptied);
  std::cout << "close with a stalled scanner thread took " << run.took.count() << " ms" << std::endl;
}

TEST(Close, WithoutAnOpenDeviceOrAThreadTheCloseOnlyEmptiesTheHistory) {
  for (bool threadRuns : {false, true}) {
    const CloseRun run = RunClose(false, threadRuns, false);
    ASSERT_TRUE(run.outcome.finished) << Describe(run.outcome);
    EXPECT_EQ(run.outcome.exitCode, 0) << Describe(run.outcome);
    EXPECT_EQ(run.outcome.log.find("stopScanning"), std::string::npos);
    EXPECT_EQ(run.outcome.log.find("requestScannerStop") != std::string::npos, threadRuns);
    EXPECT_TRUE(run.historyEmptied);
  }
}

// Whatever step of a close that goes on throws, the close ends the program
// all the same, with one line naming the failure: returning into a program
// whose history it may already have emptied would lose the mesh's steps back.
TEST(Close, AStepThatThrowsStillEndsTheProgram) {
  const struct {
    const char* name;
    void (*makeItThrow)();
    const char* line;
  } cases[] = {
      {"the scanner thread's stop request",
       [] { workspaceOperations.requestScannerStop = [] { throw std::runtime_error("no stop request"); }; },
       "Closing: no stop request"},
      {"the look at the scanner thread",
       [] { workspaceOperations.scannerStopped = []() -> bool { throw std::bad_alloc(); }; },
       "Closing: std::bad_alloc"},
      {"the scan device's release", [] { workspaceOperations.stopScanning = [] { throw 7; }; },
       "Closing: unknown exception"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CloseRun run = RunClose(true, true, false, c.makeItThrow);
    ASSERT_TRUE(run.outcome.finished) << Describe(run.outcome);
    EXPECT_EQ(run.outcome.exitCode, 0) << Describe(run.outcome);
    EXPECT_TRUE(run.outcome.result.empty())
        << "the close returned into the program: " << Describe(run.outcome);
    EXPECT_NE(run.outcome.log.find(c.line), std::string::npos) << run.outcome.log;
    EXPECT_TRUE(run.historyEmptied);
  }
}

}  // namespace
