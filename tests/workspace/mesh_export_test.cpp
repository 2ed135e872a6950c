#include "workspace/mesh_export.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "shell/comparison_state.h"
#include "support/file_size_limit.h"
#include "support/mesh_shapes.h"
#include "support/without_file_override.h"
#include "workspace/glb_checks.h"
#include "workspace/mesh_checks.h"
#include "workspace/workspace_fixture.h"

namespace {

namespace fs = std::filesystem;
using test_support::MeshData;

// A coloured 4 x 3 grid, 10 mm squares, lifted off the origin.
MeshData ColourGrid() {
  MeshData m = test_support::Grid(4, 3);
  for (size_t i = 0; i < m.vertices.size(); ++i) {
    Point3f& p = m.vertices[i];
    p = {p.x * 10.0f + 5.5f, p.y * 10.0f - 20.25f, 0.5f * p.x + 3.0f};
    m.colors.push_back({static_cast<uint8_t>(10 * i), static_cast<uint8_t>(200 - 5 * i), 77});
  }
  return m;
}

std::set<std::string> FilesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

struct SaveCase {
  const char* answer;   // typed name with " #<filter index>"
  const char* written;  // the file that must appear, "" for none
  const char* starts;   // how it begins (the writer chosen), "" for no check
};

class MeshExportTable : public WorkspaceTest, public testing::WithParamInterface<SaveCase> {};
class MeshExport : public WorkspaceTest {};

// Filter x typed name: what is written, read back by us and by assimp; the
// cases that write nothing say so in a box and leave the mesh unsaved.
TEST_P(MeshExportTable, WritesWhatTheNameAndFilterAskOrTellsWhyNot) {
  const SaveCase& c = GetParam();
  const MeshData grid = ColourGrid();
  LoadSlot0(grid);
  Answer({(SaveFolder() / c.answer).string(), "IDOK"});
  CapturedStdout out;
  ExportMesh();
  const std::string output = out.Take();
  const std::vector<std::string> boxes = LinesStartingWith(output, "[dialog] MessageBox");
  if (*c.written == '\0') {
    EXPECT_TRUE(FilesIn(SaveFolder()).empty());
    EXPECT_FALSE(isMeshSaved);
    ASSERT_EQ(boxes.size(), 1u) << output;
    EXPECT_NE(boxes[0].find("| Save File | The model was not saved: "), std::string::npos) << boxes[0];
    return;
  }
  EXPECT_TRUE(boxes.empty()) << output;
  EXPECT_TRUE(isMeshSaved);
  EXPECT_EQ(FilesIn(SaveFolder()), std::set<std::string>{c.written});
  const std::string path = (SaveFolder() / c.written).string();
  EXPECT_EQ(test_support::ReadFile(path).rfind(c.starts, 0), 0u) << c.written;
  const MeshData back = ReadBack(path);
  ASSERT_EQ(back.triangles.size(), grid.triangles.size());
  double min[3], max[3], backMin[3], backMax[3];
  Bounds(grid, min, max);
  Bounds(back, backMin, backMax);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(backMin[k], min[k], 1e-4);
    EXPECT_NEAR(backMax[k], max[k], 1e-4);
  }
  ASSERT_TRUE(test_support::AssimpInstalled());
  const AssimpSummary theirs = AssimpInfo(path);
  ASSERT_TRUE(theirs.read) << path;
  EXPECT_EQ(theirs.faces, static_cast<int>(grid.triangles.size()));
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(theirs.min[k], min[k], 1e-3);
    EXPECT_NEAR(theirs.max[k], max[k], 1e-3);
  }
}

