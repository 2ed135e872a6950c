// Files that are not what a mesh file should be: special files that would
// block whoever opens them, and huge files whose first bytes already decide.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "mesh/files/mesh_io_support.h"
#include "support/child_process.h"

namespace {

using meshio_test::Bytes;

// Far beyond what any of these calls needs when it does not block.
constexpr std::chrono::seconds kWatchdog(60);

bool IsFifo(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode);
}

// A FIFO that nobody writes to blocks an open for reading until a writer
// comes, one that nobody reads blocks an open for writing: both must be
// refused at once like any file that is not a regular file.
TEST(HostileFiles, FifosAreRefusedWithoutWaiting) {
  test_support::TempFolder dir;
  const char* names[] = {"p.stl", "p.ply", "p.obj", "p.tgl"};
  for (const char* name : names) ASSERT_EQ(mkfifo(dir.Path(name).c_str(), 0600), 0);
  const char* exportNames[] = {"p.stl", "p.stl", "p.ply", "p.ply", "p.ply", "p.obj", "p.tgl"};
  const ChildOutcome outcome = RunInChild(
      [&] {
        std::string read;
        for (const char* name : names) {
          int kind = -1;
          read += meshio_test::MeshPtr(ImportFile(dir.Path(name).c_str(), &kind)) ? "1" : "0";
        }
        const auto square = test_support::MakeMesh(meshio_test::ColouredSquare());
        std::string written;
        for (unsigned type = 0; type <= kExportTgl; ++type) {
          written += ExportFile(dir.Path(exportNames[type]).c_str(), square.get(), type) ? "1" : "0";
        }
        return read + " " + written;
      },
      kWatchdog);
  ASSERT_TRUE(outcome.finished) << Describe(outcome);
  EXPECT_EQ(outcome.result, "0000 0000000") << Describe(outcome);
  for (const char* name : names) EXPECT_TRUE(IsFifo(dir.Path(name))) << name;
}

// Gigabytes that cost no disk: a sparse file reads as zeros.
constexpr uint64_t kHugeBytes = 3ull << 30;
// Far below the file, far above what reading a header costs.
constexpr long kMemoryBoundKiB = 256 * 1024;

long PeakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

struct HugeFileCase {
  const char* name;
  std::string head;  // the first bytes; zeros up to kHugeBytes follow
  bool reads;
};

std::string BinaryStlHead(uint32_t count, int facets) {
  Bytes b;
  b.Zeros(80).Put<uint32_t>(count);
  for (int f = 0; f < facets; ++f) {
    b.Zeros(12).Put<float>(1).Put<float>(0).Put<float>(0);
    b.Put<float>(0).Put<float>(1).Put<float>(0).Put<float>(0).Put<float>(0).Put<float>(1).Zeros(2);
  }
  return b.str();
}

std::string TglOfASquare() {
  test_support::TempFolder dir;
  const std::string path = dir.Path("square.tgl");
  ExportFile(path.c_str(), test_support::MakeMesh(meshio_test::ColouredSquare()).get(), kExportTgl);
  return test_support::ReadFile(path);
}

// The header decides: it refuses the file, or it says how little of it
// holds the mesh. Either way the file is never read whole.
TEST(HostileFiles, HugeFilesAreJudgedByTheirHeaderAlone) {
  const HugeFileCase cases[] = {
      {"zeros.stl", "", false},
      {"count_beyond_file.stl", BinaryStlHead(2147483646u, 0), false},
      {"one_facet.stl", BinaryStlHead(1, 1), true},
      {"zeros.ply", "", false},
      {"zeros.tgl", "", false},
      {"square.tgl", TglOfASquare(), true},
  };
  test_support::TempFolder dir;
  for (const HugeFileCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Path(c.name);
    test_support::WriteFile(path, c.head);
    std::filesystem::resize_file(path, kHugeBytes);
    const ChildOutcome outcome = RunInChild(
        [&] {
          const long before = PeakResidentKiB();
          int kind = -1;
          const bool read = meshio_test::MeshPtr(ImportFile(path.c_str(), &kind)) != nullptr;
          return std::string(read ? "read " : "refused ") + std::to_string(PeakResidentKiB() - before);
        },
        kWatchdog);
    ASSERT_TRUE(outcome.finished) << Describe(outcome);
    const size_t space = outcome.result.find(' ');
    ASSERT_NE(space, std::string::npos) << Describe(outcome);
    EXPECT_EQ(outcome.result.substr(0, space), c.reads ? "read" : "refused");
    EXPECT_LT(std::stol(outcome.result.substr(space + 1)), kMemoryBoundKiB) << Describe(outcome);
    std::filesystem::remove(path);
  }
}

}  // namespace
