#pragma once

#include <string>

// Writes a file so that it replaces whatever stood under its name whole or
// not at all. The bytes go to a new file beside the destination, which is
// flushed to disk and renamed over the destination only once it is complete
// and closed (without the flush a crash soon after the rename can leave an
// empty file under the old name on some file systems). On any
// failure, or when the object goes without Commit, the new file is removed
// and the destination stays as it was: a full disk or a crash part-way can
// no longer cost the user the file they had.
namespace meshio {

// Removes the new files that replacements of destination left beside it
// when their process ended part-way (a kill, a crash, a power cut): those
// whose writer's process does not run here and whose lock nobody holds. A
// writer holds an exclusive flock on its new file from Begin to the end of
// Commit, so the new files of running writers stay, also those of a process
// this one cannot see (another PID namespace, another machine). A file
// named with this process's own id is one of its running saves only while
// that save lasts: otherwise an earlier process of the same id left it (a
// container starts the program under the same id every time), and unlocked
// it goes. Only the names writers make are looked at. Begin calls it, so
// the next save to a name clears up after an interrupted one.
void RemoveDeadPartials(const std::string& destination);

// Why a Begin or Commit failed is kept as the calling thread's file failure
// (file_failure.h).
class FileReplacement {
 public:
  FileReplacement() = default;
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // Creates the new file beside path and takes its lock. False when path
  // names anything but a regular file (a folder, a FIFO, a device: never
  // opened, so nothing can block) or when no file can be created in its
  // folder.
  bool Begin(const char* path);

  // Where the bytes go: the new file's descriptor, the one that holds its
  // lock; -1 outside Begin/Commit. The file is written through it alone:
  // where a flock is mandatory (SMB) a write through any other descriptor
  // is refused, and where it is a POSIX lock (NFS) closing any other
  // descriptor of the file lets go of it.
  int descriptor() const { return fd_; }

  // Flushes the new file, renames it over the destination and only then
  // closes it, letting go of its lock; false, with the new file removed,
  // when any step fails.
  bool Commit();

  // Removes the new file; the destination stays as it was.
  void Abandon();

  // The file being replaced (after Begin).
  const std::string& destination() const { return destination_; }

 private:
  bool Fail(const std::string& what, const std::string& name);

  std::string destination_;
  std::string temporary_;
  int fd_ = -1;
};

}  // namespace meshio
