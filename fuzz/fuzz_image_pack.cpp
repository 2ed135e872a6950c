// libFuzzer target: arbitrary bytes as a GUI image pack through
// ReadGuiResourcePack, as the program reads resource_en.bin at start-up.
// Every entry it keeps must hold exactly width x height x 4 pixel bytes.
#include <stdio.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "scratch_folder.h"
#include "shell/gui_resource_pack.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The reader logs one line per refused record; the fuzzer reports on stderr.
  if (freopen("/dev/null", "w", stdout) == nullptr) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz_scratch::Folder scratch("fuzz_image_pack");
  const std::string path = scratch.dir + "/resource_en.bin";
  if (scratch.dir.empty() || !fuzz_scratch::WriteFile(path, data, size)) return 0;
  const GuiImagePack pack = ReadGuiResourcePack(path, {});
  for (const auto& [name, entry] : pack) {
    if (entry.pixels.size() != static_cast<size_t>(entry.width) * entry.height * 4) __builtin_trap();
  }
  return 0;
}
