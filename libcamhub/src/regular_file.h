#pragma once

#include <string>

// Settings files are read whole through these. They are opened without
// waiting for a FIFO's writer, so a FIFO, like a folder or a device, is a
// file that cannot be opened instead of a start that hangs for ever.
namespace ulvo {

enum class FileRead { kRead, kCannotOpen, kReadError };

// Reads the regular file at fileName into text; kCannotOpen when it cannot
// be opened or is anything but a regular file.
FileRead ReadRegularFile(const std::string& fileName, std::string& text);

// Whether fileName is a regular file that can be opened for reading.
bool CanOpenRegularFile(const std::string& fileName);

}  // namespace ulvo
