#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <optional>
#include <random>

#include "support/file_size_limit.h"
#include "support/mesh_shapes.h"
#include "workspace/edit_commands.h"
#include "workspace/mesh_history_steps.h"
#include "workspace/render_buffer.h"
#include "workspace/workspace_fixture.h"

// Vertices compare exactly: snapshots keep every bit.
static bool operator==(const Point3f& a, const Point3f& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

namespace {

namespace fs = std::filesystem;
using test_support::MeshData;

constexpr int kStepBack = 2;
constexpr int kDelete = 10;
constexpr int kFillHoles = 13;

// A coloured 6 x 6 grid of 2 mm squares.
MeshData SmallGrid() {
  MeshData m = test_support::Grid(6, 6);
  for (size_t i = 0; i < m.vertices.size(); ++i) {
    m.vertices[i] = {m.vertices[i].x * 2.0f, m.vertices[i].y * 2.0f, 0.25f * static_cast<float>(i % 5)};
    m.colors.push_back({static_cast<uint8_t>(i), 40, 90});
  }
  return m;
}

std::vector<Point3f> Vertices(TriangleMesh* mesh) { return test_support::Contents(mesh).vertices; }

int Triangles(TriangleMesh* mesh) {
  int count = 0;
  GetTriangleBuffer(mesh, &count);
  return count;
}

class EditHistory : public WorkspaceTest {
 protected:
  void SetUp() override {
    WorkspaceTest::SetUp();
    LoadSlot0(SmallGrid());
    BuildRenderBuffer(pObj[0], &renderBuffers[0]);
  }
  void TearDown() override {
    FreeRenderBuffer(&renderBuffers[0]);
    WorkspaceTest::TearDown();
  }

  // Selects the triangles of slot 0 whose numbers are in picks.
  void Select(const std::vector<int>& picks) {
    for (int t : picks) renderBuffers[0].selected[t] = 1;
  }

  // One delete command over the triangles picks of slot 0.
  void Delete(const std::vector<int>& picks) {
    Select(picks);
    ExecuteEditCommand(kDelete);
  }

  // Slot 0 shows a mesh and its render buffer holds that mesh.
  void ExpectSlot0Consistent() {
    ASSERT_NE(pObj[0], nullptr);
    EXPECT_EQ(renderBuffers[0].triangleCount, Triangles(pObj[0]));
  }
};

// The history as the user sees it, kept by the test: the snapshot files it
// expects, last.tgl, the counters and the mesh slot 0 must show.
struct HistoryModel {
  std::map<int, std::vector<Point3f>> snapshots;
  std::optional<std::vector<Point3f>> last;
  std::vector<Point3f> shown;
  int index = 0;
  int count = 0;
  bool canUndo = false;

  void Edit(const std::vector<Point3f>& result) {
    snapshots[index] = shown;
    ++index;
    count = index;  // a new edit ends the redo branch
    canUndo = canUndo || index > 1;
    shown = result;
  }
  void StepBack() {
    if (count == index) last = shown;
    index = std::max(index - 1, 0);
    shown = snapshots.at(index);
  }
  bool CanRedo() const { return index < count; }
  void Redo() {
    ++index;
    shown = index > count - 1 ? *last : snapshots.at(index);
  }
};

// Random edits, steps back and redos: after each, slot 0 shows the model's
// mesh, the counters agree and every snapshot file holds its state.
TEST_F(EditHistory, RandomSequencesFollowTheModel) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    ClearMeshHistoryFiles();
    LoadSlot0(SmallGrid());
    FreeRenderBuffer(&renderBuffers[0]);
    BuildRenderBuffer(pObj[0], &renderBuffers[0]);
    HistoryModel model;
    model.shown = Vertices(pObj[0]);
    std::mt19937 random(seed);
    CapturedStdout out;
    for (int step = 0; step < 25; ++step) {
      const int action = static_cast<int>(random() % 4);
      if (action <= 1) {
        const int before = Triangles(pObj[0]);
        std::vector<int> picks;
        for (int k = 0; k < 3 && before > 6; ++k) picks.push_back(static_cast<int>(random() % before));
        Select(picks);
        ExecuteEditCommand(action == 0 ? kDelete : kFillHoles);
        model.Edit(Vertices(pObj[0]));
        if (action == 0) {
          std::sort(picks.begin(), picks.end());
          picks.erase(std::unique(picks.begin(), picks.end()), picks.end());
          EXPECT_EQ(Triangles(pObj[0]), before - static_cast<int>(picks.size()));
        }
      } else if (action == 2 && model.index > 0) {
        ExecuteEditCommand(kStepBack);
        model.StepBack();
      } else if (model.CanRedo()) {
        RedoEditStep();
        model.Redo();
      } else {
        RedoEditStep();  // nothing to redo: nothing changes
      }
      ASSERT_NO_FATAL_FAILURE(ExpectSlot0Consistent());
      ASSERT_EQ(Vertices(pObj[0]), model.shown) << "step " << step;
      ASSERT_EQ(historyIndex, model.index) << "step " << step;
      ASSERT_EQ(historyCount, model.count) << "step " << step;
      ASSERT_EQ(canUndo, model.canUndo) << "step " << step;
      for (const auto& [n, vertices] : model.snapshots) {
        TriangleMesh* snapshot = ImportFile(SnapshotPath(n).c_str(), nullptr);
        ASSERT_NE(snapshot, nullptr) << SnapshotPath(n);
        EXPECT_EQ(Vertices(snapshot), vertices) << SnapshotPath(n);
        ReleaseTriMeshModel(snapshot);
      }
    }
    const std::string output = out.Take();
    EXPECT_TRUE(LinesStartingWith(output, "Load mesh history").empty()) << output;
  }
}

