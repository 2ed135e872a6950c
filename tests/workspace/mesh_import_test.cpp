#include "workspace/mesh_import.h"

#include <gtest/gtest.h>

#include "shell/gui_resources.h"
#include "shell/mesh_slots.h"
#include "support/allocation_failure.h"
#include "support/mesh_shapes.h"
#include "workspace/edit_commands.h"
#include "workspace/mesh_checks.h"
#include "workspace/mesh_views.h"
#include "workspace/render_buffer.h"
#include "workspace/workspace_fixture.h"

namespace {

namespace fs = std::filesystem;
using test_support::MeshData;

class MeshImport : public WorkspaceTest {
 protected:
  void SetUp() override {
    WorkspaceTest::SetUp();
    savedPage_ = currentPage;
    Prepare();
  }
  void TearDown() override {
    Prepare();
    currentPage = savedPage_;
    WorkspaceTest::TearDown();
  }
  // The index page with no mesh, and a history from an earlier mesh, which
  // the import clears.
  void Prepare() {
    FreeRenderBuffer(&renderBuffers[0]);
    slotVisible[0] = false;
    ReleaseTriMeshModel(pObj[0]);
    pObj[0] = nullptr;
    MeshNum = 0;
    isMeshSaved = false;
    currentPage = 1;
    historyIndex = historyCount = 2;
    canUndo = true;
    test_support::WriteFile(HistoryFolder() / "0.tgl", "old");
    test_support::WriteFile(HistoryFolder() / "last.tgl", "old");
  }
  int savedPage_ = 0;
};

struct ImportCase {
  const char* name;
  unsigned type;  // the writer that makes the file, or ~0u for bytes
  const char* bytes;
  bool readable;
};

// PLY, OBJ and STL files come into slot 0 and open the edit page with a
// cleared history; an unreadable file shows "Open file error" and changes
// nothing but the history.
TEST_F(MeshImport, ReadsMeshFilesIntoSlot0OrSaysOpenFileError) {
  const ImportCase cases[] = {
      {"part.ply", kExportPlyAscii, "", true},
      {"part.PLY", kExportPlyBinaryLittleEndian, "", true},
      {"part.obj", kExportObj, "", true},
      {"part.stl", kExportStlAscii, "", true},
      {"part.STL", kExportStlBinary, "", true},
      {"part.v2.ply", kExportPlyAscii, "", true},
      {"part.ply", ~0u, "ply\nformat ascii 1.0\nelement vertex 99999999\nend_header\n", false},
      {"part.obj", ~0u, "", false},
      {"part.stl", ~0u, "solid nothing here", false},
      {"part.Ply", kExportPlyAscii, "", false},
      {"part.txt", kExportPlyAscii, "", false},
  };
  const MeshData sphere = test_support::Icosphere(2);
  for (const ImportCase& c : cases) {
    SCOPED_TRACE(c.name);
    Prepare();
    const fs::path file = SaveFolder() / c.name;
    if (c.type == ~0u) {
      test_support::WriteFile(file, c.bytes);
    } else {
      ASSERT_TRUE(ExportFile(file.c_str(), test_support::MakeMesh(sphere).get(), c.type));
      if (!fs::exists(file)) fs::rename(file.string() + ".ply", file);  // the PLY writer's added ending
    }
    Answer({file.string()});
    CapturedStdout out;
    ExecuteEditCommand(0);
    const std::string output = out.Take();
    EXPECT_EQ(historyIndex, 0);
    EXPECT_EQ(historyCount, 0);
    EXPECT_FALSE(canUndo);
    EXPECT_TRUE(fs::is_empty(HistoryFolder()));
    const std::vector<std::string> boxes = LinesStartingWith(output, "[dialog] MessageBox");
    if (!c.readable) {
      ASSERT_EQ(boxes.size(), 1u) << output;
      EXPECT_EQ(boxes[0].rfind("[dialog] MessageBox | error | Open file error\\n", 0), 0u) << boxes[0];
      EXPECT_EQ(pObj[0], nullptr);
      EXPECT_EQ(MeshNum, 0);
      EXPECT_EQ(currentPage, 1);
      EXPECT_FALSE(isMeshSaved);
      continue;
    }
    EXPECT_TRUE(boxes.empty()) << output;
    ASSERT_NE(pObj[0], nullptr);
    EXPECT_EQ(test_support::Contents(pObj[0]).triangles.size(), sphere.triangles.size());
    EXPECT_EQ(renderBuffers[0].triangleCount, static_cast<int>(sphere.triangles.size()));
    EXPECT_TRUE(slotVisible[0]);
    EXPECT_EQ(MeshNum, 1);
    EXPECT_EQ(currentPage, 4);
    EXPECT_TRUE(isMeshSaved);
    EXPECT_EQ(LinesStartingWith(output, "Import file : "),
              std::vector<std::string>(1, "Import file : " + file.string()));
  }
}

// With a mesh already in slot 0, an unreadable file or one without
// triangles leaves it and its render buffer; a readable one takes its place
// without counting a second slot.
TEST_F(MeshImport, ReplacesTheMeshOfSlot0OnlyWithOneThatWasRead) {
  const MeshData grid = test_support::Grid(3, 3);
  LoadSlot0(grid);
  BuildRenderBuffer(pObj[0], &renderBuffers[0]);
  TriangleMesh* before = pObj[0];
  const fs::path broken = SaveFolder() / "broken.ply";
  test_support::WriteFile(broken, "ply\nformat ascii 1.0\nelement vertex 3\nend_header\n1 2\n");
  const fs::path points = SaveFolder() / "points.ply";
  test_support::WriteFile(points,
                          "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
                          "property float z\nend_header\n0 0 0\n1 0 0\n0 1 0\n");
  const fs::path good = SaveFolder() / "good.obj";
  ASSERT_TRUE(ExportFile(good.c_str(), test_support::MakeMesh(test_support::Icosphere(1)).get(), kExportObj));
  Answer({broken.string(), "IDOK", points.string(), "IDOK", good.string()});
  CapturedStdout out;
  for (const fs::path& refused : {broken, points}) {
    SCOPED_TRACE(refused.string());
    ExecuteEditCommand(0);
    EXPECT_EQ(pObj[0], before);
    EXPECT_EQ(renderBuffers[0].triangleCount, static_cast<int>(grid.triangles.size()));
    EXPECT_EQ(MeshNum, 1);
  }
  ExecuteEditCommand(0);
  out.Take();
  ASSERT_NE(pObj[0], nullptr);
  EXPECT_EQ(renderBuffers[0].triangleCount, static_cast<int>(test_support::Icosphere(1).triangles.size()));
  EXPECT_EQ(MeshNum, 1);
  EXPECT_EQ(currentPage, 4);
}

// The box keeps its text and says below it why the file was not read: the
// system's reason or the reader's own.
TEST_F(MeshImport, OpenFileErrorNamesTheReason) {
  std::string damagedPly =
      "ply\nformat binary_little_endian 1.0\nelement vertex 3\nproperty float x\nproperty float y\n"
      "property float z\nend_header\n";
  damagedPly.append(20, '\0');  // three vertices need 36 bytes
  const struct {
    const char* name;
    std::string bytes;
    std::string reason;  // "@" stands for the file's path
  } cases[] = {
      {"photo.ply", std::string("\xff\xd8\xff\xe0\0\x10JFIF", 10), "PLY: not a PLY file"},
      {"damaged.ply", damagedPly, "PLY: element \"vertex\" needs more bytes than the file holds"},
      {"corner.ply",
       "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
       "end_header\n0 0 0\nnan 0 0\n0 1 0\n",
       "PLY: a vertex coordinate is not a finite number"},
      {"notes.obj", "shopping list\n", "OBJ: no vertices"},
      {"points.ply",
       "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
       "element face 0\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n",
       "@ holds no triangles."},
      {"points.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\n", "OBJ: no triangle or quadrilateral faces"},
      {"notes.txt", "shopping list\n", "not a mesh file the program reads (.ply, .obj, .stl, .tgl)"},
      {"gone.ply", "", "cannot open @: No such file or directory"},
      {"folder.stl", "", "@ is not a regular file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Prepare();
    const fs::path file = SaveFolder() / c.name;
    if (!c.bytes.empty()) test_support::WriteFile(file, c.bytes);
    if (std::string(c.name) == "folder.stl") fs::create_directories(file);
    std::string reason = c.reason;
    if (reason.find('@') != std::string::npos) reason.replace(reason.find('@'), 1, file.string());
    Answer({file.string(), "IDOK"});
    CapturedStdout out;
    ExecuteEditCommand(0);
    const std::string output = out.Take();
    EXPECT_EQ(LinesStartingWith(output, "[dialog] MessageBox"),
              std::vector<std::string>(
                  1, "[dialog] MessageBox | error | Open file error\\n" + reason + " | MB_OK | IDOK"))
        << output;
    EXPECT_EQ(pObj[0], nullptr);
    EXPECT_EQ(currentPage, 1);
  }
}

// A mesh that is read but cannot be drawn (no memory for its display) is
// told with the reason and released; the page, the slot with its display,
// the count and the saved flag stay as they were, on the index page and
// with a mesh shown.
TEST_F(MeshImport, AMeshThatCannotBeDrawnIsToldAndChangesNothing) {
  const MeshData sphere = test_support::Icosphere(4);
  const std::size_t triangles = sphere.triangles.size();
  const fs::path file = SaveFolder() / "large.ply";
  ASSERT_TRUE(ExportFile(file.c_str(), test_support::MakeMesh(sphere).get(), kExportPlyBinaryLittleEndian));
  // The display's corner positions (9 floats a triangle) are refused;
  // everything the reader asks for is smaller.
  const std::size_t positionBytes = 9 * sizeof(float) * triangles;
  ASSERT_LT(fs::file_size(file), positionBytes);
  const std::string box = "[dialog] MessageBox | error | Open file error\\nthe mesh of " +
                          std::to_string(triangles) +
                          " triangles cannot be drawn: not enough memory for its display | MB_OK | IDOK";
  for (const bool meshShown : {false, true}) {
    SCOPED_TRACE(meshShown ? "a mesh shown" : "the index page");
    Prepare();
    {
      CapturedStdout quiet;
      ClearMeshHistoryFiles();  // as the home button leaves it
    }
    if (meshShown) {
      LoadSlot0(test_support::Grid(3, 3));
      BuildRenderBuffer(pObj[0], &renderBuffers[0]);
      slotVisible[0] = true;
      currentPage = 4;
      isMeshSaved = true;
    }
    TriangleMesh* const shown = pObj[0];
    const RenderBuffer display = renderBuffers[0];
    const bool saved = isMeshSaved;
    const int page = currentPage;
    Answer({file.string(), "IDOK"});
    const std::size_t refusedBefore = RefusedAllocations();
    CapturedStdout out;
    {
      const FailLargeAllocations noDisplay(positionBytes);
      ExecuteEditCommand(0);
    }
    const std::string output = out.Take();
    EXPECT_GT(RefusedAllocations(), refusedBefore) << "the display's memory was never asked for";
    EXPECT_EQ(LinesStartingWith(output, "[dialog] MessageBox"), std::vector<std::string>{box}) << output;
    EXPECT_NE(output.find("Render buffer of " + std::to_string(triangles) +
                          " triangles: out of memory, slot not drawn\n"),
              std::string::npos)
        << output;
    EXPECT_TRUE(LinesStartingWith(output, "Import file : ").empty()) << output;
    EXPECT_EQ(pObj[0], shown);
    EXPECT_EQ(renderBuffers[0].triangleCount, display.triangleCount);
    EXPECT_EQ(renderBuffers[0].positions, display.positions);
    EXPECT_EQ(renderBuffers[0].revision, display.revision);
    EXPECT_EQ(slotVisible[0], meshShown);
    EXPECT_EQ(MeshNum, meshShown ? 1 : 0);
    EXPECT_EQ(currentPage, page);
    EXPECT_EQ(isMeshSaved, saved);
    EXPECT_EQ(historyIndex, 0);
    EXPECT_EQ(historyCount, 0);
    EXPECT_TRUE(fs::is_empty(HistoryFolder()));
  }
}

// A cancelled dialog changes nothing after clearing the history.
TEST_F(MeshImport, CancelledDialogLoadsNothing) {
  Answer({"cancel"});
  CapturedStdout out;
  ExecuteEditCommand(0);
  out.Take();
  EXPECT_EQ(pObj[0], nullptr);
  EXPECT_EQ(MeshNum, 0);
  EXPECT_EQ(currentPage, 1);
}

}  // namespace
