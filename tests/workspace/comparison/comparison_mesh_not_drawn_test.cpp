// A compared or reference mesh that is read but cannot be drawn (no memory
// for its display) is told with the reason and released before the
// comparison lets go of the mesh it holds: the comparison, the slots with
// their displays, the page, the count, the saved flag and the history stay
// as they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/allocation_failure.h"
#include "support/mesh_shapes.h"
#include "workspace/comparison/comparison_loader_fixture.h"
#include "workspace/comparison_loading.h"

namespace {

namespace fs = std::filesystem;

using ComparisonMeshNotDrawn = ComparisonLoaderTest;

// What the user and the program see of the slots and the comparison.
struct Scene {
  void* compared;
  void* reference;
  TriangleMesh* inSlots[2];
  int triangles[2];
  unsigned revisions[2];
  bool visible[2];
  int meshes, page, historyStep;
  bool saved, newMesh;

  static Scene Now() {
    return {comparison.getCompMesh(),
            comparison.getRefMesh(),
            {pObj[0], pObj[1]},
            {renderBuffers[0].triangleCount, renderBuffers[1].triangleCount},
            {renderBuffers[0].revision, renderBuffers[1].revision},
            {slotVisible[0], slotVisible[1]},
            MeshNum,
            currentPage,
            historyIndex,
            isMeshSaved.load(),
            hasNewMesh.load()};
  }
};

void ExpectSame(const Scene& a, const Scene& b) {
  EXPECT_EQ(a.compared, b.compared);
  EXPECT_EQ(a.reference, b.reference);
  for (int k : {0, 1}) {
    SCOPED_TRACE("slot " + std::to_string(k));
    EXPECT_EQ(a.inSlots[k], b.inSlots[k]);
    EXPECT_EQ(a.triangles[k], b.triangles[k]);
    EXPECT_EQ(a.revisions[k], b.revisions[k]);
    EXPECT_EQ(a.visible[k], b.visible[k]);
  }
  EXPECT_EQ(a.meshes, b.meshes);
  EXPECT_EQ(a.page, b.page);
  EXPECT_EQ(a.historyStep, b.historyStep);
  EXPECT_EQ(a.saved, b.saved);
  EXPECT_EQ(a.newMesh, b.newMesh);
}

TEST_F(ComparisonMeshNotDrawn, TheBoxSaysWhyAndEverythingStaysAsItWas) {
  const std::string compared =
      PlyFile("compared.ply", test_support::Grid(4, 4), kExportPlyBinaryLittleEndian);
  const std::string reference =
      PlyFile("reference.ply", test_support::Grid(3, 3), kExportPlyBinaryLittleEndian);
  const test_support::MeshData sphere = test_support::Icosphere(4);
  const std::string large = PlyFile("large.ply", sphere, kExportPlyBinaryLittleEndian);
  const std::size_t triangles = sphere.triangles.size();
  // The display's corner positions (9 floats a triangle) are refused;
  // everything the reader asks for is smaller.
  const std::size_t positionBytes = 9 * sizeof(float) * triangles;
  ASSERT_LT(fs::file_size(large), positionBytes);
  const std::string reason = "\\nthe mesh of " + std::to_string(triangles) +
                             " triangles cannot be drawn: not enough memory for its display | MB_OK | IDOK";
  const struct {
    const char* name;
    bool scanInSlot0;  // slot 0 shows a scan's mesh, else the comparison's compared mesh
    void (*load)(ulvo::MeshComparison*);
    std::string box;
  } cases[] = {
      {"compared over the compared mesh", false, &LoadComparedMesh,
       "[dialog] MessageBox | Load Compared Mesh File | Load compared mesh file failed!" + reason},
      {"compared over a scan", true, &LoadComparedMesh,
       "[dialog] MessageBox | Load Compared Mesh File | Load compared mesh file failed!" + reason},
      {"reference over the reference mesh", false, &LoadReferenceMesh,
       "[dialog] MessageBox | Load Reference Mesh File | Load referenced mesh file failed!" + reason},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CapturedStdout setUp;
    // Phase 0 with one mesh of each kind the case needs: the reference in
    // slot 1, and in slot 0 a scan or the compared mesh.
    comparison.Reset();
    Answer({"IDOK", reference, "IDOK"});
    LoadReferenceMesh(&comparison);
    if (c.scanInSlot0) {
      LoadSlot0(test_support::Grid(5, 5));
      BuildRenderBuffer(pObj[0], &renderBuffers[0]);
      MeshNum = 2;
    } else {
      Answer({"IDOK", compared, "IDOK"});
      LoadComparedMesh(&comparison);
      MeshNum = 2;
    }
    ASSERT_NE(pObj[0], nullptr);
    ASSERT_EQ(pObj[1], comparison.getRefMesh());
    test_support::WriteFile(HistoryFolder() / "0.tgl", "a snapshot");
    historyIndex = historyCount = 1;
    isMeshSaved = true;
    hasNewMesh = false;
    setUp.Take();
    const Scene before = Scene::Now();

    Answer({"IDOK", large, "IDOK"});
    const std::size_t refusedBefore = RefusedAllocations();
    CapturedStdout out;
    {
      const FailLargeAllocations noDisplay(positionBytes);
      c.load(&comparison);
    }
    const std::string output = out.Take();
    EXPECT_GT(RefusedAllocations(), refusedBefore) << "the display's memory was never asked for";
    const std::vector<std::string> boxes = LinesStartingWith(output, "[dialog] MessageBox");
    ASSERT_EQ(boxes.size(), 2u) << output;
    EXPECT_EQ(boxes[1], c.box);
    ExpectSame(Scene::Now(), before);
    EXPECT_TRUE(fs::exists(HistoryFolder() / "0.tgl"));
    // The meshes kept are whole (ASan sees a release).
    EXPECT_EQ(test_support::Contents(pObj[0]).triangles.size(),
              static_cast<std::size_t>(before.triangles[0]));
    EXPECT_EQ(test_support::Contents(pObj[1]).triangles.size(),
              static_cast<std::size_t>(before.triangles[1]));
    ReleaseSlotMesh(0);
    ReleaseSlotMesh(1);
  }
}

}  // namespace