// The worked example: three edits, two steps back, two redos; last.tgl is
// written once, by the first step back.
TEST_F(EditHistory, StepsBackAndRedoesThroughTheSnapshotsAndLastTgl) {
  std::vector<std::vector<Point3f>> states = {Vertices(pObj[0])};
  CapturedStdout out;
  for (int edit = 0; edit < 3; ++edit) {
    Delete({edit * 7, edit * 7 + 1});
    states.push_back(Vertices(pObj[0]));
  }
  EXPECT_EQ(historyIndex, 3);
  EXPECT_EQ(historyCount, 3);
  EXPECT_FALSE(fs::exists(LastSnapshotPath()));
  ExecuteEditCommand(kStepBack);
  EXPECT_EQ(Vertices(pObj[0]), states[2]);
  const auto lastWritten = fs::last_write_time(LastSnapshotPath());
  ExecuteEditCommand(kStepBack);
  EXPECT_EQ(Vertices(pObj[0]), states[1]);
  EXPECT_EQ(fs::last_write_time(LastSnapshotPath()), lastWritten);
  RedoEditStep();
  EXPECT_EQ(Vertices(pObj[0]), states[2]);
  RedoEditStep();
  EXPECT_EQ(Vertices(pObj[0]), states[3]);
  RedoEditStep();
  EXPECT_EQ(historyIndex, 3);
  const std::string output = out.Take();
  EXPECT_EQ(LinesStartingWith(output, "["),
            (std::vector<std::string>{"[prev_edit_step] index:2", "[prev_edit_step] index:1",
                                      "[next_edit_step] index:2", "[next_edit_step] index: last"}));
  EXPECT_EQ(LinesStartingWith(output, "History file : ").size(), 3u);
}

// After one edit the previous-step button stays disabled; after two it is on.
TEST_F(EditHistory, CanUndoNeedsTwoEdits) {
  CapturedStdout out;
  ExecuteEditCommand(kDelete);
  EXPECT_FALSE(canUndo);
  ExecuteEditCommand(kDelete);
  EXPECT_TRUE(canUndo);
  out.Take();
}

