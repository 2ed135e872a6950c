/*
 * Checks the tgl format three ways. Files written by WriteTglFile must equal the bytes laid out by
 * TglHeader and PutSquareBlocks. Written files must read back unchanged. A valid square file, once
 * patched or truncated, must make ReadTglBytes report the expected status. Most hard-coded offsets
 * follow the square's layout: a 200-byte header, vertices at 200, triangles at 248, colours at 272
 * and the end at 284.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "mesh/files/io_tgl.h"
#include "mesh/files/mesh_io_support.h"

namespace {

using meshio_test::Bytes;
using test_support::MeshData;

// The header of a tgl file as the format lays it out, field by field.
Bytes TglHeader(int32_t nV, int32_t nT, int32_t texcoordOffset, int32_t colorOffset, int32_t endOffset) {
  Bytes b;
  // Bytes 0 to 17 hold the magic text. The int32 fields at offsets 18 and 22 are what the status
  // cases treat as a header tag and the version. Zeros then fill up to offset 100.
  b.Text("QRX-TALMORE-3D-007").Put<int32_t>(1).Put<int32_t>(1).Zeros(74);
  // Offsets 100 to 115 hold the vertex block offset, the vertex count, the triangle block offset
  // and the triangle count. The triangle block starts just past 12 bytes per vertex, so for four
  // vertices it starts at 248.
  b.Put<int32_t>(200).Put<int32_t>(nV).Put<int32_t>(200 + 12 * nV).Put<int32_t>(nT);
  // Offset 116 is the normals offset (0 here, so no normals), 120 is the texcoord offset and 128
  // is the end offset.
  b.Put<int32_t>(0).Put<int32_t>(texcoordOffset).Put<int32_t>(0).Put<int32_t>(endOffset);
  // Offset 144 holds the colour offset, and the trailing zeros bring the header to exactly 200
  // bytes.
  b.Put<int32_t>(0).Put<int32_t>(0).Put<int32_t>(0).Put<int32_t>(colorOffset).Zeros(52);
  return b;
}

// Appends the data blocks in file order: vertices as three floats each, triangles as three int32
// indices, texcoords only when asked, then one colour for each entry of d.colors.
void PutSquareBlocks(Bytes& b, const MeshData& d, bool texcoords) {
  for (const Point3f& p : d.vertices) b.Put(p.x).Put(p.y).Put(p.z);
  for (const Index3i& t : d.triangles) b.Put(t.a).Put(t.b).Put(t.c);
  if (texcoords) {
    for (const Point2f& t : d.texcoords) b.Put(t.u).Put(t.v);
  }
  // Colours are stored blue byte first, the same order ColorRGB keeps in memory.
  for (const ColorRGB& c : d.colors) b.Put(c.b).Put(c.g).Put(c.r);
}

// Takes the bytes by value and returns a copy in which the four bytes at offset at hold value in
// host byte order. at + 4 must not pass the end.
std::string Patch(std::string bytes, size_t at, int32_t value) {
  std::memcpy(&bytes[at], &value, sizeof value);
  return bytes;
}

class TglTest : public testing::Test {
 protected:
  // Each call starts from a fresh mesh so that nothing from an earlier read survives. The mesh is
  // kept in mesh_ so the test can inspect it.
  TglReadStatus ReadBytes(const std::string& bytes) {
    mesh_.reset(new TriangleMesh());
    return ReadTglBytes(bytes.data(), bytes.size(), mesh_.get());
  }
  test_support::TempFolder dir_;
  meshio_test::MeshPtr mesh_;
};

TEST_F(TglTest, WritesTheDocumentedLayoutForAColouredMesh) {
  const MeshData square = meshio_test::ColouredSquare();
  const std::string path = dir_.Path("square.tgl");
  ASSERT_TRUE(WriteTglFile(path.c_str(), test_support::MakeMesh(square).get()));
  // 284 = 200 header + 48 bytes for four vertices + 24 for two triangles + 12 for four colours.
  // Colours therefore begin at 272, and no texcoord offset is set.
  Bytes expected = TglHeader(4, 2, 0, 272, 284);
  PutSquareBlocks(expected, square, false);
  EXPECT_EQ(expected.str().size(), 284u);
  EXPECT_EQ(test_support::ReadFile(path), expected.str());
}

TEST_F(TglTest, PlacesTexcoordsBeforeColours) {
  MeshData square = meshio_test::ColouredSquare();
  square.texcoords = {{0, 0}, {1, 0}, {1, 1}, {0.5f, 0.25f}};
  const std::string path = dir_.Path("square.tgl");
  ASSERT_TRUE(WriteTglFile(path.c_str(), test_support::MakeMesh(square).get()));
  // Texcoords take 4 x 8 = 32 bytes at 272, which moves colours to 304 and the end to 316.
  Bytes expected = TglHeader(4, 2, 272, 304, 316);
  PutSquareBlocks(expected, square, true);
  EXPECT_EQ(test_support::ReadFile(path), expected.str());

  // Starts at a non-OK value so that the later check proves the read wrote kTglOk.
  TglReadStatus status = kTglNoMemory;
  meshio_test::MeshPtr back(new TriangleMesh());
  ASSERT_TRUE(ReadTglFile(path.c_str(), back.get(), &status));
  EXPECT_EQ(status, kTglOk);
  const MeshData read = test_support::Contents(back.get());
  ASSERT_EQ(read.texcoords.size(), 4u);
  EXPECT_EQ(read.texcoords[3].u, 0.5f);
  EXPECT_EQ(read.texcoords[3].v, 0.25f);
  ASSERT_EQ(read.colors.size(), 4u);
  EXPECT_EQ(read.colors[3].r, 120);
  EXPECT_TRUE(read.normals.empty());  // normals are never written
}

TEST_F(TglTest, RoundTripKeepsEveryBitOfAColouredSphere) {
  const MeshData sphere = meshio_test::Sphere(12, 20, 33.3f, true);
  const std::string path = dir_.Path("sphere.tgl");
  ASSERT_TRUE(WriteTglFile(path.c_str(), test_support::MakeMesh(sphere).get()));
  meshio_test::MeshPtr back(new TriangleMesh());
  ASSERT_TRUE(ReadTglFile(path.c_str(), back.get()));
  const MeshData read = test_support::Contents(back.get());
  ASSERT_EQ(read.vertices.size(), sphere.vertices.size());
  ASSERT_EQ(read.triangles.size(), sphere.triangles.size());
  // Compares raw bytes, 12 per vertex and per triangle and 3 per colour, so any change in a
  // float's bits fails.
  EXPECT_EQ(std::memcmp(read.vertices.data(), sphere.vertices.data(), 12 * sphere.vertices.size()), 0);
  EXPECT_EQ(std::memcmp(read.triangles.data(), sphere.triangles.data(), 12 * sphere.triangles.size()), 0);
  EXPECT_EQ(std::memcmp(read.colors.data(), sphere.colors.data(), 3 * sphere.colors.size()), 0);
}

// An edit may delete every triangle; the history snapshot of that mesh
// must read back.
TEST_F(TglTest, MeshWithVerticesAndNoTrianglesRoundTrips) {
  MeshData points;
  points.vertices = {{1, 2, 3}, {4, 5, 6}};
  const std::string path = dir_.Path("points.tgl");
  auto mesh = test_support::MakeMesh(points);
  mesh->NewTriangleBuffer(0);  // a triangle array that holds no triangles
  ASSERT_TRUE(WriteTglFile(path.c_str(), mesh.get()));
  TglReadStatus status = kTglNoMemory;
  meshio_test::MeshPtr back(new TriangleMesh());
  ASSERT_TRUE(ReadTglFile(path.c_str(), back.get(), &status));
  EXPECT_EQ(status, kTglOk);
  const MeshData read = test_support::Contents(back.get());
  EXPECT_EQ(read.vertices.size(), 2u);
  EXPECT_TRUE(read.triangles.empty());
}

TEST_F(TglTest, MeshWithoutVerticesIsNotWritten) {
  meshio_test::MeshPtr empty(new TriangleMesh());
  const std::string path = dir_.Path("empty.tgl");
  EXPECT_FALSE(WriteTglFile(path.c_str(), empty.get()));
  EXPECT_FALSE(meshio_test::FileExists(path));
}

TEST_F(TglTest, StoredNormalsAreRead) {
  // A file from elsewhere may carry normals after the triangle block.
  MeshData tri;
  tri.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  tri.triangles = {{0, 1, 2}};
  // Header for three vertices and one triangle, with no texcoords, colours or end offset; the
  // normals offset is patched in below.
  Bytes b = TglHeader(3, 1, 0, 0, 0);
  for (const Point3f& p : tri.vertices) b.Put(p.x).Put(p.y).Put(p.z);
  b.Put<int32_t>(0).Put<int32_t>(1).Put<int32_t>(2);
  for (int i = 0; i < 3; ++i) b.Put(0.0f).Put(0.0f).Put(1.0f);
  // Offset 116 is the normals field. 248 = 200 + 36 bytes of vertices + 12 bytes for the one
  // triangle, which is where the normals were appended.
  const std::string bytes = Patch(b.str(), 116, 200 + 36 + 12);
  ASSERT_EQ(ReadBytes(bytes), kTglOk);
  const MeshData read = test_support::Contents(mesh_.get());
  ASSERT_EQ(read.normals.size(), 3u);
  EXPECT_EQ(read.normals[2].z, 1.0f);
}

struct StatusCase {
  const char* name;
  size_t at;        // byte to patch, or npos
  int32_t value;    // value written there
  size_t truncate;  // keep only this many bytes, or npos
  TglReadStatus expected;
};

class TglStatusTest : public TglTest, public testing::WithParamInterface<StatusCase> {};

TEST_P(TglStatusTest, ReportsTheStatusOfTheFault) {
  const StatusCase& c = GetParam();
  Bytes b = TglHeader(4, 2, 0, 272, 284);
  PutSquareBlocks(b, meshio_test::ColouredSquare(), false);
  std::string bytes = b.str();
  // The patch goes in before truncation, so a case may use either step or both; npos skips a step.
  if (c.at != std::string::npos) bytes = Patch(bytes, c.at, c.value);
  if (c.truncate != std::string::npos) bytes.resize(c.truncate);
  EXPECT_EQ(ReadBytes(bytes), c.expected);
}

constexpr size_t kNone = std::string::npos;
// Offsets follow the square layout: header fields at 100 to 148, vertices at 200 to 248, triangles
// at 248 to 272, colours at 272 to 284. For example, 252 is triangle 0's second index, 268 is
// triangle 1's third, 216 is vertex 1's y and 244 is vertex 3's z. Normals at 280 need 48 bytes,
// texcoords at 260 need 32 and colours at 273 need 12, so each block runs past 284. Truncating to
// 147 cuts the colour offset field at 144.
const StatusCase kStatusCases[] = {
    {"Valid", kNone, 0, kNone, kTglOk},
    {"WrongMagic", 0, 0x21585251, kNone, kTglInvalid},
    {"EmptyFile", kNone, 0, 0, kTglInvalid},
    {"ShortMagic", kNone, 0, 10, kTglInvalid},
    {"HeaderTagZero", 18, 0, kNone, kTglInvalid},
    {"HeaderTagNegative", 18, -3, kNone, kTglInvalid},
    {"NoVersion", kNone, 0, 24, kTglInvalid},
    {"VersionTwo", 22, 2, kNone, kTglUnsupportedVersion},
    {"VersionMinusOne", 22, -1, kNone, kTglUnsupportedVersion},
    {"VersionZero", 22, 0, kNone, kTglOk},
    {"NoColourOffset", kNone, 0, 147, kTglInvalid},
    {"VertexOffsetZero", 100, 0, kNone, kTglBadHeaderCount},
    {"VertexCountZero", 104, 0, kNone, kTglBadHeaderCount},
    {"TriangleOffsetZero", 108, 0, kNone, kTglBadHeaderCount},
    {"TriangleCountNegative", 112, -1, kNone, kTglBadHeaderCount},
    {"TriangleCountZero", 112, 0, kNone, kTglOk},
    {"IndexEqualToVertexCount", 248 + 4, 4, kNone, kTglInvalid},
    {"NegativeIndex", 248 + 20, -1, kNone, kTglInvalid},
    {"VertexCountBeyondFile", 104, 2000000000, kNone, kTglInvalid},
    {"TriangleCountBeyondFile", 112, 2000000000, kNone, kTglInvalid},
    {"VertexOffsetBeyondFile", 100, 0x7ffffff0, kNone, kTglInvalid},
    {"NormalsBeyondFile", 116, 280, kNone, kTglInvalid},
    {"TexcoordsBeyondFile", 120, 260, kNone, kTglInvalid},
    {"ColoursBeyondFile", 144, 273, kNone, kTglInvalid},
    {"NegativeColourOffsetMeansNone", 144, -5, kNone, kTglOk},
    {"TruncatedTriangles", kNone, 0, 250, kTglInvalid},
    {"TruncatedColours", kNone, 0, 283, kTglInvalid},
    // Float bit patterns in the vertex block: NaN, +infinity, -infinity.
    {"NotANumberVertex", 200, 0x7fc00000, kNone, kTglInvalid},
    {"InfiniteVertex", 200 + 16, 0x7f800000, kNone, kTglInvalid},
    {"NegativeInfiniteVertex", 200 + 44, static_cast<int32_t>(0xff800000u), kNone, kTglInvalid},
};

INSTANTIATE_TEST_SUITE_P(Faults, TglStatusTest, testing::ValuesIn(kStatusCases),
                         [](const testing::TestParamInfo<StatusCase>& info) { return info.param.name; });

#if !defined(__SANITIZE_ADDRESS__)
// Bytes of address space the process uses now.
size_t AddressSpaceInUse() {
  // The first field of /proc/self/statm is the total program size in pages, which is turned into
  // bytes with the page size.
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0;
  statm >> pages;
  return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// Reads the file with room left for its bytes but not for the mesh's copy
// of them, and exits with the status.
[[noreturn]] void ReadWithLittleMemory(const std::string& path) {
  // The 120 MB of file bytes fits under 180 MB of extra address space, but a second 120 MB copy
  // for the mesh does not.
  const rlim_t limit = AddressSpaceInUse() + 180u * 1024 * 1024;
  const rlimit space{limit, limit};
  // EXPECT_EXIT runs this in a child process, so the limit binds only that child and not the rest
  // of the suite.
  setrlimit(RLIMIT_AS, &space);
  TriangleMesh mesh;
  TglReadStatus status = kTglOk;
  ReadTglFile(path.c_str(), &mesh, &status);
  std::exit(status);
}

// A file whose vertex block is as large as the file itself can back, read
// with too little memory left for the mesh's copy: the read ends with
// status 1 instead of a crash.
TEST_F(TglTest, AllocationFailureIsStatusOne) {
  constexpr int32_t kVertices = 10000000;  // 120 MB of positions
  const std::string path = dir_.Path("large.tgl");
  {
    Bytes header = TglHeader(kVertices, 0, 0, 0, 0);
    test_support::WriteFile(path, header.str());
    // Extends the file to the full 200 + 12 x 10,000,000 bytes its header claims without writing
    // them. The size checks therefore pass, and only memory runs short.
    ASSERT_EQ(truncate(path.c_str(), 200 + 12 * static_cast<off_t>(kVertices)), 0);  // sparse
  }
  EXPECT_EXIT(ReadWithLittleMemory(path), testing::ExitedWithCode(kTglNoMemory), "");
}
#endif

TEST_F(TglTest, MissingFileIsStatusTwo) {
  TglReadStatus status = kTglOk;
  meshio_test::MeshPtr mesh(new TriangleMesh());
  EXPECT_FALSE(ReadTglFile(dir_.Path("absent.tgl").c_str(), mesh.get(), &status));
  EXPECT_EQ(status, kTglCannotOpen);
}

}  // namespace
