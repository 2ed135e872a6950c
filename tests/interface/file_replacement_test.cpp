// ReplaceFileContent as the application's settings save meets it: the new
// content arrives whole or not at all, through links, with the old file's
// permissions, and nothing is left beside the file.
#include "tarvel3d/file_replacement.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/process_end.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> FolderEntries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// The one new file a save has made in folder.
std::string NewFileOf(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().find(".partial-") != std::string::npos) return entry.path().string();
  }
  return std::string();
}

// A writer's hold on its new file, as a save of another process has it: an
// exclusive flock on a descriptor of its own, kept while the object lives.
class LockedFile {
 public:
  explicit LockedFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    EXPECT_GE(fd_, 0) << path;
    EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0) << path;
  }
  ~LockedFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  LockedFile(LockedFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;

 private:
  int fd_;
};

// Whether someone holds a flock on the file at path: a descriptor of our
// own cannot take it without waiting.
bool LockedByAnother(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return locked;
}

TEST(ReplaceFileContent, ReplacesTheFileBehindALinkAndKeepsItsPermissions) {
  test_support::TempFolder dir;
  fs::create_directory(dir.Path("store"));
  const std::string target = dir.Write("store/set_edit.xml", "old");
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  const std::string link = dir.Path("set_edit.xml");
  fs::create_symlink(target, link);

  std::string error;
  ASSERT_TRUE(ReplaceFileContent(
      link, [](std::ostream& out) { out << "new"; }, error))
      << error;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(test_support::ReadFile(target), "new");
  struct stat status {};
  ASSERT_EQ(::stat(target.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  EXPECT_EQ(FolderEntries(dir.Path("store")), std::set<std::string>{"set_edit.xml"});
}

TEST(ReplaceFileContent, CreatesAMissingFile) {
  test_support::TempFolder dir;
  const std::string path = dir.Path("set_edit.xml");
  std::string error;
  ASSERT_TRUE(ReplaceFileContent(
      path, [](std::ostream& out) { out << "first"; }, error))
      << error;
  EXPECT_EQ(test_support::ReadFile(path), "first");
  EXPECT_EQ(FolderEntries(dir.Path()), std::set<std::string>{"set_edit.xml"});
}

// A writer that fails part-way leaves the old file whole; its reason is the
// error line.
TEST(ReplaceFileContent, WriterThatThrowsLeavesTheOldFileAndNothingBeside) {
  test_support::TempFolder dir;
  const std::string path = dir.Write("set_edit.xml", "old");
  std::string error;
  EXPECT_FALSE(ReplaceFileContent(
      path,
      [](std::ostream& out) {
        out << "half";
        throw std::runtime_error("write error");
      },
      error));
  EXPECT_EQ(error, "write error");
  EXPECT_EQ(test_support::ReadFile(path), "old");
  EXPECT_EQ(FolderEntries(dir.Path()), std::set<std::string>{"set_edit.xml"});
}

// A folder under the name is never written into or replaced; the writer is
// not called and the error names the path.
TEST(ReplaceFileContent, RefusesAFolderAndSaysWhy) {
  test_support::TempFolder dir;
  const std::string path = dir.Path("set_edit.xml");
  fs::create_directory(path);
  std::string error;
  bool called = false;
  EXPECT_FALSE(ReplaceFileContent(
      path, [&](std::ostream&) { called = true; }, error));
  EXPECT_FALSE(called);
  EXPECT_THAT(error, testing::HasSubstr(path));
  EXPECT_TRUE(fs::is_directory(path));
  EXPECT_EQ(FolderEntries(dir.Path()), std::set<std::string>{"set_edit.xml"});
}

// What interrupted saves left beside a file goes when it is saved again or
// cleared up explicitly: exactly the regular files named
// <name>.partial-<pid>-<n> (as writers write the numbers, without leading
// zeros) whose process has ended, or whose id is this process's own (an
// earlier process of that id left it), and whose lock nobody holds. A
// locked one's (a writer this process cannot see: another PID namespace,
// another machine; or a save of this id), another running process's, and
// every name that only looks alike stay.
TEST(ReplaceFileContent, RemovesOnlyWhatEndedSavesOfTheSameNameLeft) {
  const std::string ended = std::to_string(test_support::EndedProcessId());
  const std::string own = std::to_string(::getpid());
  const std::string partial = "set_edit.xml.partial-";
  const struct {
    std::string name;
    bool stays;
    bool locked;  // a writer holds its flock
  } kFiles[] = {
      {partial + ended + "-0", false, false},
      {partial + ended + "-10", false, false},
      {partial + ended + "-4294967296", false, false},
      {partial + ended + "-1", true, true},
      {partial + own + "-0", false, false},
      {partial + own + "-1", true, true},
      {partial + std::to_string(::getppid()) + "-0", true, false},
      {partial + "0" + ended + "-0", true, false},
      {partial + "00" + ended + "-2", true, false},
      {partial + ended + "-00", true, false},
      {partial + ended + "-03", true, false},
      {partial + ended + "-0x", true, false},
      {partial + ended + "-", true, false},
      {partial + ended, true, false},
      {partial + "-" + ended + "-0", true, false},
      {partial + "+" + ended + "-0", true, false},
      {partial + "99999999999999999999-0", true, false},
      {"x" + partial + ended + "-0", true, false},
      {"set_edit.xml.part-" + ended + "-0", true, false},
  };
  const std::string folderName = partial + ended + "-7";  // a folder under our pattern
  const std::string linkName = partial + ended + "-8";    // a link under our pattern
  const struct {
    const char* how;
    bool saves;
  } kWays[] = {{"saving the file", true}, {"clearing up at start", false}};
  for (const auto& way : kWays) {
    SCOPED_TRACE(way.how);
    test_support::TempFolder dir;
    const std::string path = dir.Write("set_edit.xml", "old");
    std::set<std::string> left = {"set_edit.xml", folderName, linkName, "kept"};
    std::vector<LockedFile> writers;
    for (const auto& f : kFiles) {
      dir.Write(f.name, "half");
      if (f.stays) left.insert(f.name);
      if (f.locked) writers.emplace_back(dir.Path(f.name));
    }
    fs::create_directory(dir.Path(folderName));
    const std::string kept = dir.Write("kept", "kept");
    fs::create_symlink(kept, dir.Path(linkName));

    if (way.saves) {
      std::string error;
      ASSERT_TRUE(ReplaceFileContent(
          path, [](std::ostream& out) { out << "new"; }, error))
          << error;
    } else {
      RemoveDeadSaveLeftovers(path);
    }
    EXPECT_EQ(FolderEntries(dir.Path()), left);
    EXPECT_EQ(test_support::ReadFile(kept), "kept");
  }
}

// A save holds the lock on its new file from its creation until it stands
// under the file's name, so a remover of another process, whatever it can
// see of this one, leaves it alone; afterwards nobody holds a lock on the
// file.
TEST(ReplaceFileContent, TheSaveHoldsALockOnItsNewFileUntilItIsInPlace) {
  test_support::TempFolder dir;
  const std::string path = dir.Write("set_edit.xml", "old");
  bool lockedWhileWriting = false;
  std::string error;
  ASSERT_TRUE(ReplaceFileContent(
      path,
      [&](std::ostream& out) {
        out << "new";
        lockedWhileWriting = LockedByAnother(NewFileOf(dir.Path()));
      },
      error))
      << error;
  EXPECT_TRUE(lockedWhileWriting);
  EXPECT_EQ(test_support::ReadFile(path), "new");
  EXPECT_FALSE(LockedByAnother(path));
}

// What a process of another PID namespace answers: the writer's save, and
// whether this machine let the test make it.
constexpr int kSaved = 0;
constexpr int kSaveFailed = 1;
constexpr int kNoNamespace = 2;

// Runs a save of path in a process of a new PID namespace whose id there is
// pid, an id that has ended here (a container sharing the folder sees it
// so). It writes its new file, says so on ready and waits for a byte on go
// before it puts the file in place. Exits with kSaved, kSaveFailed or
// kNoNamespace. The test program runs one thread: the child may allocate.
[[noreturn]] void SaveInAnotherPidNamespace(const std::string& path, pid_t pid, int ready, int go) {
  if (::unshare(CLONE_NEWPID) != 0) ::_exit(kNoNamespace);
  const pid_t init = ::fork();
  if (init == 0) {
    // The namespace's first process: the next id it hands out is pid.
    const std::string last = std::to_string(pid - 1);
    const int fd = ::open("/proc/sys/kernel/ns_last_pid", O_WRONLY | O_CLOEXEC);
    if (fd < 0 || ::write(fd, last.data(), last.size()) != static_cast<ssize_t>(last.size())) {
      ::_exit(kNoNamespace);
    }
    ::close(fd);
    const pid_t writer = ::fork();
    if (writer == 0) {
      if (::getpid() != pid) ::_exit(kNoNamespace);
      std::string error;
      const bool saved = ReplaceFileContent(
          path,
          [&](std::ostream& out) {
            out << "new";
            char byte = 'w';
            if (::write(ready, &byte, 1) != 1 || ::read(go, &byte, 1) != 1) throw std::runtime_error("no go");
          },
          error);
      ::_exit(saved ? kSaved : kSaveFailed);
    }
    int status = 0;
    ::waitpid(writer, &status, 0);
    ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : kSaveFailed);
  }
  int status = 0;
  ::waitpid(init, &status, 0);
  ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : kSaveFailed);
}

