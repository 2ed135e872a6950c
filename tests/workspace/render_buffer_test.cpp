// Render buffers against a brute-force expansion of the mesh, and the release
// of slots and their displays (lent meshes stay with the comparison).
#include "workspace/render_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "shell/comparison_state.h"
#include "shell/mesh_slots.h"
#include "shell/shell_services.h"
#include "shell/workspace_operations.h"
#include "support/allocation_failure.h"
#include "support/mesh_builder.h"
#include "support/mesh_shapes.h"
#include "support/temp_folder.h"
#include "support/workspace_state_guard.h"
#include "tarvel3d.h"
#include "workspace/workspace_install.h"

namespace {

using test_support::MakeMesh;
using test_support::MeshData;

// Two triangles sharing an edge, one vertex unused, no colours or normals.
MeshData PlainSquare() {
  return {{{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {5, 5, 99}}, {{0, 1, 2}, {0, 2, 3}}};
}

// A tetrahedron with a distinct colour (stored blue, green, red) and normal
// per vertex.
MeshData ColouredTetrahedron() {
  return {{{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {0, 0, 3}},
          {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}},
          {{1, 2, 3}, {40, 50, 60}, {200, 100, 0}, {255, 0, 7}},
          {},
          {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {0.6f, 0.8f, 0}}};
}

// The corner arrays written out by hand from the mesh's own arrays.
struct Expanded {
  std::vector<int> indices;
  std::vector<float> positions, normals;
  std::vector<unsigned char> colours;
};

Expanded Expand(const MeshData& m) {
  Expanded e;
  for (const Index3i& t : m.triangles) {
    for (int v : {t.a, t.b, t.c}) {
      e.indices.push_back(v);
      e.positions.insert(e.positions.end(), {m.vertices[v].x, m.vertices[v].y, m.vertices[v].z});
      e.normals.insert(e.normals.end(), {m.normals[v].x, m.normals[v].y, m.normals[v].z});
      if (m.colors.empty()) {
        e.colours.insert(e.colours.end(), {128, 128, 128});
      } else {
        e.colours.insert(e.colours.end(), {m.colors[v].r, m.colors[v].g, m.colors[v].b});
      }
    }
  }
  return e;
}

// A render buffer freed when the test ends.
struct OwnedBuffer : RenderBuffer {
  OwnedBuffer() : RenderBuffer{} {}
  ~OwnedBuffer() { FreeRenderBuffer(this); }
};

TEST(RenderBuffer, CornersEqualBruteForceExpansionOfColouredAndPlainMeshes) {
  OwnedBuffer rb;
  for (const MeshData& data : {ColouredTetrahedron(), PlainSquare()}) {
    auto mesh = MakeMesh(data);
    BuildRenderBuffer(mesh.get(), &rb);
    // A mesh without normals gets them generated and keeps them.
    const MeshData kept = test_support::Contents(mesh.get());
    ASSERT_EQ(kept.normals.size(), data.vertices.size());
    if (!data.normals.empty()) {
      EXPECT_EQ(0,
                std::memcmp(kept.normals.data(), data.normals.data(), data.normals.size() * sizeof(Point3f)));
    }
    const Expanded want = Expand(kept);
    const int n = static_cast<int>(data.triangles.size());
    ASSERT_EQ(rb.triangleCount, n);
    EXPECT_EQ(std::vector<int>(rb.indices, rb.indices + 3 * n), want.indices);
    EXPECT_EQ(std::vector<float>(rb.positions, rb.positions + 9 * n), want.positions);
    EXPECT_EQ(std::vector<float>(rb.normals, rb.normals + 9 * n), want.normals);
    EXPECT_EQ(std::vector<unsigned char>(rb.colours, rb.colours + 9 * n), want.colours);
    EXPECT_EQ(std::vector<unsigned char>(rb.selected, rb.selected + n), std::vector<unsigned char>(n, 0));
  }
}

TEST(RenderBuffer, GeneratedNormalsAreUnitFaceNormalsOfAFlatMesh) {
  OwnedBuffer rb;
  auto mesh = MakeMesh(PlainSquare());
  BuildRenderBuffer(mesh.get(), &rb);
  for (int corner = 0; corner < 3 * rb.triangleCount; ++corner) {
    EXPECT_NEAR(rb.normals[3 * corner + 2], 1.0f, 1e-6f) << corner;
  }
}

TEST(RenderBuffer, RebuildReplacesAndEmptyMeshesLeaveNoArrays) {
  OwnedBuffer rb;
  auto tetrahedron = MakeMesh(ColouredTetrahedron());
  BuildRenderBuffer(tetrahedron.get(), &rb);
  rb.selected[1] = 1;
  auto square = MakeMesh(PlainSquare());
  BuildRenderBuffer(square.get(), &rb);
  EXPECT_EQ(rb.triangleCount, 2);
  EXPECT_EQ(rb.selected[1], 0);

  // The same count refills: new corners, nothing selected.
  MeshData moved = PlainSquare();
  moved.vertices[2] = {20, 30, 5};
  auto movedSquare = MakeMesh(moved);
  rb.selected[0] = 3;
  BuildRenderBuffer(movedSquare.get(), &rb);
  ASSERT_EQ(rb.triangleCount, 2);
  EXPECT_EQ(rb.selected[0], 0);
  EXPECT_EQ(rb.positions[6], 20);
  EXPECT_EQ(rb.positions[9 + 3 + 1], 30);

  auto empty = MakeMesh({});
  auto pointsOnly = MakeMesh({{{0, 0, 0}, {1, 1, 1}}});
  auto badIndex = MakeMesh({{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}}});
  for (TriangleMesh* mesh :
       {static_cast<TriangleMesh*>(nullptr), empty.get(), pointsOnly.get(), badIndex.get()}) {
    BuildRenderBuffer(square.get(), &rb);
    BuildRenderBuffer(mesh, &rb);
    EXPECT_EQ(rb.triangleCount, 0);
    EXPECT_EQ(rb.indices, nullptr);
    EXPECT_EQ(rb.positions, nullptr);
    EXPECT_EQ(rb.normals, nullptr);
    EXPECT_EQ(rb.colours, nullptr);
    EXPECT_EQ(rb.selected, nullptr);
  }
  FreeRenderBuffer(&rb);  // freeing twice is harmless
  EXPECT_EQ(rb.triangleCount, 0);
}

TEST(RenderBuffer, RebuildsOfShrinkingAndGrowingMeshesKeepTheArraysWhileTheyHaveRoom) {
  OwnedBuffer rb;
  // Grids of 6 x k squares: 12k triangles, each build against brute force.
  auto grid = [](int rows) {
    MeshData m = test_support::Grid(6, rows);
    for (std::size_t i = 0; i < m.vertices.size(); ++i) {
      m.colors.push_back({static_cast<uint8_t>(i), static_cast<uint8_t>(3 * i), static_cast<uint8_t>(7 * i)});
    }
    return m;
  };
  const float* firstPositions = nullptr;
  for (int rows : {8, 5, 1, 8, 3, 12}) {
    const MeshData data = grid(rows);
    auto mesh = MakeMesh(data);
    if (rb.selected != nullptr) rb.selected[0] = 1;  // a rebuild clears the selection
    BuildRenderBuffer(mesh.get(), &rb);
    const Expanded want = Expand(test_support::Contents(mesh.get()));
    const int n = 12 * rows;
    ASSERT_EQ(rb.triangleCount, n) << rows;
    EXPECT_EQ(std::vector<int>(rb.indices, rb.indices + 3 * n), want.indices) << rows;
    EXPECT_EQ(std::vector<float>(rb.positions, rb.positions + 9 * n), want.positions) << rows;
    EXPECT_EQ(std::vector<float>(rb.normals, rb.normals + 9 * n), want.normals) << rows;
    EXPECT_EQ(std::vector<unsigned char>(rb.colours, rb.colours + 9 * n), want.colours) << rows;
    EXPECT_EQ(std::vector<unsigned char>(rb.selected, rb.selected + n), std::vector<unsigned char>(n, 0))
        << rows;
    // Up to the first size the arrays stay where they are: no fresh pages
    // to fault in after an edit.
    if (firstPositions == nullptr) firstPositions = rb.positions;
    if (rows <= 8) {
      EXPECT_EQ(rb.positions, firstPositions) << rows;
    }
  }
}

// A mesh that cannot be drawn is refused with the reason for the user's box:
// a build empties the buffer it was given, a slot's display built for a new
// mesh stays as it was.
TEST(RenderBuffer, AMeshThatCannotBeDrawnIsRefusedWithTheReason) {
  const MeshData sphere = test_support::Icosphere(3);
  const std::size_t positionBytes = 9 * sizeof(float) * sphere.triangles.size();
  const struct {
    const char* name;
    MeshData mesh;
    std::size_t failFrom;  // 0: memory suffices
    std::string why;
  } cases[] = {
      {"no memory", sphere, positionBytes,
       "the mesh of 1280 triangles cannot be drawn: not enough memory for its display"},
      {"a stray corner",
       {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 2, 3}}},
       0,
       "the mesh cannot be drawn: triangle 1 names a vertex outside the mesh"},
  };
  auto square = MakeMesh(PlainSquare());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto mesh = MakeMesh(c.mesh);
    OwnedBuffer rb;
    BuildRenderBuffer(square.get(), &rb);
    ASSERT_TRUE(BuildSlotDisplay(2, square.get(), nullptr));
    const RenderBuffer shown = renderBuffers[2];
    std::string built = "untouched", slot = "untouched";
    testing::internal::CaptureStdout();
    {
      const FailLargeAllocations noMemory(c.failFrom);
      EXPECT_FALSE(BuildRenderBuffer(mesh.get(), &rb, &built));
      EXPECT_FALSE(BuildSlotDisplay(2, mesh.get(), &slot));
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(built, c.why);
    EXPECT_EQ(slot, c.why);
    EXPECT_EQ(rb.triangleCount, 0);
    EXPECT_EQ(rb.positions, nullptr);
    EXPECT_EQ(renderBuffers[2].triangleCount, shown.triangleCount);
    EXPECT_EQ(renderBuffers[2].positions, shown.positions);
    EXPECT_EQ(renderBuffers[2].revision, shown.revision);
    FreeRenderBuffer(&renderBuffers[2]);
  }
}

