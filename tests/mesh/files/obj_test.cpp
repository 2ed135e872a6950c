/*
 * Tests the OBJ writer and reader: WriteObjFile's exact text, where its normals come from, and
 * that texture coordinates leave the file unchanged; ReadObjBytes over a table of small files; the
 * face-line helpers CountObjFaceVertices and ParseObjFaceLine; and a file round trip. Reader cases
 * start from an empty TriangleMesh and compare what Contents reports, so a refused file must leave
 * the mesh without vertices.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mesh/files/io_obj.h"
#include "mesh/files/mesh_io_support.h"

namespace {

using test_support::MeshData;

TEST(ObjWriter, WritesCommentsBlankLinesAndSharedIndexGroups) {
  test_support::TempFolder dir;
  MeshData tri;
  tri.vertices = {{0, 0, 0}, {2.5f, 0, 0}, {0, -1.234567f, 0}};
  tri.triangles = {{0, 1, 2}};
  auto mesh = test_support::MakeMesh(tri);
  const std::string path = dir.Path("tri.obj");
  ASSERT_TRUE(WriteObjFile(path.c_str(), mesh.get()));
  // The triangle has no normals, so the writer makes them: edges (2.5, 0, 0) and (0, −1.234567, 0)
  // cross to a vector along −z, giving "vn 0 0 −1" at each corner. Positions keep five decimals,
  // so −1.234567 becomes −1.23457, and "f 1//1" pairs each 1-based vertex with its own normal.
  EXPECT_EQ(test_support::ReadFile(path),
            "# 3 vertices\n# 3 vertex normals\n# 1 facets\n\n"
            "v 0.00000 0.00000 0.00000\nv 2.50000 0.00000 0.00000\nv 0.00000 -1.23457 0.00000\n\n"
            "vn 0.00000 0.00000 -1.00000\nvn 0.00000 0.00000 -1.00000\nvn 0.00000 0.00000 -1.00000\n\n"
            "f 1//1 2//2 3//3\n");
  // The normals generated for the file stay with the mesh.
  ASSERT_NE(mesh->GetNormalBuffer(), nullptr);
  EXPECT_EQ(mesh->GetNormalBuffer()[0].z, -1.0f);
}

TEST(ObjWriter, UsesTheMeshNormalsWhenItHasThem) {
  test_support::TempFolder dir;
  MeshData tri;
  tri.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  tri.triangles = {{0, 1, 2}};
  tri.normals = {{1, 0, 0}, {0, 1, 0}, {0.6f, 0.8f, 0}};
  const std::string path = dir.Path("tri.obj");
  ASSERT_TRUE(WriteObjFile(path.c_str(), test_support::MakeMesh(tri).get()));
  const std::string text = test_support::ReadFile(path);
  // Given normals are written as they are, one "vn" line per vertex in order.
  EXPECT_NE(text.find("vn 1.00000 0.00000 0.00000\nvn 0.00000 1.00000 0.00000\nvn 0.60000 0.80000 0.00000\n"),
            std::string::npos);
}

// Texture coordinates have no place in the "f a//a" groups; a mesh that has
// them is written exactly like one without.
TEST(ObjWriter, TexcoordsLeaveTheFileUnchanged) {
  test_support::TempFolder dir;
  MeshData plain = meshio_test::ColouredSquare();
  MeshData textured = plain;
  textured.texcoords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  ASSERT_TRUE(WriteObjFile(dir.Path("p.obj").c_str(), test_support::MakeMesh(plain).get()));
  ASSERT_TRUE(WriteObjFile(dir.Path("t.obj").c_str(), test_support::MakeMesh(textured).get()));
  // The files are compared whole, so the texcoords may not change even a header comment.
  EXPECT_EQ(test_support::ReadFile(dir.Path("t.obj")), test_support::ReadFile(dir.Path("p.obj")));
}

TEST(ObjWriter, MeshWithoutArraysFails) {
  test_support::TempFolder dir;
  meshio_test::MeshPtr empty(new TriangleMesh());
  // A mesh built without vertex or triangle arrays must make the write fail.
  EXPECT_FALSE(WriteObjFile(dir.Path("e.obj").c_str(), empty.get()));
}

// One reader case: the file text, whether reading must succeed, and on success the vertex count
// and the triangles in order.
struct ObjCase {
  const char* name;
  std::string text;
  bool ok;
  size_t vertices;
  std::vector<Index3i> triangles;
};

class ObjReadTest : public testing::TestWithParam<ObjCase> {};

TEST_P(ObjReadTest, ReadsWhatTheFileHolds) {
  const ObjCase& c = GetParam();
  meshio_test::MeshPtr mesh(new TriangleMesh());
  // Success must match exactly; a case expected to fail also fails the test if the read succeeds.
  ASSERT_EQ(ReadObjBytes(c.text.data(), c.text.size(), mesh.get()), c.ok);
  const MeshData read = test_support::Contents(mesh.get());
  if (!c.ok) {
    EXPECT_TRUE(read.vertices.empty());  // untouched
    return;
  }
  EXPECT_EQ(read.vertices.size(), c.vertices);
  ASSERT_EQ(read.triangles.size(), c.triangles.size());
  for (size_t i = 0; i < c.triangles.size(); ++i) {
    EXPECT_EQ(read.triangles[i].a, c.triangles[i].a) << i;
    EXPECT_EQ(read.triangles[i].b, c.triangles[i].b) << i;
    EXPECT_EQ(read.triangles[i].c, c.triangles[i].c) << i;
  }
  // Only positions and triangles are kept; colours, normals and texcoords must stay empty.
  EXPECT_TRUE(read.colors.empty());
  EXPECT_TRUE(read.normals.empty());
  EXPECT_TRUE(read.texcoords.empty());
}

// The unit square's four corners, shared by many cases.
const std::string kFour = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";
const std::string kThreeVt = "vt 0 0\nvt 1 0\nvt 1 1\n";

// Faces use 1-based indices and become 0-based triangles; a quad splits into the fan (0,1,2),
// (0,2,3); faces of fewer than three or more than four groups add nothing, and a file left with no
// triangle or no vertex fails. Every index must lie from 1 to the vertex count of the whole file,
// so a face may come before its vertices. A texcoord index needs "vt" lines to match, and a short
// or non-finite vertex line refuses the file.
const ObjCase kObjCases[] = {
    {"Triangle", kFour + "f 1 2 3\n", true, 4, {{0, 1, 2}}},
    {"QuadSplitsIntoTwo", kFour + "f 1 2 3 4\n", true, 4, {{0, 1, 2}, {0, 2, 3}}},
    {"TexcoordGroupsWithTexcoords", kFour + kThreeVt + "f 1/1/1 2/2/2 3/3/3\n", true, 4, {{0, 1, 2}}},
    {"TexcoordGroupsWithoutTexcoords", kFour + "f 1/1/1 2/2/2 3/3/3\n", false, 0, {}},
    {"NormalOnlyGroups", kFour + "f 1//1 2//2 3//3\n", true, 4, {{0, 1, 2}}},
    {"EmptyTexcoordText", kFour + "f 1/ 2/ 3/\n", true, 4, {{0, 1, 2}}},
    {"PentagonAlone", kFour + "v 2 2 0\nf 1 2 3 4 5\n", false, 0, {}},
    {"PentagonAddsNothing", kFour + "v 2 2 0\nf 1 2 3 4 5\nf 3 4 5\n", true, 5, {{2, 3, 4}}},
    {"TwoGroupFaceAddsNothing", kFour + "f 1 2\nf 2 3 4\n", true, 4, {{1, 2, 3}}},
    {"IndexZero", kFour + "f 0 1 2\n", false, 0, {}},
    {"NegativeIndex", kFour + "f 1 -2 3\n", false, 0, {}},
    {"IndexBeyondVertices", kFour + "f 1 2 5\n", false, 0, {}},
    {"HugeIndexSaturates", kFour + "f 1 2 99999999999999999999\n", false, 0, {}},
    {"FaceBeforeItsVertices", "f 1 2 3\n" + kFour, true, 4, {{0, 1, 2}}},
    {"CommentsNormalsAndGroupsSkipped",
     "# c\nvn 0 0 1\ng part\no obj\nusemtl m\n" + kFour + "s 1\nf 1 2 3\n",
     true,
     4,
     {{0, 1, 2}}},
    {"UpperCaseKeywords", "V 0 0 0\nV 1 0 0\nV 0 1 0\nF 1 2 3\n", true, 3, {{0, 1, 2}}},
    {"CrlfAndTabs", "v\t0 0 0\r\nv 1\t0 0\r\nv 0 1 0\r\nf 1 2 3\r\n", true, 3, {{0, 1, 2}}},
    {"NoFinalNewline", kFour + "f 1 2 3", true, 4, {{0, 1, 2}}},
    {"ExtraVertexNumbersIgnored", "v 0 0 0 1\nv 1 0 0 0.5 0.5 0.5\nv 0 1 0\nf 1 2 3\n", true, 3, {{0, 1, 2}}},
    // A group without a vertex index must not take one over from an
    // earlier face.
    {"GroupStartingWithSlash", kFour + "f 1 2 3 4\nf /1 2 3\n", false, 0, {}},
    {"VertexLineShort", "v 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", false, 0, {}},
    {"VertexLineNotNumbers", "v a b c\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", false, 0, {}},
    {"NotANumberCoordinate", "v nan 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", false, 0, {}},
    {"InfiniteCoordinate", "v 0 0 0\nv 1 inf 0\nv 0 1 0\nf 1 2 3\n", false, 0, {}},
    {"NegativeInfiniteCoordinate", "v 0 0 0\nv 1 0 0\nv 0 1 -INFINITY\nf 1 2 3\n", false, 0, {}},
    {"CoordinateBeyondFloat", "v 0 0 0\nv 1e39 0 0\nv 0 1 0\nf 1 2 3\n", false, 0, {}},
    // Normals and texture coordinates are not kept, so theirs do not matter.
    {"NonFiniteNormalAndTexcoordSkipped",
     kFour + "vn nan 0 1\nvt inf 0\nf 1//1 2//1 3//1\n",
     true,
     4,
     {{0, 1, 2}}},
    {"NoFaces", kFour, false, 0, {}},
    {"NoVertices", "f 1 2 3\n", false, 0, {}},
    {"EmptyFile", "", false, 0, {}},
};

// Each instance is named after its case, so a failure shows which file broke.
INSTANTIATE_TEST_SUITE_P(Files, ObjReadTest, testing::ValuesIn(kObjCases),
                         [](const testing::TestParamInfo<ObjCase>& info) { return info.param.name; });

// A face line gives its group count; a negative vertex index gives −1, while a negative texcoord
// index, as in "f 1/-2 3", still counts; a line without the "f" keyword, "fa" included, gives 0,
// and tabs and a trailing CR add no groups.
TEST(ObjFaceLine, CountsGroupsAndRefusesNegativeVertexIndices) {
  struct {
    std::string line;
    int groups;
  } cases[] = {{"f 1 2 3", 3},
               {"  F 1/2/3 4/5/6 7/8/9 10/11/12  ", 4},
               {"v 1 2 3", 0},
               {"", 0},
               {"f", 0},
               {"f 1 -2 3", -1},
               {"f 1/-2 3", 2},
               {"fa 1 2 3", 0},
               {"f 1 2 3 4 5 6 7", 7},
               {"f\t1\t2\t3\r", 3}};
  for (const auto& c : cases) {
    EXPECT_EQ(CountObjFaceVertices(c.line.data(), c.line.data() + c.line.size()), c.groups) << c.line;
  }
}

TEST(ObjFaceLine, ParsesEveryGroupForm) {
  const std::string line = "f 1/2/3 4//6 7/8 9";
  int v[kObjMaxFaceGroups];
  int t[kObjMaxFaceGroups];
  int count = -7;
  // Count starts at −7 so the parse is seen to set it. Indices come back 0-based: vertices 1, 4,
  // 7, 9 give 0, 3, 6, 8, and a group without a texcoord gets −1, as "4//6" and "9" do.
  ParseObjFaceLine(line.data(), line.data() + line.size(), v, t, &count, kObjMaxFaceGroups);
  ASSERT_EQ(count, 4);
  EXPECT_EQ(std::vector<int>(v, v + 4), (std::vector<int>{0, 3, 6, 8}));
  EXPECT_EQ(std::vector<int>(t, t + 4), (std::vector<int>{1, -1, 7, -1}));
}

TEST(ObjFaceLine, StopsAtTheGroupLimitAndLeavesCountForOtherLines) {
  std::string line = "f";
  for (int i = 1; i <= 25; ++i) line += " " + std::to_string(i);
  int v[kObjMaxFaceGroups];
  int t[kObjMaxFaceGroups];
  int count = 0;
  // Twenty-five groups are offered; parsing stops at kObjMaxFaceGroups, and group 20 is stored as
  // index 19.
  ParseObjFaceLine(line.data(), line.data() + line.size(), v, t, &count, kObjMaxFaceGroups);
  EXPECT_EQ(count, kObjMaxFaceGroups);
  EXPECT_EQ(v[19], 19);
  const std::string other = "vt 1 2";
  count = 5;
  // A line that is not a face leaves count as it was, here 5.
  ParseObjFaceLine(other.data(), other.data() + other.size(), v, t, &count, kObjMaxFaceGroups);
  EXPECT_EQ(count, 5);
}

TEST(ObjRoundTrip, PositionsKeepFiveDecimals) {
  test_support::TempFolder dir;
  // The radius has six decimals but the file keeps five, so positions come back within 1e-5, while
  // triangle indices must match bit for bit.
  const MeshData sphere = meshio_test::Sphere(10, 16, 47.123456f, false);
  const std::string path = dir.Path("s.obj");
  ASSERT_TRUE(WriteObjFile(path.c_str(), test_support::MakeMesh(sphere).get()));
  meshio_test::MeshPtr back(new TriangleMesh());
  ASSERT_TRUE(ReadObjFile(path.c_str(), back.get()));
  const MeshData read = test_support::Contents(back.get());
  ASSERT_EQ(read.vertices.size(), sphere.vertices.size());
  ASSERT_EQ(read.triangles.size(), sphere.triangles.size());
  for (size_t i = 0; i < read.vertices.size(); ++i) {
    EXPECT_NEAR(read.vertices[i].x, sphere.vertices[i].x, 1e-5);
    EXPECT_NEAR(read.vertices[i].y, sphere.vertices[i].y, 1e-5);
    EXPECT_NEAR(read.vertices[i].z, sphere.vertices[i].z, 1e-5);
  }
  EXPECT_EQ(std::memcmp(read.triangles.data(), sphere.triangles.data(), 12 * read.triangles.size()), 0);
}

}  // namespace
