// An export over an existing file replaces it whole or not at all: a write
// that fails part-way leaves the old file as it was and nothing beside it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "mesh/files/file_replacement.h"
#include "mesh/files/mesh_io_support.h"
#include "support/file_size_limit.h"

namespace {

std::set<std::string> FolderEntries(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

using meshio_test::ExportCase;
const auto& kEveryType = meshio_test::kEveryExportType;

// Every format of the sphere is far larger than this.
constexpr uint64_t kWritableBytes = 4096;

TEST(ReplacedFiles, ExportThatFailsPartWayKeepsTheOldFileWhole) {
  test_support::TempFolder dir;
  const auto square = test_support::MakeMesh(meshio_test::ColouredSquare());
  const auto sphere = test_support::MakeMesh(meshio_test::Sphere(24, 40, 31.7f, true));
  std::set<std::string> names;
  for (const ExportCase& c : kEveryType) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Path(c.name);
    names.insert(c.name);
    ASSERT_TRUE(ExportFile(path.c_str(), square.get(), c.type));
    const std::string old = test_support::ReadFile(path);
    {
      FileSizeLimit limit(kWritableBytes);
      EXPECT_FALSE(ExportFile(path.c_str(), sphere.get(), c.type));
    }
    EXPECT_TRUE(test_support::ReadFile(path) == old) << "the old file changed";
    EXPECT_EQ(FolderEntries(dir.Path("")), names);

    // Without the limit the same export replaces the file.
    ASSERT_TRUE(ExportFile(path.c_str(), sphere.get(), c.type));
    EXPECT_GT(test_support::ReadFile(path).size(), kWritableBytes);
    EXPECT_EQ(FolderEntries(dir.Path("")), names);
  }
}

TEST(ReplacedFiles, DestinationThatIsAFolderStaysAndNothingIsLeft) {
  test_support::TempFolder dir;
  const auto square = test_support::MakeMesh(meshio_test::ColouredSquare());
  for (const ExportCase& c : kEveryType) {
    SCOPED_TRACE(c.name);
    std::filesystem::create_directory(dir.Path(c.name));
    EXPECT_FALSE(ExportFile(dir.Path(c.name).c_str(), square.get(), c.type));
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path(c.name)));
  }
  EXPECT_EQ(FolderEntries(dir.Path("")).size(), std::size(kEveryType));
}

// A link to a mesh file stays a link: the file behind it gets the mesh, as a
// write in place would have given it.
TEST(ReplacedFiles, ExportThroughALinkReplacesTheFileBehindIt) {
  test_support::TempFolder dir;
  const auto square = test_support::MakeMesh(meshio_test::ColouredSquare());
  const auto sphere = test_support::MakeMesh(meshio_test::Sphere(8, 8, 1.0f, false));
  std::filesystem::create_directory(dir.Path("store"));
  const std::string target = dir.Path("store/mesh.tgl");
  const std::string link = dir.Path("link.tgl");
  ASSERT_TRUE(ExportFile(target.c_str(), square.get(), kExportTgl));
  std::filesystem::create_symlink(target, link);
  ASSERT_TRUE(ExportFile(link.c_str(), sphere.get(), kExportTgl));
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  const meshio_test::MeshPtr back(ImportFile(target.c_str(), nullptr));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(test_support::Contents(back.get()).vertices.size(),
            meshio_test::Sphere(8, 8, 1.0f, false).vertices.size());
  EXPECT_EQ(FolderEntries(dir.Path("store")), std::set<std::string>{"mesh.tgl"});
}

// A save killed part-way: the child starts replacing path, writes some of
// the bytes and dies by SIGKILL, so nothing of its own clears up. Its new
// file's name.
std::string KilledSaveLeftover(const std::string& path) {
  const std::string before = test_support::ReadFile(path);
  const pid_t child = ::fork();
  if (child == 0) {
    meshio::FileReplacement replacement;
    if (replacement.Begin(path.c_str())) {
      const ssize_t written = ::write(replacement.descriptor(), "half a mesh", 11);
      (void)written;
      ::kill(::getpid(), SIGKILL);
    }
    ::_exit(1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(test_support::ReadFile(path), before);
  const std::filesystem::path file(path);
  const std::string prefix = file.filename().string() + ".partial-" + std::to_string(child) + "-";
  for (const std::string& name : FolderEntries(file.parent_path().string())) {
    if (name.compare(0, prefix.size(), prefix) == 0) return name;
  }
  ADD_FAILURE() << "the killed save left no " << prefix << "<n>";
  return std::string();
}

// The next save to the name removes what ended saves left beside it: a
// killed save's, and those named with this process's own id, left by a
// killed program that had it (a container starts the program as the same
// first process every time); nobody holds their lock. The new files of
// saves this process runs meanwhile stay, also where their lock cannot keep
// out a remover of their own process (a network file system whose flock is
// a POSIX lock; here the lock is let go).
TEST(ReplacedFiles, ExportRemovesWhatEndedSavesLeftAndKeepsRunningOnes) {
  test_support::TempFolder dir;
  const auto square = test_support::MakeMesh(meshio_test::ColouredSquare());
  for (const ExportCase& c : kEveryType) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Path(c.name);
    ASSERT_TRUE(ExportFile(path.c_str(), square.get(), c.type));
    const std::set<std::string> saved = FolderEntries(dir.Path(""));
    meshio::FileReplacement locked;
    meshio::FileReplacement unlocked;
    ASSERT_TRUE(locked.Begin(path.c_str()));
    ASSERT_TRUE(unlocked.Begin(path.c_str()));
    ASSERT_EQ(::flock(unlocked.descriptor(), LOCK_UN), 0);
    const std::set<std::string> running = FolderEntries(dir.Path(""));
    const std::string own = std::string(c.name) + ".partial-" + std::to_string(::getpid()) + "-";
    const std::vector<std::string> leftovers = {KilledSaveLeftover(path), own + "999999", own + "0"};
    for (size_t k = 1; k < leftovers.size(); ++k) {
      test_support::WriteFile(dir.Path(leftovers[k]), "left by the killed program of our id");
    }
    ASSERT_EQ(FolderEntries(dir.Path("")).size(), running.size() + leftovers.size());

    EXPECT_TRUE(ExportFile(path.c_str(), square.get(), c.type));
    EXPECT_EQ(FolderEntries(dir.Path("")), running);
    locked.Abandon();
    unlocked.Abandon();
    EXPECT_EQ(FolderEntries(dir.Path("")), saved);
  }
}

}  // namespace
