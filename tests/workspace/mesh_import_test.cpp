#include "workspace/mesh_import.h"

#include <gtest/gtest.h>

#include "shell/gui_resources.h"
#include "shell/mesh_slots.h"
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
      EXPECT_EQ(boxes,
                std::vector<std::string>(1, "[dialog] MessageBox | error | Open file error | MB_OK | IDOK"));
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

// With a mesh already in slot 0, an unreadable file leaves it and its render
// buffer; a readable one takes its place without counting a second slot.
TEST_F(MeshImport, ReplacesTheMeshOfSlot0OnlyWithOneThatWasRead) {
  const MeshData grid = test_support::Grid(3, 3);
  LoadSlot0(grid);
  BuildRenderBuffer(pObj[0], &renderBuffers[0]);
  TriangleMesh* before = pObj[0];
  const fs::path broken = SaveFolder() / "broken.ply";
  test_support::WriteFile(broken, "ply\nformat ascii 1.0\nelement vertex 3\nend_header\n1 2\n");
  const fs::path good = SaveFolder() / "good.obj";
  ASSERT_TRUE(ExportFile(good.c_str(), test_support::MakeMesh(test_support::Icosphere(1)).get(), kExportObj));
  Answer({broken.string(), "IDOK", good.string()});
  CapturedStdout out;
  ExecuteEditCommand(0);
  EXPECT_EQ(pObj[0], before);
  EXPECT_EQ(renderBuffers[0].triangleCount, static_cast<int>(grid.triangles.size()));
  EXPECT_EQ(MeshNum, 1);
  ExecuteEditCommand(0);
  out.Take();
  ASSERT_NE(pObj[0], nullptr);
  EXPECT_EQ(renderBuffers[0].triangleCount, static_cast<int>(test_support::Icosphere(1).triangles.size()));
  EXPECT_EQ(MeshNum, 1);
  EXPECT_EQ(currentPage, 4);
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
