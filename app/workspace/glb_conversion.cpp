#include "workspace/glb_conversion.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/spawn_service.h"
#include "tarvel3d/file_replacement.h"
#include "workspace/edit_texts.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kConverterScript = "main.py";
constexpr const char* kConverterInput = "test.ply";
constexpr const char* kConverterOutput = "test.glb";

// Removes a file the converter reads or writes; true when it is gone.
bool RemoveWorkFile(const fs::path& file) {
  std::error_code error;
  fs::remove(file, error);
  return !fs::exists(fs::symlink_status(file, error));
}

// Copying test.glb goes through a buffer of this size.
constexpr size_t kCopyChunkBytes = 1 << 20;

// A file descriptor closed when it goes.
struct OpenFile {
  explicit OpenFile(int descriptor) : fd(descriptor) {}
  ~OpenFile() {
    if (fd >= 0) ::close(fd);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  const int fd;
};

[[noreturn]] void ThrowSystemError(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// Copies from into the (new, empty) file to; throws with the system's reason
// when a read or write fails. std::filesystem::copy_file reports a copy cut
// short by a full disk only as "Input/output error".
void CopyFileBytes(const fs::path& from, const std::string& to, const std::string& shownName) {
  const OpenFile in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.fd < 0) ThrowSystemError("cannot read " + from.string());
  const OpenFile out(::open(to.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
  if (out.fd < 0) ThrowSystemError("cannot write " + shownName);
  std::vector<char> buffer(kCopyChunkBytes);
  for (;;) {
    const ssize_t got = ::read(in.fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ThrowSystemError("cannot read " + from.string());
    if (got == 0) return;
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(out.fd, buffer.data() + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) ThrowSystemError("cannot write " + shownName);
      done += put;
    }
  }
}

// Why the converter left no file, "" when it ended well.
std::string ConverterFailure(const platform::ProgramEnd& end) {
  using Kind = platform::ProgramEnd::Kind;
  switch (end.kind) {
    case Kind::kExited:
      return end.status == 0
                 ? ""
                 : "the converter main.py failed (exit status " + std::to_string(end.status) + ").";
    case Kind::kNotStarted:
      return "python3 could not be started; is Python 3 installed?";
    case Kind::kSignalled:
      return "the converter main.py was ended by a signal.";
    case Kind::kTimedOut:
      break;
  }
  return "the converter main.py did not finish within " +
         std::to_string(std::chrono::duration_cast<std::chrono::seconds>(kConverterTimeLimit).count()) +
         " seconds and was stopped.";
}

}  // namespace

bool ConvertToGlb(TriangleMesh* mesh, const std::string& workFolder, const std::string& destination,
                  std::string& why) {
  const fs::path input = fs::path(workFolder) / kConverterInput;
  const fs::path output = fs::path(workFolder) / kConverterOutput;
  std::error_code error;
  if (!fs::is_regular_file(fs::path(workFolder) / kConverterScript, error)) {
    why = "the converter main.py is missing from " + workFolder + ".";
    return false;
  }
  // A test.glb of an earlier run must not pass for this one's output.
  if (!RemoveWorkFile(input) || !RemoveWorkFile(output)) {
    why = "an old test.ply or test.glb in " + workFolder + " cannot be removed.";
    return false;
  }
  if (!ExportFile(input.c_str(), mesh, kExportPlyAscii)) {
    why = "the converter's input " + input.string() + " cannot be written." + edit_texts::kReasonSeparator +
          GetMeshFileError();
    RemoveWorkFile(input);
    return false;
  }
  why = ConverterFailure(platform::Spawner().Run({"python3", kConverterScript}, workFolder,
                                                 std::chrono::milliseconds(kConverterTimeLimit)));
  RemoveWorkFile(input);
  if (why.empty() && !fs::is_regular_file(output, error)) {
    why = "the converter main.py ended without writing test.glb.";
  }
  if (why.empty()) {
    std::string replaceError;
    if (!ReplaceFileContent(
            destination, [&](const std::string& temp) { CopyFileBytes(output, temp, destination); },
            replaceError)) {
      why = destination + " could not be written." + edit_texts::kReasonSeparator + replaceError;
    }
  }
  RemoveWorkFile(output);
  return why.empty();
}
