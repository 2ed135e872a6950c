#pragma once

#include <filesystem>

namespace ulvo {

// libcamhub's root directory: the current directory at the first call in
// the process, kept for the life of the process. firstCapture tells the
// caller whether this call captured it (and printed the root line).
const std::filesystem::path& CameraRootDirectory(bool& firstCapture);

}  // namespace ulvo
