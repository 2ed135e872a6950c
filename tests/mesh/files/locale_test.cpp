#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <string>

#include "mesh/files/io_obj.h"
#include "mesh/files/io_ply.h"
#include "mesh/files/io_stl.h"
#include "mesh/files/mesh_io_support.h"

#if defined(__SANITIZE_ADDRESS__)
#define TARVEL_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARVEL_LSAN 1
#endif
#endif
#ifdef TARVEL_LSAN
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// glibc keeps (and leak checkers report) the search path it builds for a
// locale found through LOCPATH; that allocation is not ours to free.
struct IgnoreLocaleLeaks {
#ifdef TARVEL_LSAN
  IgnoreLocaleLeaks() { __lsan_disable(); }
  ~IgnoreLocaleLeaks() { __lsan_enable(); }
#else
  IgnoreLocaleLeaks() {}  // user-provided, so a scope guard is not an unused variable
#endif
};

bool UsesDecimalComma() {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", 1.5);
  return std::string(text) == "1,5";
}

// A locale whose decimal separator is a comma: an installed one, or one
// compiled into the scratch folder when the locale sources are there.
// Empty when none can be had.
std::string CommaLocale(const test_support::TempFolder& dir) {
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
    if (std::setlocale(LC_ALL, name) != nullptr) return name;
  }
  const std::string folder = dir.Path("locales");
  const std::string command =
      "mkdir -p " + folder + " && localedef -i de_DE -f UTF-8 " + folder + "/de_DE.UTF-8 >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return "";
  setenv("LOCPATH", folder.c_str(), 1);
  return std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr ? "de_DE.UTF-8" : "";
}

struct Written {
  std::string obj, ply, stl;
};

Written WriteAll(const test_support::TempFolder& dir, const std::string& tag, TriangleMesh* mesh) {
  const std::string obj = dir.Path(tag + ".obj"), ply = dir.Path(tag + ".ply"), stl = dir.Path("x.stl");
  EXPECT_TRUE(WriteObjFile(obj.c_str(), mesh));
  EXPECT_TRUE(WritePlyFile(ply.c_str(), mesh, kPlyAscii));
  EXPECT_TRUE(WriteStlAsciiFile(stl.c_str(), mesh));  // the name is part of the text
  return {test_support::ReadFile(obj), test_support::ReadFile(ply), test_support::ReadFile(stl)};
}

// Files are exchanged between machines: a German desktop must write and
// read the same bytes as any other.
TEST(Locale, CommaDecimalLocaleChangesNoFileAndNoReading) {
  test_support::TempFolder dir;
  const test_support::MeshData sphere = meshio_test::Sphere(6, 9, 12.34567f, true);
  auto mesh = test_support::MakeMesh(sphere);
  const Written plain = WriteAll(dir, "c", mesh.get());

  std::string name;
  std::locale previous;
  {
    IgnoreLocaleLeaks ignore;
    name = CommaLocale(dir);
    if (!name.empty()) previous = std::locale::global(std::locale(name));
  }
  if (name.empty()) GTEST_SKIP() << "no comma-decimal locale available";
  ASSERT_TRUE(UsesDecimalComma());
  const Written local = WriteAll(dir, "d", mesh.get());
  meshio_test::MeshPtr fromObj(new TriangleMesh()), fromPly(new TriangleMesh()), fromStl(new TriangleMesh());
  const bool readObj = ReadObjBytes(local.obj.data(), local.obj.size(), fromObj.get());
  const bool readPly = ReadPlyBytes(local.ply.data(), local.ply.size(), fromPly.get());
  const int readStl = ReadStlAsciiBytes(local.stl.data(), local.stl.size(), fromStl.get());
  std::locale::global(previous);
  std::setlocale(LC_ALL, "C");

  EXPECT_EQ(local.obj, plain.obj);
  EXPECT_EQ(local.ply, plain.ply);
  EXPECT_EQ(local.stl, plain.stl);
  EXPECT_TRUE(readObj);
  ASSERT_TRUE(readPly);
  EXPECT_EQ(readStl, static_cast<int>(sphere.vertices.size()));
  const test_support::MeshData ply = test_support::Contents(fromPly.get());
  ASSERT_EQ(ply.vertices.size(), sphere.vertices.size());
  EXPECT_EQ(std::memcmp(ply.vertices.data(), sphere.vertices.data(), 12 * ply.vertices.size()), 0);
}

}  // namespace
