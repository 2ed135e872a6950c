#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "mesh/files/corner_merge.h"
#include "mesh/files/io_stl.h"
#include "mesh/files/mesh_io_support.h"

namespace {

using meshio_test::Bytes;
using test_support::MeshData;

MeshData OneTriangle() {
  MeshData d;
  d.vertices = {{0, 0, 0}, {2, 0, 0}, {0, 0.5f, 0}};
  d.triangles = {{0, 1, 2}};
  return d;
}

TEST(StlWriter, AsciiTextWithTwoSpacesBeforeEveryNumber) {
  test_support::TempFolder dir;
  const std::string path = dir.Path("t.stl");
  ASSERT_TRUE(WriteStlAsciiFile(path.c_str(), test_support::MakeMesh(OneTriangle()).get()));
  EXPECT_EQ(test_support::ReadFile(path), "solid " + path +
                                              "\n"
                                              "  facet normal  0.000000  0.000000  1.000000\n"
                                              "    outer loop\n"
                                              "      vertex  0.000000  0.000000  0.000000\n"
                                              "      vertex  2.000000  0.000000  0.000000\n"
                                              "      vertex  0.000000  0.500000  0.000000\n"
                                              "    endloop\n"
                                              "  endfacet\n"
                                              "endsolid\n");
}

TEST(StlWriter, BinaryRecordsAfterAZeroHeader) {
  test_support::TempFolder dir;
  const std::string path = dir.Path("t.stl");
  ASSERT_TRUE(WriteStlBinaryFile(path.c_str(), test_support::MakeMesh(OneTriangle()).get()));
  Bytes expected;
  expected.Zeros(80).Put<uint32_t>(1).Put(0.0f).Put(0.0f).Put(1.0f);
  expected.Put(0.0f)
      .Put(0.0f)
      .Put(0.0f)
      .Put(2.0f)
      .Put(0.0f)
      .Put(0.0f)
      .Put(0.0f)
      .Put(0.5f)
      .Put(0.0f)
      .Put<uint16_t>(0);
  EXPECT_EQ(test_support::ReadFile(path), expected.str());
}

TEST(StlWriter, DegenerateFacetGetsZeroNormal) {
  const Point3f n = StlFacetNormal({1, 1, 1}, {2, 2, 2}, {3, 3, 3});
  EXPECT_EQ(n.x, 0.0f);
  EXPECT_EQ(n.y, 0.0f);
  EXPECT_EQ(n.z, 0.0f);
  const Point3f unit = StlFacetNormal({0, 0, 0}, {0, 3, 0}, {0, 0, 4});
  EXPECT_EQ(unit.x, 1.0f);
}

TEST(StlWriter, MeshWithoutTrianglesGivesTwoLinesOrACountOfZero) {
  test_support::TempFolder dir;
  MeshData points = OneTriangle();
  points.triangles.clear();
  auto mesh = test_support::MakeMesh(points);
  mesh->NewTriangleBuffer(0);  // a triangle array that holds no triangles
  const std::string ascii = dir.Path("a.stl");
  const std::string binary = dir.Path("b.stl");
  ASSERT_TRUE(WriteStlAsciiFile(ascii.c_str(), mesh.get()));
  ASSERT_TRUE(WriteStlBinaryFile(binary.c_str(), mesh.get()));
  EXPECT_EQ(test_support::ReadFile(ascii), "solid " + ascii + "\nendsolid\n");
  EXPECT_EQ(test_support::ReadFile(binary), std::string(84, '\0'));
}

TEST(StlWriter, MeshWithoutArraysWritesNoFile) {
  test_support::TempFolder dir;
  meshio_test::MeshPtr empty(new TriangleMesh());
  EXPECT_FALSE(WriteStlAsciiFile(dir.Path("a.stl").c_str(), empty.get()));
  EXPECT_FALSE(WriteStlBinaryFile(dir.Path("b.stl").c_str(), empty.get()));
  EXPECT_FALSE(meshio_test::FileExists(dir.Path("a.stl")));
  EXPECT_FALSE(meshio_test::FileExists(dir.Path("b.stl")));
}

std::string AsciiFacets(const std::vector<std::array<Point3f, 3>>& facets) {
  std::string s = "solid x\n";
  char line[200];
  for (const auto& f : facets) {
    s += "facet normal 0 0 0\nouter loop\n";
    for (const Point3f& p : f) {
      std::snprintf(line, sizeof line, "vertex %.9g %.9g %.9g\n", p.x, p.y, p.z);
      s += line;
    }
    s += "endloop\nendfacet\n";
  }
  return s + "endsolid x\n";
}

std::string BinaryFacets(const std::vector<std::array<Point3f, 3>>& facets, uint32_t count) {
  Bytes b;
  b.Zeros(80).Put(count);
  for (const auto& f : facets) {
    b.Put(0.0f).Put(0.0f).Put(0.0f);
    for (const Point3f& p : f) b.Put(p.x).Put(p.y).Put(p.z);
    b.Put<uint16_t>(0);
  }
  return b.str();
}

MeshData ReadAscii(const std::string& text, int* distinct) {
  meshio_test::MeshPtr mesh(new TriangleMesh());
  *distinct = ReadStlAsciiBytes(text.data(), text.size(), mesh.get());
  return test_support::Contents(mesh.get());
}

MeshData ReadBinary(const std::string& bytes, int* distinct) {
  meshio_test::MeshPtr mesh(new TriangleMesh());
  *distinct = ReadStlBinaryBytes(bytes.data(), bytes.size(), mesh.get());
  return test_support::Contents(mesh.get());
}

TEST(StlReader, SortsVerticesAndIndexesCornersInFileOrder) {
  const std::vector<std::array<Point3f, 3>> facets = {{{{1, 0, 0}, {0, 5, 0}, {0, 1, 9}}}};
  for (const bool binary : {false, true}) {
    int distinct = 0;
    const MeshData m =
        binary ? ReadBinary(BinaryFacets(facets, 1), &distinct) : ReadAscii(AsciiFacets(facets), &distinct);
    ASSERT_EQ(distinct, 3);
    ASSERT_EQ(m.vertices.size(), 3u);
    EXPECT_TRUE(meshio_test::SamePoint(m.vertices[0], {0, 1, 9}));
    EXPECT_TRUE(meshio_test::SamePoint(m.vertices[1], {0, 5, 0}));
    EXPECT_TRUE(meshio_test::SamePoint(m.vertices[2], {1, 0, 0}));
    ASSERT_EQ(m.triangles.size(), 1u);
    EXPECT_EQ(m.triangles[0].a, 2);
    EXPECT_EQ(m.triangles[0].b, 1);
    EXPECT_EQ(m.triangles[0].c, 0);
    EXPECT_EQ(m.normals.size(), 3u);  // vertex normals come with the mesh
  }
}

TEST(StlReader, MergesBitIdenticalCornersOnly) {
  const float nextToOne = std::nextafter(1.0f, 2.0f);
  const std::vector<std::array<Point3f, 3>> shared = {{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}},
                                                      {{{0, 0, 0}, {1, 1, 0}, {0, 1, 0}}}};
  int distinct = 0;
  MeshData m = ReadBinary(BinaryFacets(shared, 2), &distinct);
  EXPECT_EQ(distinct, 4);
  EXPECT_EQ(m.triangles.size(), 2u);
  const std::vector<std::array<Point3f, 3>> apart = {{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}},
                                                     {{{0, 0, 0}, {nextToOne, 1, 0}, {0, 1, 0}}}};
  m = ReadBinary(BinaryFacets(apart, 2), &distinct);
  EXPECT_EQ(distinct, 5);
}

