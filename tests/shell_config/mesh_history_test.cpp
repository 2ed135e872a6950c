/*
 * Tests ClearMeshHistoryFiles against the shared globals configFolder, historyIndex, historyCount
 * and canUndo. Each test points configFolder at a temporary folder with snprintf, fills its
 * Config_files/tmp folder, runs the clear and checks both the disk and the counters. The clear is
 * expected to log one fixed line and reset historyIndex and historyCount to 0 and canUndo to
 * false. On disk it should delete only the names the history writes, and leave subfolders, their
 * contents and the targets of links alone. Because the globals persist between tests, every test
 * sets configFolder before it calls the clear.
 */
#include "mesh_history.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "shell_services.h"
#include "support/process_end.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// A work folder whose name a shell would read as commands: the files go
// without any shell involved; a link of a snapshot's name goes itself.
TEST(MeshHistory, ClearDeletesFilesOnlyAndResetsTheCounters) {
  test_support::TempFolder dir;
  // The folder name holds quotes, a $(...) command and a semicolon, so any deletion done through a
  // shell would run touch. The check at the end looks for its file in the working directory.
  const fs::path config = dir.Path() / "work \"$(touch pwned)\"; folder" / "Config_files";
  // snprintf copies the path into the global char array and cuts it at that array's size.
  std::snprintf(configFolder, sizeof configFolder, "%s", config.c_str());
  const fs::path tmp = config / "tmp";
  // Write takes a path relative to the temporary folder, so each absolute path under tmp is made
  // relative first. The inner line also creates a nested folder.
  dir.Write((tmp / "0.tgl").lexically_relative(dir.Path()).string(), "snapshot");
  dir.Write((tmp / "last.tgl").lexically_relative(dir.Path()).string(), "snapshot");
  dir.Write((tmp / "inner" / "kept.txt").lexically_relative(dir.Path()).string(), "kept");
  const std::string outside = dir.Write("outside.txt", "not history");
  // The snapshot is read-only for its owner, yet it must still go, because unlinking depends on
  // the folder's permissions, not the file's.
  fs::permissions(tmp / "0.tgl", fs::perms::owner_read);
  // A link with a snapshot's name that points outside the history: the link itself is removed,
  // checked with symlink_status, while outside.txt stays.
  fs::create_symlink(outside, tmp / "2.tgl");
  // Nonzero values make the reset to zero visible.
  historyIndex = 3;
  historyCount = 5;
  canUndo = true;

  testing::internal::CaptureStdout();
  ClearMeshHistoryFiles();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Clear backup files of mesh history \n");

  EXPECT_EQ(historyIndex, 0);
  EXPECT_EQ(historyCount, 0);
  EXPECT_FALSE(canUndo);
  EXPECT_TRUE(fs::is_directory(tmp));
  EXPECT_FALSE(fs::exists(tmp / "0.tgl"));
  EXPECT_FALSE(fs::exists(tmp / "last.tgl"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(tmp / "2.tgl")));
  EXPECT_TRUE(fs::exists(outside));
  // The clear does not descend into subfolders of tmp.
  EXPECT_TRUE(fs::exists(tmp / "inner" / "kept.txt"));
  // A relative path, checked in the current directory, where a shell's touch would have created
  // it.
  EXPECT_FALSE(fs::exists("pwned"));
}

// The history's clean-up (at start, on Open, Home and close) removes what
// the history writes and nothing else, also where the history folder is a
// link to a folder of the user's.
TEST(MeshHistory, ClearingRemovesOnlyWhatTheHistoryWrites) {
  test_support::TempFolder dir;
  const fs::path work = dir.Path();
  const fs::path history = work / "Config_files" / "tmp";
  std::snprintf(configFolder, sizeof configFolder, "%s", (work / "Config_files").c_str());
  fs::create_directories(history.parent_path());
  const fs::path users = work / "photos";
  // A folder named like a snapshot: it stays, and so does the 0.tgl written inside it later.
  fs::create_directories(users / "4.tgl");
  // The history folder is a directory link to a user's folder, so the clear works inside users
  // through the link. The link itself and kept.ply must survive.
  fs::create_directory_symlink(users, history);
  const std::string ended = std::to_string(test_support::EndedProcessId());
  const std::string own = std::to_string(::getpid());
  test_support::WriteFile(work / "kept.ply", "the user's");
  // 3.tgl is in neither list, so it must be gone: the link is removed while kept.ply remains.
  fs::create_symlink(work / "kept.ply", users / "3.tgl");
  // Expected to be removed: decimal numbers up to 2147483647, last.tgl, and .partial- files of
  // those names with an id and a counter.
  const std::vector<std::string> ours = {"0.tgl", "17.tgl", "2147483647.tgl", "last.tgl",
                                         "2.tgl.partial-" + ended + "-0", "last.tgl.partial-" + ended + "-3",
                                         // left by a killed program that had this one's id
                                         "0.tgl.partial-" + own + "-0"};
  // Expected to stay: leading zeros, signs, numbers past 2147483647, an empty or non-numeric stem,
  // other case, extra suffixes, a nested file, a locked partial, and a partial of a name that is
  // not a snapshot.
  const std::vector<std::string> others = {"notes.txt",
                                           "photo.jpg",
                                           "007.tgl",
                                           "-1.tgl",
                                           "+1.tgl",
                                           "2147483648.tgl",
                                           ".tgl",
                                           "x.tgl",
                                           "1.tgl.bak",
                                           "LAST.TGL",
                                           "last.tgl~",
                                           "4.tgl/0.tgl",
                                           "1.tgl.partial-" + own + "-1",  // a save of this id, locked below
                                           "notes.txt.partial-" + ended + "-0"};
  for (const std::string& name : ours) test_support::WriteFile(users / name, "x");
  for (const std::string& name : others) test_support::WriteFile(users / name, "x");
  // An exclusive non-blocking flock on this partial stands for a save in progress, which the clear
  // must leave in place.
  const int saving = ::open((users / ("1.tgl.partial-" + own + "-1")).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(saving, LOCK_EX | LOCK_NB), 0);
  fs::permissions(users / "0.tgl", fs::perms::owner_read);  // read-only goes too
  historyIndex = historyCount = 3;
  canUndo = true;
  testing::internal::CaptureStdout();
  ClearMeshHistoryFiles();
  // The captured log is discarded, so only the files and counters are checked.
  testing::internal::GetCapturedStdout();
  ::close(saving);
  std::set<std::string> left;
  for (const auto& entry : fs::recursive_directory_iterator(users)) {
    left.insert(fs::relative(entry.path(), users).string());
  }
  std::set<std::string> expected(others.begin(), others.end());
  // The recursive walk lists the folder 4.tgl as well as 4.tgl/0.tgl, which is already among
  // others.
  expected.insert("4.tgl");
  EXPECT_EQ(left, expected);
  EXPECT_TRUE(fs::is_symlink(history));
  EXPECT_TRUE(fs::is_regular_file(work / "kept.ply"));
  EXPECT_EQ(historyIndex, 0);
  EXPECT_EQ(historyCount, 0);
  EXPECT_FALSE(canUndo);
}

// With no config folder at all, the clear still prints its line and nothing else.
TEST(MeshHistory, MissingFolderOnlyLogs) {
  test_support::TempFolder dir;
  std::snprintf(configFolder, sizeof configFolder, "%s", (dir.Path() / "absent").c_str());
  testing::internal::CaptureStdout();
  ClearMeshHistoryFiles();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Clear backup files of mesh history \n");
}

}  // namespace
