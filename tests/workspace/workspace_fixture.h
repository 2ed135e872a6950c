#pragma once

// A scratch installation for the workspace's commands: work and
// configuration folders in a temporary folder (with the history folder),
// empty mesh slots, the program's run cells at their start values (history,
// tools, input) and the scripted dialogs answering from a list the test
// gives. Everything goes back when the test ends.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dialog_log.h"
#include "platform/dialogs.h"
#include "shell/input_state.h"
#include "shell/mesh_history.h"
#include "shell/shell_services.h"
#include "shell/startup.h"
#include "support/mesh_builder.h"
#include "support/temp_folder.h"
#include "support/workspace_state_guard.h"
#include "tarvel3d.h"

class WorkspaceTest : public WorkspaceStateTest {
 protected:
  void SetUp() override {
    std::snprintf(workFolder, sizeof(workFolder), "%s", folder_.Path().c_str());
    std::snprintf(configFolder, sizeof(configFolder), "%s", (folder_.Path() / "Config_files").c_str());
    std::filesystem::create_directories(HistoryFolder());
    for (TriangleMesh*& mesh : pObj) mesh = nullptr;
    MeshNum = 0;
    Answer({});
  }

  void TearDown() override {
    for (TriangleMesh*& mesh : pObj) {
      ReleaseTriMeshModel(mesh);
      mesh = nullptr;
    }
    platform::InstallDialogService(nullptr);
  }

  // The scripted dialogs answer with lines, in order.
  void Answer(const std::vector<std::string>& lines) {
    std::string script;
    for (const std::string& line : lines) script += line + "\n";
    platform::InstallDialogService(platform::MakeScriptedDialogs(folder_.Write("dialogs.txt", script)));
  }

  // Puts a new mesh of data into slot 0 (MeshNum 1).
  TriangleMesh* LoadSlot0(const test_support::MeshData& data) {
    ReleaseTriMeshModel(pObj[0]);
    pObj[0] = test_support::MakeMesh(data).release();
    MeshNum = 1;
    return pObj[0];
  }

  std::filesystem::path HistoryFolder() const { return std::filesystem::path(configFolder) / "tmp"; }
  std::filesystem::path Work() const { return folder_.Path(); }
  // A folder for saved files, apart from the work folder.
  std::filesystem::path SaveFolder() const {
    const std::filesystem::path folder = folder_.Path() / "saved";
    std::filesystem::create_directories(folder);
    return folder;
  }

  test_support::TempFolder folder_;
};

// Captures stdout while it lives; a failed assertion that leaves the test
// early ends the capture too.
class CapturedStdout {
 public:
  CapturedStdout() { testing::internal::CaptureStdout(); }
  ~CapturedStdout() {
    if (!taken_) testing::internal::GetCapturedStdout();
  }
  CapturedStdout(const CapturedStdout&) = delete;
  CapturedStdout& operator=(const CapturedStdout&) = delete;
  // What was written so far; ends the capture.
  std::string Take() {
    taken_ = true;
    return testing::internal::GetCapturedStdout();
  }

 private:
  bool taken_ = false;
};

// The lines of captured output that start with prefix.
inline std::vector<std::string> LinesStartingWith(const std::string& output, const std::string& prefix) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    const std::string line = output.substr(start, end - start);
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}