INSTANTIATE_TEST_SUITE_P(
    MeshExport, MeshExportTable,
    testing::Values(SaveCase{"model.ply #1", "model.ply", "ply\nformat ascii 1.0\n"},
                    SaveCase{"model.PLY #4", "model.ply", "ply\nformat binary_little_endian 1.0\n"},
                    SaveCase{"model.ply #2", "", ""},  // the OBJ filter writes no PLY
                    SaveCase{"model.ply #5", "", ""},
                    SaveCase{"model.obj #1", "model.obj", ""},  // OBJ whatever the filter
                    SaveCase{"model.OBJ #6", "model.obj", ""}, SaveCase{"model.stl #3", "model.stl", "solid"},
                    SaveCase{"model.STL #5", "model.stl", ""}, SaveCase{"model.stl #1", "", ""},
                    SaveCase{"part.old.ply #1", "part.old.ply", "ply\nformat ascii 1.0\n"},
                    SaveCase{"scan.v2.stl #5", "scan.v2.stl", ""},
                    SaveCase{"part.old #1", "", ""},   // "old" is no type the program writes
                    SaveCase{"model.GLB #6", "", ""},  // "glb" only in lower case
                    SaveCase{"model.Ply #1", "", ""},
                    SaveCase{"model #1", "model.ply", "ply\nformat ascii 1.0\n"},  // the filter's extension
                    SaveCase{"model #5", "model.stl", ""}, SaveCase{"model #2", "model.obj", ""}));

// A writer that fails (the folder is gone) is no save.
TEST_F(MeshExport, FailedWriteShowsTheBoxAndLeavesTheMeshUnsaved) {
  LoadSlot0(ColourGrid());
  Answer({(Work() / "no-such-folder" / "model.ply #1").string(), "IDOK"});
  CapturedStdout out;
  ExportMesh();
  const std::string output = out.Take();
  EXPECT_FALSE(isMeshSaved);
  EXPECT_EQ(LinesStartingWith(output, "[dialog] MessageBox").size(), 1u) << output;
}

// A mesh whose triangles were all deleted is refused in every format before
// any name is asked: no file is written and a file already there keeps its
// bytes (an STL of 0 facets or a PLY of points alone cannot be opened again).
TEST_F(MeshExport, RefusesAMeshWithoutTriangles) {
  fs::copy_file(ConverterScript(), Work() / "main.py");
  MeshData points = ColourGrid();
  points.triangles.clear();
  const struct {
    const char* name;
    MeshData mesh;
  } meshes[] = {{"points alone", points}, {"nothing at all", MeshData{}}};
  const char* const answers[] = {"old.ply #1", "old.ply #4", "old.obj #2",
                                 "old.stl #3", "old.stl #5", "old.glb #6"};
  for (const auto& m : meshes) {
    for (const char* answer : answers) {
      SCOPED_TRACE(std::string(m.name) + ", " + answer);
      const std::string name(answer, std::string(answer).find(' '));
      const fs::path old = SaveFolder() / name;
      test_support::WriteFile(old, "the user's earlier file");
      LoadSlot0(m.mesh);
      isMeshSaved = false;
      Answer({(SaveFolder() / answer).string(), "IDOK"});
      CapturedStdout out;
      ExportMesh();
      const std::string output = out.Take();
      EXPECT_EQ(
          LinesStartingWith(output, "[dialog]"),
          std::vector<std::string>(1,
                                   "[dialog] MessageBox | Save File | The model was not saved: the mesh "
                                   "has no triangles, so there is nothing to save. | MB_OK|MB_ICONWARNING | "
                                   "IDOK"))
          << output;
      EXPECT_FALSE(isMeshSaved);
      EXPECT_EQ(test_support::ReadFile(old.string()), "the user's earlier file");
      EXPECT_EQ(FilesIn(SaveFolder()).size(), 1u);
      EXPECT_EQ(FilesIn(Work()).count("test.ply"), 0u);
      fs::remove(old);
    }
  }
}

