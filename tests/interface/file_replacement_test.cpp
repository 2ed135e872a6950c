// ReplaceFileContent as the application's settings save meets it: the new
// content arrives whole or not at all, through links, with the old file's
// permissions, and nothing is left beside the file.
#include "tarvel3d/file_replacement.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>

#include "support/process_end.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> FolderEntries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// A writer as the settings save has one: it opens the file it is given by name.
void WriteText(const std::string& newPath, const std::string& text) { std::ofstream(newPath) << text; }

TEST(ReplaceFileContent, ReplacesTheFileBehindALinkAndKeepsItsPermissions) {
  test_support::TempFolder dir;
  fs::create_directory(dir.Path("store"));
  const std::string target = dir.Write("store/set_edit.xml", "old");
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  const std::string link = dir.Path("set_edit.xml");
  fs::create_symlink(target, link);

  std::string error;
  ASSERT_TRUE(ReplaceFileContent(
      link, [](const std::string& newPath) { WriteText(newPath, "new"); }, error))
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
      path, [](const std::string& newPath) { WriteText(newPath, "first"); }, error))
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
      [](const std::string& newPath) {
        WriteText(newPath, "half");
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
      path, [&](const std::string&) { called = true; }, error));
  EXPECT_FALSE(called);
  EXPECT_THAT(error, testing::HasSubstr(path));
  EXPECT_TRUE(fs::is_directory(path));
  EXPECT_EQ(FolderEntries(dir.Path()), std::set<std::string>{"set_edit.xml"});
}

// What interrupted saves left beside a file goes when it is saved again or
// cleared up explicitly: exactly the regular files named
// <name>.partial-<pid>-<n> whose process has ended. A running process's
// (this test's) and every name that only looks alike stay.
TEST(ReplaceFileContent, RemovesOnlyWhatEndedSavesOfTheSameNameLeft) {
  const std::string ended = std::to_string(test_support::EndedProcessId());
  const std::string running = std::to_string(::getpid());
  const std::string partial = "set_edit.xml.partial-";
  const struct {
    std::string name;
    bool stays;
  } kFiles[] = {
      {partial + ended + "-0", false},
      {partial + ended + "-4294967296", false},
      {partial + running + "-0", true},
      {partial + ended + "-0x", true},
      {partial + ended + "-", true},
      {partial + ended, true},
      {partial + "-" + ended + "-0", true},
      {partial + "+" + ended + "-0", true},
      {partial + "99999999999999999999-0", true},
      {"x" + partial + ended + "-0", true},
      {"set_edit.xml.part-" + ended + "-0", true},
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
    for (const auto& f : kFiles) {
      dir.Write(f.name, "half");
      if (f.stays) left.insert(f.name);
    }
    fs::create_directory(dir.Path(folderName));
    const std::string kept = dir.Write("kept", "kept");
    fs::create_symlink(kept, dir.Path(linkName));

    if (way.saves) {
      std::string error;
      ASSERT_TRUE(ReplaceFileContent(
          path, [](const std::string& newPath) { WriteText(newPath, "new"); }, error))
          << error;
    } else {
      RemoveDeadSaveLeftovers(path);
    }
    EXPECT_EQ(FolderEntries(dir.Path()), left);
    EXPECT_EQ(test_support::ReadFile(kept), "kept");
  }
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