// A new edit after steps back drops the redo branch: a redo then has
// nothing to do, and stepping back returns to the new edit's result.
TEST_F(EditHistory, NewEditAfterStepsBackDropsTheRedoBranch) {
  CapturedStdout out;
  for (int edit = 0; edit < 3; ++edit) {
    Delete({edit});
  }
  ExecuteEditCommand(kStepBack);
  ExecuteEditCommand(kStepBack);
  Delete({10, 11, 12});
  const std::vector<Point3f> newest = Vertices(pObj[0]);
  EXPECT_EQ(historyIndex, 2);
  EXPECT_EQ(historyCount, 2);
  RedoEditStep();
  EXPECT_EQ(Vertices(pObj[0]), newest);
  ExecuteEditCommand(kStepBack);
  RedoEditStep();
  EXPECT_EQ(Vertices(pObj[0]), newest);
  out.Take();
}

// A snapshot that cannot be read on a step back keeps slot 0's mesh and its
// render buffer, and clears the history.
TEST_F(EditHistory, CorruptSnapshotOnStepBackKeepsTheMeshAndClearsTheHistory) {
  CapturedStdout out;
  Delete({1});
  Delete({2});
  const std::vector<Point3f> shown = Vertices(pObj[0]);
  test_support::WriteFile(SnapshotPath(1), "not a snapshot");
  ExecuteEditCommand(kStepBack);
  const std::string output = out.Take();
  ASSERT_NO_FATAL_FAILURE(ExpectSlot0Consistent());
  EXPECT_EQ(Vertices(pObj[0]), shown);
  EXPECT_EQ(historyIndex, 0);
  EXPECT_EQ(historyCount, 0);
  EXPECT_FALSE(canUndo);
  EXPECT_EQ(LinesStartingWith(output, "Load mesh history data failed! Clear tmp directory!").size(), 1u);
  EXPECT_EQ(
      LinesStartingWith(output, "[dialog]"),
      std::vector<std::string>{"[dialog] MessageBox | Edit history | The edit history could not be read "
                               "(the file is not a history snapshot). The history was cleared; the mesh "
                               "stays as it is. | MB_OK|MB_ICONWARNING | IDOK"});
  EXPECT_TRUE(fs::is_empty(HistoryFolder()));
}

// A redo whose snapshot cannot be read changes neither the mesh, nor the
// index, nor the saved flag; it says so in one line.
TEST_F(EditHistory, CorruptSnapshotOnRedoChangesNothing) {
  CapturedStdout out;
  Delete({1});
  Delete({2});
  ExecuteEditCommand(kStepBack);
  ExecuteEditCommand(kStepBack);
  const std::vector<Point3f> shown = Vertices(pObj[0]);
  isMeshSaved = true;
  fs::remove(SnapshotPath(1));
  RedoEditStep();
  const std::string output = out.Take();
  ASSERT_NO_FATAL_FAILURE(ExpectSlot0Consistent());
  EXPECT_EQ(Vertices(pObj[0]), shown);
  EXPECT_EQ(historyIndex, 0);
  EXPECT_EQ(historyCount, 2);
  EXPECT_TRUE(isMeshSaved);
  EXPECT_EQ(LinesStartingWith(output, "Load mesh history data failed! The mesh stays as it is.").size(), 1u);
  EXPECT_EQ(
      LinesStartingWith(output, "[dialog]"),
      std::vector<std::string>{"[dialog] MessageBox | Edit history | The edit history could not be read "
                               "(No such file or directory). The mesh stays as it is. | "
                               "MB_OK|MB_ICONWARNING | IDOK"});
}

