#include "workspace/glb_conversion.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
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
// The converter's own folder, made fresh in the temporary folder.
constexpr const char* kConverterFolderPattern = "tarvel3d-glb-XXXXXX";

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

// A new empty folder of the temporary folder ($TMPDIR, else /tmp), removed
// with all it holds when the object goes. The converter works there on
// fixed names, so no file of the user's that bears them is touched, two
// saves never meet, and a work folder that takes no files does not matter.
class ConverterFolder {
 public:
  ConverterFolder() {
    std::error_code error;
    const fs::path base = fs::temp_directory_path(error);
    std::string pattern = ((error ? fs::path("/tmp") : base) / kConverterFolderPattern).string();
    if (::mkdtemp(pattern.data()) != nullptr) {
      path_ = pattern;
    } else {
      problem_ = "no folder for the converter can be made in " + fs::path(pattern).parent_path().string() +
                 ": " + std::strerror(errno) + ".";
    }
  }
  ~ConverterFolder() {
    if (path_.empty()) return;
    std::error_code error;
    fs::remove_all(path_, error);
    if (error)
      std::cout << "Cannot remove the converter's folder " << path_ << ": " << error.message() << std::endl;
  }
  ConverterFolder(const ConverterFolder&) = delete;
  ConverterFolder& operator=(const ConverterFolder&) = delete;

  // Empty when the folder could not be made; problem() says why.
  const fs::path& path() const { return path_; }
  const std::string& problem() const { return problem_; }

 private:
  fs::path path_;
  std::string problem_;
};

[[noreturn]] void ThrowSystemError(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

// Copies the file from into out; throws with the system's reason when a
// read fails (out keeps its own failures).
void CopyFileBytes(const fs::path& from, std::ostream& out) {
  const OpenFile in(::open(from.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.fd < 0) ThrowSystemError("cannot read " + from.string());
  std::vector<char> buffer(kCopyChunkBytes);
  for (;;) {
    const ssize_t got = ::read(in.fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) ThrowSystemError("cannot read " + from.string());
    if (got == 0) return;
    out.write(buffer.data(), got);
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

// Puts the converter's output in place of destination; "" when destination
// then holds all of it.
std::string PlaceOutput(const fs::path& output, const std::string& destination) {
  std::string replaceError;
  if (!ReplaceFileContent(
          destination, [&](std::ostream& out) { CopyFileBytes(output, out); }, replaceError)) {
    return destination + " could not be written." + edit_texts::kReasonSeparator + replaceError;
  }
  std::error_code outputError;
  std::error_code destinationError;
  const auto converted = fs::file_size(output, outputError);
  const auto held = fs::file_size(destination, destinationError);
  if (outputError || destinationError || held != converted) {
    return destination + " does not hold the whole converted file.";
  }
  return "";
}

}  // namespace

bool ConvertToGlb(TriangleMesh* mesh, const std::string& workFolder, const std::string& destination,
                  std::string& why) {
  std::error_code error;
  const fs::path script = fs::absolute(fs::path(workFolder) / kConverterScript, error);
  if (error || !fs::is_regular_file(script, error)) {
    why = "the converter main.py is missing from " + workFolder + ".";
    return false;
  }
  const ConverterFolder folder;
  if (folder.path().empty()) {
    why = folder.problem();
    return false;
  }
  const fs::path input = folder.path() / kConverterInput;
  const fs::path output = folder.path() / kConverterOutput;
  if (!ExportFile(input.c_str(), mesh, kExportPlyAscii)) {
    why = "the converter's input " + input.string() + " cannot be written." + edit_texts::kReasonSeparator +
          GetMeshFileError();
    return false;
  }
  why = ConverterFailure(platform::Spawner().Run({"python3", script.string()}, folder.path().string(),
                                                 std::chrono::milliseconds(kConverterTimeLimit)));
  if (why.empty() && !fs::is_regular_file(output, error)) {
    why = "the converter main.py ended without writing test.glb.";
  }
  if (why.empty()) why = PlaceOutput(output, destination);
  return why.empty();
}
