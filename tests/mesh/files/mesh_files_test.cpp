/*
 * Checks ImportFile and ExportFile from outside: which file names are recognised and what kind is
 * reported, how STL text and binary files are told apart, which calls refuse to write, that a full
 * disk fails every writer, and that each of the seven export types reads back what it wrote.
 * MeshFilesTest gives each test its own temporary folder; Write exports the coloured square into
 * it, and Import wraps the returned mesh in MeshPtr so it is released. RoundTrip reuses that
 * fixture with the export type as its parameter.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "mesh/files/mesh_io_support.h"

namespace {

using meshio_test::MeshPtr;
using test_support::MeshData;

class MeshFilesTest : public testing::Test {
 protected:
  // Writes a small valid file of the given format under name.
  std::string Write(const std::string& name, unsigned type) {
    const std::string path = dir_.Path(name);
    // A failed export is reported here, but the path is still returned, so the calling test goes
    // on and fails at the import.
    EXPECT_TRUE(ExportFile(path.c_str(), test_support::MakeMesh(meshio_test::ColouredSquare()).get(), type));
    return path;
  }
  // ImportFile hands back an owned mesh or null; MeshPtr releases it through ReleaseTriMeshModel.
  MeshPtr Import(const std::string& path, int* kind) { return MeshPtr(ImportFile(path.c_str(), kind)); }

  test_support::TempFolder dir_;
};

// Every file must be written whatever its name; only the import refuses the mixed-case endings,
// returning null and leaving kind at -1.
TEST_F(MeshFilesTest, ExtensionsAreRecognisedInLowerAndUpperCaseOnly) {
  struct {
    const char* name;
    unsigned type;
    int kind;  // -1: not recognised
  } cases[] = {{"a.ply", kExportPlyBinaryLittleEndian, kMeshFilePly},
               {"a.PLY", kExportPlyAscii, kMeshFilePly},
               {"b.obj", kExportObj, kMeshFileObj},
               {"b.OBJ", kExportObj, kMeshFileObj},
               {"c.stl", kExportStlBinary, kMeshFileStl},
               {"c.STL", kExportStlAscii, kMeshFileStl},
               {"d.tgl", kExportTgl, kMeshFileTgl},
               {"d.TGL", kExportTgl, kMeshFileTgl},
               {"e.Ply", kExportPlyAscii, -1},
               {"e.Obj", kExportObj, -1},
               {"e.Tgl", kExportTgl, -1}};
  for (const auto& c : cases) {
    const std::string path = Write(c.name, c.type);
    int kind = -1;
    MeshPtr mesh = Import(path, &kind);
    EXPECT_EQ(kind, c.kind) << c.name;
    EXPECT_EQ(mesh != nullptr, c.kind != -1) << c.name;
  }
}

TEST_F(MeshFilesTest, NameWithoutExtensionIsNotRecognised) {
  // A folder named folder.ply holds a file named mesh, so a ".ply" earlier in the path must not
  // count as the ending.
  std::filesystem::create_directory(dir_.Path("folder.ply"));
  const std::string inside = dir_.Path("folder.ply/mesh");
  test_support::WriteFile(inside, test_support::ReadFile(Write("x.ply", kExportPlyAscii)));
  const std::string bare = dir_.Path("mesh");
  // Both files hold valid PLY bytes copied from real exports, so only the name can make them fail.
  test_support::WriteFile(bare, test_support::ReadFile(Write("y.ply", kExportPlyAscii)));
  for (const std::string& path : {inside, bare}) {
    int kind = -1;
    EXPECT_EQ(Import(path, &kind), nullptr) << path;
    EXPECT_EQ(kind, -1) << path;
  }
}

TEST_F(MeshFilesTest, KindIsWrittenBeforeAFailingRead) {
  int kind = -1;
  // The kind comes from the ending alone: it is written although the file does not exist, and
  // again when the TGL file holds three bytes that cannot be read.
  EXPECT_EQ(Import(dir_.Path("missing.obj"), &kind), nullptr);
  EXPECT_EQ(kind, kMeshFileObj);
  test_support::WriteFile(dir_.Path("broken.tgl"), "QRX");
  kind = -1;
  EXPECT_EQ(Import(dir_.Path("broken.tgl"), &kind), nullptr);
  EXPECT_EQ(kind, kMeshFileTgl);
}

TEST_F(MeshFilesTest, NullKindPointerIsNotWritten) {
  MeshPtr mesh = Import(Write("n.ply", kExportPlyAscii), nullptr);
  EXPECT_NE(mesh, nullptr);
  EXPECT_EQ(ImportFile(nullptr, nullptr), nullptr);
}

TEST_F(MeshFilesTest, StlIsToldApartByItsFirstByte) {
  // A binary file whose free-text header starts with "solid": the ASCII
  // reader finds no facet, the binary reader reads it.
  const std::string binary = Write("bin.stl", kExportStlBinary);
  std::string bytes = test_support::ReadFile(binary);
  // Twelve characters replace the first twelve header bytes, so the file keeps its size and its
  // binary data stays in place.
  bytes.replace(0, 12, "solid binary");
  test_support::WriteFile(binary, bytes);
  // Upper-case keywords and leading blanks still make an ASCII file.
  const std::string ascii = Write("asc.stl", kExportStlAscii);
  std::string text = test_support::ReadFile(ascii);
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return static_cast<char>(std::toupper(c)); });
  test_support::WriteFile(ascii, "  \r\n" + text);
  for (const std::string& path : {binary, ascii}) {
    int kind = -1;
    MeshPtr mesh = Import(path, &kind);
    ASSERT_NE(mesh, nullptr) << path;
    int nV = 0, nT = 0;
    mesh->GetVertexBuffer(&nV);
    // Both files must still give the square: four vertices and two triangles.
    mesh->GetTriangleBuffer(&nT);
    EXPECT_EQ(nV, 4);
    EXPECT_EQ(nT, 2);
  }
}

TEST_F(MeshFilesTest, UnknownTypeOrMissingMeshWritesNothing) {
  auto mesh = test_support::MakeMesh(meshio_test::ColouredSquare());
  // Type 7 lies outside the types 0 to 6, and no file may appear under either name.
  EXPECT_FALSE(ExportFile(dir_.Path("t.x").c_str(), mesh.get(), 7));
  EXPECT_FALSE(meshio_test::FileExists(dir_.Path("t.x")));
  EXPECT_FALSE(ExportFile(dir_.Path("t.tgl").c_str(), nullptr, kExportTgl));
  EXPECT_FALSE(meshio_test::FileExists(dir_.Path("t.tgl")));
}

// A full disk must make every writer fail, never report a truncated file as
// written. The names point at /dev/full, which refuses every byte.
TEST_F(MeshFilesTest, EveryWriterFailsOnAFullDisk) {
  // The device refuses every write with a "no space" error; without it the test is skipped.
  if (!meshio_test::FileExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  auto mesh = test_support::MakeMesh(meshio_test::Sphere(8, 8, 1.0f, true));
  const char* names[] = {"f0.stl", "f1.stl", "f2.ply", "f3.ply", "f4.ply", "f5.obj", "f6.tgl"};
  for (unsigned type = 0; type <= 6; ++type) {
    const std::string path = dir_.Path(names[type]);
    // Each type gets its own name because symlink fails when the name already exists.
    ASSERT_EQ(symlink("/dev/full", path.c_str()), 0);
    EXPECT_FALSE(ExportFile(path.c_str(), mesh.get(), type)) << "type " << type;
  }
}

// Zero asks for exact equality. The fixed-decimal text formats get a bound above their rounding:
// six decimals round by at most 5e-7 and five by at most 5e-6, each a tenth of the bound used.
float Tolerance(unsigned type) {
  switch (type) {
    case kExportStlAscii:
      return 5e-6f;  // six decimals
    case kExportObj:
      return 5e-5f;  // five decimals
    default:
      return 0.0f;  // binary or shortest round-trip text
  }
}

// STL sorts and merges its vertices, so triangles are compared by their
// corner positions.
void ExpectSameTriangles(const MeshData& a, const MeshData& b, float tolerance) {
  // Triangles must come back in the same order; only their corner indices may differ.
  ASSERT_EQ(a.triangles.size(), b.triangles.size());
  for (size_t t = 0; t < a.triangles.size(); ++t) {
    const int32_t ca[3] = {a.triangles[t].a, a.triangles[t].b, a.triangles[t].c};
    const int32_t cb[3] = {b.triangles[t].a, b.triangles[t].b, b.triangles[t].c};
    for (int k = 0; k < 3; ++k) {
      // Corners are looked up in each mesh's own vertex list, so a renumbered corner at the same
      // position passes.
      const Point3f& p = a.vertices[static_cast<size_t>(ca[k])];
      const Point3f& q = b.vertices[static_cast<size_t>(cb[k])];
      ASSERT_NEAR(p.x, q.x, tolerance) << "triangle " << t;
      ASSERT_NEAR(p.y, q.y, tolerance) << "triangle " << t;
      ASSERT_NEAR(p.z, q.z, tolerance) << "triangle " << t;
    }
  }
}

class RoundTrip : public MeshFilesTest, public testing::WithParamInterface<unsigned> {};

TEST_P(RoundTrip, EveryFormatReadsBackWhatItWrote) {
  const unsigned type = GetParam();
  // 24 rings and 40 segments give 2 + 23 × 40 = 922 vertices and 40 + 22 × 80 + 40 = 1840
  // triangles.
  const MeshData sphere = meshio_test::Sphere(24, 40, 31.7f, true);
  const char* names[] = {"s.stl", "s.stl", "s.ply", "s.ply", "s.ply", "s.obj", "s.tgl"};
  const std::string path = dir_.Path(names[type]);
  ASSERT_TRUE(ExportFile(path.c_str(), test_support::MakeMesh(sphere).get(), type));
  int kind = -1;
  MeshPtr back = Import(path, &kind);
  ASSERT_NE(back, nullptr);
  const MeshData read = test_support::Contents(back.get());
  // The vertex count must match in every format, STL included, so merging its corners must again
  // give 922 vertices.
  EXPECT_EQ(read.vertices.size(), sphere.vertices.size());
  ExpectSameTriangles(sphere, read, Tolerance(type));
  // Colours come back only from the PLY types and TGL: the types from kExportPlyAscii upward, less
  // OBJ.
  const bool hasColours = type >= kExportPlyAscii && type != kExportObj;
  ASSERT_EQ(read.colors.size(), hasColours ? sphere.colors.size() : 0u);
  if (hasColours) {
    // Three bytes per colour are compared, so every channel must survive exactly.
    EXPECT_EQ(std::memcmp(read.colors.data(), sphere.colors.data(), 3 * read.colors.size()), 0);
  }
  // Outside STL, triangle indices must match bit for bit, twelve bytes per triangle.
  if (type != kExportStlAscii && type != kExportStlBinary) {
    EXPECT_EQ(std::memcmp(read.triangles.data(), sphere.triangles.data(), 12 * read.triangles.size()), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Types, RoundTrip, testing::Range(0u, 7u));

}  // namespace
