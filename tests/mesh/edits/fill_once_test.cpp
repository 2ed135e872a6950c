// Holes punched at random into closed meshes (overlapping, touching,
// pinched, with islands left inside): one fill command closes them all, so a
// second one finds nothing left to do. An island of one triangle stays as it
// is, with its own border: no fill removes a triangle, and its patch would
// only repeat it. On unevenly meshed surfaces a patch
// could split along a diagonal whose ends already shared an edge; the
// clean-up then deleted the triangles at that edge and left holes open.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "support/mesh_builder.h"
#include "support/mesh_shapes.h"
#include "tarvel3d/mesh_edits.h"

namespace {

using test_support::Contents;
using test_support::MakeMesh;
using test_support::MeshData;

constexpr int kHoles = 8;
constexpr double kHoleRadiusOfDiagonal = 0.03;
constexpr int kMaxLoopVertices = 100000;

struct ClosedShape {
  std::string name;
  std::function<MeshData()> make;
};

std::vector<ClosedShape> Shapes() {
  return {
      {"Sphere", [] { return test_support::Icosphere(5); }},                  // 10,242 vertices
      {"Torus", [] { return test_support::Torus(120, 48, 40.0, 12.0); }},     // 5,760 vertices
      {"BumpySurface", [] { return test_support::BumpyCubeSphere(40, 7); }},  // 9,602 vertices
      {"UnevenSphere", [] { return test_support::IrregularSphere(12000, 1); }},
      {"UnevenSphereAgain", [] { return test_support::IrregularSphere(12000, 2); }},
  };
}

struct PunchCase {
  ClosedShape shape;
  uint32_t seed;
};

std::vector<PunchCase> Cases() {
  std::vector<PunchCase> cases;
  for (const ClosedShape& shape : Shapes())
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) cases.push_back({shape, seed});
  return cases;
}

void PrintTo(const PunchCase& c, std::ostream* os) { *os << c.shape.name << " seed " << c.seed; }

class PunchedClosedMeshes : public testing::TestWithParam<PunchCase> {};

TEST_P(PunchedClosedMeshes, OneFillClosesEveryHoleAndASecondChangesNothing) {
  MeshData punched = GetParam().shape.make();
  ASSERT_EQ(test_support::CountEdges(punched).boundaryEdges, 0);
  test_support::PunchHolesAtRandomVertices(&punched, kHoles, kHoleRadiusOfDiagonal, GetParam().seed);
  ASSERT_GT(test_support::CountEdges(punched).boundaryEdges, 0);
  const int loneTriangles = test_support::CountEdges(punched).loneTriangles;
  auto mesh = MakeMesh(punched);
  mesh->GenerateNormal();

  EXPECT_TRUE(KZE_ObjectFillHole(mesh.get(), kMaxLoopVertices));
  const MeshData once = Contents(mesh.get());
  const test_support::EdgeCensus census = test_support::CountEdges(once);
  // A lone triangle pinched to a hole's rim may be taken into that hole's
  // loop and bordered by its patch.
  EXPECT_LE(census.loneTriangles, loneTriangles);
  EXPECT_EQ(census.boundaryEdges, 3 * census.loneTriangles);
  EXPECT_EQ(census.nonManifoldEdges, 0);
  EXPECT_EQ(census.repeatedDirected, 0);
  EXPECT_EQ(census.degenerate, 0);

  EXPECT_FALSE(KZE_ObjectFillHole(mesh.get(), kMaxLoopVertices));
  const MeshData twice = Contents(mesh.get());
  ASSERT_EQ(twice.vertices.size(), once.vertices.size());
  for (size_t v = 0; v < once.vertices.size(); ++v) {
    const Point3f& a = once.vertices[v];
    const Point3f& b = twice.vertices[v];
    ASSERT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << "vertex " << v;
  }
  ASSERT_EQ(twice.triangles.size(), once.triangles.size());
  for (size_t t = 0; t < once.triangles.size(); ++t) {
    const Index3i& a = once.triangles[t];
    const Index3i& b = twice.triangles[t];
    ASSERT_TRUE(a.a == b.a && a.b == b.b && a.c == b.c) << "triangle " << t;
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, PunchedClosedMeshes, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<PunchCase>& info) {
                           return info.param.shape.name + "Seed" + std::to_string(info.param.seed);
                         });

}  // namespace
