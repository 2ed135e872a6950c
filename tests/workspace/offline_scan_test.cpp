// Recorded frames and the offline scan: the files the S key writes, their
// reader, offline3dscan.json and the replay through the reconstruction.
#include "workspace/offline_scan.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <vector>

#include "held_boxes.h"
#include "platform/dialog_log.h"
#include "platform/dialogs.h"
#include "scan_child.h"
#include "shell/gui_resources.h"
#include "shell/input_state.h"
#include "shell/mesh_history.h"
#include "shell/scan_cells.h"
#include "shell/shell_services.h"
#include "shell/startup.h"
#include "support/file_size_limit.h"
#include "support/temp_folder.h"
#include "turntable_renderer.h"
#include "workspace/frame_recording.h"
#include "workspace/recorded_frames.h"
#include "workspace/scan_device.h"

namespace fs = std::filesystem;

namespace {

using testing::HasSubstr;
using testing::Not;

std::vector<char> FileBytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(file), {});
}

// Points workFolder at a scratch folder while it lives; boxes are logged.
class ScratchWorkFolder {
 public:
  ScratchWorkFolder() {
    platform::InstallDialogService(platform::MakeLogOnlyDialogs());
    std::memcpy(saved_, workFolder, sizeof saved_);
    std::snprintf(workFolder, sizeof workFolder, "%s", dir_.Path().c_str());
  }
  ~ScratchWorkFolder() { std::memcpy(workFolder, saved_, sizeof saved_); }
  const fs::path& Path() const { return dir_.Path(); }
  void Write(const std::string& relative, const std::string& text) const { dir_.Write(relative, text); }

 private:
  test_support::TempFolder dir_;
  char saved_[512];
};

TEST(OfflineScan, ProgressTextIsThePercentageRoundedHalfUp) {
  for (int frames : {1, 3, 7, 150}) {
    for (int i = 0; i < frames; ++i) {
      // Exact: 100 (i + 1) / frames rounded half up.
      const int expected = (200 * (i + 1) + frames) / (2 * frames);
      EXPECT_EQ(OfflineProgressText(i, frames), std::to_string(expected) + "%") << i << " of " << frames;
    }
  }
  EXPECT_EQ(OfflineProgressText(0, 150), "1%");
  EXPECT_EQ(OfflineProgressText(1, 150), "1%");
  EXPECT_EQ(OfflineProgressText(2, 150), "2%");
  EXPECT_EQ(OfflineProgressText(149, 150), "100%");
  EXPECT_EQ(OfflineProgressText(0, 1), "100%");
}

