#include "workspace/frame_recording.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <thread>

#include "platform/dialogs.h"
#include "shell/scan_cells.h"
#include "shell/startup.h"
#include "workspace/recorded_frames.h"
#include "workspace/scan_texts.h"

std::atomic<unsigned> frameRecordCount{0};

namespace {

// Set while the box of a failed recording is up or on its way: later
// failures are only logged, so S pressed again and again onto a full disk
// raises one box, not a pile of them. Set by the scanner thread, cleared by
// the box's own thread once the user has answered.
std::atomic<bool> recordingBoxUp{false};

// Shows the box on a thread of its own: the scanner thread must not wait for
// an answer, since the main thread may itself be waiting for the scanner
// thread's cycles (the stop sequence) and would never serve the box.
void TellRecordingFailure(const std::string& reason) {
  if (recordingBoxUp.exchange(true)) return;
  const std::string text = std::string(scan_texts::kRecordFailedText) + "\n" + reason;
  try {
    std::thread([text] {
      try {
        platform::MessageBox(text, std::string(scan_texts::kRecordCaption), MB_OK);
      } catch (const std::exception& e) {
        std::cout << "The recording box could not be shown: " << e.what() << std::endl;
      }
      recordingBoxUp.store(false);
    }).detach();
  } catch (const std::system_error& e) {
    std::cout << "The recording box could not be shown: " << e.what() << std::endl;
    recordingBoxUp.store(false);
  }
}

// Writes bytes to path; on failure logs and returns the path with the C
// library's error, else returns empty.
std::string WriteFrameFile(const std::string& path, const void* bytes, size_t count) {
  FrameFile file(fopen(path.c_str(), "wb"));
  int error = file == nullptr ? errno : 0;
  if (error == 0 && fwrite(bytes, 1, count, file.get()) != count) error = errno;
  if (file != nullptr && fclose(file.release()) != 0 && error == 0) error = errno;
  if (error == 0) return {};
  const std::string reason = path + ": " + strerror(error);
  std::cout << "Export camera frame bin file " << path << " : " << strerror(error) << std::endl;
  return reason;
}

// Removes what was written of a frame that failed, so the recording ends
// before it rather than holding a frame cut short. Leaves anything but a
// regular file alone.
void RemoveFrameFiles(const FramePaths& paths) {
  for (const std::string* path : {&paths.depth, &paths.colour, &paths.cloud}) {
    std::error_code error;
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(*path, error)))
      std::filesystem::remove(*path, error);
  }
}

}  // namespace

bool ExportCameraFrameFiles() {
  const ScanDevice& d = scanDevice;
  const std::string dir = std::string(workFolder) + "/tmp";
  std::error_code error;
  if (!std::filesystem::is_directory(dir, error)) {
    if (std::filesystem::create_directory(dir, error)) {
      std::cout << "Directory Created" << std::endl;
    } else {
      std::cerr << "Error : " << (error ? error.message() : std::string(strerror(EEXIST))) << std::endl;
    }
  }
  const size_t pixels = size_t(d.frameWidth) * d.frameHeight;
  const unsigned number = frameRecordCount.load();
  const FramePaths paths = RecordedFramePaths(dir, number);
  // Nothing more is written once one file failed: the disk is likely full.
  std::string failure = WriteFrameFile(paths.depth, d.grabDepth.data, pixels * 2);
  if (failure.empty()) failure = WriteFrameFile(paths.colour, d.grabColour.data, pixels * 3);
  if (failure.empty()) failure = WriteFrameFile(paths.cloud, d.cloudFrame.data(), pixels * 12);
  if (!failure.empty()) {
    // The number is kept for the next recording, so the frames on disk stay
    // numbered without a gap.
    RemoveFrameFiles(paths);
    std::cout << "Frame " << number << " was not recorded; its files were removed" << std::endl;
    TellRecordingFailure(failure);
    return false;
  }
  frameRecordCount.store(number + 1);
  std::cout << "Export camera frame bin file : " << number + 1 << ", done."
            << "color bytes = " << pixels * 3 << ",depth bytes = " << pixels * 2 << std::endl;
  return true;
}
