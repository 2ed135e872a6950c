#pragma once

#include <string>

// Writes a file so that it replaces whatever stood under its name whole or
// not at all. The bytes go to a new file beside the destination, which is
// renamed over the destination only once it is complete and closed. On any
// failure, or when the object goes without Commit, the new file is removed
// and the destination stays as it was: a full disk or a crash part-way can
// no longer cost the user the file they had.
namespace meshio {

class FileReplacement {
 public:
  FileReplacement() = default;
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Creates the new file beside path. False when path names anything but a
  // regular file (a folder, a FIFO, a device: never opened, so nothing can
  // block) or when no file can be created in its folder.
  bool Begin(const char* path);

  // Where the bytes go: the new file's descriptor, -1 outside Begin/Commit.
  int descriptor() const { return fd_; }

  // Closes the new file and renames it over the destination; false, with
  // the new file removed, when either fails.
  bool Commit();

  // Removes the new file; the destination stays as it was.
  void Abandon();

 private:
  std::string destination_;
  std::string temporary_;
  int fd_ = -1;
};

}  // namespace meshio
