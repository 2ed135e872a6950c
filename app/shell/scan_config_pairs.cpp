/*
 * Reads key and file-name words in turns, and emplace keeps a key's first entry while ignoring
 * later duplicates.
 */
#include "scan_config.h"

bool ReadScanConfigPairs(std::istream& text, const std::string& folder, ScanConfigTable& out) {
  std::string key, fileName;
  while (text >> key) {
    if (!(text >> fileName)) return false;
    out.emplace(key, ConfigFileEntry{std::string(), folder + "/" + fileName});
  }
  return true;
}
