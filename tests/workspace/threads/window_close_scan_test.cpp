// Closing the window while the scanner thread scans the virtual QS10 and the
// user agrees to lose the scan: the history goes, the thread lets go of the
// device before it is freed, and the process ends with status 0, also after
// the camera stalled (which itself closes nothing).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include "platform/dialog_log.h"
#include "platform/dialogs.h"
#include "platform/messages.h"
#include "scan_child.h"
#include "shell/main_wnd_proc.h"
#include "shell/page_actions.h"
#include "shell/scan_cells.h"
#include "shell/shell_services.h"
#include "shell/startup.h"
#include "shell/ui_text_table.h"
#include "workspace/scan_device.h"
#include "workspace/scanner_thread.h"
#include "workspace/workspace_install.h"

namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

constexpr const char* kTreeLine = "run tree: ";
constexpr const char* kCloseLine = "close at ms ";
constexpr const char* kAgreed =
    "[dialog] MessageBox | Notice | The model aren't saved,Do you leave? | MB_OKCANCEL | IDOK";

long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// What the child said on the line starting with prefix.
std::string After(const std::string& log, const std::string& prefix) {
  const size_t at = log.find(prefix);
  if (at == std::string::npos) return "";
  const size_t from = at + prefix.size();
  return log.substr(from, log.find('\n', from) - from);
}

// In the child: the workspace installed, two history snapshots, a scan
// running (after a stall, until the camera stopped sending frames); then
// closes as the window would (never returns when it works).
std::string ScanThenClose(bool afterStall) {
  InstallWorkspaceOperations();
  // The close asks before a running scan is lost, in the text table's
  // words, as start-up makes it; the user says OK.
  uiTexts = new UiTextTable;
  InstallPageActions();
  const std::string answers = std::string(workFolder) + "/answers.txt";
  std::ofstream(answers) << "IDOK\n";
  platform::InstallDialogService(platform::MakeScriptedDialogs(answers));
  const std::string config = std::string(workFolder) + "/Config_files";
  std::snprintf(configFolder, sizeof(configFolder), "%s", config.c_str());
  const fs::path history = fs::path(configFolder) / "tmp";
  fs::create_directories(history);
  for (const char* name : {"0.tgl", "last.tgl"}) std::ofstream(history / name) << "snapshot";
  std::cout << kTreeLine << workFolder << std::endl;
  StartScannerThread();
  if (!isCameraReady.load()) return "device not open";
  isScanning.store(true);
  if (afterStall) {
    if (!WaitFor([] { return cameraStoppedSending.load(); }, std::chrono::seconds(120))) return "no stall";
    // The thread asks for nothing: the window stays until its user closes it.
    MSG msg;
    if (platform::PeekMessage(&msg)) return "a message was posted";
  } else if (!WaitForCycles(10)) {
    return "no scan cycles";
  }
  std::cout << kCloseLine << NowMs() << std::endl;
  MainWndProc(mainWindow, WM_CLOSE, 0, 0);
  return "the close returned";
}

struct CloseCase {
  const char* name;
  const char* scene;
  bool afterStall;
};

TEST(WindowClose, DuringALiveScanEndsTheProcessAfterTheThreadLetGo) {
  const CloseCase cases[] = {
      {"closed by the user", kBuiltInScene, false},
      {"closed by the user after a depth stall",
       R"({"object": "built-in", "failures": {"depth-stall-after": 20}})", true},
  };
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScanScene scene(c.scene);
    const ChildOutcome outcome =
        RunScanScenario(scene.path, "640x480", "medium", [&] { return ScanThenClose(c.afterStall); });
    const long long ended = NowMs();
    const std::string tree = After(outcome.log, kTreeLine);
    ASSERT_FALSE(tree.empty()) << Describe(outcome);
    const fs::path history = fs::path(tree) / "Config_files" / "tmp";
    EXPECT_TRUE(outcome.finished) << Describe(outcome);
    EXPECT_EQ(outcome.exitCode, 0) << Describe(outcome);
    EXPECT_EQ(outcome.result, "") << Describe(outcome);
    EXPECT_TRUE(fs::is_directory(history));
    EXPECT_TRUE(fs::is_empty(history)) << "the history snapshots stay";
    EXPECT_THAT(outcome.log, HasSubstr("Finalize device"));
    EXPECT_THAT(outcome.log, testing::Not(HasSubstr("did not stop")));
    EXPECT_THAT(outcome.log, HasSubstr(kAgreed));
    const std::string closed = After(outcome.log, kCloseLine);
    if (!closed.empty()) {
      std::cout << c.name << ": the process ended within " << ended - std::stoll(closed) << " ms of the close"
                << std::endl;
    }
    // The child ended without unwinding, so its scratch run tree is ours to remove.
    std::error_code ignored;
    fs::remove_all(tree, ignored);
  }
}

}  // namespace