// Slots filled with meshes of their own and the comparison's two lent meshes.
class MeshSlots : public WorkspaceStateTest {
 protected:
  void SetUp() override {
    InstallWorkspaceOperations();
    comparison.Reset();
  }
  void TearDown() override {
    for (int k = 0; k < kMeshSlots; ++k) {
      ReleaseSlotMesh(k);
      FreeRenderBuffer(&renderBuffers[k]);
    }
    comparison.Reset();
  }
  // Lends the comparison's compared mesh (a copy of data) and its reference
  // mesh (read from a PLY file).
  void LendMeshes(const MeshData& data) {
    auto mesh = MakeMesh(data);
    ASSERT_TRUE(comparison.setCompMesh(mesh.get()));
    const std::string path = folder_.Path("reference.ply");
    ASSERT_TRUE(ExportFile(path.c_str(), mesh.get(), kExportPlyAscii));
    ASSERT_TRUE(comparison.loadRefMesh(path.c_str()));
  }
  test_support::TempFolder folder_;
};

TEST_F(MeshSlots, DeleteAllMeshesReleasesOwnMeshesAndDisplaysButNeverALentMesh) {
  LendMeshes(ColouredTetrahedron());
  TriangleMesh* compared = static_cast<TriangleMesh*>(comparison.getCompMesh());
  TriangleMesh* reference = static_cast<TriangleMesh*>(comparison.getRefMesh());
  ASSERT_NE(compared, nullptr);
  ASSERT_NE(reference, nullptr);
  pObj[0] = compared;
  pObj[1] = reference;
  pObj[2] = MakeMesh(PlainSquare()).release();
  MeshNum = 3;
  for (int k = 0; k < 3; ++k) {
    BuildRenderBuffer(pObj[k], &renderBuffers[k]);
    slotVisible[k] = true;
  }
  testing::internal::CaptureStdout();
  DeleteAllMeshes();
  const std::string log = testing::internal::GetCapturedStdout();

  EXPECT_EQ(MeshNum, 0);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(pObj[k], nullptr) << k;
    EXPECT_EQ(renderBuffers[k].triangleCount, 0) << k;
    EXPECT_EQ(renderBuffers[k].positions, nullptr) << k;
    EXPECT_TRUE(slotVisible[k]) << k;  // visibility stays as the menu left it
  }
  // The lent meshes are alive and whole (ASan reports a use after free here
  // otherwise).
  EXPECT_EQ(comparison.getCompMesh(), compared);
  int triangles = 0;
  ASSERT_NE(GetTriangleBuffer(compared, &triangles), nullptr);
  EXPECT_EQ(triangles, 4);
  ASSERT_NE(GetTriangleBuffer(reference, &triangles), nullptr);
  EXPECT_EQ(triangles, 4);
  EXPECT_NE(log.find("Delete mesh ! adress = "), std::string::npos);
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3);
}

TEST_F(MeshSlots, ReleaseSlotMeshEmptiesTheSlotAndIgnoresSlotsOutsideTheView) {
  LendMeshes(PlainSquare());
  pObj[4] = MakeMesh(PlainSquare()).release();  // LeakSanitizer reports it if kept
  pObj[5] = static_cast<TriangleMesh*>(comparison.getRefMesh());
  ReleaseSlotMesh(4);
  ReleaseSlotMesh(5);
  ReleaseSlotMesh(-1);
  ReleaseSlotMesh(kMeshSlots);
  EXPECT_EQ(pObj[4], nullptr);
  EXPECT_EQ(pObj[5], nullptr);
  EXPECT_TRUE(IsLentMesh(static_cast<TriangleMesh*>(comparison.getRefMesh())));
  EXPECT_FALSE(IsLentMesh(nullptr));
}

}  // namespace