// Sizes and counts from the file decide buffer sizes: refused outside the
// scanner's own limits.
TEST(OfflineScan, ParametersThatCannotSizeTheFramesAreRefused) {
  const struct {
    int width, height, frames;
    bool valid;
  } cases[] = {{640, 480, 150, true},   {2, 2, 0, true},
               {8192, 8192, 1, true},   {8193, 8192, 1, false},
               {1, 480, 1, false},      {640, 1, 1, false},
               {0, 0, 1, false},        {-640, -480, 1, false},
               {640, 480, -1, false},   {INT_MAX, INT_MAX, 1, false},
               {65536, 65536, 1, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(OfflineScanParametersAreValid({"tmp", c.width, c.height, c.frames}), c.valid)
        << c.width << "x" << c.height << ", " << c.frames;
  }
}

TEST(OfflineScan, RunWithUnusableParametersShowsTheFailureBox) {
  ScratchWorkFolder folder;
  folder.Write("offline3dscan.json", R"({"dir": "tmp", "width": 100000, "height": 100000, "frame": 3})");
  testing::internal::CaptureStdout();
  RunOfflineScan();
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_THAT(log, HasSubstr("Offline 3D scan failed, please check source file(.bin) and parameters in "
                             "'offline3dscan.json'"));
  EXPECT_THAT(log, Not(HasSubstr("Read depth frame binary file")));
}

TEST(OfflineScan, MissingJsonLogsAndShowsItsBox) {
  ScratchWorkFolder folder;
  testing::internal::CaptureStdout();
  RunOfflineScan();
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_THAT(log, HasSubstr("Open file failure! Please check file path!\n"));
  EXPECT_THAT(log, HasSubstr("Open 'offline3dscan.json' file failure! Please check file!"));
}

TEST(OfflineScan, MissingKeyOrWrongTypeThrows) {
  ScratchWorkFolder folder;
  for (const char* json : {R"({"dir": "tmp", "width": 640, "height": 480})",
                           R"({"dir": "tmp", "width": "wide", "height": 480, "frame": 1})", "[1, 2"}) {
    folder.Write("offline3dscan.json", json);
    EXPECT_ANY_THROW(ReadOfflineScanParameters((folder.Path() / "offline3dscan.json").string())) << json;
  }
}

// A parameter file that cannot be read, or lacks a key, is told in the
// design's box with the reason (file and key) after it; nothing escapes to
// the page and the index page stays.
TEST(OfflineScan, UnreadableParametersAreToldWithTheFileAndKey) {
  const struct {
    const char* json;
    const char* reason;
  } cases[] = {
      {"\x7f\x45garbage", "offline3dscan.json: "},
      {"{}", "offline3dscan.json: the key \"dir\" is missing or not a text."},
      {R"({"dir": "tmp", "width": 640, "height": 480})",
       "offline3dscan.json: the key \"frame\" is missing or not a whole number."},
      {R"({"dir": "tmp", "width": "wide", "height": 480, "frame": 1})",
       "offline3dscan.json: the key \"width\" is missing or not a whole number."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    ScratchWorkFolder folder;
    folder.Write("offline3dscan.json", c.json);
    currentPage = 1;
    testing::internal::CaptureStdout();
    EXPECT_NO_THROW(RunOfflineScan());
    const std::string log = testing::internal::GetCapturedStdout();
    const size_t box = log.find("Open 'offline3dscan.json' file failure! Please check file!\\n");
    ASSERT_NE(box, std::string::npos) << log;
    EXPECT_NE(log.find(c.reason, box), std::string::npos) << log;
    EXPECT_THAT(log, Not(HasSubstr("Read depth frame binary file")));
    EXPECT_EQ(currentPage, 1);
  }
}

// A missing or short file leaves its buffer zero-filled and fails the frame.
TEST(OfflineScan, ShortOrMissingFilesReadAsZerosAndFail) {
  test_support::TempFolder dir;
  const int w = 4, h = 3;
  const std::string depth = dir.Write("depth.bin", std::string(w * h * 2, '\x07'));
  const std::string colour = dir.Write("color.bin", std::string(w * h * 3 - 1, '\x09'));
  const std::string cloud = (dir.Path() / "cloud.bin").string();
  std::vector<unsigned short> d(w * h, 0xAAAA);
  std::vector<unsigned char> c(w * h * 3, 0xAA);
  std::vector<float> p(w * h * 3, 1.5f);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(
      ReadCameraFrameFiles(colour.c_str(), depth.c_str(), cloud.c_str(), c.data(), d.data(), p.data(), w, h));
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_EQ(log, "Read depth frame binary file : " + depth + ", done.\nRead color frame binary file : " +
                     colour + ", fail.\nRead cloud frame binary file : " + cloud + ", fail.\n");
  EXPECT_EQ(d, std::vector<unsigned short>(w * h, 0x0707));
  std::vector<unsigned char> expectedColour(w * h * 3, 0x09);
  expectedColour.back() = 0;
  EXPECT_EQ(c, expectedColour);
  EXPECT_EQ(p, std::vector<float>(w * h * 3, 0.0f));
}

// A file longer than the frame is another frame's: it fails the frame.
TEST(OfflineScan, FileLongerThanTheFrameFailsTheRead) {
  test_support::TempFolder dir;
  const int w = 4, h = 3;
  const std::string depth = dir.Write("depth.bin", std::string(w * h * 2, '\x07'));
  const std::string colour = dir.Write("color.bin", std::string(w * h * 3 + 1, '\x09'));
  const std::string cloud = dir.Write("cloud.bin", std::string(w * h * 12, '\0'));
  std::vector<unsigned short> d(w * h);
  std::vector<unsigned char> c(w * h * 3);
  std::vector<float> p(w * h * 3);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(
      ReadCameraFrameFiles(colour.c_str(), depth.c_str(), cloud.c_str(), c.data(), d.data(), p.data(), w, h));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Read depth frame binary file : " + depth + ", done.\nRead color frame binary file : " + colour +
                ", fail.\nRead cloud frame binary file : " + cloud + ", done.\n");
}

// The open device's frame as a w x h recording sees it (depth 2, colour 3
// and points 12 bytes a pixel) while it lives; then no device again, also
// when a test ends early.
class SmallFrame {
 public:
  SmallFrame(int w, int h) {
    scanDevice.frameWidth = w;
    scanDevice.frameHeight = h;
    scanDevice.grabColour = cv::Mat(h, w, CV_8UC3, cv::Scalar(1, 2, 3));
    scanDevice.grabDepth = cv::Mat(h, w, CV_16UC1, cv::Scalar(500));
    scanDevice.cloudFrame.assign(w * h * 3, 2.0f);
  }
  ~SmallFrame() { scanDevice = ScanDevice(); }
  SmallFrame(const SmallFrame&) = delete;
  SmallFrame& operator=(const SmallFrame&) = delete;
};

// Answers the recording's box and waits (bounded) until the recording has
// taken the answer in: its box is no longer up, so the next failure raises
// one again. Answered is not yet that: the box's thread clears the state
// only after the answer has come back to it. Whether both happened.
bool LetTheRecordingBoxGo(HeldBoxes& boxes) {
  return boxes.LetGo() && WaitFor([] { return !RecordingBoxIsUp(); });
}

// A full disk while it lives: writes past bytes fail. Standard output fails
// the same way when it is a file; its stream works again afterwards.
class FullDisk {
 public:
  explicit FullDisk(uint64_t bytes) : limit_(bytes) {}
  ~FullDisk() { std::cout.clear(); }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

 private:
  FileSizeLimit limit_;
};

// A frame that cannot be written whole (a full disk, a folder in the way,
// no tmp folder) is not kept: its files go, also an earlier run's of that
// number, so the recording ends before it; the number stays for the next
// recording, and a box says which file failed and why. Once the obstacle
// is gone the same number is recorded.
TEST(OfflineScan, FrameThatCannotBeWrittenWholeIsRemovedAndTold) {
  const int w = 4, h = 2;  // depth 16, colour 24, cloud 96 bytes
  const struct {
    const char* name;
    // Puts the obstacle in place for frame paths; returns what must live
    // while the frame is written.
    std::function<std::shared_ptr<void>(const ScratchWorkFolder&, const FramePaths&)> obstruct;
    std::function<std::string(const FramePaths&)> reason;
  } cases[] = {
      {"full disk at the colour file",
       [](const ScratchWorkFolder&, const FramePaths&) { return std::make_shared<FullDisk>(20); },
       [](const FramePaths& p) { return p.colour + ": File too large"; }},
      {"folder where the depth file goes",
       [](const ScratchWorkFolder&, const FramePaths& p) {
         fs::remove(p.depth);
         fs::create_directory(p.depth);
         return std::shared_ptr<void>(nullptr, [p](void*) { fs::remove(p.depth); });
       },
       [](const FramePaths& p) { return p.depth + ": Is a directory"; }},
      {"full disk at the cloud file",
       [](const ScratchWorkFolder&, const FramePaths&) { return std::make_shared<FullDisk>(40); },
       [](const FramePaths& p) { return p.cloud + ": File too large"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchWorkFolder folder;
    HeldBoxes& boxes = HeldBoxes::Install();
    const SmallFrame frame(w, h);
    const unsigned number = frameRecordCount.load();
    const FramePaths paths = RecordedFramePaths((folder.Path() / "tmp").string(), number);
    // An earlier run's frame of the same number.
    for (const std::string* path : {&paths.depth, &paths.colour, &paths.cloud})
      folder.Write(fs::path(*path).lexically_relative(folder.Path()).string(), std::string(96, 'x'));
    bool recorded = true;
    {
      // Nothing is asserted here: a failure's text written to a full disk
      // would be lost.
      const std::shared_ptr<void> obstacle = c.obstruct(folder, paths);
      recorded = ExportCameraFrameFiles();
    }
    EXPECT_FALSE(recorded);
    ASSERT_TRUE(boxes.WaitForBoxes(1));
    EXPECT_EQ(frameRecordCount.load(), number);
    for (const std::string* path : {&paths.depth, &paths.colour, &paths.cloud})
      EXPECT_FALSE(fs::is_regular_file(*path)) << *path;
    const HeldBoxes::Box box = boxes.Boxes().front();
    EXPECT_EQ(box.caption, "Record Frame");
    EXPECT_THAT(box.text, HasSubstr(c.reason(paths))) << box.text;
    ASSERT_TRUE(LetTheRecordingBoxGo(boxes));

    testing::internal::CaptureStdout();
    EXPECT_TRUE(ExportCameraFrameFiles());
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Export camera frame bin file : " + std::to_string(number + 1) +
                  ", done.color bytes = 24,depth bytes = 16\n");
    EXPECT_EQ(FileBytes(paths.depth).size(), size_t(w * h * 2));
    EXPECT_EQ(FileBytes(paths.colour).size(), size_t(w * h * 3));
    EXPECT_EQ(FileBytes(paths.cloud).size(), size_t(w * h * 12));
    EXPECT_EQ(boxes.Boxes().size(), 1u);
  }
}

// The run's recording count at first (nothing recorded yet) while it
// lives; then the count it was.
class NewRun {
 public:
  NewRun() : saved_(frameRecordCount.exchange(0)) {}
  ~NewRun() { frameRecordCount.store(saved_); }
  NewRun(const NewRun&) = delete;
  NewRun& operator=(const NewRun&) = delete;

 private:
  unsigned saved_;
};

// The first frame a run records takes away what is left of an earlier run's
// recording, so the replay sees one recording: only the regular files named
// as frame files go; links in such names, what they point to, folders and
// files named otherwise stay. Later frames of the run remove nothing.
TEST(OfflineScan, FirstFrameOfARunRemovesAnEarlierRunsRecordingAndNothingElse) {
  const int w = 4, h = 2;  // depth 16, colour 24, cloud 96 bytes
  ScratchWorkFolder folder;
  const SmallFrame frame(w, h);
  const NewRun run;
  const fs::path tmp = folder.Path() / "tmp";
  fs::create_directory(tmp);
  for (unsigned number = 0; number < 5; ++number) {
    const FramePaths paths = RecordedFramePaths(tmp.string(), number);
    test_support::WriteFile(paths.depth, std::string(16, 'x'));
    test_support::WriteFile(paths.colour, std::string(24, 'x'));
    test_support::WriteFile(paths.cloud, std::string(96, 'x'));
  }
  const char* const others[] = {"depth12.bin",  "depth0001.bin", "color003.bin.old", "cloud-01.bin",
                                "Depth005.bin", "depth005bin",   "notes.txt"};
  for (const char* name : others) test_support::WriteFile((tmp / name).string(), "keep");
  fs::create_directory(tmp / "depth006.bin");
  const std::string target = folder.Path() / "elsewhere.bin";
  test_support::WriteFile(target, std::string(96, 'y'));
  fs::create_symlink(target, tmp / "cloud007.bin");
  fs::create_symlink(folder.Path() / "missing.bin", tmp / "color008.bin");

  testing::internal::CaptureStdout();
  EXPECT_TRUE(ExportCameraFrameFiles());
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Removed 15 files of an earlier recording from " + tmp.string() +
                "\nExport camera frame bin file : 1, done.color bytes = 24,depth bytes = 16\n");
  const FramePaths first = RecordedFramePaths(tmp.string(), 0);
  std::vector<char> depth500;  // the frame's depth 500, little-endian
  for (int i = 0; i < w * h; ++i) depth500.insert(depth500.end(), {'\xF4', '\x01'});
  EXPECT_EQ(FileBytes(first.depth), depth500);
  for (unsigned number = 1; number < 5; ++number) {
    const FramePaths paths = RecordedFramePaths(tmp.string(), number);
    for (const std::string* path : {&paths.depth, &paths.colour, &paths.cloud})
      EXPECT_FALSE(fs::exists(fs::symlink_status(*path))) << *path;
  }
  for (const char* name : others) EXPECT_EQ(FileBytes((tmp / name).string()).size(), 4u) << name;
  EXPECT_TRUE(fs::is_directory(tmp / "depth006.bin"));
  EXPECT_TRUE(fs::is_symlink(tmp / "cloud007.bin"));
  EXPECT_EQ(FileBytes(target), std::vector<char>(96, 'y'));
  EXPECT_TRUE(fs::is_symlink(tmp / "color008.bin"));
  testing::internal::CaptureStdout();
  EXPECT_EQ(CountRecordedFrames(tmp.string(), 150, w, h), 1);
  testing::internal::GetCapturedStdout();

  // Frames put beside the run's recording after its first frame are not an
  // earlier run's.
  const FramePaths later = RecordedFramePaths(tmp.string(), 9);
  test_support::WriteFile(later.depth, std::string(16, 'z'));
  testing::internal::CaptureStdout();
  EXPECT_TRUE(ExportCameraFrameFiles());
  EXPECT_THAT(testing::internal::GetCapturedStdout(), Not(HasSubstr("Removed")));
  EXPECT_EQ(FileBytes(later.depth), std::vector<char>(16, 'z'));
  EXPECT_EQ(frameRecordCount.load(), 2u);
}

// S pressed again and again onto a full disk while the box is up raises no
// further box, and the pressing thread never waits for the answer; once
// the user has answered, the next failure is told again.
TEST(OfflineScan, RecordingFailuresWhileTheBoxIsUpAreNotPiledUp) {
  ScratchWorkFolder folder;
  HeldBoxes& boxes = HeldBoxes::Install();
  const SmallFrame frame(4, 2);
  const unsigned number = frameRecordCount.load();
  // Nothing is asserted inside the full disk's scopes: a failure's text
  // written to a full disk would be lost.
  bool recorded = false, shown = true;
  {
    FullDisk full(20);
    for (int press = 0; press < 3; ++press) {
      recorded = ExportCameraFrameFiles() || recorded;
      shown = boxes.WaitForBoxes(1) && shown;
    }
  }
  EXPECT_FALSE(recorded);
  ASSERT_TRUE(shown);
  ASSERT_TRUE(LetTheRecordingBoxGo(boxes));
  EXPECT_EQ(boxes.Boxes().size(), 1u);
  boxes.Hold();
  {
    FullDisk full(20);
    recorded = ExportCameraFrameFiles();
  }
  EXPECT_FALSE(recorded);
  ASSERT_TRUE(boxes.WaitForBoxes(2));
  ASSERT_TRUE(LetTheRecordingBoxGo(boxes));
  EXPECT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(frameRecordCount.load(), number);
}

// Runs call on a thread of its own and says whether it returned within a
// generous bound. One that did not is blocked opening the FIFO at fifo: its
// other end is opened so the call ends and the test can go on. A blocked
// reader gets a writer that closes at once (the end of the data); a blocked
// writer gets a reader held open until the call has ended, so what it
// writes never meets a closed pipe.
bool ReturnsWithoutWaiting(const std::string& fifo, const std::function<void()>& call) {
  std::future<void> done = std::async(std::launch::async, call);
  if (done.wait_for(std::chrono::seconds(30)) == std::future_status::ready) return true;
  const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  if (writer >= 0) ::close(writer);
  // No reader waits (ENXIO): the call is the writer.
  const int reader = writer < 0 ? ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
  done.wait();
  if (reader >= 0) ::close(reader);
  return false;
}

// A FIFO in place of a frame file, with a reader or none, is refused at
// once: the scanner thread never waits for it, nothing is sent into it, the
// frame is not counted and its other files go, and the recording's box
// names the file and the reason.
TEST(OfflineScan, RecordingRefusesAFifoInPlaceOfAFrameFileWithoutWaiting) {
  const struct {
    const char* name;
    std::string FramePaths::*file;
    bool reader;  // a reader holds the FIFO open while S is served
  } cases[] = {
      {"depth", &FramePaths::depth, false},
      {"colour", &FramePaths::colour, false},
      {"cloud", &FramePaths::cloud, false},
      {"depth with a reader", &FramePaths::depth, true},
      {"cloud with a reader", &FramePaths::cloud, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchWorkFolder folder;
    HeldBoxes& boxes = HeldBoxes::Install();
    const SmallFrame frame(4, 2);
    const unsigned number = frameRecordCount.load();
    const FramePaths paths = RecordedFramePaths((folder.Path() / "tmp").string(), number);
    fs::create_directory(folder.Path() / "tmp");
    const std::string fifo = paths.*c.file;
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = c.reader ? ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    bool recorded = true;
    testing::internal::CaptureStdout();
    const bool returned = ReturnsWithoutWaiting(fifo, [&] { recorded = ExportCameraFrameFiles(); });
    const std::string log = testing::internal::GetCapturedStdout();
    char byte = 0;
    const ssize_t sent = reader >= 0 ? ::read(reader, &byte, 1) : 0;
    if (reader >= 0) ::close(reader);
    ASSERT_TRUE(returned) << "the recording waited for a reader of " << fifo;
    EXPECT_FALSE(recorded);
    EXPECT_LE(sent, 0) << "frame bytes went into the FIFO";
    EXPECT_EQ(frameRecordCount.load(), number);
    EXPECT_THAT(log, HasSubstr("Export camera frame bin file " + fifo + " : Not a regular file\n"));
    EXPECT_TRUE(fs::is_fifo(fifo));
    for (const std::string* path : {&paths.depth, &paths.colour, &paths.cloud})
      EXPECT_FALSE(fs::is_regular_file(*path)) << *path;
    ASSERT_TRUE(boxes.WaitForBoxes(1));
    EXPECT_EQ(boxes.Boxes().front().caption, "Record Frame");
    EXPECT_THAT(boxes.Boxes().front().text, HasSubstr(fifo + ": Not a regular file"));
    ASSERT_TRUE(LetTheRecordingBoxGo(boxes));
  }
}

// A FIFO among a frame's files fails that file at once, as a missing one
// does, and ends the recording's count there.
TEST(OfflineScan, FifoAmongTheFrameFilesFailsWithoutWaiting) {
  const int w = 4, h = 3;
  for (const char* fifoName : {"depth001.bin", "color001.bin", "cloud001.bin"}) {
    SCOPED_TRACE(fifoName);
    test_support::TempFolder dir;
    for (unsigned number : {0u, 1u}) {
      const FramePaths paths = RecordedFramePaths(dir.Path().string(), number);
      dir.Write(fs::path(paths.depth).filename().string(), std::string(w * h * 2, '\x07'));
      dir.Write(fs::path(paths.colour).filename().string(), std::string(w * h * 3, '\x09'));
      dir.Write(fs::path(paths.cloud).filename().string(), std::string(w * h * 12, '\0'));
    }
    const std::string fifo = dir.Path(fifoName);
    fs::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const FramePaths paths = RecordedFramePaths(dir.Path().string(), 1);
    std::vector<unsigned short> d(w * h);
    std::vector<unsigned char> c(w * h * 3);
    std::vector<float> p(w * h * 3);
    bool complete = true;
    testing::internal::CaptureStdout();
    const bool returned = ReturnsWithoutWaiting(fifo, [&] {
      complete = ReadCameraFrameFiles(paths.colour.c_str(), paths.depth.c_str(), paths.cloud.c_str(),
                                      c.data(), d.data(), p.data(), w, h);
    });
    int counted = -1;
    if (returned) counted = CountRecordedFrames(dir.Path().string(), 5, w, h);
    const std::string log = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(returned) << "the read waited for a writer of " << fifo;
    EXPECT_FALSE(complete);
    EXPECT_THAT(log, HasSubstr(fifo + ", fail.\n"));
    EXPECT_EQ(counted, 1);
    EXPECT_THAT(log, HasSubstr("Recorded frames end at frame 1 of 5: " + fifo + " is not a regular file\n"));
  }
}

// The count of a recording stops at the first frame that is not whole, and
// says why: a frame cut short by a full disk is the end, not a frame.
TEST(OfflineScan, RecordingEndsAtTheFirstFrameThatIsNotWhole) {
  const int w = 4, h = 3;
  const struct {
    const char* name;
    std::function<void(const FramePaths&)> damage;  // applied to frame 2
    std::function<std::string(const FramePaths&)> says;
  } cases[] = {
      {"all three empty",
       [](const FramePaths& p) {
         for (const std::string* path : {&p.depth, &p.colour, &p.cloud}) fs::resize_file(*path, 0);
       },
       [](const FramePaths& p) { return p.depth + " is empty"; }},
      {"colour short", [](const FramePaths& p) { fs::resize_file(p.colour, 35); },
       [](const FramePaths& p) { return p.colour + " is short: 35 of 36 bytes"; }},
      {"depth too long", [](const FramePaths& p) { fs::resize_file(p.depth, 25); },
       [](const FramePaths& p) { return p.depth + " is too long: 25 bytes, not 24"; }},
      {"cloud of a larger frame", [](const FramePaths& p) { fs::resize_file(p.cloud, 2 * 144); },
       [](const FramePaths& p) { return p.cloud + " is too long: 288 bytes, not 144"; }},
      {"cloud missing", [](const FramePaths& p) { fs::remove(p.cloud); },
       [](const FramePaths& p) { return p.cloud + " is missing"; }},
      {"depth a folder",
       [](const FramePaths& p) {
         fs::remove(p.depth);
         fs::create_directory(p.depth);
       },
       [](const FramePaths& p) { return p.depth + " is not a regular file"; }},
      {"none of its files",
       [](const FramePaths& p) {
         for (const std::string* path : {&p.depth, &p.colour, &p.cloud}) fs::remove(*path);
       },
       [](const FramePaths& p) {
         return fs::path(p.depth).parent_path().string() + " holds none of its files";
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::TempFolder dir;
    for (unsigned number = 0; number < 4; ++number) {
      const FramePaths paths = RecordedFramePaths(dir.Path().string(), number);
      test_support::WriteFile(paths.depth, std::string(w * h * 2, '\x07'));
      test_support::WriteFile(paths.colour, std::string(w * h * 3, '\x09'));
      test_support::WriteFile(paths.cloud, std::string(w * h * 12, '\0'));
    }
    const FramePaths damaged = RecordedFramePaths(dir.Path().string(), 2);
    c.damage(damaged);
    testing::internal::CaptureStdout();
    EXPECT_EQ(CountRecordedFrames(dir.Path().string(), 4, w, h), 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Recorded frames end at frame 2 of 4: " + c.says(damaged) + "\n");
  }
}

// A FIFO as offline3dscan.json is a file that cannot be opened: its log
// line and box, and the index page goes on.
TEST(OfflineScan, FifoAsParameterFileIsToldWithoutWaiting) {
  ScratchWorkFolder folder;
  const std::string fifo = (folder.Path() / "offline3dscan.json").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  currentPage = 1;
  testing::internal::CaptureStdout();
  const bool returned = ReturnsWithoutWaiting(fifo, [] { RunOfflineScan(); });
  const std::string log = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(returned) << "the offline scan waited for a writer of " << fifo;
  EXPECT_THAT(log, HasSubstr("Open file failure! Please check file path!\n"));
  EXPECT_THAT(log, HasSubstr("Open 'offline3dscan.json' file failure! Please check file!"));
  EXPECT_EQ(currentPage, 1);
}

TEST(OfflineScan, RecordedFileNamesHaveAtLeastThreeDigits) {
  EXPECT_EQ(RecordedFramePaths("F", 7).depth, "F/depth007.bin");
  EXPECT_EQ(RecordedFramePaths("F", 7).colour, "F/color007.bin");
  EXPECT_EQ(RecordedFramePaths("F", 7).cloud, "F/cloud007.bin");
  EXPECT_EQ(RecordedFramePaths("F", 1000).depth, "F/depth1000.bin");
}

// With the turntable still, every frame is the renderer's frame 0: the
// recorded colour is its colour byte for byte, the recorded depth its depth
// inside the depth window, the points its conversion of that depth.
std::string CheckRecordedFrame(const std::string& folder, unsigned number) {
  turntable::TurntableRenderer renderer(turntable::BuiltInObject(), turntable::TurntableSettings{});
  turntable::Frame truth;
  renderer.Render(0, &truth);
  std::vector<float> points(640 * 480 * 3);
  turntable::ConvertDepthToCloud(truth.depth.data(), 640, 480, renderer.Settings().intrinsics, points.data());
  const FramePaths paths = RecordedFramePaths(folder, number);
  const std::vector<char> depth = FileBytes(paths.depth), colour = FileBytes(paths.colour),
                          cloud = FileBytes(paths.cloud);
  std::ostringstream report;
  if (depth.size() != 614400 || colour.size() != 921600 || cloud.size() != 3686400) {
    report << "sizes " << depth.size() << " " << colour.size() << " " << cloud.size();
    return report.str();
  }
  if (std::memcmp(colour.data(), truth.colour.data(), colour.size()) != 0) report << "colour differs; ";
  const auto* d = reinterpret_cast<const uint16_t*>(depth.data());
  const auto* p = reinterpret_cast<const float*>(cloud.data());
  int kept = 0, wrong = 0;
  for (int i = 0; i < 640 * 480; ++i) {
    if (d[i] == 0) {
      wrong += p[3 * i] != 0.0f || p[3 * i + 1] != 0.0f || p[3 * i + 2] != 0.0f;
      continue;
    }
    ++kept;
    wrong += d[i] != truth.depth[i];
    for (int k = 0; k < 3; ++k) wrong += std::fabs(p[3 * i + k] - points[3 * i + k]) > 1e-3f;
  }
  if (kept < 1000) report << kept << " depth pixels kept; ";
  if (wrong != 0) report << wrong << " values differ; ";
  return report.str();
}

TEST(OfflineScan, RecordingWritesTheFrameAndNumberingContinuesAcrossDevices) {
  ScanScene scene(R"({"object": "built-in", "turn-seconds": 0})");
  const ChildOutcome outcome = RunScanScenario(scene.path, "640x480", "medium", [] {
    std::ostringstream result;
    for (int device = 0; device < 2; ++device) {
      SwitchSizeMode("medium");
      if (!isCameraReady.load()) return std::string("device not open");
      recordFrameRequested.fetch_add(1);
      if (!WaitFor([] { return !recordFrameRequested.load(); })) return std::string("not recorded");
    }
    StopScanning();
    const std::string folder = std::string(workFolder) + "/tmp";
    for (unsigned number : {0u, 1u}) result << CheckRecordedFrame(folder, number);
    if (fs::exists(RecordedFramePaths(folder, 2).depth)) result << "a third recording; ";
    return result.str();
  });
  ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
  EXPECT_EQ(outcome.result, "");
  EXPECT_THAT(outcome.log, HasSubstr("Directory Created\n"));
  EXPECT_THAT(
      outcome.log,
      HasSubstr("Export camera frame bin file : 1, done.color bytes = 921600,depth bytes = 614400\n"));
  EXPECT_THAT(
      outcome.log,
      HasSubstr("Export camera frame bin file : 2, done.color bytes = 921600,depth bytes = 614400\n"));
}

// Frames recorded with S during a live scan, replayed: a mesh close to the
// live one; a truncated last frame ends the recording; the mesh goes to
// slot 0 unsaved.
// Keeps the children's logs for a reader: set TARVEL_SCAN_LOG_DIR.
void KeepLog(const std::string& name, const std::string& log) {
  if (const char* dir = std::getenv("TARVEL_SCAN_LOG_DIR"))
    std::ofstream(std::string(dir) + "/" + name) << log;
}

struct ReplayCase {
  const char* resolution;
  int width, height, recordings;
};

ChildOutcome RecordAndReplay(const ReplayCase& c) {
  ScanScene scene(kBuiltInScenePerRead);
  return RunScanScenario(scene.path, c.resolution, "medium", [&c] {
    StartScannerThread();
    if (!isCameraReady.load()) return std::string("device not open");
    const float pitch = GetScannerConfigFloatMember(scanDevice.scannerProcess->context, 0);
    isScanning.store(true);
    for (int frame = 0; frame < c.recordings; ++frame) {
      recordFrameRequested.fetch_add(1);
      if (!WaitFor([] { return !recordFrameRequested.load(); })) {
        // Earlier recordings show in the log; say which one never came.
        return "recording " + std::to_string(frame) + " not written" +
               (scannerThreadAlive.load() ? "" : ", the scanner thread ended");
      }
    }
    StopScanning();
    TriangleMesh* live = finishedScanMesh.exchange(nullptr);
    hasNewMesh.store(false);
    if (live == nullptr) return std::string("no live mesh");
    const unsigned frames = frameRecordCount.load();
    // The last recording loses its tail: the end, not a frame fused from zeros.
    const FramePaths last = RecordedFramePaths(std::string(workFolder) + "/tmp", frames - 1);
    fs::resize_file(last.cloud, 1000);
    std::ofstream(std::string(workFolder) + "/offline3dscan.json")
        << R"({"dir": "tmp", "width": )" << c.width << R"(, "height": )" << c.height << R"(, "frame": )"
        << frames << "}";
    isMeshSaved.store(true);
    RunOfflineScan();
    std::ostringstream result;
    TriangleMesh* replayed = pObj[0];
    if (replayed == nullptr) return std::string("no replayed mesh");
    int liveCount = 0, replayedCount = 0;
    live->GetVertexBuffer(&liveCount);
    replayed->GetVertexBuffer(&replayedCount);
    if (liveCount < 1000 || replayedCount < 1000)
      result << liveCount << " and " << replayedCount << " vertices; ";
    // Frames fused live between two recordings are missing in the replay,
    // so both are held to the truth, and to each other more loosely.
    result << CompareWithGroundTruth(replayed, 4 * pitch);
    const Box3 a = MeshBox(live), b = MeshBox(replayed);
    const float differences[] = {a.lo.x - b.lo.x, a.hi.x - b.hi.x, a.lo.y - b.lo.y,
                                 a.hi.y - b.hi.y, a.lo.z - b.lo.z, a.hi.z - b.hi.z};
    for (float difference : differences) {
      if (std::fabs(difference) > 8 * pitch) result << "box differs by " << difference << "; ";
    }
    if (isMeshSaved.load() || !hasNewMesh.load() || currentPage != 4) result << "hand-off cells; ";
    ReleaseTriMeshModel(live);
    ReleaseTriMeshModel(replayed);
    pObj[0] = nullptr;
    delete scanDevice.scannerProcess;
    scanDevice.scannerProcess = nullptr;
    result << frames << " frames";
    return result.str();
  });
}

TEST(OfflineScan, ReplayOfRecordedFramesGivesTheLiveMesh) {
  for (const ReplayCase& c : {ReplayCase{"640x480", 640, 480, 30}, ReplayCase{"1280x720", 1280, 720, 12}}) {
    const ChildOutcome outcome = RecordAndReplay(c);
    KeepLog(std::string("live_and_offline_") + c.resolution + ".log", outcome.log);
    ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
    EXPECT_THAT(outcome.result, testing::MatchesRegex("[0-9]+ frames"))
        << c.resolution << ": " << outcome.result;
    const int recorded = CountOf(outcome.log, "Export camera frame bin file : ");
    EXPECT_EQ(CountOf(outcome.log, "Read cloud frame binary file : "), recorded - 1) << c.resolution;
    EXPECT_EQ(CountOf(outcome.log, ", fail.\n"), 0) << c.resolution;
    char cut[64];
    std::snprintf(cut, sizeof cut, "cloud%03d.bin is short: 1000 of %d bytes\n", recorded - 1,
                  c.width * c.height * 12);
    EXPECT_EQ(CountOf(outcome.log, cut), 1) << c.resolution;
  }
}

// Writes frames 0 .. count - 1 of the still turntable as the S key records
// them, into folder.
void WriteTurntableFrames(const std::string& folder, int count) {
  turntable::TurntableRenderer renderer(turntable::BuiltInObject(), turntable::TurntableSettings{});
  fs::create_directories(folder);
  for (int i = 0; i < count; ++i) {
    turntable::Frame frame;
    renderer.Render(i, &frame);
    std::vector<float> points(640 * 480 * 3);
    turntable::ConvertDepthToCloud(frame.depth.data(), 640, 480, renderer.Settings().intrinsics,
                                   points.data());
    const FramePaths paths = RecordedFramePaths(folder, static_cast<unsigned>(i));
    std::ofstream(paths.depth, std::ios::binary)
        .write(reinterpret_cast<const char*>(frame.depth.data()), frame.depth.size() * 2);
    std::ofstream(paths.colour, std::ios::binary)
        .write(reinterpret_cast<const char*>(frame.colour.data()), frame.colour.size());
    std::ofstream(paths.cloud, std::ios::binary)
        .write(reinterpret_cast<const char*>(points.data()), points.size() * 4);
  }
}

// "frame" far beyond the recording: the scan stops at the first frame none
// of whose files exist, with one line, and its N frames take N steps. The
// scanned mesh starts a history of its own.
TEST(OfflineScan, FrameCountBeyondTheFilesEndsAtTheLastRecordedFrame) {
  ScanScene scene(kBuiltInScene);
  const ChildOutcome outcome = RunScanScenario(
      scene.path, "640x480", "medium",
      [] {
        WriteTurntableFrames("tmp", 3);
        std::ofstream("offline3dscan.json")
            << R"({"dir": "tmp", "width": 640, "height": 480, "frame": 2147483647})";
        // Two edits of a mesh shown before (a comparison's reset leads back
        // to the index page without clearing them).
        std::snprintf(configFolder, sizeof(configFolder), "%s/Config_files", workFolder);
        std::filesystem::create_directories("Config_files/tmp");
        std::ofstream("Config_files/tmp/1.tgl") << "a snapshot";
        historyIndex = historyCount = 2;
        RunOfflineScan();
        std::ostringstream result;
        if (pObj[0] == nullptr) result << "no mesh; ";
        if (currentPage != 4) result << "page " << currentPage << "; ";
        if (historyIndex != 0 || historyCount != 0 || std::filesystem::exists("Config_files/tmp/1.tgl")) {
          result << "the history of the mesh before; ";
        }
        if (pObj[0] != nullptr) ReleaseTriMeshModel(pObj[0]);
        pObj[0] = nullptr;
        delete scanDevice.scannerProcess;
        scanDevice.scannerProcess = nullptr;
        return result.str();
      },
      std::chrono::seconds(120));
  ASSERT_TRUE(outcome.finished) << Describe(outcome);
  ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
  EXPECT_EQ(outcome.result, "");
  EXPECT_EQ(CountOf(outcome.log, "Read cloud frame binary file : "), 3) << outcome.log;
  EXPECT_EQ(CountOf(outcome.log, "Recorded frames end at frame 3 of 2147483647: "), 1) << outcome.log;
  EXPECT_THAT(outcome.log, Not(HasSubstr(", fail.")));
}

// Whatever sits among the recorded frames, the offline scan neither hangs
// nor fuses a frame that is not whole or holds more than a frame: it ends
// the recording there with one line and fuses the whole frames before it.
TEST(OfflineScan, OfflineScanEndsAtFifosAndCutFramesWithoutHanging) {
  struct Case {
    const char* dir;
    const char* fifo;     // made as a FIFO in place of this file
    const char* emptied;  // cut to 0 bytes
    const char* grown;    // one point longer
    int frames;           // the whole frames before the end
    const char* says;     // the end's reason
  };
  static const Case cases[] = {
      {"depth_fifo", "depth001.bin", nullptr, nullptr, 1, "depth_fifo/depth001.bin is not a regular file\n"},
      {"extra_cloud_fifo", "cloud003.bin", nullptr, nullptr, 3, "extra_cloud_fifo/depth003.bin is missing\n"},
      {"empty_last", nullptr, "color002.bin", nullptr, 2, "empty_last/color002.bin is empty\n"},
      {"long_cloud", nullptr, nullptr, "cloud001.bin", 1,
       "long_cloud/cloud001.bin is too long: 3686412 bytes, not 3686400\n"},
  };
  ScanScene scene(kBuiltInScene);
  const ChildOutcome outcome = RunScanScenario(
      scene.path, "640x480", "medium",
      [] {
        WriteTurntableFrames("recorded", 3);
        std::ostringstream result;
        for (const Case& c : cases) {
          fs::copy("recorded", c.dir);
          if (c.fifo != nullptr) {
            const std::string fifo = std::string(c.dir) + "/" + c.fifo;
            fs::remove(fifo);
            if (mkfifo(fifo.c_str(), 0600) != 0) return std::string("no FIFO");
          }
          if (c.emptied != nullptr) fs::resize_file(std::string(c.dir) + "/" + c.emptied, 0);
          if (c.grown != nullptr) fs::resize_file(std::string(c.dir) + "/" + c.grown, 640 * 480 * 12 + 12);
          std::ofstream("offline3dscan.json")
              << R"({"dir": ")" << c.dir << R"(", "width": 640, "height": 480, "frame": 5})";
          currentPage = 1;
          RunOfflineScan();
          if (pObj[0] == nullptr || currentPage != 4) result << c.dir << ": no mesh; ";
          if (pObj[0] != nullptr) ReleaseTriMeshModel(pObj[0]);
          pObj[0] = nullptr;
          hasNewMesh.store(false);
        }
        delete scanDevice.scannerProcess;
        scanDevice.scannerProcess = nullptr;
        return result.str();
      },
      std::chrono::seconds(180));
  ASSERT_TRUE(outcome.finished) << Describe(outcome);
  ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
  EXPECT_EQ(outcome.result, "");
  int read = 0;
  for (const Case& c : cases) {
    ASSERT_EQ(CountOf(outcome.log, c.says), 1) << c.dir << "\n" << outcome.log;
    const size_t says = outcome.log.find(c.says);
    const size_t line = outcome.log.rfind('\n', says) + 1;
    EXPECT_EQ(
        outcome.log.substr(line, says - line)
            .rfind(std::string("Recorded frames end at frame ") + std::to_string(c.frames) + " of 5: ", 0),
        0u)
        << c.dir << "\n"
        << outcome.log;
    read += c.frames;
  }
  EXPECT_EQ(CountOf(outcome.log, "Recorded frames end at frame "), static_cast<int>(std::size(cases)))
      << outcome.log;
  EXPECT_EQ(CountOf(outcome.log, "Read cloud frame binary file : "), read) << outcome.log;
  EXPECT_THAT(outcome.log, Not(HasSubstr(", fail.")));
}

// A camera configuration that cannot be read fails the offline scan with
// the design's box and the reason; the camera it made is gone.
TEST(OfflineScan, CameraConfigurationThatCannotBeReadIsToldInTheFailureBox) {
  ScanScene scene(kBuiltInScene);
  const ChildOutcome outcome = RunScanScenario(scene.path, "640x480", "medium", [] {
    WriteTurntableFrames("tmp", 1);
    std::ofstream("offline3dscan.json") << R"({"dir": "tmp", "width": 640, "height": 480, "frame": 1})";
    std::ofstream("Config_files/QS10/640x480/camera_config.json") << "[1, 2";
    currentPage = 1;
    try {
      RunOfflineScan();
    } catch (const std::exception& e) {
      return std::string("threw ") + e.what();
    }
    std::ostringstream result;
    if (pObj[0] != nullptr) result << "a mesh; ";
    if (currentPage != 1) result << "page " << currentPage << "; ";
    if (scanDevice.scanCamera != nullptr) result << "camera left; ";
    return result.str();
  });
  ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
  EXPECT_EQ(outcome.result, "");
  const size_t box = outcome.log.find(
      "Offline 3D scan failed, please check source file(.bin) and parameters in 'offline3dscan.json'\\n");
  ASSERT_NE(box, std::string::npos) << outcome.log;
  EXPECT_NE(outcome.log.find("640x480/camera_config.json: ", box), std::string::npos) << outcome.log;
}

// Frame 0 reads nothing and ends in the failure box; at 1280 columns the
// offline scan multiplies the middle preset's pitch by sqrt(0.5).
TEST(OfflineScan, NoFramesGiveTheFailureBoxAndHdMultipliesThePitch) {
  ScanScene scene(kBuiltInScene);
  const ChildOutcome outcome = RunScanScenario(scene.path, "1280x720", "small", [] {
    fs::create_directory("tmp");
    std::ofstream("offline3dscan.json") << R"({"dir": "tmp", "width": 1280, "height": 720, "frame": 0})";
    RunOfflineScan();
    ScannerConfigParam* preset =
        GanerateScannerConfigParam(ulvo::RangeParam_Middle, ulvo::ScannerDevice_QS10);
    const float expected = static_cast<float>(std::sqrt(0.5) * double(preset->volumePitch));
    ReleaseScannerConfigParam(preset);
    std::ostringstream result;
    const float pitch = GetScannerConfigFloatMember(scanDevice.scannerProcess->context, 0);
    if (pitch != expected) result << "pitch " << pitch << " not " << expected << "; ";
    if (pObj[0] != nullptr) result << "a mesh in slot 0; ";
    delete scanDevice.scannerProcess;
    scanDevice.scannerProcess = nullptr;
    return result.str();
  });
  ASSERT_EQ(outcome.exitCode, 0) << Describe(outcome);
  EXPECT_EQ(outcome.result, "");
  EXPECT_THAT(outcome.log, HasSubstr("Original Volume Pitch = "));
  EXPECT_THAT(outcome.log, HasSubstr("Set Volume Pitch = "));
  EXPECT_THAT(outcome.log, Not(HasSubstr("Read depth frame binary file")));
  EXPECT_THAT(outcome.log, HasSubstr("Offline 3D scan failed"));
}

// Writes frame 0 of a width x height recording, in zero bytes, into folder.
void WriteBlankFrame(const fs::path& folder, int width, int height) {
  fs::create_directories(folder);
  const FramePaths paths = RecordedFramePaths(folder.string(), 0);
  const size_t pixels = size_t(width) * height;
  std::ofstream(paths.depth, std::ios::binary) << std::string(pixels * 2, '\0');
  std::ofstream(paths.colour, std::ios::binary) << std::string(pixels * 3, '\0');
  std::ofstream(paths.cloud, std::ios::binary) << std::string(pixels * 12, '\0');
}

// An offline scan that cannot run says why after the design's text: the
// parameter file that cannot be opened, a frame folder that is missing or
// a file, frames recorded at another resolution than the parameters give
// (then nothing is read or fused). The index page stays.
TEST(OfflineScan, BoxesSayWhatKeepsTheScanFromRunning) {
  const std::string kJsonBox = "Open 'offline3dscan.json' file failure! Please check file!\\n";
  const std::string kFailedBox =
      "Offline 3D scan failed, please check source file(.bin) and parameters in 'offline3dscan.json'\\n";
  const struct {
    const char* name;
    const char* json;  // offline3dscan.json; null: a FIFO in its place
    void (*prepare)(const fs::path& work);
    std::string box;     // the design's text
    std::string reason;  // after "<work folder>/"
  } cases[] = {
      {"a FIFO as offline3dscan.json", nullptr, [](const fs::path&) {}, kJsonBox,
       "offline3dscan.json: it is a FIFO | MB_OK"},
      {"a folder as offline3dscan.json", "<folder>", [](const fs::path&) {}, kJsonBox,
       "offline3dscan.json: it is a folder | MB_OK"},
      {"tmp a plain file", R"({"dir": "tmp", "width": 640, "height": 480, "frame": 1})",
       [](const fs::path& work) { std::ofstream(work / "tmp") << "not a folder"; }, kFailedBox,
       "tmp: it is not a folder | MB_OK"},
      {"no frame folder", R"({"dir": "recorded", "width": 640, "height": 480, "frame": 1})",
       [](const fs::path&) {}, kFailedBox, "recorded: the folder is missing | MB_OK"},
      {"1280x720 frames, 640x480 parameters", R"({"dir": "tmp", "width": 640, "height": 480, "frame": 1})",
       [](const fs::path& work) { WriteBlankFrame(work / "tmp", 1280, 720); }, kFailedBox,
       "tmp/depth000.bin holds 1843200 bytes, but 640x480 in offline3dscan.json needs 614400 | MB_OK"},
      {"640x480 frames, 1280x720 parameters", R"({"dir": "tmp", "width": 1280, "height": 720, "frame": 3})",
       [](const fs::path& work) { WriteBlankFrame(work / "tmp", 640, 480); }, kFailedBox,
       "tmp/depth000.bin holds 614400 bytes, but 1280x720 in offline3dscan.json needs 1843200 | MB_OK"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchWorkFolder folder;
    const fs::path json = folder.Path() / "offline3dscan.json";
    if (c.json == nullptr) {
      ASSERT_EQ(mkfifo(json.c_str(), 0600), 0);
    } else if (std::string(c.json) == "<folder>") {
      fs::create_directory(json);
    } else {
      folder.Write("offline3dscan.json", c.json);
    }
    c.prepare(folder.Path());
    currentPage = 1;
    testing::internal::CaptureStdout();
    EXPECT_NO_THROW(RunOfflineScan());
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_THAT(log, HasSubstr(c.box + folder.Path().string() + "/" + c.reason)) << log;
    EXPECT_THAT(log, Not(HasSubstr("Read depth frame binary file")));
    EXPECT_EQ(pObj[0], nullptr);
    EXPECT_EQ(currentPage, 1);
  }
}

}  // namespace
