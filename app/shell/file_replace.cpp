#include "file_replace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Without the flush a crash shortly after the rename can leave an empty
// file under the old name on some file systems.
bool FlushToDisk(const std::string& path, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || ::fsync(fd) != 0) {
    error = "cannot flush " + path + ": " + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return false;
  }
  ::close(fd);
  return true;
}

}  // namespace

bool ReplaceFileContent(const std::string& path,
                        const std::function<void(const std::string& tempPath)>& write, std::string& error) {
  const std::string tempPath = path + ".tmp";
  std::error_code code;
  // Anything but a regular file under the temporary name (a directory, a
  // device) is not ours to remove; the write then fails and path stays.
  const bool tempIsOurs = !fs::exists(fs::symlink_status(tempPath, code)) ||
                          fs::is_regular_file(fs::symlink_status(tempPath, code));
  bool written = false;
  if (!tempIsOurs) {
    error = "cannot write " + tempPath + ": the name is taken by something other than a file";
  } else {
    try {
      write(tempPath);
      written = FlushToDisk(tempPath, error);
    } catch (const std::exception& e) {
      error = e.what();
    }
    if (written) {
      fs::rename(tempPath, path, code);
      if (code) {
        error = "cannot rename " + tempPath + " to " + path + ": " + code.message();
        written = false;
      }
    }
    if (!written) fs::remove(tempPath, code);
  }
  return written;
}
