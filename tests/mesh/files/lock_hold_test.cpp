// A save keeps the lock on its new file until the file stands under its
// name, also where the lock is a POSIX one (a flock on NFS), which closing
// any descriptor of the file lets go of. This machine's flock is not such a
// lock, so the test watches what such a file system goes by: every close
// and rename this program makes while a save runs, in order.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "mesh/files/mesh_io_support.h"
#include "tarvel3d/file_replacement.h"

namespace {

struct Call {
  std::string what;  // "close" or "rename"
  std::string path;  // the file the descriptor stands for, or what is renamed
};

// Set by the test thread around one save; the calls are kept only then.
std::atomic<bool> watching{false};
std::vector<Call> calls;

std::string DescriptorPath(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[4096];
  const ssize_t n = ::readlink(link, target, sizeof target - 1);
  return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

}  // namespace

// This program's close and rename: every caller in it comes here first.
extern "C" int close(int fd) {
  if (watching.load()) calls.push_back({"close", DescriptorPath(fd)});
  return static_cast<int>(::syscall(SYS_close, fd));
}

extern "C" int rename(const char* from, const char* to) noexcept {
  if (watching.load()) calls.push_back({"rename", from});
  return static_cast<int>(::syscall(SYS_rename, from, to));
}

namespace {

// The calls of one save.
template <class Save>
std::vector<Call> CallsOf(Save save) {
  calls.clear();
  calls.reserve(64);
  watching = true;
  const bool saved = save();
  watching = false;
  EXPECT_TRUE(saved);
  return calls;
}

// No descriptor of the new file is closed before its rename, and one is
// closed after it: the lock lasted until the name was in place.
void ExpectLockHeldUntilRenamed(const std::vector<Call>& made, const std::string& destination) {
  size_t rename = made.size();
  for (size_t i = 0; i < made.size(); ++i) {
    if (made[i].what == "rename") rename = i;
  }
  ASSERT_LT(rename, made.size()) << "no rename";
  const std::string renamed = made[rename].path;
  EXPECT_EQ(renamed.rfind(destination + ".partial-", 0), 0u) << renamed;
  for (size_t i = 0; i < rename; ++i) {
    EXPECT_FALSE(made[i].what == "close" && made[i].path == renamed)
        << "a descriptor of " << renamed << " was closed before its rename";
  }
  bool closedAfter = false;
  for (size_t i = rename + 1; i < made.size(); ++i) {
    closedAfter = closedAfter || (made[i].what == "close" && made[i].path == destination);
  }
  EXPECT_TRUE(closedAfter) << "the new file's descriptor was not closed after the rename";
}

TEST(LockHold, EverySaveKeepsItsLockUntilTheFileStandsUnderItsName) {
  test_support::TempFolder dir;
  const auto sphere = test_support::MakeMesh(meshio_test::Sphere(8, 8, 1.0f, true));
  for (const meshio_test::ExportCase& c : meshio_test::kEveryExportType) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.Path(c.name);
    ExpectLockHeldUntilRenamed(CallsOf([&] { return ExportFile(path.c_str(), sphere.get(), c.type); }), path);
  }
  SCOPED_TRACE("another writer's file (the settings, a GLB)");
  const std::string path = dir.Path("set_edit.xml");
  std::string error;
  ExpectLockHeldUntilRenamed(CallsOf([&] {
                               return ReplaceFileContent(
                                   path, [](std::ostream& out) { out << "<Editor/>\n"; }, error);
                             }),
                             path);
}

}  // namespace
