// The real program under the test run's X server with a damaged image pack
// in its installation: without resource_en.bin no page can be drawn, so the
// start ends with a box naming the file and what is wrong; a damaged
// resource_tw.bin leaves the English pages as they are, with a log line
// naming the file and the damage. A FIFO in a pack's place never blocks the
// start.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QImage>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "program_window.h"
#include "support/program_run.h"
#include "support/work_folder.h"

namespace {

namespace fs = std::filesystem;

// A start that has not ended (or shown its window) by then hangs.
constexpr std::chrono::seconds kStartBound(60);

struct PackCase {
  std::string name;
  // Puts the damaged pack into the work folder under file.
  void (*damage)(const WorkFolder& folder, const std::string& file);
  // What the box says after "<path>: " (a prefix).
  std::string problem;
};

void Missing(const WorkFolder& folder, const std::string& file) { folder.Remove(file); }

void Fifo(const WorkFolder& folder, const std::string& file) {
  folder.Remove(file);
  ASSERT_EQ(::mkfifo((folder.Path() / file).c_str(), 0600), 0);
}

// Text lines read as one record of a 0 x 0 image.
void TextLines(const WorkFolder& folder, const std::string& file) {
  folder.Write(file, "hello\nworld\nfoo\nbar\n");
}

// A picture file's bytes: the first line never ends.
void OtherFile(const WorkFolder& folder, const std::string& file) {
  folder.Write(file, "GIF89a" + std::string(5000, '\xff'));
}

void Empty(const WorkFolder& folder, const std::string& file) { folder.Write(file, ""); }

void LinkToItself(const WorkFolder& folder, const std::string& file) {
  folder.Remove(file);
  fs::create_symlink(file, folder.Path() / file);
}

// The pack cut right after its first record: whole records, most images
// missing.
void FirstRecordOnly(const WorkFolder& folder, const std::string& file) {
  std::ifstream pack(folder.Path() / file, std::ios::binary);
  std::string count, line;
  std::getline(pack, count);
  for (int i = 0; i < 3; ++i) std::getline(pack, line);
  const std::streamoff end = static_cast<std::streamoff>(pack.tellg()) + std::stoll(count);
  pack.close();
  fs::resize_file(folder.Path() / file, static_cast<std::uintmax_t>(end));
}

// The pack cut in the middle of a pixel block.
void Truncated(const WorkFolder& folder, const std::string& file) {
  fs::resize_file(folder.Path() / file, fs::file_size(folder.Path() / file) / 2);
}

EnvironmentChanges Environment(const WorkFolder& folder) {
  folder.Write("dialog_answers.txt", "");
  return {{"FAKE_CAMERA_NAME", "QS10"},
          {"FAKE_CAMERA_STATUS", "0"},
          {"TARVEL_DIALOG_SCRIPT", (folder.Path() / "dialog_answers.txt").string()}};
}

TEST(ImagePackStartup, DamagedEnglishPackEndsWithItsBox) {
  const std::vector<PackCase> cases = {
      {"missing", &Missing, "the file is missing | MB_OK | IDOK\n"},
      {"a FIFO", &Fifo, "it is a FIFO | MB_OK | IDOK\n"},
      {"text lines", &TextLines, "it holds no image | MB_OK | IDOK\n"},
      {"another file's bytes", &OtherFile,
       "bad record at byte 0 (the byte count line is longer than 1023 bytes) | MB_OK | IDOK\n"},
      {"truncated", &Truncated, "bad record at byte "},
  };
  for (const PackCase& c : cases) {
    SCOPED_TRACE(c.name);
    const WorkFolder folder(FAKE_CAMERA_PLUGIN, TARVEL_RUN_DIR);
    c.damage(folder, "resource_en.bin");
    RunningProgram program(TARVEL_PROGRAM, {}, folder.Path().string(), Environment(folder));
    const ProgramOutcome outcome = program.Wait(kStartBound);
    EXPECT_TRUE(outcome.finished) << Describe(outcome);
    EXPECT_EQ(outcome.exitCode, 1) << Describe(outcome);
    const std::string box = "[dialog] MessageBox | Configuration error | Please check resource_en.bin! " +
                            (folder.Path() / "resource_en.bin").string() + ": " + c.problem;
    EXPECT_NE(outcome.out.find(box), std::string::npos) << box << "\n" << Describe(outcome);
  }
}

TEST(ImagePackStartup, DamagedChinesePackStillStarts) {
  const std::vector<PackCase> cases = {
      {"fifo", &Fifo, "resource_tw.bin: it is a FIFO\n"},
      {"truncated", &Truncated, "GUI resource file "},
      {"empty", &Empty, "resource_tw.bin: it holds no image\n"},
      {"text lines", &TextLines, "resource_tw.bin: it holds no image\n"},
      {"a symbolic link to itself", &LinkToItself, "resource_tw.bin: Too many levels of symbolic links\n"},
      {"first record only", &FirstRecordOnly, "resource_tw.bin: it lacks "},
  };
  for (const PackCase& c : cases) {
    SCOPED_TRACE(c.name);
    const WorkFolder folder(FAKE_CAMERA_PLUGIN, TARVEL_RUN_DIR);
    c.damage(folder, "resource_tw.bin");
    RunningProgram program(TARVEL_PROGRAM, {}, folder.Path().string(), Environment(folder));
    const FoundWindow window = FindWindow("Tarvel3D v3.0.2.204", program.Pid());
    ASSERT_NE(window.id, 0u) << program.OutputSoFar();
    // The English guide page shows as ever: the clear colour around its card
    // in the middle.
    const fs::path shots = fs::path(GUI_SHOTS_DIR) / "ImagePackStartup.DamagedChinesePackStillStarts";
    fs::create_directories(shots);
    const std::string shot = (shots / (c.name + ".png")).string();
    const QImage image = GrabGuidePage(window, shot, kStartBound);
    EXPECT_EQ(image.pixelColor(0, 0), QColor(128, 128, 128));
    EXPECT_NE(image.pixelColor(960, 500), QColor(128, 128, 128));
    const ProgramOutcome closed =
        RunProgramToEnd(WINDOW_PROBE, {"close", std::to_string(window.id)}, ".", {});
    ASSERT_EQ(closed.exitCode, 0) << Describe(closed);
    const ProgramOutcome outcome = program.Wait(kStartBound);
    EXPECT_TRUE(outcome.finished) << Describe(outcome);
    EXPECT_EQ(outcome.exitCode, 0) << Describe(outcome);
    EXPECT_NE(outcome.out.find(c.problem), std::string::npos) << Describe(outcome);
    EXPECT_EQ(outcome.out.find("[dialog]"), std::string::npos) << Describe(outcome);
  }
}

}  // namespace
