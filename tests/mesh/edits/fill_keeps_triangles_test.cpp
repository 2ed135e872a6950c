// Filling holes only adds: every triangle the mesh had is still there
// afterwards, a patch that would only repeat triangles of the mesh is not
// added, and a fill that adds nothing leaves the mesh exactly as it was.
// A lone triangle's border is a loop of three; its patch is the triangle
// reversed, and the clean-up after filling used to delete both.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "mesh/edits/hole_filling.h"
#include "support/mesh_builder.h"
#include "support/mesh_shapes.h"
#include "tarvel3d/mesh_edits.h"

namespace {

using test_support::Contents;
using test_support::MakeMesh;
using test_support::MeshData;

constexpr int kAnyLoop = 100000;

MeshData Tetrahedron() {
  return {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}}};
}

// A strip of two unit squares and, on its corner vertex 2, a triangle of
// its own whose three edges are all border: its loop is the triangle itself.
MeshData StripWithALoneTriangle() {
  MeshData m = test_support::Grid(2, 1);
  m.vertices.push_back({3, 0, 0});
  m.vertices.push_back({3, -1, 0});
  m.triangles.push_back({2, 6, 7});
  return m;
}

// A 4 x 4 grid without its middle square (a hole of four vertices) and,
// apart from it, a triangle of three equal corners.
MeshData HoledGridAndAPointTriangle() {
  MeshData m = test_support::RemoveGridSquares(test_support::Grid(4, 4), 4,
                                               [](int x, int y) { return !(x == 1 && y == 1); });
  const int first = static_cast<int>(m.vertices.size());
  for (int k = 0; k < 3; ++k) m.vertices.push_back({9, 9, 9});
  m.triangles.push_back({first, first + 1, first + 2});
  return m;
}

struct FillCase {
  std::string name;
  MeshData mesh;
  int maxLoopVertices;
  bool fills;  // what KZE_ObjectFillHole answers
};

void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

std::vector<FillCase> Cases() {
  MeshData oneTriangle{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}};
  MeshData withTexture = oneTriangle;
  withTexture.texcoords = {{0, 0}, {1, 0}, {0, 1}};
  MeshData duplicateFace = Tetrahedron();
  duplicateFace.triangles.push_back(duplicateFace.triangles[0]);
  MeshData texturedTetrahedron = Tetrahedron();
  texturedTetrahedron.texcoords = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  return {
      {"OneTriangle", oneTriangle, kAnyLoop, false},
      {"OneTexturedTriangle", withTexture, kAnyLoop, false},
      {"ThreeEqualCorners", {{{4, 5, 6}, {4, 5, 6}, {4, 5, 6}}, {{0, 1, 2}}}, kAnyLoop, false},
      {"CollinearCorners", {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0, 1, 2}}}, kAnyLoop, false},
      {"RepeatedCornerIndex", {{{0, 0, 0}, {1, 0, 0}}, {{0, 0, 1}}}, kAnyLoop, false},
      {"ClosedTetrahedron", texturedTetrahedron, kAnyLoop, false},
      {"ClosedTetrahedronWithADuplicateFace", duplicateFace, kAnyLoop, false},
      {"StripWithALoneTriangle", StripWithALoneTriangle(), kAnyLoop, true},
      {"HoledGridAndAPointTriangle", HoledGridAndAPointTriangle(), 4, true},
  };
}

// A triangle as its three corner positions, from its smallest corner on, in
// its own order: the same triangle under any vertex numbering.
using PlacedTriangle = std::array<std::tuple<float, float, float>, 3>;

PlacedTriangle Placed(const MeshData& m, const Index3i& t) {
  PlacedTriangle p;
  const int corners[3] = {t.a, t.b, t.c};
  for (int k = 0; k < 3; ++k) {
    const Point3f& v = m.vertices[corners[k]];
    p[k] = {v.x, v.y, v.z};
  }
  std::rotate(p.begin(), std::min_element(p.begin(), p.end()), p.end());
  return p;
}

std::map<PlacedTriangle, int> PlacedTriangles(const MeshData& m) {
  std::map<PlacedTriangle, int> count;
  for (const Index3i& t : m.triangles) ++count[Placed(m, t)];
  return count;
}

// The triangles of before that after no longer has as often.
int MissingTriangles(const MeshData& before, const MeshData& after) {
  const std::map<PlacedTriangle, int> had = PlacedTriangles(before);
  const std::map<PlacedTriangle, int> has = PlacedTriangles(after);
  int missing = 0;
  for (const auto& [triangle, count] : had) {
    const auto found = has.find(triangle);
    missing += std::max(0, count - (found == has.end() ? 0 : found->second));
  }
  return missing;
}

bool SameCorners(Index3i a, Index3i b) {
  std::array<int, 3> x = {a.a, a.b, a.c}, y = {b.a, b.b, b.c};
  std::sort(x.begin(), x.end());
  std::sort(y.begin(), y.end());
  return x == y;
}

template <typename T>
bool BitwiseEqual(const std::vector<T>& a, const std::vector<T>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](const T& x, const T& y) {
           return std::memcmp(&x, &y, sizeof(T)) == 0;
         });
}

class FillKeepsTriangles : public testing::TestWithParam<FillCase> {};

TEST_P(FillKeepsTriangles, EveryTriangleStaysAndANoOpFillChangesNothing) {
  const FillCase& c = GetParam();
  auto mesh = MakeMesh(c.mesh);
  EXPECT_EQ(KZE_ObjectFillHole(mesh.get(), c.maxLoopVertices), c.fills);
  const MeshData after = Contents(mesh.get());
  EXPECT_EQ(MissingTriangles(c.mesh, after), 0);
  if (c.fills) {
    EXPECT_GT(after.triangles.size(), c.mesh.triangles.size());
  } else {
    EXPECT_TRUE(BitwiseEqual(after.vertices, c.mesh.vertices));
    EXPECT_TRUE(BitwiseEqual(after.triangles, c.mesh.triangles));
    EXPECT_TRUE(BitwiseEqual(after.texcoords, c.mesh.texcoords));
  }
}

TEST_P(FillKeepsTriangles, NoPatchRepeatsATriangleOfTheMesh) {
  const FillCase& c = GetParam();
  auto mesh = MakeMesh(c.mesh);
  FillBoundaryLoops(mesh.get(), c.maxLoopVertices);
  const MeshData after = Contents(mesh.get());
  for (size_t t = c.mesh.triangles.size(); t < after.triangles.size(); ++t) {
    for (const Index3i& had : c.mesh.triangles) {
      EXPECT_FALSE(SameCorners(after.triangles[t], had))
          << "patch triangle " << after.triangles[t].a << " " << after.triangles[t].b << " "
          << after.triangles[t].c;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Meshes, FillKeepsTriangles, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<FillCase>& info) { return info.param.name; });

}  // namespace
