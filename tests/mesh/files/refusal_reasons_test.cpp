// What ImportFile tells the caller about a file it refuses: the reason
// (GetMeshFileError) describes the file as it is, in the words the open box
// and the comparison show.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "mesh/files/mesh_io_support.h"

namespace {

using meshio_test::Bytes;
using testing::HasSubstr;
using testing::Not;

// The coloured square as a tgl file, its first vertex's x replaced by the
// float with the given bits.
std::string SquareTglWithVertexBits(uint32_t bits) {
  test_support::TempFolder dir;
  const std::string path = dir.Path("square.tgl");
  EXPECT_TRUE(
      ExportFile(path.c_str(), test_support::MakeMesh(meshio_test::ColouredSquare()).get(), kExportTgl));
  std::string bytes = test_support::ReadFile(path);
  constexpr size_t kFirstVertexAt = 200;
  std::memcpy(&bytes[kFirstVertexAt], &bits, sizeof bits);
  return bytes;
}

std::string BinaryStlTriangle(float x) {
  Bytes b;
  b.Zeros(80).Put<uint32_t>(1).Zeros(12);
  b.Put(0.0f).Put(0.0f).Put(0.0f).Put(x).Put(0.0f).Put(0.0f).Put(0.0f).Put(1.0f).Put(0.0f);
  return b.Put<uint16_t>(0).str();
}

// An ASCII STL of one facet whose third vertex line is the given one; that
// line is line 6.
std::string AsciiStlWithThirdVertex(const std::string& vertexLine) {
  return "solid part\n  facet normal 0 0 1\n    outer loop\n      vertex 0 0 0\n      vertex 1 0 0\n      " +
         vertexLine + "\n    endloop\n  endfacet\nendsolid part\n";
}

const std::string kObjTail = "v 1 0 0\nv 0 1 0\nf 1 2 3\n";
const std::string kPlyHead =
    "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
    "element face 1\nproperty list uchar int vertex_index\nend_header\n";

struct RefusalCase {
  const char* name;
  const char* file;
  std::string bytes;
  const char* reason;        // the text the reason holds
  const char* foreign = "";  // a text it must not hold (a reader the file is not meant for)
};

class RefusalReasonTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalReasonTest, ImportSaysWhatIsWrongWithTheFile) {
  const RefusalCase& c = GetParam();
  test_support::TempFolder dir;
  const std::string path = dir.Path(c.file);
  test_support::WriteFile(path, c.bytes);
  int kind = -1;
  EXPECT_EQ(meshio_test::MeshPtr(ImportFile(path.c_str(), &kind)), nullptr);
  const std::string reason = GetMeshFileError();
  EXPECT_THAT(reason, HasSubstr(c.reason));
  if (*c.foreign != '\0') {
    EXPECT_THAT(reason, Not(HasSubstr(c.foreign)));
  }
}

const RefusalCase kRefusals[] = {
    // Every reader refuses a position that is not a finite number.
    {"ObjNotANumber", "m.obj", "v nan 0 0\n" + kObjTail,
     "OBJ: a vertex coordinate is not a finite number (line 1)"},
    {"ObjInfinity", "m.obj", "# c\nv 0 0 -inf\n" + kObjTail,
     "OBJ: a vertex coordinate is not a finite number (line 2)"},
    {"PlyNotANumber", "m.ply", kPlyHead + "nan 0 0\n1 0 0\n0 1 0\n3 0 1 2\n",
     "PLY: a vertex coordinate is not a finite number"},
    {"AsciiStlNotANumber", "m.stl", AsciiStlWithThirdVertex("vertex 0 nan 0"),
     "STL: a vertex coordinate is not a finite number (line 6)", "binary"},
    {"BinaryStlInfinity", "m.stl", BinaryStlTriangle(INFINITY),
     "STL: a vertex coordinate is not a finite number"},
    {"TglNotANumber", "m.tgl", SquareTglWithVertexBits(0x7fc00000u),
     "tgl: a vertex coordinate is not a finite number"},
    {"TglInfinity", "m.tgl", SquareTglWithVertexBits(0x7f800000u),
     "tgl: a vertex coordinate is not a finite number"},
    // An ASCII file is reported by what is wrong with its text, not by what
    // a binary file would lack.
    {"AsciiStlBadNumber", "m.stl", AsciiStlWithThirdVertex("vertex 0 1,5 0"),
     "STL: a vertex line does not hold three numbers (line 6)", "binary"},
    {"AsciiStlShortVertexLine", "m.stl", AsciiStlWithThirdVertex("vertex 0 1"),
     "STL: a vertex line does not hold three numbers (line 6)", "binary"},
    {"AsciiStlEndsInsideAFacet", "m.stl", "solid part\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\n",
     "STL: ASCII file ends inside a facet", "binary"},
    {"ObjBadNumber", "m.obj", "v 0 0 0\nv 1 x 0\nv 0 1 0\nf 1 2 3\n",
     "OBJ: a vertex line does not hold three numbers (line 2)"},
    // A binary file, also one whose free-text header starts with "solid", is
    // reported as binary.
    {"BinaryStlShort", "m.stl", BinaryStlTriangle(1.0f).substr(0, 120),
     "STL: binary file shorter than its facet count"},
    {"BinaryStlSolidHeaderShort", "m.stl", "solid x" + BinaryStlTriangle(1.0f).substr(7, 113),
     "STL: binary file shorter than its facet count"},
};

INSTANTIATE_TEST_SUITE_P(Files, RefusalReasonTest, testing::ValuesIn(kRefusals),
                         [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

}  // namespace
