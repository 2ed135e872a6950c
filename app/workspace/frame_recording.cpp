#include "workspace/frame_recording.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

// Writes count bytes to fd; the C library's error text, or empty.
std::string WriteAll(int fd, const void* bytes, size_t count) {
  size_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(fd, static_cast<const char*>(bytes) + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return strerror(n < 0 ? errno : EIO);
    done += static_cast<size_t>(n);
  }
  return {};
}

// Writes bytes to the regular file at path, made or emptied; on failure
// logs and returns the path with the reason, else returns empty. Nothing is
// waited for: a FIFO without a reader fails the open at once (ENXIO, as a
// socket does), and whatever opened is checked on the descriptor before a
// byte goes to it, so a FIFO with a reader or a device gets nothing either.
std::string WriteFrameFile(const std::string& path, const void* bytes, size_t count) {
  std::string problem;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    problem = errno == ENXIO ? scan_texts::kRecordNotRegularFile : strerror(errno);
  } else {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
      problem = strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
      problem = scan_texts::kRecordNotRegularFile;
    } else {
      problem = WriteAll(fd, bytes, count);
    }
    if (::close(fd) != 0 && problem.empty()) problem = strerror(errno);
  }
  if (problem.empty()) return {};
  std::cout << "Export camera frame bin file " << path << " : " << problem << std::endl;
  return path + ": " + problem;
}

// Removes path when it is a regular file; a link stays, and so does what it
// points to. Whether it was removed; error says why it could not be.
bool RemoveRegularFile(const std::filesystem::path& path, std::error_code& error) {
  std::error_code statusError;
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, statusError))) return false;
  return std::filesystem::remove(path, error);
}

// Removes what was written of a frame that failed, so the recording ends
// before it rather than holding a frame cut short. Leaves anything but a
// regular file alone.
void RemoveFrameFiles(const FramePaths& paths) {
  for (const std::string* path : {&paths.depth, &paths.colour, &paths.cloud}) {
    std::error_code error;
    RemoveRegularFile(*path, error);
  }
}

// Removes from dir what an earlier run recorded there: the regular files
// named as frame files, nothing else. The path and the reason of the first
// file that cannot be removed, or empty.
std::string RemoveEarlierRecording(const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (!fs::is_directory(dir, error)) return {};
  int removed = 0;
  std::string problem;
  fs::directory_iterator entries(dir, error);
  for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
    const fs::path& path = entries->path();
    if (!IsRecordedFrameFileName(path.filename().string())) continue;
    std::error_code removeError;
    if (RemoveRegularFile(path, removeError)) {
      ++removed;
    } else if (removeError) {
      problem = path.string() + ": " + removeError.message();
      break;
    }
  }
  if (problem.empty() && error) problem = dir + ": " + error.message();
  if (removed > 0)
    std::cout << "Removed " << removed << " files of an earlier recording from " << dir << std::endl;
  if (!problem.empty()) std::cout << "An earlier recording cannot be removed: " << problem << std::endl;
  return problem;
}

}  // namespace

bool RecordingBoxIsUp() { return recordingBoxUp.load(); }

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
  const FrameSizes sizes = RecordedFrameSizes(d.frameWidth, d.frameHeight);
  const unsigned number = frameRecordCount.load();
  const FramePaths paths = RecordedFramePaths(dir, number);
  // Until this run has recorded a frame, frames on disk are an earlier
  // run's: left beside the new ones they would be replayed as one recording.
  std::string failure = number == 0 ? RemoveEarlierRecording(dir) : std::string();
  // Nothing more is written once one file failed: the disk is likely full.
  if (failure.empty()) failure = WriteFrameFile(paths.depth, d.grabDepth.data, sizes.depth);
  if (failure.empty()) failure = WriteFrameFile(paths.colour, d.grabColour.data, sizes.colour);
  if (failure.empty()) failure = WriteFrameFile(paths.cloud, d.cloudFrame.data(), sizes.cloud);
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
            << "color bytes = " << sizes.colour << ",depth bytes = " << sizes.depth << std::endl;
  return true;
}
