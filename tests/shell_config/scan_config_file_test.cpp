/*
 * Tests Init3DscanConfig, which reads scan3d_config.txt from Config_files/<device>/<resolution>
 * under a root into a ScanConfigTable. SetUp installs log-only dialogs, so message boxes appear as
 * text in captured stdout. Read runs each call with stdout captured into log_, and WriteConfig and
 * Folder must name the same QS10/640x480 folder that Read passes.
 */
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
  // Runs before each test, so a box is printed instead of waiting for a user.
  void SetUp() override { platform::InstallDialogService(platform::MakeLogOnlyDialogs()); }

  // This path must match the device and resolution passed at the call below.
  std::string Folder() const { return dir_.Path().string() + "/Config_files/QS10/640x480"; }
  void WriteConfig(const std::string& text) {
    dir_.Write("Config_files/QS10/640x480/scan3d_config.txt", text);
  }

  // Runs the read with stdout captured into log_.
  ScanConfigTable Read(ScanConfigTable table = {}, std::string* problem = nullptr) {
    testing::internal::CaptureStdout();
    // The table is passed by reference, and the missing-file test shows that an existing table is
    // emptied.
    Init3DscanConfig(table, dir_.Path().c_str(), "QS10", "640x480", problem);
    log_ = testing::internal::GetCapturedStdout();
    return table;
  }

  test_support::TempFolder dir_;
  std::string log_;
};

TEST_F(ScanConfigFile, ReadsTheFolderOfDeviceAndResolution) {
  // CRLF endings with small given twice: the first pair wins, so three entries remain and each
  // path is Folder() + "/" + the file name.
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
  // The trailing medium has no file name, so it is dropped while the pair before it is kept.
  WriteConfig("small s.json medium");
  const ScanConfigTable table = Read();
  EXPECT_EQ(table.size(), 1u);
  EXPECT_EQ(table.count("medium"), 0u);
  EXPECT_THAT(log_, HasSubstr("without a file name"));
}

TEST_F(ScanConfigFile, OversizedFileIsRefused) {
  // The text is one pair plus kMaxScanConfigBytes spaces, so the file is over the limit and is
  // refused as a whole, even though it starts with a valid pair.
  WriteConfig("small s.json\n" + std::string(kMaxScanConfigBytes, ' '));
  EXPECT_TRUE(Read().empty());
  EXPECT_THAT(log_, HasSubstr("larger than"));
}

// A table left empty comes with the file and why, for the box that follows;
// a file with a pair leaves the problem as it was.
TEST_F(ScanConfigFile, EmptyTableComesWithTheFileAndWhy) {
  const struct {
    const char* name;
    std::string text;  // written as the file; "<folder>" makes a folder there
    std::string problem;
  } cases[] = {
      {"empty", "", ": it holds no size name with a file name"},
      {"blanks", " \r\n\t\n", ": it holds no size name with a file name"},
      {"a size name alone", "medium", ": it holds no size name with a file name"},
      {"too large", "small s.json\n" + std::string(kMaxScanConfigBytes, ' '),
       ": it is larger than 65536 bytes"},
      {"a folder", "<folder>", ": it is a folder"},
      {"a pair", "small s.json", "untouched"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = Folder() + "/scan3d_config.txt";
    // The cases share one path, so the file or folder left by the previous case is removed first.
    std::filesystem::remove_all(file);
    if (c.text == "<folder>") {
      std::filesystem::create_directories(file);
    } else {
      WriteConfig(c.text);
    }
    // A sentinel: a read that yields pairs must not write problem.
    std::string problem = "untouched";
    Read({}, &problem);
    // The problem is the file's full path followed by the reason.
    EXPECT_EQ(problem, c.problem == "untouched" ? c.problem : file + c.problem);
  }
  std::filesystem::remove_all(Folder() + "/scan3d_config.txt");
  std::string problem;
  Read({}, &problem);
  // A missing file also sets the problem, here starting from an empty string.
  EXPECT_EQ(problem, Folder() + "/scan3d_config.txt: the file is missing");
}

}  // namespace