// A save running in a process this one cannot see, whose id here names an
// ended process: clearing up beside the file meanwhile leaves its new file,
// and the save puts it in place.
TEST(ReplaceFileContent, ASaveThisProcessCannotSeeKeepsItsNewFile) {
  test_support::TempFolder dir;
  const std::string path = dir.Write("scan.ply", "old");
  const pid_t unseen = test_support::EndedProcessId();
  int ready[2], go[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) SaveInAnotherPidNamespace(path, unseen, ready[1], go[0]);
  ::close(ready[1]);
  ::close(go[0]);
  pollfd wait{ready[0], POLLIN, 0};
  char byte = 0;
  const bool writing = ::poll(&wait, 1, 60000) == 1 && ::read(ready[0], &byte, 1) == 1;
  // Its new file, named with its id in its own namespace.
  const auto partials = [&] {
    const std::string prefix = "scan.ply.partial-" + std::to_string(unseen) + "-";
    int count = 0;
    for (const std::string& name : FolderEntries(dir.Path())) count += name.rfind(prefix, 0) == 0;
    return count;
  };
  const int partialBefore = partials();
  if (writing) RemoveDeadSaveLeftovers(path);
  const int partialAfter = partials();
  byte = 'g';
  EXPECT_EQ(::write(go[1], &byte, 1), 1);
  ::close(go[1]);
  ::close(ready[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == kNoNamespace) GTEST_SKIP() << "no PID namespace for the test here";
  ASSERT_TRUE(writing);
  EXPECT_EQ(partialBefore, 1) << "the writer's new file is named after its id in its own namespace";
  EXPECT_EQ(partialAfter, 1) << "the new file of a save still running was removed";
  EXPECT_EQ(WEXITSTATUS(status), kSaved);
  EXPECT_EQ(test_support::ReadFile(path), "new");
  EXPECT_EQ(FolderEntries(dir.Path()), std::set<std::string>{"scan.ply"});
}

// The program's own work files are cleared up at start whether or not they
// exist then (the converter's input never outlives a save).
TEST(ReplaceFileContent, ClearsUpBesideAFileThatIsGone) {
  test_support::TempFolder dir;
  dir.Write("test.ply.partial-" + std::to_string(test_support::EndedProcessId()) + "-0", "half");
  RemoveDeadSaveLeftovers(dir.Path("test.ply"));
  EXPECT_TRUE(FolderEntries(dir.Path()).empty());
}

}  // namespace
