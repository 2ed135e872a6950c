// scan3d_config.txt on arbitrary bytes: pairs of tokens become the table of
// camera configuration files.
#include <cstdint>
#include <sstream>
#include <string>

#include "scan_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream text(std::string(reinterpret_cast<const char*>(data), size));
  ScanConfigTable table;
  ReadScanConfigPairs(text, "folder", table);
  // Every entry holds a token pair: a key and a file inside the folder.
  for (const auto& [key, entry] : table) {
    if (key.empty() || entry.path.rfind("folder/", 0) != 0 || !entry.reserved.empty()) __builtin_trap();
  }
  return 0;
}
