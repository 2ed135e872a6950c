#pragma once

// The comparison's commands on the program's real window with the real
// comparison: a fixture that records every box and answers questions and
// file dialogs from lists, and loads meshes of known geometry.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/window.h"
#include "shell/comparison_state.h"
#include "shell/editor_settings.h"
#include "shell/gui_resources.h"
#include "shell/input_state.h"
#include "shell/mesh_slots.h"
#include "shell/page_actions.h"
#include "shell/scan_cells.h"
#include "support/gui_harness.h"
#include "support/mesh_builder.h"
#include "support/temp_folder.h"
#include "support/workspace_state_guard.h"
#include "tarvel3d/mesh_files.h"
#include "workspace/histogram_file.h"
#include "workspace/render_buffer.h"

namespace comparison_workflow {

using test_support::MeshData;

struct Box {
  std::string caption, text;
  bool operator==(const Box& other) const { return caption == other.caption && text == other.text; }
};

// Keeps every box the application shows and answers it with the next of
// answers (none left: OK); file dialogs take the next of files (none left:
// cancelled).
class BoxRecorder : public platform::DialogService {
 public:
  BoxRecorder(std::vector<Box>* boxes, std::deque<int>* answers, std::deque<std::string>* files)
      : boxes_(boxes), answers_(answers), files_(files) {}
  int MessageBox(const std::string& text, const std::string& caption, UINT) override {
    boxes_->push_back({caption, text});
    if (answers_->empty()) return IDOK;
    const int answer = answers_->front();
    answers_->pop_front();
    return answer;
  }
  std::string OpenFile(platform::FileDialogRequest&) override { return NextFile(); }
  std::string SaveFile(platform::FileDialogRequest&) override { return NextFile(); }
  unsigned PopupMenu(const std::vector<platform::MenuItem>&) override { return 0; }

 private:
  std::string NextFile() {
    if (files_->empty()) return {};
    std::string file = files_->front();
    files_->pop_front();
    return file;
  }
  std::vector<Box>* boxes_;
  std::deque<int>* answers_;
  std::deque<std::string>* files_;
};

// The unsaved-mesh question as the home button asks it.
const Box kUnsavedQuestion{"Notice", "The model aren't saved,Do you leave?"};

inline bool HasBox(const std::vector<Box>& boxes, const std::string& text) {
  for (const Box& box : boxes) {
    if (box.text == text) return true;
  }
  return false;
}

class ComparisonWorkflow : public WorkspaceStateTest {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(gui_harness::Start()); }

  void SetUp() override {
    ASSERT_TRUE(platform::MainWindow()->MakeCurrent());
    platform::InstallDialogService(std::make_unique<BoxRecorder>(&boxes, &answers, &files));
    // The unsaved-mesh question goes through the page actions' box.
    pageActions.messageBox = [](const std::wstring& text, const std::wstring& caption, UINT flags) {
      return platform::MessageBox(text, caption, flags);
    };
    Editor.LanguageIndex = 0;
    for (int k = 0; k < kMeshSlots; ++k) pObj[k] = nullptr;
    MeshNum = 0;
  }

  void TearDown() override { Empty(); }

  // Slots 0 and 1 and the comparison emptied, phase 0.
  void Empty() {
    ReleaseSlotMesh(0);
    ReleaseSlotMesh(1);
    FreeRenderBuffer(&renderBuffers[0]);
    FreeRenderBuffer(&renderBuffers[1]);
    comparison.Reset();
    MeshNum = 0;
    comparisonPhase = 0;
    hasNewMesh = false;
  }

  // Loads both meshes into the comparison and shows them in slots 0 and 1,
  // as the loaders leave them: phase 1.
  void Load(const MeshData& reference, const MeshData& compared) {
    const std::string referenceFile = folder.Path("reference.tgl");
    const std::string comparedFile = folder.Path("compared.tgl");
    ASSERT_TRUE(ExportFile(referenceFile.c_str(), test_support::MakeMesh(reference).get(), kExportTgl));
    ASSERT_TRUE(ExportFile(comparedFile.c_str(), test_support::MakeMesh(compared).get(), kExportTgl));
    ASSERT_TRUE(comparison.loadRefMesh(referenceFile.c_str()));
    ASSERT_TRUE(comparison.loadCompMesh(comparedFile.c_str()));
    pObj[0] = static_cast<TriangleMesh*>(comparison.getCompMesh());
    pObj[1] = static_cast<TriangleMesh*>(comparison.getRefMesh());
    MeshNum = 2;
    for (int k : {0, 1}) {
      BuildRenderBuffer(pObj[k], &renderBuffers[k]);
      slotVisible[k] = true;
    }
    comparisonPhase = 1;
  }

  // The histogram export read back.
  HistogramFile ReadHistogram() {
    const std::string csv = folder.Path("histogram.csv");
    EXPECT_TRUE(comparison.ExportToCSV(csv.c_str()));
    return ReadHistogramFile(csv);
  }

  // Writes data as a PLY file (the loaders' format) and returns its path.
  std::string PlyFile(const std::string& name, const MeshData& data) {
    const std::string path = folder.Path(name);
    EXPECT_TRUE(ExportFile(path.c_str(), test_support::MakeMesh(data).get(), kExportPlyBinaryLittleEndian));
    return path;
  }

  std::vector<Box> boxes;
  std::deque<int> answers;
  std::deque<std::string> files;
  test_support::TempFolder folder;
  ViewStateGuard view;
};

}  // namespace comparison_workflow
