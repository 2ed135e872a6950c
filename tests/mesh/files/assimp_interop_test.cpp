#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "mesh/files/mesh_io_support.h"
#include "support/assimp_command.h"

// Interoperability with an independent implementation: Debian's assimp
// command reads what we write, and we read what it writes.
namespace {

using meshio_test::MeshPtr;
using test_support::MeshData;

bool AssimpExport(const std::string& from, const std::string& to, const std::string& format) {
  const std::string command = "assimp export '" + from + "' '" + to + "' -f" + format + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// assimp unshares vertices but keeps the triangle order, so triangles are
// compared by their corner positions.
void ExpectSameTriangles(const MeshData& ours, const MeshData& theirs, float tolerance) {
  ASSERT_EQ(ours.triangles.size(), theirs.triangles.size());
  for (size_t t = 0; t < ours.triangles.size(); ++t) {
    const Index3i& a = ours.triangles[t];
    const Index3i& b = theirs.triangles[t];
    const int32_t ca[3] = {a.a, a.b, a.c};
    const int32_t cb[3] = {b.a, b.b, b.c};
    for (int k = 0; k < 3; ++k) {
      const Point3f& p = ours.vertices[static_cast<size_t>(ca[k])];
      const Point3f& q = theirs.vertices[static_cast<size_t>(cb[k])];
      for (const auto& [u, v] : {std::pair{p.x, q.x}, std::pair{p.y, q.y}, std::pair{p.z, q.z}}) {
        ASSERT_NEAR(u, v, tolerance) << "triangle " << t;
      }
    }
  }
}

MeshData ImportContents(const std::string& path) {
  int kind = -1;
  MeshPtr mesh(ImportFile(path.c_str(), &kind));
  EXPECT_NE(mesh, nullptr) << path;
  return mesh != nullptr ? test_support::Contents(mesh.get()) : MeshData{};
}

struct OurFile {
  const char* name;
  unsigned type;
  float tolerance;  // the precision the format keeps, in millimetres
};

class AssimpReadsOurFiles : public testing::TestWithParam<OurFile> {};

TEST_P(AssimpReadsOurFiles, SameTrianglesAndColours) {
  ASSERT_TRUE(test_support::AssimpInstalled());
  const OurFile& f = GetParam();
  test_support::TempFolder dir;
  const MeshData sphere = meshio_test::Sphere(16, 24, 25.4f, true);
  const std::string ours = dir.Path(f.name);
  ASSERT_TRUE(ExportFile(ours.c_str(), test_support::MakeMesh(sphere).get(), f.type));
  // assimp prints nine significant digits, so its text PLY keeps floats
  // exact. (Its binary PLY writer stores colours as floats under a uchar
  // header; that file is malformed.)
  const std::string theirs = dir.Path("theirs.ply");
  ASSERT_TRUE(AssimpExport(ours, theirs, "ply"));
  const MeshData read = ImportContents(theirs);
  ExpectSameTriangles(sphere, read, f.tolerance);
  const bool colours = f.type >= kExportPlyAscii && f.type <= kExportPlyBinaryLittleEndian;
  ASSERT_EQ(read.colors.empty(), !colours);
  if (colours) {
    ASSERT_EQ(read.colors.size(), sphere.colors.size());  // vertices stay shared for PLY input
    EXPECT_EQ(std::memcmp(read.colors.data(), sphere.colors.data(), 3 * read.colors.size()), 0);
  }
}

// assimp's own number parser is not correctly rounded: a last-bit difference
// on text input is its, not ours (our text reads back exactly, see ply_test).
const OurFile kOurFiles[] = {{"a.ply", kExportPlyAscii, 4e-6f},
                             {"be.ply", kExportPlyBinaryBigEndian, 0.0f},
                             {"le.ply", kExportPlyBinaryLittleEndian, 0.0f},
                             {"s.obj", kExportObj, 1e-5f},       // five decimals
                             {"a.stl", kExportStlAscii, 2e-6f},  // six decimals
                             {"b.stl", kExportStlBinary, 0.0f}};

INSTANTIATE_TEST_SUITE_P(Formats, AssimpReadsOurFiles, testing::ValuesIn(kOurFiles),
                         [](const testing::TestParamInfo<OurFile>& info) {
                           std::string n = info.param.name;
                           for (char& c : n) c = c == '.' ? '_' : c;
                           return n;
                         });

struct TheirFile {
  const char* name;
  const char* format;
};

class WeReadAssimpFiles : public testing::TestWithParam<TheirFile> {};

TEST_P(WeReadAssimpFiles, SameTriangles) {
  ASSERT_TRUE(test_support::AssimpInstalled());
  const TheirFile& f = GetParam();
  test_support::TempFolder dir;
  const MeshData sphere = meshio_test::Sphere(16, 24, 25.4f, false);
  const std::string ours = dir.Path("ours.ply");
  ASSERT_TRUE(ExportFile(ours.c_str(), test_support::MakeMesh(sphere).get(), kExportPlyBinaryLittleEndian));
  const std::string theirs = dir.Path(f.name);
  ASSERT_TRUE(AssimpExport(ours, theirs, f.format));
  ExpectSameTriangles(sphere, ImportContents(theirs), 0.0f);
}

// assimp's text writers print nine significant digits: every format is exact.
const TheirFile kTheirFiles[] = {
    {"t.obj", "obj"}, {"t.stl", "stl"}, {"tb.stl", "stlb"}, {"t.ply", "ply"}, {"tb.ply", "plyb"}};

INSTANTIATE_TEST_SUITE_P(Formats, WeReadAssimpFiles, testing::ValuesIn(kTheirFiles),
                         [](const testing::TestParamInfo<TheirFile>& info) { return info.param.format; });

}  // namespace
