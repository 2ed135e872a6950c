#include "mesh_history.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "shell_services.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// A work folder whose name a shell would read as commands: the files go
// without any shell involved.
TEST(MeshHistory, ClearDeletesFilesOnlyAndResetsTheCounters) {
  test_support::TempFolder dir;
  const fs::path config = dir.Path() / "work \"$(touch pwned)\"; folder" / "Config_files";
  std::snprintf(configFolder, sizeof configFolder, "%s", config.c_str());
  const fs::path tmp = config / "tmp";
  dir.Write((tmp / "0.tgl").lexically_relative(dir.Path()).string(), "snapshot");
  dir.Write((tmp / "last.tgl").lexically_relative(dir.Path()).string(), "snapshot");
  dir.Write((tmp / "inner" / "kept.txt").lexically_relative(dir.Path()).string(), "kept");
  const std::string outside = dir.Write("outside.txt", "not history");
  fs::permissions(tmp / "0.tgl", fs::perms::owner_read);
  fs::create_symlink(outside, tmp / "link.tgl");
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
  EXPECT_FALSE(fs::exists(fs::symlink_status(tmp / "link.tgl")));
  EXPECT_TRUE(fs::exists(outside));
  EXPECT_TRUE(fs::exists(tmp / "inner" / "kept.txt"));
  EXPECT_FALSE(fs::exists("pwned"));
}

TEST(MeshHistory, MissingFolderOnlyLogs) {
  test_support::TempFolder dir;
  std::snprintf(configFolder, sizeof configFolder, "%s", (dir.Path() / "absent").c_str());
  testing::internal::CaptureStdout();
  ClearMeshHistoryFiles();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Clear backup files of mesh history \n");
}

}  // namespace
