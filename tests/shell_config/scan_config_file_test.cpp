#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/dialog_log.h"
#include "platform/dialogs.h"
#include "scan_config.h"
#include "support/temp_folder.h"

namespace {

using testing::HasSubstr;

class ScanConfigFile : public testing::Test {
 protected:
  void SetUp() override { platform::InstallDialogService(platform::MakeLogOnlyDialogs()); }

  std::string Folder() const { return dir_.Path().string() + "/Config_files/QS10/640x480"; }
  void WriteConfig(const std::string& text) {
    dir_.Write("Config_files/QS10/640x480/scan3d_config.txt", text);
  }

  // Runs the read with stdout captured into log_.
  ScanConfigTable Read(ScanConfigTable table = {}) {
    testing::internal::CaptureStdout();
    Init3DscanConfig(table, dir_.Path().c_str(), "QS10", "640x480");
    log_ = testing::internal::GetCapturedStdout();
    return table;
  }

  test_support::TempFolder dir_;
  std::string log_;
};

TEST_F(ScanConfigFile, ReadsTheFolderOfDeviceAndResolution) {
  WriteConfig("small s.json\r\nmedium m.json\r\nsmall other.json\r\nlarge l.json\r\n");
  const ScanConfigTable table = Read();
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table.at("small").path, Folder() + "/s.json");
  EXPECT_EQ(table.at("large").path, Folder() + "/l.json");
  EXPECT_THAT(log_, HasSubstr("Read Scan3D config file : " + Folder() + "/scan3d_config.txt"));
}

TEST_F(ScanConfigFile, MissingFileShowsTheBoxAndEmptiesTheTable) {
  ScanConfigTable old = {{"small", {"", "old.json"}}};
  EXPECT_TRUE(Read(old).empty());
  EXPECT_THAT(log_, HasSubstr("Could Not open scan3d_config.txt."));
  EXPECT_THAT(log_, HasSubstr("Init3DscanConfig error"));
  EXPECT_THAT(log_, HasSubstr("MB_ICONINFORMATION"));
}

TEST_F(ScanConfigFile, DanglingKeyIsIgnoredWithALogLine) {
  WriteConfig("small s.json medium");
  const ScanConfigTable table = Read();
  EXPECT_EQ(table.size(), 1u);
  EXPECT_EQ(table.count("medium"), 0u);
  EXPECT_THAT(log_, HasSubstr("without a file name"));
}

TEST_F(ScanConfigFile, OversizedFileIsRefused) {
  WriteConfig("small s.json\n" + std::string(kMaxScanConfigBytes, ' '));
  EXPECT_TRUE(Read().empty());
  EXPECT_THAT(log_, HasSubstr("larger than"));
}

}  // namespace