// With no history folder to write into, edits still work and say once that
// they cannot be undone; the step back, which could not keep the newest
// edit, does not happen and says why.
TEST_F(EditHistory, UnwritableHistoryFolderNeverLosesTheMesh) {
  fs::remove_all(HistoryFolder());
  test_support::WriteFile(HistoryFolder(), "a file where the folder should be");
  CapturedStdout out;
  Delete({1});
  Delete({2});
  const std::vector<Point3f> shown = Vertices(pObj[0]);
  ExecuteEditCommand(kStepBack);
  const std::string output = out.Take();
  ASSERT_NO_FATAL_FAILURE(ExpectSlot0Consistent());
  EXPECT_EQ(Vertices(pObj[0]), shown);
  EXPECT_EQ(LinesStartingWith(output, "Record mesh history failed!").size(), 3u);  // two edits, last.tgl
  EXPECT_EQ(
      LinesStartingWith(output, "[dialog]"),
      (std::vector<std::string>{
          "[dialog] MessageBox | Edit history | The edit history could not be written (Not a directory). "
          "The edits made so far cannot be undone. | MB_OK|MB_ICONWARNING | IDOK",
          "[dialog] MessageBox | Edit history | Undo is not available: the edit history could not be "
          "written (Not a directory). The mesh stays as it is. | MB_OK|MB_ICONWARNING | IDOK"}));
  EXPECT_EQ(historyIndex, 2);
  EXPECT_EQ(historyCount, 2);
  fs::remove(HistoryFolder());
}

// A step back from the newest state first keeps that state as last.tgl.
// When last.tgl cannot be written (a full disk, a folder in its place) the
// step back does not happen: the mesh, the counters and the display stay,
// a box gives the reason, and once the history can be written again the
// step back and the redo find the newest edit.
TEST_F(EditHistory, StepBackWithoutLastTglKeepsTheNewestEdit) {
  struct Case {
    const char* name;
    const char* reason;
    bool folderInPlace;  // else every file is limited to a few bytes
  };
  for (const Case& c : {Case{"full disk", "File too large", false},
                        Case{"a folder named last.tgl", "something other than a file has its name", true}}) {
    SCOPED_TRACE(c.name);
    ClearMeshHistoryFiles();
    LoadSlot0(SmallGrid());
    BuildRenderBuffer(pObj[0], &renderBuffers[0]);
    CapturedStdout quiet;
    Delete({1, 2, 3});
    const std::vector<Point3f> deleted = Vertices(pObj[0]);
    ExecuteEditCommand(kFillHoles);
    const std::vector<Point3f> filled = Vertices(pObj[0]);
    ASSERT_NE(filled, deleted);
    quiet.Take();

    std::string output;
    if (c.folderInPlace) {
      fs::create_directory(LastSnapshotPath());
      CapturedStdout out;
      ExecuteEditCommand(kStepBack);
      output = out.Take();
      fs::remove(LastSnapshotPath());
    } else {
      CapturedStdout out;  // the capture starts empty, so the limit leaves it room
      {
        const FileSizeLimit limit(400);
        ExecuteEditCommand(kStepBack);
      }
      output = out.Take();
    }
    ASSERT_NO_FATAL_FAILURE(ExpectSlot0Consistent());
    EXPECT_EQ(Vertices(pObj[0]), filled);
    EXPECT_EQ(historyIndex, 2);
    EXPECT_EQ(historyCount, 2);
    EXPECT_EQ(
        LinesStartingWith(output, "[dialog]"),
        std::vector<std::string>{std::string("[dialog] MessageBox | Edit history | Undo is not available: "
                                             "the edit history could not be written (") +
                                 c.reason + "). The mesh stays as it is. | MB_OK|MB_ICONWARNING | IDOK"});
    EXPECT_TRUE(LinesStartingWith(output, "[prev_edit_step]").empty()) << output;

    CapturedStdout again;
    ExecuteEditCommand(kStepBack);
    EXPECT_EQ(Vertices(pObj[0]), deleted);
    RedoEditStep();
    EXPECT_EQ(Vertices(pObj[0]), filled);
    EXPECT_TRUE(LinesStartingWith(again.Take(), "[dialog]").empty());
  }
}

