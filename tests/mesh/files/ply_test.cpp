/*
 * Tests PLY at two levels. At mesh level, WritePlyFile output is compared byte for byte with text
 * or Bytes built here, ReadPlyFile round-trips a sphere in all three encodings, and ReadPlyBytes
 * runs over a table of hand-made files, each expected to succeed with given counts or to fail
 * leaving the mesh empty. Files with non-finite corners go through ImportFile while stdout is
 * captured, since each refusal must be logged. At record level, ply::Writer and ply::Reader carry
 * every number type at its extremes through each encoding.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "mesh/files/io_ply.h"
#include "mesh/files/mesh_io_support.h"
#include "mesh/files/ply_format.h"

namespace {

using meshio_test::Bytes;
using test_support::MeshData;

// Header lines after the format line for the coloured square: four vertices of float position and
// uchar colour, two faces of a uchar count with int indices, and an empty material element.
const char kSquareHeaderBody[] =
    "element vertex 4\n"
    "property float x\nproperty float y\nproperty float z\n"
    "property uchar red\nproperty uchar green\nproperty uchar blue\n"
    "element face 2\nproperty list uchar int vertex_index\n"
    "element material 0\nend_header\n";

TEST(PlyWriter, AsciiFileOfAColouredSquare) {
  test_support::TempFolder dir;
  const std::string path = dir.Path("square.ply");
  ASSERT_TRUE(
      WritePlyFile(path.c_str(), test_support::MakeMesh(meshio_test::ColouredSquare()).get(), kPlyAscii));
  // The first colour, stored as 10 20 30 in blue, green, red order, is written 30 20 10.
  EXPECT_EQ(test_support::ReadFile(path),
            std::string("ply\nformat ascii 1.0\n") + kSquareHeaderBody +
                "0 0 0 30 20 10\n1 0 0 60 50 40\n1 1 0 90 80 70\n0 1 0 120 110 100\n"
                "3 0 1 2\n3 0 2 3\n");
}

// Colours leave the mesh (blue, green, red in memory) as red, green, blue.
std::string SquareBinary(bool bigEndian) {
  // Each vertex takes three floats and three colour bytes, 15 bytes, and each face a count byte of
  // 3 with three int32 indices, 13 bytes, all in the chosen byte order.
  Bytes b(bigEndian);
  b.Text(std::string("ply\nformat ") + (bigEndian ? "binary_big_endian" : "binary_little_endian") + " 1.0\n" +
         kSquareHeaderBody);
  const MeshData s = meshio_test::ColouredSquare();
  for (size_t i = 0; i < 4; ++i) {
    b.Put(s.vertices[i].x).Put(s.vertices[i].y).Put(s.vertices[i].z);
    b.Put(s.colors[i].r).Put(s.colors[i].g).Put(s.colors[i].b);
  }
  for (const Index3i& t : s.triangles) b.Put<uint8_t>(3).Put(t.a).Put(t.b).Put(t.c);
  return b.str();
}

TEST(PlyWriter, BinaryFilesInBothByteOrders) {
  test_support::TempFolder dir;
  auto mesh = test_support::MakeMesh(meshio_test::ColouredSquare());
  ASSERT_TRUE(WritePlyFile(dir.Path("be.ply").c_str(), mesh.get(), kPlyBinaryBigEndian));
  ASSERT_TRUE(WritePlyFile(dir.Path("le.ply").c_str(), mesh.get(), kPlyBinaryLittleEndian));
  EXPECT_EQ(test_support::ReadFile(dir.Path("be.ply")), SquareBinary(true));
  // Both files follow one layout, differing only in the format line and the order of each number's
  // bytes.
  EXPECT_EQ(test_support::ReadFile(dir.Path("le.ply")), SquareBinary(false));
}

TEST(PlyWriter, HeaderOfAMeshWithColoursAndNormals) {
  test_support::TempFolder dir;
  MeshData cube;
  // Corner i takes x, y and z from bits 0, 1 and 2 of i, so the eight corners are those of the
  // unit cube.
  for (int i = 0; i < 8; ++i) {
    cube.vertices.push_back(
        {static_cast<float>(i & 1), static_cast<float>((i >> 1) & 1), static_cast<float>(i >> 2)});
    cube.colors.push_back({1, 2, 3});
    cube.normals.push_back({0, 0, 1});
  }
  cube.triangles = {{0, 1, 3}, {0, 3, 2}, {4, 6, 7}, {4, 7, 5}, {0, 4, 5}, {0, 5, 1},
                    {2, 3, 7}, {2, 7, 6}, {0, 2, 6}, {0, 6, 4}, {1, 5, 7}, {1, 7, 3}};
  const std::string path = dir.Path("cube.ply");
  ASSERT_TRUE(WritePlyFile(path.c_str(), test_support::MakeMesh(cube).get(), kPlyBinaryLittleEndian));
  const std::string header =
      "ply\nformat binary_little_endian 1.0\nelement vertex 8\n"
      "property float x\nproperty float y\nproperty float z\n"
      "property uchar red\nproperty uchar green\nproperty uchar blue\n"
      "property float nx\nproperty float ny\nproperty float nz\n"
      "element face 12\nproperty list uchar int vertex_index\nelement material 0\nend_header\n";
  const std::string file = test_support::ReadFile(path);
  // The colour properties come before the normal properties.
  EXPECT_EQ(file.substr(0, header.size()), header);
  // With colours and normals each vertex holds 12 + 3 + 12 = 27 bytes and each face 1 + 12 = 13,
  // so the data after the header is 8 × 27 + 12 × 13 = 372 bytes.
  EXPECT_EQ(file.size(), header.size() + 8 * 27 + 12 * 13);
}

TEST(PlyWriter, PlainMeshHasOnlyPositions) {
  test_support::TempFolder dir;
  MeshData plain = meshio_test::ColouredSquare();
  plain.colors.clear();
  const std::string path = dir.Path("plain.ply");
  ASSERT_TRUE(WritePlyFile(path.c_str(), test_support::MakeMesh(plain).get(), kPlyAscii));
  // Without colours the header lists only x, y and z, and each vertex line holds three numbers.
  EXPECT_EQ(test_support::ReadFile(path),
            "ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\nproperty float z\n"
            "element face 2\nproperty list uchar int vertex_index\nelement material 0\nend_header\n"
            "0 0 0\n1 0 0\n1 1 0\n0 1 0\n3 0 1 2\n3 0 2 3\n");
}

TEST(PlyWriter, AppendsTheEndingOnlyWhenMissingInAnyCase) {
  test_support::TempFolder dir;
  auto mesh = test_support::MakeMesh(meshio_test::ColouredSquare());
  // The ending is appended only when the name lacks ".ply" in any letter case: "plain" becomes
  // "plain.ply", while "upper.PLY" and "mixed.Ply" keep their names.
  for (const char* name : {"plain", "upper.PLY", "mixed.Ply", "lower.ply"}) {
    ASSERT_TRUE(WritePlyFile(dir.Path(name).c_str(), mesh.get(), kPlyAscii)) << name;
  }
  EXPECT_TRUE(meshio_test::FileExists(dir.Path("plain.ply")));
  EXPECT_FALSE(meshio_test::FileExists(dir.Path("plain")));
  EXPECT_TRUE(meshio_test::FileExists(dir.Path("upper.PLY")));
  EXPECT_FALSE(meshio_test::FileExists(dir.Path("upper.PLY.ply")));
  EXPECT_TRUE(meshio_test::FileExists(dir.Path("mixed.Ply")));
  EXPECT_TRUE(meshio_test::FileExists(dir.Path("lower.ply")));
}

TEST(PlyWriter, UnknownFileTypeFails) {
  test_support::TempFolder dir;
  auto mesh = test_support::MakeMesh(meshio_test::ColouredSquare());
  // File types 4 and 0 must both be refused.
  EXPECT_FALSE(WritePlyFile(dir.Path("x.ply").c_str(), mesh.get(), 4));
  EXPECT_FALSE(WritePlyFile(dir.Path("x.ply").c_str(), mesh.get(), 0));
}

class PlyRoundTrip : public testing::TestWithParam<int> {};

TEST_P(PlyRoundTrip, KeepsPositionsAndColoursExactly) {
  test_support::TempFolder dir;
  // 14 rings and 22 segments give 2 + 13 × 22 = 288 vertices.
  MeshData sphere = meshio_test::Sphere(14, 22, 12.345678f, true);
  // Negative zero, a tiny value and one near the float limit must survive bit for bit, ASCII
  // included, since memcmp compares raw bytes.
  sphere.vertices[5] = {-0.0f, 1e-30f, -3.4e38f};  // extremes survive text too
  const std::string path = dir.Path("sphere.ply");
  ASSERT_TRUE(WritePlyFile(path.c_str(), test_support::MakeMesh(sphere).get(), GetParam()));
  meshio_test::MeshPtr back(new TriangleMesh());
  ASSERT_TRUE(ReadPlyFile(path.c_str(), back.get()));
  const MeshData read = test_support::Contents(back.get());
  ASSERT_EQ(read.vertices.size(), sphere.vertices.size());
  ASSERT_EQ(read.triangles.size(), sphere.triangles.size());
  EXPECT_EQ(std::memcmp(read.vertices.data(), sphere.vertices.data(), 12 * read.vertices.size()), 0);
  EXPECT_EQ(std::memcmp(read.triangles.data(), sphere.triangles.data(), 12 * read.triangles.size()), 0);
  ASSERT_EQ(read.colors.size(), sphere.colors.size());
  EXPECT_EQ(std::memcmp(read.colors.data(), sphere.colors.data(), 3 * read.colors.size()), 0);
  // The sphere has no normals, so none may appear after reading.
  EXPECT_TRUE(read.normals.empty());
}

INSTANTIATE_TEST_SUITE_P(FileTypes, PlyRoundTrip,
                         testing::Values(kPlyAscii, kPlyBinaryBigEndian, kPlyBinaryLittleEndian));

// One reader case: the file bytes, whether reading must succeed, and on success the vertex count,
// whether colours appear and the triangles in order.
struct PlyCase {
  const char* name;
  std::string bytes;
  bool ok;
  size_t vertices;
  bool colours;
  std::vector<Index3i> triangles;
};

class PlyReadTest : public testing::TestWithParam<PlyCase> {};

TEST_P(PlyReadTest, ReadsWhatTheFileHolds) {
  const PlyCase& c = GetParam();
  meshio_test::MeshPtr mesh(new TriangleMesh());
  // Success must match exactly; a case expected to fail also fails the test if the read succeeds.
  ASSERT_EQ(ReadPlyBytes(c.bytes.data(), c.bytes.size(), mesh.get()), c.ok);
  const MeshData read = test_support::Contents(mesh.get());
  if (!c.ok) {
    EXPECT_TRUE(read.vertices.empty());  // untouched
    return;
  }
  EXPECT_EQ(read.vertices.size(), c.vertices);
  // Colours must appear exactly when the case expects them.
  EXPECT_EQ(!read.colors.empty(), c.colours);
  ASSERT_EQ(read.triangles.size(), c.triangles.size());
  for (size_t i = 0; i < c.triangles.size(); ++i) {
    EXPECT_EQ(read.triangles[i].a, c.triangles[i].a) << i;
    EXPECT_EQ(read.triangles[i].b, c.triangles[i].b) << i;
    EXPECT_EQ(read.triangles[i].c, c.triangles[i].c) << i;
  }
}

const std::string kXyz = "property float x\nproperty float y\nproperty float z\n";
const std::string kFaceList = "element face 1\nproperty list uchar int vertex_index\n";
// Starts an ASCII file with nV vertices of float x, y, z; more supplies the rest of the header and
// the data.
std::string Ascii(int nV, const std::string& more) {
  return "ply\nformat ascii 1.0\nelement vertex " + std::to_string(nV) + "\n" + kXyz + more;
}
// Five corners, enough for a pentagon and for index 4.
const std::string kFiveVertices = "0 0 0\n1 0 0\n1 1 0\n0 1 0\n2 2 0\n";

// A big-endian file with CRLF header lines, a comment, double coordinates, an extra float and
// colour channels per vertex, and a face whose list is counted by an int, holds uint indices under
// the name vertex_indices and is followed by a float texcoord list. Each vertex takes 3 × 8 + 4 +
// 3 = 31 bytes.
std::string BigEndianMixedTypes() {
  Bytes b(true);
  b.Text(
      "ply\r\nformat binary_big_endian 1.0\r\ncomment made elsewhere\r\n"
      "element vertex 3\r\nproperty double x\r\nproperty double y\r\nproperty double z\r\n"
      "property float confidence\r\nproperty uchar red\r\nproperty uchar green\r\nproperty uchar blue\r\n"
      "element face 1\r\nproperty list int uint vertex_indices\r\nproperty list uchar float texcoord\r\n"
      "end_header\r\n");
  for (int i = 0; i < 3; ++i) {
    // Vertex i lies at (i, 2i, −i) with colour 255, 0, 7.
    b.Put<double>(i)
        .Put<double>(i * 2)
        .Put<double>(-i)
        .Put<float>(0.5f)
        .Put<uint8_t>(255)
        .Put<uint8_t>(0)
        .Put<uint8_t>(7);
  }
  // The face lists the corners in reverse, giving the triangle (2, 1, 0).
  b.Put<int32_t>(3).Put<uint32_t>(2).Put<uint32_t>(1).Put<uint32_t>(0);
  // The two-float texcoord list must be read past and dropped.
  b.Put<uint8_t>(2).Put<float>(0.25f).Put<float>(0.75f);
  return b.str();
}

// A binary element with lists ahead of the vertices must be skipped record
// by record.
std::string LittleEndianLeadingListElement() {
  Bytes b;
  b.Text(
      "ply\nformat binary_little_endian 1.0\nelement range 2\nproperty list uchar short r\nproperty int k\n"
      "element vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
      "element face 1\nproperty list uchar int vertex_index\nend_header\n");
  // The first range record is a list of one short, 9, then the int 1, seven bytes; the second is
  // an empty list and the int 2, five bytes. Only the list counts tell the reader where the
  // vertices start.
  b.Put<uint8_t>(1).Put<int16_t>(9).Put<int32_t>(1);
  b.Put<uint8_t>(0).Put<int32_t>(2);
  // Nine floats make the three vertices (0,1,2), (3,4,5) and (6,7,8).
  for (int i = 0; i < 9; ++i) b.Put<float>(static_cast<float>(i));
  b.Put<uint8_t>(3).Put<int32_t>(0).Put<int32_t>(1).Put<int32_t>(2);
  return b.str();
}

// Colours need all of red, green and blue; faces of more than three corners split as a fan from
// the first, and shorter faces are skipped; each index must lie below the vertex count; ASCII
// records are read by numbers, not lines, so one may span lines; a file needs the ply line, a
// known format, end_header and vertices with x, y and z; counts must be non-negative, fit an int
// and fit the file; an unknown header line or type, a float list count, or data ending early
// refuses the file.
const PlyCase kPlyCases[] = {
    {"RedGreenBlueGiveColours",
     "ply\nformat ascii 1.0\nelement vertex 3\n" + kXyz +
         "property uchar red\nproperty uchar green\nproperty uchar blue\n" + kFaceList +
         "end_header\n0 0 0 1 2 3\n1 0 0 1 2 3\n0 1 0 1 2 3\n3 0 1 2\n",
     true,
     3,
     true,
     {{0, 1, 2}}},
    {"RedGreenAloneGiveNoColours",
     "ply\nformat ascii 1.0\nelement vertex 3\n" + kXyz + "property uchar red\nproperty uchar green\n" +
         kFaceList + "end_header\n0 0 0 1 2\n1 0 0 1 2\n0 1 0 1 2\n3 0 1 2\n",
     true,
     3,
     false,
     {{0, 1, 2}}},
    {"VertexIndicesName",
     Ascii(3,
           "element face 1\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n3 2 1 "
           "0\n"),
     true,
     3,
     false,
     {{2, 1, 0}}},
    {"NoFaceElement", Ascii(2, "end_header\n0 0 0\n1 1 1\n"), true, 2, false, {}},
    {"QuadSplitsAsFan",
     Ascii(5, kFaceList + "end_header\n" + kFiveVertices + "4 0 1 2 3\n"),
     true,
     5,
     false,
     {{0, 1, 2}, {0, 2, 3}}},
    {"PentagonSplitsAsFan",
     Ascii(5, kFaceList + "end_header\n" + kFiveVertices + "5 0 1 2 3 4\n"),
     true,
     5,
     false,
     {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}}},
    {"ShortFacesSkipped",
     Ascii(5, "element face 3\nproperty list uchar int vertex_index\nend_header\n" + kFiveVertices +
                  "2 0 1\n0\n3 4 3 2\n"),
     true,
     5,
     false,
     {{4, 3, 2}}},
    {"IndexEqualToVertexCount",
     Ascii(5, kFaceList + "end_header\n" + kFiveVertices + "3 0 1 5\n"),
     false,
     0,
     false,
     {}},
    {"NegativeIndex",
     Ascii(5, kFaceList + "end_header\n" + kFiveVertices + "3 0 -1 2\n"),
     false,
     0,
     false,
     {}},
    {"CrlfAsciiWithCommentsAndRecordsAcrossLines",
     "ply\r\nformat ascii 1.0\r\ncomment x\r\nobj_info y\r\nelement vertex 3\r\n" + kXyz + kFaceList +
         "end_header\r\n0 0 0\r\n1 0 0 0 1\r\n0\r\n3 0 1 2\r\n",
     true,
     3,
     false,
     {{0, 1, 2}}},
    {"BigEndianMixedTypesAndExtraProperties", BigEndianMixedTypes(), true, 3, true, {{2, 1, 0}}},
    {"LeadingListElementSkipped", LittleEndianLeadingListElement(), true, 3, false, {{0, 1, 2}}},
    {"HugeEmptyElementIsNoWork",
     "ply\nformat ascii 1.0\nelement nothing 2000000000\nelement vertex 3\n" + kXyz +
         "end_header\n0 0 0\n1 0 0\n0 1 0\n",
     true,
     3,
     false,
     {}},
    {"NoVertices", Ascii(0, kFaceList + "end_header\n3 0 1 2\n"), false, 0, false, {}},
    {"VerticesWithoutZ",
     "ply\nformat ascii 1.0\nelement vertex 1\nproperty float x\nproperty float y\nend_header\n0 0\n",
     false,
     0,
     false,
     {}},
    {"NotPly", "plyx\nformat ascii 1.0\nend_header\n", false, 0, false, {}},
    {"UnknownFormat",
     "ply\nformat binary 1.0\nelement vertex 1\n" + kXyz + "end_header\n0 0 0\n",
     false,
     0,
     false,
     {}},
    {"NoFormat", "ply\nelement vertex 1\n" + kXyz + "end_header\n0 0 0\n", false, 0, false, {}},
    {"NoEndHeader", Ascii(1, "0 0 0\n"), false, 0, false, {}},
    {"PropertyBeforeElement", "ply\nformat ascii 1.0\nproperty float x\nend_header\n", false, 0, false, {}},
    {"UnknownType",
     "ply\nformat ascii 1.0\nelement vertex 1\nproperty real x\nend_header\n1\n",
     false,
     0,
     false,
     {}},
    {"FloatListCount",
     Ascii(3, "element face 1\nproperty list float int vertex_index\nend_header\n0 0 0\n"),
     false,
     0,
     false,
     {}},
    {"NegativeCount",
     "ply\nformat ascii 1.0\nelement vertex -1\n" + kXyz + "end_header\n",
     false,
     0,
     false,
     {}},
    {"CountBeyondFile", Ascii(1000000, "end_header\n0 0 0\n"), false, 0, false, {}},
    {"CountBeyondInt", Ascii(0, "element face 99999999999\nend_header\n"), false, 0, false, {}},
    {"AsciiDataEndsEarly",
     Ascii(3, kFaceList + "end_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1"),
     false,
     0,
     false,
     {}},
    {"UnknownHeaderLine", Ascii(1, "frobnicate\nend_header\n0 0 0\n"), false, 0, false, {}},
    {"NotANumber", Ascii(3, "end_header\n0 0 0\n1 zero 0\n0 1 0\n"), false, 0, false, {}},
    {"ListLongerThanFile",
     Ascii(3, kFaceList + "end_header\n0 0 0\n1 0 0\n0 1 0\n200 0 1 2\n"),
     false,
     0,
     false,
     {}},
    {"BinaryTruncated",
     "ply\nformat binary_little_endian 1.0\nelement vertex 2\n" + kXyz + "end_header\n" +
         std::string(20, '\0'),
     false,
     0,
     false,
     {}},
    {"BinaryListBeyondFile",
     Bytes()
         .Text("ply\nformat binary_little_endian 1.0\nelement vertex 1\n" + kXyz +
               "element face 1\nproperty list int int vertex_index\nend_header\n")
         .Zeros(12)
         .Put<int32_t>(1 << 30)
         .Zeros(12)
         .str(),
     false,
     0,
     false,
     {}},
    // Records of an element without properties hold no bytes, so the file
    // cannot bound their count: such an element is passed over at once, and
    // a face element of them is refused.
    {"FaceElementWithoutProperties",
     Bytes(true)
         .Text("ply\nformat binary_big_endian 1.0\nelement vertex 1\n" + kXyz +
               "element face 2147483647\nend_header\n")
         .Zeros(12)
         .str(),
     false,
     0,
     false,
     {}},
    {"EmptyFaceElementWithoutProperties",
     Ascii(3, "element face 0\nend_header\n0 0 0\n1 0 0\n0 1 0\n"),
     true,
     3,
     false,
     {}},
    {"ElementWithoutPropertiesBeforeTheVertices",
     "ply\nformat ascii 1.0\nelement marker 2147483647\nelement vertex 3\n" + kXyz + kFaceList +
         "end_header\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n",
     true,
     3,
     false,
     {{0, 1, 2}}},
};

// Each instance is named after its case.
INSTANTIATE_TEST_SUITE_P(Files, PlyReadTest, testing::ValuesIn(kPlyCases),
                         [](const testing::TestParamInfo<PlyCase>& info) { return info.param.name; });

TEST(PlyReader, BigEndianValuesAndColoursLandInPlace) {
  const std::string bytes = BigEndianMixedTypes();
  meshio_test::MeshPtr mesh(new TriangleMesh());
  ASSERT_TRUE(ReadPlyBytes(bytes.data(), bytes.size(), mesh.get()));
  const MeshData read = test_support::Contents(mesh.get());
  ASSERT_EQ(read.vertices.size(), 3u);
  // Vertex 2 reads back as (2, 4, −2), the file's doubles converted to float.
  EXPECT_EQ(read.vertices[2].x, 2.0f);
  EXPECT_EQ(read.vertices[2].y, 4.0f);
  EXPECT_EQ(read.vertices[2].z, -2.0f);
  ASSERT_EQ(read.colors.size(), 3u);
  EXPECT_EQ(read.colors[0].r, 255);
  EXPECT_EQ(read.colors[0].g, 0);
  // Vertex 0's colour arrives as red 255, green 0, blue 7, in the file's channel order.
  EXPECT_EQ(read.colors[0].b, 7);
}

struct NonFiniteCase {
  const char* name;
  std::string bytes;
  bool ok;
};

// One triangle whose second corner is (x, y, z) as the file's own text.
std::string AsciiCorner(const std::string& type, const std::string& corner) {
  // The first and third corners are (0,0,0) and (0,1,0); corner holds the second corner's text,
  // and type names the coordinate property type.
  return "ply\nformat ascii 1.0\nelement vertex 3\nproperty " + type + " x\nproperty " + type +
         " y\nproperty " + type + " z\n" + kFaceList + "end_header\n0 0 0\n" + corner + "\n0 1 0\n3 0 1 2\n";
}

// The same as a binary file of float or double coordinates.
template <typename T>
std::string BinaryCorner(bool bigEndian, T x, T y, T z) {
  // A four-byte T is declared as float, any other as double.
  const std::string type = sizeof(T) == 4 ? "float" : "double";
  Bytes b(bigEndian);
  b.Text(std::string("ply\nformat ") + (bigEndian ? "binary_big_endian" : "binary_little_endian") +
         " 1.0\nelement vertex 3\nproperty " + type + " x\nproperty " + type + " y\nproperty " + type +
         " z\n" + kFaceList + "end_header\n");
  const T zero = 0;
  const T one = 1;
  // Nine coordinates in corner order, then one triangle (0, 1, 2).
  b.Put(zero).Put(zero).Put(zero).Put(x).Put(y).Put(z).Put(zero).Put(one).Put(zero);
  b.Put<uint8_t>(3).Put<int32_t>(0).Put<int32_t>(1).Put<int32_t>(2);
  return b.str();
}

constexpr float kNanF = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfF = std::numeric_limits<float>::infinity();
constexpr float kMaxF = std::numeric_limits<float>::max();

const NonFiniteCase kNonFiniteCases[] = {
    {"BinaryNan", BinaryCorner<float>(false, kNanF, 0, 0), false},
    {"BinaryInfinity", BinaryCorner<float>(false, 1, kInfF, 0), false},
    {"BigEndianMinusInfinity", BinaryCorner<float>(true, 1, 0, -kInfF), false},
    {"BinaryDoubleNan", BinaryCorner<double>(false, 1, 0, std::nan("")), false},
    {"BinaryDoubleBeyondTheFloatRange", BinaryCorner<double>(false, 1e300, 0, 0), false},
    {"AsciiNan", AsciiCorner("float", "nan 0 0"), false},
    {"AsciiInfinity", AsciiCorner("float", "1 inf 0"), false},
    {"AsciiMinusInfinity", AsciiCorner("float", "1 0 -infinity"), false},
    {"AsciiDoubleBeyondTheFloatRange", AsciiCorner("double", "1 -1e300 0"), false},
    {"BinaryLargestFloat", BinaryCorner<float>(false, kMaxF, -kMaxF, 0), true},
    {"AsciiLargestFloat", AsciiCorner("double", "3.4028234e38 0 -3.4028234e38"), true},
};

class PlyNonFinite : public testing::TestWithParam<NonFiniteCase> {};

// A NaN or infinite corner would leave an empty view or a triangle across
// the screen and an exported file that no reader takes: such a file is
// refused as a whole, with the reason in the log, as OBJ and STL refuse it.
TEST_P(PlyNonFinite, RefusesCoordinatesThatAreNotFiniteNumbers) {
  const NonFiniteCase& c = GetParam();
  test_support::TempFolder dir;
  const std::string path = dir.Path("corner.ply");
  // The bytes go into a file so the read runs through ImportFile, which picks the reader by the
  // .ply ending.
  test_support::WriteFile(path, c.bytes);
  int kind = 0;
  // Stdout is captured because the refusal reason is printed there, and the exact line must appear
  // only for refused files.
  testing::internal::CaptureStdout();
  meshio_test::MeshPtr mesh(ImportFile(path.c_str(), &kind));
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_EQ(mesh != nullptr, c.ok) << log;
  const bool logged = log.find("PLY: a vertex coordinate is not a finite number\n") != std::string::npos;
  EXPECT_EQ(logged, !c.ok) << log;
  // An accepted mesh must hold finite coordinates only.
  if (mesh != nullptr) {
    for (const Point3f& p : test_support::Contents(mesh.get()).vertices) {
      EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Corners, PlyNonFinite, testing::ValuesIn(kNonFiniteCases),
                         [](const testing::TestParamInfo<NonFiniteCase>& info) { return info.param.name; });

// Every number type of the format, at its extremes, leaves the writer and
// comes back from the reader unchanged in every encoding.
class PlyNumberTypes : public testing::TestWithParam<ply::FileType> {};

TEST_P(PlyNumberTypes, EveryTypeRoundTripsAtItsExtremes) {
  // One property: its name, its type and the two extreme values written for it.
  struct Column {
    const char* name;
    ply::Type type;
    double low, high;
  };
  // For float32 and float64 the high value is the smallest positive subnormal of that type, so
  // ASCII must also keep the tiniest values exactly.
  const Column columns[] = {{"a", ply::Type::kInt8, -128, 127},
                            {"b", ply::Type::kUint8, 0, 255},
                            {"c", ply::Type::kInt16, -32768, 32767},
                            {"d", ply::Type::kUint16, 0, 65535},
                            {"e", ply::Type::kInt32, -2147483648.0, 2147483647.0},
                            {"f", ply::Type::kUint32, 0, 4294967295.0},
                            {"g", ply::Type::kFloat32, -3.4028234663852886e38, 1.401298464324817e-45},
                            {"h", ply::Type::kFloat64, -1.7976931348623157e308, 4.9406564584124654e-324}};
  test_support::TempFolder dir;
  const std::string path = dir.Path("types.ply");
  ply::Writer writer;
  // The writer is driven in this order: open with the element names and encoding, give each
  // element's count, describe its properties, complete the header, select the element, then put
  // its records and close.
  ASSERT_TRUE(writer.Open(path, {"sample"}, GetParam()));
  writer.SetElementCount("sample", 2);
  for (const Column& c : columns) writer.DescribeProperty("sample", c.name, c.type);
  writer.CompleteHeader();
  writer.SelectElement("sample");
  // Records go in as doubles, one per property in the order described.
  double low[8], high[8];
  for (int i = 0; i < 8; ++i) {
    low[i] = columns[i].low;
    high[i] = columns[i].high;
  }
  writer.PutRecord(low);
  writer.PutRecord(high);
  ASSERT_TRUE(writer.Close());

  const std::string bytes = test_support::ReadFile(path);
  ply::Reader reader;
  // The reader parses the bytes in memory; error() says why a step failed.
  ASSERT_TRUE(reader.Open(bytes.data(), bytes.size())) << reader.error();
  // The encoding is read back from the header.
  EXPECT_EQ(reader.fileType(), GetParam());
  ASSERT_EQ(reader.elements().size(), 1u);
  ply::Record record;
  for (const double* expected : {low, high}) {
    ASSERT_TRUE(reader.ReadRecord(reader.elements()[0], &record)) << reader.error();
    // Values come back as doubles and must equal what was written exactly.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(record.values[i], expected[i]) << columns[i].name;
  }
}

INSTANTIATE_TEST_SUITE_P(Encodings, PlyNumberTypes,
                         testing::Values(ply::FileType::kAscii, ply::FileType::kBinaryBigEndian,
                                         ply::FileType::kBinaryLittleEndian));

}  // namespace
