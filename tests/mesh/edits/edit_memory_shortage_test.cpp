// Memory that runs short at any one allocation of a fill or a smoothing:
// the edit either ends as it would have with memory enough, or says memory
// ran short and leaves the mesh exactly as it was, ready for the next try.
// Each allocation of the edit fails in turn, the small ones and the
// growths of the mesh's arrays alike.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/allocation_failure.h"
#include "support/mesh_builder.h"
#include "support/mesh_shapes.h"
#include "tarvel3d/mesh_edits.h"

namespace {

using test_support::Contents;
using test_support::MakeMesh;
using test_support::MeshData;

constexpr int kMaxLoopVertices = 100000;

template <typename T>
bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

bool SameMesh(const MeshData& a, const MeshData& b) {
  return SameBytes(a.vertices, b.vertices) && SameBytes(a.triangles, b.triangles) &&
         SameBytes(a.colors, b.colors) && SameBytes(a.texcoords, b.texcoords) &&
         SameBytes(a.normals, b.normals);
}

struct ShortageCase {
  std::string name;
  std::function<MeshData()> make;
};

void PrintTo(const ShortageCase& c, std::ostream* os) { *os << c.name; }

// Holes wide enough for their patches to insert vertices, so the vertex
// arrays grow during the fill.
MeshData PunchedSphere() {
  MeshData m = test_support::Icosphere(3);
  test_support::PunchHolesAtRandomVertices(&m, 3, 0.15, 1);
  return m;
}

MeshData PunchedColouredTorus() {
  MeshData m = test_support::Torus(24, 12, 40.0, 12.0);
  test_support::PunchHolesAtRandomVertices(&m, 2, 0.08, 3);
  for (size_t v = 0; v < m.vertices.size(); ++v) {
    m.colors.push_back({static_cast<uint8_t>(v), static_cast<uint8_t>(v / 3), 200});
  }
  return m;
}

std::unique_ptr<TriangleMesh> MakeWithNormals(const MeshData& data) {
  auto mesh = MakeMesh(data);
  mesh->GenerateNormal();
  return mesh;
}

class FillShortOfMemory : public testing::TestWithParam<ShortageCase> {};

TEST_P(FillShortOfMemory, EachFailedAllocationFillsWholeOrLeavesTheMeshAsItWas) {
  const MeshData punched = GetParam().make();
  const MeshData original = Contents(MakeWithNormals(punched).get());

  auto reference = MakeWithNormals(punched);
  std::size_t allocations = 0;
  {
    FailNthAllocation none(0);
    ASSERT_EQ(KZE_FillHoles(reference.get(), kMaxLoopVertices), kFillHoleFilled);
    allocations = none.Counted();
  }
  const MeshData filled = Contents(reference.get());
  ASSERT_GT(filled.vertices.size(), original.vertices.size()) << "the patches insert no vertices";

  int shortages = 0;
  for (std::size_t n = 1; n <= allocations; ++n) {
    auto mesh = MakeWithNormals(punched);
    int outcome = -1;
    testing::internal::CaptureStdout();
    {
      FailNthAllocation fail(n);
      outcome = KZE_FillHoles(mesh.get(), kMaxLoopVertices);
    }
    testing::internal::GetCapturedStdout();
    if (outcome == kFillHoleOutOfMemory) {
      ++shortages;
      ASSERT_TRUE(SameMesh(Contents(mesh.get()), original)) << "allocation " << n << " of " << allocations;
      // What the failed fill left (labels, table, grown arrays) serves the
      // next fill as a fresh mesh would.
      ASSERT_EQ(KZE_FillHoles(mesh.get(), kMaxLoopVertices), kFillHoleFilled) << "allocation " << n;
    } else {
      ASSERT_EQ(outcome, kFillHoleFilled) << "allocation " << n << " of " << allocations;
    }
    ASSERT_TRUE(SameMesh(Contents(mesh.get()), filled)) << "allocation " << n << " of " << allocations;
  }
  EXPECT_GT(shortages, 0);
}

// A smoothing step: true when it ran. On a fresh mesh its labels and
// adjacency are made on the way, as on a mesh just opened. An edit that
// keeps the labels and outgrows the adjacency table (a point added) leaves
// a table to be made afresh at the step's first query.
struct SmoothingCase {
  std::string name;
  bool labelledThenGrown;
  std::function<bool(TriangleMesh*, const char* mask)> smooth;
};

std::unique_ptr<TriangleMesh> MakeToSmooth(const MeshData& data, const SmoothingCase& c) {
  auto mesh = MakeMesh(data);
  if (c.labelledThenGrown) {
    mesh->LabelBoundaryVertex();
    Point3f far = {10.0f, 10.0f, 10.0f};
    mesh->AddPoints(&far, 1);
    mesh->GetBoundaryBuffer()[data.vertices.size()] = 1;
  }
  return mesh;
}

bool Average(TriangleMesh* mesh, const char* mask) {
  float shift = 0.0f;
  return KZE_AverageMesh(mesh, &shift, mask);
}

bool HcSmooth(TriangleMesh* mesh, const char*) {
  float shift = 0.0f;
  return HC_Laplacian_SmoothMesh(mesh, 2, 0.0f, 0.5f, &shift);
}

void PrintTo(const SmoothingCase& c, std::ostream* os) { *os << c.name; }

// A bumpy sphere with a hole: boundary vertices stay, the others move.
MeshData BumpyOpenSphere() {
  MeshData m = test_support::BumpySphere(2, 5);
  test_support::PunchHole(&m, m.vertices[0], 0.3);
  return m;
}

// Every second vertex, as a brush stroke's mask (HC smoothing has none).
std::vector<char> HalfMask(const MeshData& m) {
  std::vector<char> mask(m.vertices.size(), 0);
  for (size_t v = 0; v < mask.size(); v += 2) mask[v] = 1;
  return mask;
}

class SmoothingShortOfMemory : public testing::TestWithParam<SmoothingCase> {};

TEST_P(SmoothingShortOfMemory, EachFailedAllocationSmoothsWholeOrLeavesTheMeshAsItWas) {
  const MeshData rough = BumpyOpenSphere();
  std::vector<char> mask = HalfMask(rough);
  mask.push_back(0);  // the point a case may add
  auto reference = MakeToSmooth(rough, GetParam());
  std::size_t allocations = 0;
  {
    FailNthAllocation none(0);
    ASSERT_TRUE(GetParam().smooth(reference.get(), mask.data()));
    allocations = none.Counted();
  }
  const std::vector<Point3f> smoothed = Contents(reference.get()).vertices;
  const std::vector<Point3f> unsmoothed = Contents(MakeToSmooth(rough, GetParam()).get()).vertices;
  ASSERT_FALSE(SameBytes(smoothed, unsmoothed)) << "nothing moved";

  int shortages = 0;
  for (std::size_t n = 1; n <= allocations; ++n) {
    auto mesh = MakeToSmooth(rough, GetParam());
    bool ran = false;
    testing::internal::CaptureStdout();
    {
      FailNthAllocation fail(n);
      ran = GetParam().smooth(mesh.get(), mask.data());
    }
    testing::internal::GetCapturedStdout();
    const std::vector<Point3f> after = Contents(mesh.get()).vertices;
    if (ran) {
      ASSERT_TRUE(SameBytes(after, smoothed)) << "allocation " << n << " of " << allocations;
    } else {
      ++shortages;
      ASSERT_TRUE(SameBytes(after, unsmoothed)) << "allocation " << n << " of " << allocations;
    }
  }
  EXPECT_GT(shortages, 0);
}

INSTANTIATE_TEST_SUITE_P(BrushAndScan, SmoothingShortOfMemory,
                         testing::Values(SmoothingCase{"AveragingUnderAMask", false, &Average},
                                         SmoothingCase{"AveragingOnAGrownMesh", true, &Average},
                                         SmoothingCase{"HcLaplacian", false, &HcSmooth},
                                         SmoothingCase{"HcLaplacianOnAGrownMesh", true, &HcSmooth}),
                         [](const testing::TestParamInfo<SmoothingCase>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(PunchedMeshes, FillShortOfMemory,
                         testing::Values(ShortageCase{"Sphere", &PunchedSphere},
                                         ShortageCase{"ColouredTorus", &PunchedColouredTorus}),
                         [](const testing::TestParamInfo<ShortageCase>& info) { return info.param.name; });

}  // namespace
