#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <optional>
#include <random>
#include <set>

#include "support/allocation_failure.h"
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

  // Slot 0 shows a mesh and its render buffer holds that mesh where it is.
  void ExpectSlot0Consistent() {
    ASSERT_NE(pObj[0], nullptr);
    const RenderBuffer& buffer = renderBuffers[0];
    ASSERT_EQ(buffer.triangleCount, Triangles(pObj[0]));
    const std::vector<Point3f> vertices = Vertices(pObj[0]);
    for (int corner = 0; corner < 3 * buffer.triangleCount; ++corner) {
      const float* p = buffer.positions + 3 * corner;
      ASSERT_EQ((Point3f{p[0], p[1], p[2]}), vertices.at(buffer.indices[corner])) << "corner " << corner;
    }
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
        // A fill that finds no hole left changes nothing and is no step.
        if (action == 0 || Triangles(pObj[0]) != before) model.Edit(Vertices(pObj[0]));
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
        // Snapshots of a redo branch a later edit ended are no longer part
        // of the history (a fill that changed nothing removes the one it
        // wrote over such a snapshot).
        if (n >= model.count) continue;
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

// A snapshot that cannot be read on a step back keeps slot 0's mesh, its
// render buffer and the whole history, and gives the reader's reason.
TEST_F(EditHistory, CorruptSnapshotOnStepBackKeepsTheMeshAndTheHistory) {
  CapturedStdout out;
  Delete({1});
  Delete({2});
  const std::vector<Point3f> shown = Vertices(pObj[0]);
  test_support::WriteFile(SnapshotPath(1), "not a snapshot");
  ExecuteEditCommand(kStepBack);
  const std::string output = out.Take();
  ASSERT_NO_FATAL_FAILURE(ExpectSlot0Consistent());
  EXPECT_EQ(Vertices(pObj[0]), shown);
  EXPECT_EQ(historyIndex, 2);
  EXPECT_EQ(historyCount, 2);
  EXPECT_TRUE(canUndo);
  EXPECT_EQ(LinesStartingWith(output, "Load mesh history data failed! The mesh stays as it is.").size(), 1u);
  EXPECT_EQ(
      LinesStartingWith(output, "[dialog]"),
      std::vector<std::string>{"[dialog] MessageBox | Edit history | The edit history could not be read "
                               "(tgl: the file is short or invalid). The mesh stays as it is. | "
                               "MB_OK|MB_ICONWARNING | IDOK"});
  for (const std::string& kept : {SnapshotPath(0), SnapshotPath(1), LastSnapshotPath()}) {
    EXPECT_TRUE(fs::is_regular_file(kept)) << kept;
  }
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
                               "(cannot open " +
                               SnapshotPath(1) +
                               ": No such file or directory). The mesh stays as it is. | "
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
          "[dialog] MessageBox | Edit history | The edit history could not be written (cannot replace " +
              SnapshotPath(0) +
              ": Not a directory). The edits made so far cannot be undone. | MB_OK|MB_ICONWARNING | IDOK",
          "[dialog] MessageBox | Edit history | Undo is not available: the edit history could not be "
          "written (cannot replace " +
              LastSnapshotPath() +
              ": Not a directory). The mesh stays as it is. | MB_OK|MB_ICONWARNING | IDOK"}));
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
    std::string reason;  // the library's
    bool folderInPlace;  // else every file is limited to a few bytes
  };
  const std::string last = LastSnapshotPath();
  for (const Case& c :
       {Case{"full disk", "cannot write " + last + ": File too large", false},
        Case{"a folder named last.tgl", "cannot replace " + last + ": it is not a regular file", true}}) {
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

// A sphere of radius 20 mm with two holes, which fill holes closes.
MeshData SphereWithHoles() {
  MeshData m = test_support::Icosphere(2);
  for (Point3f& p : m.vertices) p = {p.x * 20.0f, p.y * 20.0f, p.z * 20.0f};
  test_support::PunchHole(&m, m.vertices[0], 6.0);
  test_support::PunchHole(&m, m.vertices[3], 6.0);
  return m;
}

// What the user does, or what befalls the history folder, in one step.
enum class Act {
  kDelete,            // delete three triangles
  kFill,              // fill holes
  kDeleteOnFullDisk,  // delete while no snapshot fits on the disk
  kStepBack,
  kStepBackOnFullDisk,  // step back while last.tgl does not fit on the disk
  kRedo,
  kRemoveSnapshot,  // the snapshot `file` goes (-1: last.tgl)
  kSpoilSnapshot,   // the snapshot `file` holds bytes that are no snapshot
};

// One step and what it must leave: slot 0 shows the mesh after edit number
// `shows` (0: the mesh as opened; an edit step makes that state), the
// history's index, and the boxes the step raised.
struct HistoryStep {
  Act act;
  int shows;
  int index;
  int boxes;
  int file = 0;
};

struct HistorySequence {
  const char* name;
  std::vector<HistoryStep> steps;
};

// A snapshot that was never written, or that cannot be read, never costs the
// mesh on screen nor the edits a redo can reach: a step back that cannot be
// served leaves the mesh and the index as they were and says why, and redo
// goes on from there.
TEST_F(EditHistory, StepsTheHistoryCannotServeKeepTheMeshAndTheRedo) {
  constexpr int kLast = -1;
  const std::vector<HistorySequence> sequences = {
      {"a full disk at the first edit, freed before the fill, then two steps back and a redo",
       {{Act::kDeleteOnFullDisk, 1, 1, 1},
        {Act::kFill, 2, 2, 0},
        {Act::kStepBack, 1, 1, 0},
        {Act::kStepBack, 1, 1, 1},
        {Act::kRedo, 2, 2, 0},
        {Act::kStepBack, 1, 1, 0},
        {Act::kRedo, 2, 2, 0}}},
      {"a full disk at an edit in the middle",
       {{Act::kDelete, 1, 1, 0},
        {Act::kDeleteOnFullDisk, 2, 2, 1},
        {Act::kDelete, 3, 3, 0},
        {Act::kStepBack, 2, 2, 0},
        {Act::kStepBack, 2, 2, 1},
        {Act::kRedo, 3, 3, 0}}},
      {"an edit on a full disk after a step back",
       {{Act::kDelete, 1, 1, 0},
        {Act::kDelete, 2, 2, 0},
        {Act::kStepBack, 1, 1, 0},
        {Act::kDeleteOnFullDisk, 3, 2, 1},
        {Act::kStepBack, 3, 2, 1},
        {Act::kRedo, 3, 2, 0}}},
      {"the oldest snapshot removed after two steps back",
       {{Act::kDelete, 1, 1, 0},
        {Act::kDelete, 2, 2, 0},
        {Act::kDelete, 3, 3, 0},
        {Act::kStepBack, 2, 2, 0},
        {Act::kStepBack, 1, 1, 0},
        {Act::kRemoveSnapshot, 1, 1, 0, 0},
        {Act::kStepBack, 1, 1, 1},
        {Act::kRedo, 2, 2, 0},
        {Act::kRedo, 3, 3, 0},
        {Act::kRedo, 3, 3, 0}}},
      {"a spoiled snapshot at the first step back from the newest edit",
       {{Act::kDelete, 1, 1, 0},
        {Act::kDelete, 2, 2, 0},
        {Act::kSpoilSnapshot, 2, 2, 0, 1},
        {Act::kStepBack, 2, 2, 1},
        {Act::kRedo, 2, 2, 0},
        {Act::kFill, 3, 3, 0},
        {Act::kStepBack, 2, 2, 0},
        {Act::kStepBack, 2, 2, 1},
        {Act::kRedo, 3, 3, 0}}},
      {"a full disk at the step back from the newest edit",
       {{Act::kDelete, 1, 1, 0},
        {Act::kDelete, 2, 2, 0},
        {Act::kStepBackOnFullDisk, 2, 2, 1},
        {Act::kStepBack, 1, 1, 0},
        {Act::kRedo, 2, 2, 0}}},
      {"last.tgl removed after a step back",
       {{Act::kDelete, 1, 1, 0},
        {Act::kDelete, 2, 2, 0},
        {Act::kStepBack, 1, 1, 0},
        {Act::kRemoveSnapshot, 1, 1, 0, kLast},
        {Act::kRedo, 1, 1, 1},
        {Act::kStepBack, 0, 0, 0},
        {Act::kRedo, 1, 1, 0},
        {Act::kRedo, 1, 1, 1}}},
  };
  // Room for a step's log lines and boxes, not for a snapshot of the sphere.
  constexpr uint64_t kFullDiskBytes = 1500;
  // One sequence from a freshly opened mesh; a failed assertion ends only it.
  const auto run = [&](const HistorySequence& sequence) {
    ClearMeshHistoryFiles();
    LoadSlot0(SphereWithHoles());
    BuildRenderBuffer(pObj[0], &renderBuffers[0]);
    std::map<int, MeshData> states = {{0, test_support::Contents(pObj[0])}};
    for (size_t k = 0; k < sequence.steps.size(); ++k) {
      const HistoryStep& step = sequence.steps[k];
      SCOPED_TRACE(testing::Message() << "step " << k);
      const int before = Triangles(pObj[0]);
      const std::string file = step.file == kLast ? LastSnapshotPath() : SnapshotPath(step.file);
      CapturedStdout out;  // the capture starts empty, so a limit leaves it room
      switch (step.act) {
        case Act::kDelete:
          Delete({before / 5, before / 3, before / 2});
          break;
        case Act::kFill:
          ExecuteEditCommand(kFillHoles);
          break;
        case Act::kDeleteOnFullDisk: {
          const FileSizeLimit limit(kFullDiskBytes);
          Delete({before / 5, before / 3, before / 2});
          break;
        }
        case Act::kStepBack:
          ExecuteEditCommand(kStepBack);
          break;
        case Act::kStepBackOnFullDisk: {
          const FileSizeLimit limit(kFullDiskBytes);
          ExecuteEditCommand(kStepBack);
          break;
        }
        case Act::kRedo:
          RedoEditStep();
          break;
        case Act::kRemoveSnapshot:
          ASSERT_TRUE(fs::remove(file));
          break;
        case Act::kSpoilSnapshot:
          test_support::WriteFile(file, "not a snapshot");
          break;
      }
      const std::string output = out.Take();
      const bool edit =
          step.act == Act::kDelete || step.act == Act::kFill || step.act == Act::kDeleteOnFullDisk;
      if (edit) {
        ASSERT_EQ(states.count(step.shows), 0u) << "an edit makes a new state";
        ASSERT_NE(Triangles(pObj[0]), before) << "the edit changed nothing";
        states[step.shows] = test_support::Contents(pObj[0]);
      }
      ASSERT_NO_FATAL_FAILURE(ExpectSlot0Consistent());
      const MeshData& expected = states.at(step.shows);
      EXPECT_EQ(Triangles(pObj[0]), static_cast<int>(expected.triangles.size()));
      ASSERT_EQ(Vertices(pObj[0]), expected.vertices) << "slot 0 shows another state";
      EXPECT_EQ(historyIndex, step.index);
      EXPECT_EQ(LinesStartingWith(output, "[dialog]").size(), static_cast<size_t>(step.boxes)) << output;
    }
  };
  for (const HistorySequence& sequence : sequences) {
    SCOPED_TRACE(sequence.name);
    run(sequence);
  }
}

// A step back from the newest edit bakes the view's pose into the mesh for
// last.tgl; when the snapshot behind it cannot be read, the display still
// shows the mesh where the user left it.
TEST_F(EditHistory, UnreadableSnapshotAfterTheNewestEditKeepsTheMeshInPlace) {
  CapturedStdout out;
  Delete({1});
  Delete({2});
  test_support::WriteFile(SnapshotPath(1), "not a snapshot");
  const std::vector<Point3f> before = Vertices(pObj[0]);
  Trans[0][0] = 5.0f;
  ExecuteEditCommand(kStepBack);
  out.Take();
  const std::vector<Point3f> after = Vertices(pObj[0]);
  ASSERT_EQ(after.size(), before.size());
  for (size_t v = 0; v < after.size(); ++v) ASSERT_NEAR(after[v].x, before[v].x + 5.0f, 1e-4f) << v;
  EXPECT_EQ(historyIndex, 2);
  ASSERT_NO_FATAL_FAILURE(ExpectSlot0Consistent());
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
  EXPECT_EQ(LinesStartingWith(output, "Load mesh history data failed! The mesh stays as it is.").size(), 1u);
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

// The saved flag follows the mesh on screen: a step back or a redo that
// brings another mesh counts it as unsaved, also right after a save; a step
// the history cannot serve changes nothing, also from the newest state.
TEST_F(EditHistory, SavedFlagFollowsTheMeshOnScreen) {
  enum class Step {
    kEdit,
    kStepBack,
    kRedo,
    kSave,
    kSpoilBehind,  // the snapshot the next step back reads holds no snapshot
    kSpoilLast,    // last.tgl holds no snapshot
  };
  using S = Step;
  const struct {
    const char* name;
    std::vector<Step> steps;
    bool saved;
  } cases[] = {
      {"edit, edit, step back, save, step back",
       {S::kEdit, S::kEdit, S::kStepBack, S::kSave, S::kStepBack},
       false},
      {"edit, edit, step back twice, save, redo",
       {S::kEdit, S::kEdit, S::kStepBack, S::kStepBack, S::kSave, S::kRedo},
       false},
      {"edit, edit, save, step back from the newest", {S::kEdit, S::kEdit, S::kSave, S::kStepBack}, false},
      {"edit, edit, save, a step back from the newest that cannot be read",
       {S::kEdit, S::kEdit, S::kSave, S::kSpoilBehind, S::kStepBack},
       true},
      {"edit, edit, step back, save, a step back that cannot be read",
       {S::kEdit, S::kEdit, S::kStepBack, S::kSave, S::kSpoilBehind, S::kStepBack},
       true},
      {"edit, edit, step back, save, a redo that cannot be read",
       {S::kEdit, S::kEdit, S::kStepBack, S::kSave, S::kSpoilLast, S::kRedo},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearMeshHistoryFiles();
    LoadSlot0(SmallGrid());
    BuildRenderBuffer(pObj[0], &renderBuffers[0]);
    isMeshSaved = true;  // as opened
    CapturedStdout out;
    int edits = 0;
    for (Step step : c.steps) {
      switch (step) {
        case Step::kEdit:
          Delete({3 * edits++});
          break;
        case Step::kStepBack:
          ExecuteEditCommand(kStepBack);
          break;
        case Step::kRedo:
          RedoEditStep();
          break;
        case Step::kSave:
          isMeshSaved = true;  // what a save that wrote the file leaves
          break;
        case Step::kSpoilBehind:
          test_support::WriteFile(SnapshotPath(historyIndex - 1), "not a snapshot");
          break;
        case Step::kSpoilLast:
          test_support::WriteFile(LastSnapshotPath(), "not a snapshot");
          break;
      }
    }
    out.Take();
    EXPECT_EQ(isMeshSaved.load(), c.saved);
  }
}

// One triangle whose three corners coincide (its area is 0).
MeshData OneDegenerateTriangle() {
  MeshData m;
  m.vertices = {{1.0f, 2.0f, 3.0f}, {1.0f, 2.0f, 3.0f}, {1.0f, 2.0f, 3.0f}};
  m.triangles = {{0, 1, 2}};
  return m;
}

// A mesh its edits empty (every triangle deleted) is a state like any
// other: the history keeps it without a file and raises no failure, and
// steps back and redos bring each state back, the empty one too. A fill
// adds nothing to an empty mesh or to one triangle, and records no step.
TEST_F(EditHistory, AnEmptiedMeshIsAStateLikeAnyOther) {
  enum class Act { kDeleteAll, kDeleteNothing, kFill, kBrushSnapshot, kStepBack, kRedo };
  struct Step {
    Act act;
    int shows;  // the state slot 0 shows after the step (0: the mesh as opened)
    int index;
  };
  const struct {
    const char* name;
    MeshData mesh;
    std::vector<Step> steps;
  } sequences[] = {
      {"every triangle deleted, then back, forth and edited while empty",
       SmallGrid(),
       {{Act::kDeleteAll, 1, 1},
        {Act::kStepBack, 0, 0},
        {Act::kRedo, 1, 1},
        {Act::kStepBack, 0, 0},
        {Act::kRedo, 1, 1},
        {Act::kFill, 1, 1},
        {Act::kDeleteNothing, 2, 2},
        {Act::kStepBack, 1, 1},
        {Act::kStepBack, 0, 0},
        {Act::kRedo, 1, 1},
        {Act::kRedo, 2, 2}}},
      {"one triangle with three equal corners, filled, deleted and brushed",
       OneDegenerateTriangle(),
       {{Act::kFill, 0, 0},
        {Act::kDeleteNothing, 1, 1},
        {Act::kDeleteAll, 2, 2},
        {Act::kBrushSnapshot, 2, 3},
        {Act::kFill, 2, 3},
        {Act::kStepBack, 2, 2},
        {Act::kStepBack, 1, 1},
        {Act::kStepBack, 0, 0},
        {Act::kRedo, 1, 1},
        {Act::kRedo, 2, 2},
        {Act::kRedo, 2, 3}}},
  };
  for (const auto& sequence : sequences) {
    SCOPED_TRACE(sequence.name);
    ClearMeshHistoryFiles();
    LoadSlot0(sequence.mesh);
    BuildRenderBuffer(pObj[0], &renderBuffers[0]);
    std::map<int, MeshData> states = {{0, test_support::Contents(pObj[0])}};
    for (size_t k = 0; k < sequence.steps.size(); ++k) {
      const Step& step = sequence.steps[k];
      SCOPED_TRACE(testing::Message() << "step " << k);
      CapturedStdout out;
      switch (step.act) {
        case Act::kDeleteAll: {
          std::vector<int> all(Triangles(pObj[0]));
          std::iota(all.begin(), all.end(), 0);
          Delete(all);
          break;
        }
        case Act::kDeleteNothing:
          ExecuteEditCommand(kDelete);
          break;
        case Act::kFill:
          ExecuteEditCommand(kFillHoles);
          break;
        case Act::kBrushSnapshot:  // what a brush stroke records before it smooths
          RecordMeshHistory(pObj[0]);
          break;
        case Act::kStepBack:
          ExecuteEditCommand(kStepBack);
          break;
        case Act::kRedo:
          RedoEditStep();
          break;
      }
      const std::string output = out.Take();
      if (states.count(step.shows) == 0) states[step.shows] = test_support::Contents(pObj[0]);
      ASSERT_NO_FATAL_FAILURE(ExpectSlot0Consistent());
      const MeshData& expected = states.at(step.shows);
      EXPECT_EQ(Triangles(pObj[0]), static_cast<int>(expected.triangles.size()));
      ASSERT_EQ(Vertices(pObj[0]), expected.vertices) << "slot 0 shows another state";
      EXPECT_EQ(historyIndex, step.index);
      EXPECT_TRUE(LinesStartingWith(output, "[dialog] MessageBox | Edit history").empty()) << output;
      EXPECT_TRUE(LinesStartingWith(output, "Record mesh history failed!").empty()) << output;
      EXPECT_TRUE(LinesStartingWith(output, "Load mesh history data failed!").empty()) << output;
    }
    EXPECT_TRUE(std::any_of(states.begin(), states.end(), [](const auto& state) {
      return state.second.triangles.empty();
    })) << "the sequence never emptied the mesh";
  }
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

// Fill holes that memory runs short for tells the user why in a box of its
// own, and keeps the mesh and the history as they were: the snapshot taken
// before the fill is no step.
TEST_F(EditHistory, FillWithoutMemoryTellsWhyAndKeepsTheMesh) {
  MeshData punched = test_support::Icosphere(3);
  test_support::PunchHolesAtRandomVertices(&punched, 3, 0.15, 1);
  ClearMeshHistoryFiles();
  LoadSlot0(punched);
  BuildRenderBuffer(pObj[0], &renderBuffers[0]);
  isMeshSaved = true;
  const MeshData shown = test_support::Contents(pObj[0]);
  const std::set<fs::path> files = {fs::directory_iterator(HistoryFolder()), {}};
  CapturedStdout out;
  {
    // The growth of the 642-vertex arrays (and the adjacency table) needs
    // more; the snapshot, the selection and the display's reused arrays
    // less.
    FailLargeAllocations fail(8 * 1024);
    ExecuteEditCommand(kFillHoles);
  }
  const std::string output = out.Take();
  EXPECT_EQ(
      LinesStartingWith(output, "[dialog] MessageBox"),
      std::vector<std::string>(
          1,
          "[dialog] MessageBox | Fill holes | There is not enough memory to fill the holes of this mesh, "
          "so nothing was filled. The mesh is as it was before; closing other programs may free "
          "enough memory to try again. | MB_OK|MB_ICONWARNING | IDOK"))
      << output;
  EXPECT_EQ(LinesStartingWith(output, "Fill holes stopped"),
            std::vector<std::string>(1, "Fill holes stopped: out of memory"));
  ASSERT_NO_FATAL_FAILURE(ExpectSlot0Consistent());
  const MeshData after = test_support::Contents(pObj[0]);
  EXPECT_EQ(after.vertices, shown.vertices);
  EXPECT_EQ(Triangles(pObj[0]), static_cast<int>(shown.triangles.size()));
  EXPECT_EQ(historyIndex, 0);
  EXPECT_EQ(historyCount, 0);
  EXPECT_FALSE(canUndo);
  EXPECT_TRUE(isMeshSaved.load());
  EXPECT_EQ((std::set<fs::path>{fs::directory_iterator(HistoryFolder()), {}}), files);

  CapturedStdout again;
  ExecuteEditCommand(kFillHoles);
  again.Take();
  EXPECT_GT(Triangles(pObj[0]), static_cast<int>(shown.triangles.size())) << "with memory the fill fills";
}

// Fill holes that adds nothing says so in the box of resource strings,
// keeps every triangle and records no step: no snapshot, the counters and
// the saved flag as they were, and a redo branch still there.
TEST_F(EditHistory, FillThatChangesNothingRecordsNoStepAndKeepsTheMesh) {
  MeshData oneTriangle{{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{0, 1, 2}}};
  const struct {
    const char* name;
    MeshData mesh;
    bool redoBranch;  // an edit and a step back before the fill
  } cases[] = {
      {"one triangle", oneTriangle, false},
      {"one triangle of three equal corners", OneDegenerateTriangle(), false},
      {"a closed mesh", test_support::Icosphere(1), false},
      {"a closed mesh after a step back", test_support::Icosphere(1), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ClearMeshHistoryFiles();
    LoadSlot0(c.mesh);
    BuildRenderBuffer(pObj[0], &renderBuffers[0]);
    isMeshSaved = true;  // as opened
    CapturedStdout out;
    if (c.redoBranch) {
      Delete({0});
      ExecuteEditCommand(kStepBack);
      isMeshSaved = true;
    }
    const MeshData shown = test_support::Contents(pObj[0]);
    const int index = historyIndex, count = historyCount;
    const bool undo = canUndo;
    const std::set<fs::path> files = {fs::directory_iterator(HistoryFolder()), {}};
    ExecuteEditCommand(kFillHoles);
    const std::string output = out.Take();
    EXPECT_EQ(LinesStartingWith(output, "[dialog] MessageBox | Notice | Fill hole size too small  | MB_OK"),
              std::vector<std::string>(
                  1, "[dialog] MessageBox | Notice | Fill hole size too small  | MB_OK | IDOK"));
    ASSERT_NO_FATAL_FAILURE(ExpectSlot0Consistent());
    EXPECT_EQ(Triangles(pObj[0]), static_cast<int>(shown.triangles.size()));
    EXPECT_EQ(Vertices(pObj[0]), shown.vertices);
    EXPECT_EQ(historyIndex, index);
    EXPECT_EQ(historyCount, count);
    EXPECT_EQ(canUndo, undo);
    EXPECT_TRUE(isMeshSaved.load());
    EXPECT_EQ((std::set<fs::path>{fs::directory_iterator(HistoryFolder()), {}}), files);
    if (c.redoBranch) {
      CapturedStdout redo;
      RedoEditStep();
      redo.Take();
      EXPECT_EQ(historyIndex, 1);
      EXPECT_EQ(Triangles(pObj[0]), static_cast<int>(shown.triangles.size()) - 1) << "the edit comes back";
    }
  }
}

}  // namespace
