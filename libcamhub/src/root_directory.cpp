#include "root_directory.h"

#include <iostream>
#include <mutex>
#include <system_error>

namespace ulvo {

namespace {

std::filesystem::path CaptureRoot() {
  std::error_code error;
  std::filesystem::path root = std::filesystem::current_path(error);
  // Printed narrow: a wide write first would silence every later narrow
  // line of the process on glibc.
  std::cout << "[libcamhub] DLL root directory : " << root.string() << std::endl;
  return root;
}

}  // namespace

const std::filesystem::path& CameraRootDirectory(bool& firstCapture) {
  // Written once under the flag by the first constructing thread; read-only
  // afterwards.
  static std::once_flag captured;
  static std::filesystem::path root;
  firstCapture = false;
  std::call_once(captured, [&] {
    root = CaptureRoot();
    firstCapture = true;
  });
  return root;
}

}  // namespace ulvo
