// libFuzzer target: arbitrary bytes as a GUI image pack through
// ReadGuiResourcePack, as the program reads resource_en.bin at start-up.
#include <stdio.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "shell/gui_resource_pack.h"

namespace {

struct ScratchFile {
  std::string path;
  ~ScratchFile() { unlink(path.c_str()); }
};

std::string ScratchPath() {
  const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  return std::string(dir) + "/tarvel_fuzz_image_pack_" + std::to_string(getpid()) + ".bin";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The reader logs one line per refused record; the fuzzer reports on stderr.
  if (freopen("/dev/null", "w", stdout) == nullptr) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const ScratchFile file{ScratchPath()};
  std::ofstream(file.path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);
  const GuiImagePack pack = ReadGuiResourcePack(file.path, {});
  for (const auto& [name, entry] : pack)
    if (entry.pixels.size() != static_cast<size_t>(entry.width) * entry.height * 4) std::abort();
  return 0;
}
