// ReplaceFileContent as the application's settings save meets it: the new
// content arrives whole or not at all, through links, with the old file's
// permissions, and nothing is left beside the file.
#include "tarvel3d/file_replacement.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>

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

}  // namespace