// A snapshot that cannot be written leaves no older file under its name: the
// step back then finds no snapshot (and says so) instead of bringing back a
// mesh that never was this one's.
TEST_F(EditHistory, FailedSnapshotLeavesNoOlderFileInItsPlace) {
  LoadSlot0(test_support::Grid(20, 20));
  BuildRenderBuffer(pObj[0], &renderBuffers[0]);
  const std::string measure = (Work() / "measure.tgl").string();
  ASSERT_TRUE(ExportFile(measure.c_str(), pObj[0], kExportTgl));
  const fs::path stale = SnapshotPath(0);
  TriangleMesh* other = test_support::MakeMesh(test_support::Icosphere(2)).release();
  ASSERT_TRUE(ExportFile(stale.c_str(), other, kExportTgl));
  ReleaseTriMeshModel(other);
  std::vector<int> most(Triangles(pObj[0]) - 4);
  std::iota(most.begin(), most.end(), 0);
  CapturedStdout out;
  {
    // Room for the four triangles left, not for the grid before the delete.
    const FileSizeLimit limit(fs::file_size(measure) - 1);
    Delete(most);
    ExecuteEditCommand(kStepBack);
  }
  const std::string output = out.Take();
  ASSERT_NO_FATAL_FAILURE(ExpectSlot0Consistent());
  EXPECT_EQ(Triangles(pObj[0]), 4);
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_EQ(LinesStartingWith(output, "Load mesh history data failed! Clear tmp directory!").size(), 1u);
  EXPECT_EQ(LinesStartingWith(output, "[dialog]").size(), 2u) << output;  // not written, not read
}

// Deleting every triangle leaves an empty mesh, which no snapshot holds: the
// step back still brings the mesh before the delete (nothing is lost).
TEST_F(EditHistory, StepBackFromAnEmptyMeshStillHappens) {
  const std::vector<Point3f> whole = Vertices(pObj[0]);
  std::vector<int> all(Triangles(pObj[0]));
  std::iota(all.begin(), all.end(), 0);
  CapturedStdout out;
  Delete(all);
  ExecuteEditCommand(kStepBack);
  const std::string output = out.Take();
  ASSERT_NO_FATAL_FAILURE(ExpectSlot0Consistent());
  EXPECT_EQ(Vertices(pObj[0]), whole);
  EXPECT_EQ(historyIndex, 0);
  EXPECT_TRUE(LinesStartingWith(output, "[dialog]").empty()) << output;
}

// Commands that work on slot 0 do nothing without a mesh; tools only set
// the cells; a -1 during a brush-like tool changes nothing.
TEST_F(EditHistory, CommandsSetTheToolCellsAndNeedAMesh) {
  ExecuteEditCommand(16);
  EXPECT_EQ(editMode, 16);
  EXPECT_EQ(activeTool, 16);
  Select({0, 5});
  ExecuteEditCommand(5);
  EXPECT_EQ(activeTool, 5);
  EXPECT_EQ(
      std::count(renderBuffers[0].selected, renderBuffers[0].selected + renderBuffers[0].triangleCount, 0),
      renderBuffers[0].triangleCount);
  ExecuteEditCommand(-1);
  EXPECT_EQ(editMode, 5);
  EXPECT_EQ(activeTool, 5);
  ExecuteEditCommand(7);
  EXPECT_EQ(editMode, 7);
  EXPECT_EQ(activeTool, -1);
  MeshNum = 0;
  CapturedStdout out;
  ExecuteEditCommand(kDelete);
  ExecuteEditCommand(kFillHoles);
  ExecuteEditCommand(kStepBack);
  out.Take();
  EXPECT_EQ(historyIndex, 0);
  MeshNum = 1;
}

// Fill holes that adds nothing says so in the box of resource strings.
TEST_F(EditHistory, FillHolesWithNoHoleShowsTheNotice) {
  LoadSlot0(test_support::Icosphere(1));
  FreeRenderBuffer(&renderBuffers[0]);
  BuildRenderBuffer(pObj[0], &renderBuffers[0]);
  CapturedStdout out;
  ExecuteEditCommand(kFillHoles);
  const std::string output = out.Take();
  EXPECT_EQ(
      LinesStartingWith(output, "[dialog] MessageBox | Notice | Fill hole size too small  | MB_OK"),
      std::vector<std::string>(1, "[dialog] MessageBox | Notice | Fill hole size too small  | MB_OK | IDOK"));
  EXPECT_EQ(historyIndex, 1);
  ASSERT_NO_FATAL_FAILURE(ExpectSlot0Consistent());
}

}  // namespace