TEST(StlReader, NegativeZeroMergesWithZeroAndTheFirstCornerStays) {
  const std::vector<std::array<Point3f, 3>> facets = {{{{-0.0f, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
                                                      {{{0.0f, 0, 0}, {0, 1, 0}, {-1, 0, 0}}}};
  int distinct = 0;
  const MeshData m = ReadBinary(BinaryFacets(facets, 2), &distinct);
  ASSERT_EQ(distinct, 4);
  // Sorted: (-1,0,0), (-0,0,0), (0,1,0), (1,0,0); the zero is the file's first.
  EXPECT_TRUE(std::signbit(m.vertices[1].x));
  EXPECT_EQ(m.triangles[0].a, 1);
  EXPECT_EQ(m.triangles[1].a, 1);
}

TEST(StlReader, AsciiKeywordsInAnyCaseAndWindowsLineEnds) {
  const std::string text =
      "SOLID part\r\n  FACET NORMAL 0 0 1\r\n    Outer Loop\r\n      VERTEX 0 0 0\r\n      v 1 0 0\r\n"
      "      whatever 0 1 0\r\n    ENDLOOP\r\n  ENDFACET\r\nENDSOLID\r\n";
  int distinct = 0;
  const MeshData m = ReadAscii(text, &distinct);
  EXPECT_EQ(distinct, 3);
  EXPECT_EQ(m.triangles.size(), 1u);
}

struct BadStl {
  const char* name;
  std::string bytes;
};

class StlRefusesTest : public testing::TestWithParam<BadStl> {};

TEST_P(StlRefusesTest, ReadsNothingAndLeavesTheMeshAlone) {
  const BadStl& c = GetParam();
  int distinct = -1;
  const MeshData ascii = ReadAscii(c.bytes, &distinct);
  EXPECT_EQ(distinct, 0);
  EXPECT_TRUE(ascii.vertices.empty());
  const MeshData binary = ReadBinary(c.bytes, &distinct);
  EXPECT_EQ(distinct, 0);
  EXPECT_TRUE(binary.vertices.empty());
}

const std::vector<std::array<Point3f, 3>> kOne = {{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}};

const BadStl kBadStl[] = {
    {"Empty", ""},
    {"NoFacets", "solid x\nendsolid x\n"},
    {"EndsAfterFacet", "solid x\nfacet normal 0 0 1\n"},
    {"EndsInsideLoop", "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n"},
    {"VertexLineShort", "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0\nvertex 0 1 0\n"},
    {"NotANumberText",
     "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex nan 1 0\n"},
    {"InfinityText", "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex inf 1 0\n"},
    {"BeyondFloatText",
     "solid x\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 1e39 1 0\n"},
    {"BinaryShorterThanHeader", std::string(83, '\0')},
    {"BinaryCountZero", std::string(84, '\0')},
    {"BinaryCountTwoForOneRecord", BinaryFacets(kOne, 2)},
    {"BinaryCountHuge", BinaryFacets(kOne, 0xfffffff0u)},
    {"BinaryNaN", BinaryFacets({{{{0, 0, 0}, {NAN, 0, 0}, {0, 1, 0}}}}, 1)},
    {"BinaryInfinity", BinaryFacets({{{{0, 0, 0}, {1, 0, 0}, {0, -INFINITY, 0}}}}, 1)},
};

INSTANTIATE_TEST_SUITE_P(Files, StlRefusesTest, testing::ValuesIn(kBadStl),
                         [](const testing::TestParamInfo<BadStl>& info) { return info.param.name; });

TEST(StlReader, BinaryLengthRules) {
  const std::string exact = BinaryFacets(kOne, 1);
  ASSERT_EQ(exact.size(), 134u);
  int distinct = 0;
  ReadBinary(exact, &distinct);
  EXPECT_EQ(distinct, 3);
  ReadBinary(exact + "x", &distinct);
  EXPECT_EQ(distinct, 3);
}

TEST(StlSniffing, SolidInAnyCaseAfterBlanksIsAscii) {
  struct {
    std::string start;
    bool ascii;
  } cases[] = {{"solid a", true}, {"SOLID", true}, {" \t\r\n solid", true},       {"Solid", true},
               {"xsolid", false}, {"", false},     {std::string(80, '\0'), false}};
  for (const auto& c : cases)
    EXPECT_EQ(LooksLikeAsciiStl(c.start.data(), c.start.size()), c.ascii) << c.start;
}

// Reference merging: an ordered map over (x, y, z) with -0.0 equal to 0.0,
// keeping the first corner of each key.
void ReferenceMerge(const std::vector<Point3f>& corners, std::vector<Point3f>* vertices,
                    std::vector<int32_t>* cornerVertex) {
  auto key = [](const Point3f& p) { return std::make_tuple(p.x + 0.0f, p.y + 0.0f, p.z + 0.0f); };
  std::map<std::tuple<float, float, float>, Point3f> first;
  for (const Point3f& p : corners) first.emplace(key(p), p);
  std::map<std::tuple<float, float, float>, int32_t> index;
  vertices->clear();
  for (const auto& [k, p] : first) {
    index[k] = static_cast<int32_t>(vertices->size());
    vertices->push_back(p);
  }
  cornerVertex->clear();
  for (const Point3f& p : corners) cornerVertex->push_back(index[key(p)]);
}

TEST(CornerMerge, HashAndSortMatchAnOrderedMapOnShuffledAndOrderedCorners) {
  std::mt19937 random(7);
  std::uniform_int_distribution<int> pick(-6, 6);
  std::vector<Point3f> corners;
  for (int i = 0; i < 30000; ++i) {
    corners.push_back(
        {pick(random) * 0.5f, pick(random) == 0 ? -0.0f : pick(random) * 1e-3f, pick(random) * 1e30f});
  }
  // Sorted input is where an unbalanced tree degenerates into a chain.
  std::vector<Point3f> ordered;
  for (int i = 0; i < 300000; ++i)
    ordered.push_back({static_cast<float>(i / 2), -static_cast<float>(i / 4), 0});
  for (const std::vector<Point3f>* input : {&corners, &ordered}) {
    std::vector<Point3f> expectedVertices;
    std::vector<int32_t> expectedCornerVertex;
    ReferenceMerge(*input, &expectedVertices, &expectedCornerVertex);
    for (const auto merge : {meshio::MergeCorners, meshio::MergeCornersBySorting}) {
      std::vector<Point3f> vertices;
      std::vector<int32_t> cornerVertex;
      merge(*input, &vertices, &cornerVertex);
      ASSERT_EQ(vertices.size(), expectedVertices.size());
      for (size_t i = 0; i < vertices.size(); ++i)
        ASSERT_TRUE(meshio_test::SamePoint(vertices[i], expectedVertices[i])) << i;
      EXPECT_EQ(cornerVertex, expectedCornerVertex);
    }
  }
}

}  // namespace