// A save that the system refuses keeps the box's text and says below it
// why: the file size limit stands in for a full disk (the same short write,
// then an error).
TEST_F(MeshExport, FailedWriteNamesTheSystemsReason) {
  LoadSlot0(test_support::Icosphere(4));
  const fs::path locked = SaveFolder() / "locked";
  fs::create_directories(locked);
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  const struct {
    const char* name;
    fs::path file;
    bool limitSize;
    std::string reason;
  } cases[] = {
      {"full disk", SaveFolder() / "model.ply", true, "cannot write @: File too large"},
      {"read-only folder", locked / "model.ply", false, "cannot create a file beside @: Permission denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    isMeshSaved = false;
    Answer({c.file.string() + " #1", "IDOK"});
    std::string output;
    {
      test_support::WithoutFileOverride withoutOverride;
      std::unique_ptr<FileSizeLimit> limit(c.limitSize ? new FileSizeLimit(4096) : nullptr);
      CapturedStdout out;
      ExportMesh();
      output = out.Take();
    }
    std::string reason = c.reason;
    reason.replace(reason.find('@'), 1, c.file.string());
    EXPECT_EQ(LinesStartingWith(output, "[dialog] MessageBox"),
              std::vector<std::string>(
                  1, "[dialog] MessageBox | Save File | The model was not saved: " + c.file.string() +
                         " could not be written.\\n" + reason + " | MB_OK|MB_ICONWARNING | IDOK"))
        << output;
    EXPECT_FALSE(isMeshSaved);
    EXPECT_FALSE(fs::exists(c.file));
  }
  fs::permissions(locked, fs::perms::owner_all);
}

// The pose is baked before the dialog, also when it is cancelled, and only
// once: a second save finds the neutral pose.
TEST_F(MeshExport, BakesThePoseOnceEvenWhenCancelled) {
  MeshData grid = ColourGrid();
  LoadSlot0(grid);
  Trans[0][0] = 100.0f;
  Scale[0][2] = 2.0f;
  Answer({"cancel", (SaveFolder() / "first.ply #1").string(), (SaveFolder() / "second.ply #1").string()});
  CapturedStdout out;
  ExportMesh();
  EXPECT_FALSE(isMeshSaved);
  EXPECT_EQ(Trans[0][0], 0.0f);
  EXPECT_EQ(Scale[0][2], 1.0f);
  ExportMesh();
  ExportMesh();
  out.Take();
  const MeshData first = ReadBack((SaveFolder() / "first.ply").string());
  const MeshData second = ReadBack((SaveFolder() / "second.ply").string());
  ASSERT_EQ(first.vertices.size(), grid.vertices.size());
  ASSERT_EQ(second.vertices.size(), grid.vertices.size());
  for (size_t i = 0; i < grid.vertices.size(); ++i) {
    const Point3f& p = grid.vertices[i];
    const float z = (p.z - Center[0][2]) * 2.0f + Center[0][2];
    EXPECT_NEAR(first.vertices[i].x, p.x + 100.0f, 1e-3) << i;
    EXPECT_NEAR(first.vertices[i].z, z, 1e-3) << i;
    EXPECT_EQ(second.vertices[i].x, first.vertices[i].x) << i;
    EXPECT_EQ(second.vertices[i].z, first.vertices[i].z) << i;
  }
}

// A mesh's vertices as they are now.
std::vector<Point3f> VerticesOf(TriangleMesh* mesh) {
  int count = 0;
  const Point3f* vertices = GetVertexBuffer(mesh, &count);
  return std::vector<Point3f>(vertices, vertices + count);
}

// A reference loaded beside the scan (slot 1, two meshes shown) does not
// keep the scan from being saved: slot 0 is written with its own pose, as
// it is shown, and counts as saved; slot 1, its pose and the comparison's
// phase stay as they were.
TEST_F(MeshExport, SavesSlot0WithItsOwnPoseBesideAReference) {
  const MeshData grid = ColourGrid();
  LoadSlot0(grid);
  pObj[1] = test_support::MakeMesh(test_support::Icosphere(2)).release();
  MeshNum = 2;
  struct PhaseBack {
    ~PhaseBack() { comparisonPhase = 0; }
  } phaseBack;
  comparisonPhase = 1;
  Trans[0][0] = 100.0f;
  Scale[0][2] = 2.0f;
  Trans[1][1] = -40.0f;
  Scale[1][0] = 3.0f;
  TriangleMesh* const reference = pObj[1];
  const std::vector<Point3f> referenceVertices = VerticesOf(reference);
  Answer({(SaveFolder() / "scan.ply #1").string(), "IDOK"});
  CapturedStdout out;
  ExportMesh();
  const std::string output = out.Take();
  EXPECT_EQ(LinesStartingWith(output, "[dialog] SaveFile").size(), 1u) << output;
  EXPECT_TRUE(LinesStartingWith(output, "[dialog] MessageBox").empty()) << output;
  EXPECT_TRUE(isMeshSaved);
  const MeshData saved = ReadBack((SaveFolder() / "scan.ply").string());
  ASSERT_EQ(saved.vertices.size(), grid.vertices.size());
  for (size_t i = 0; i < grid.vertices.size(); ++i) {
    const Point3f& p = grid.vertices[i];
    EXPECT_NEAR(saved.vertices[i].x, p.x + 100.0f, 1e-3) << i;
    EXPECT_NEAR(saved.vertices[i].y, p.y, 1e-3) << i;
    EXPECT_NEAR(saved.vertices[i].z, (p.z - Center[0][2]) * 2.0f + Center[0][2], 1e-3) << i;
  }
  EXPECT_EQ(pObj[1], reference);
  const std::vector<Point3f> referenceAfter = VerticesOf(reference);
  ASSERT_EQ(referenceAfter.size(), referenceVertices.size());
  for (size_t i = 0; i < referenceVertices.size(); ++i) {
    EXPECT_EQ(referenceAfter[i].x, referenceVertices[i].x) << i;
    EXPECT_EQ(referenceAfter[i].y, referenceVertices[i].y) << i;
    EXPECT_EQ(referenceAfter[i].z, referenceVertices[i].z) << i;
  }
  EXPECT_EQ(Trans[1][1], -40.0f);
  EXPECT_EQ(Scale[1][0], 3.0f);
  EXPECT_EQ(MeshNum, 2);
  EXPECT_EQ(comparisonPhase, 1);
}

// Without a mesh shown, or with slot 0 empty (a reference alone), no
// dialog opens and nothing is baked.
TEST_F(MeshExport, AsksNothingWithoutAMeshInSlot0) {
  CapturedStdout out;
  ExportMesh();
  pObj[1] = test_support::MakeMesh(test_support::Icosphere(1)).release();
  MeshNum = 1;
  Trans[1][0] = 5.0f;
  ExportMesh();
  EXPECT_TRUE(LinesStartingWith(out.Take(), "[dialog]").empty());
  EXPECT_FALSE(isMeshSaved);
  EXPECT_EQ(Trans[1][0], 5.0f);
}

TEST(MeshExportName, SplitsAtTheLastDot) {
  const std::pair<const char*, SaveName> cases[] = {
      {"model.ply", {"model", "ply"}}, {"scan.v2.ply", {"scan.v2", "ply"}}, {"part.old", {"part", "old"}},
      {"model", {"model", ""}},        {"model.", {"model", ""}},           {"a.b.c.GLB", {"a.b.c", "GLB"}},
  };
  for (const auto& [name, expected] : cases) {
    const SaveName got = SplitSaveName(name);
    EXPECT_EQ(got.base, expected.base) << name;
    EXPECT_EQ(got.extension, expected.extension) << name;
  }
}

// The shared file dialog takes the Windows filter string (NUL-separated
// pairs, two NULs at the end) and gives the chosen path, empty when
// cancelled.
TEST_F(MeshExport, ChooseFileNamePassesTheFilterPairsAndReturnsThePath) {
  Answer({"/data/reference.stl #2", "cancel"});
  static const char kFilter[] = "Mesh(*.ply;*.stl)\0*.ply;*.stl\0ALL(*.*)\0*.*\0";
  CapturedStdout out;
  EXPECT_EQ(ChooseFileName(kFilter, nullptr, true), "/data/reference.stl");
  EXPECT_EQ(ChooseFileName(kFilter, nullptr, false), "");
  EXPECT_EQ(LinesStartingWith(out.Take(), "[dialog]"),
            (std::vector<std::string>{
                "[dialog] OpenFile |  | Mesh(*.ply;*.stl)=*.ply;*.stl;;ALL(*.*)=*.* | index 2 |  | "
                "/data/reference.stl",
                "[dialog] SaveFile |  | Mesh(*.ply;*.stl)=*.ply;*.stl;;ALL(*.*)=*.* | index 1 |  | cancel"}));
}

}  // namespace
