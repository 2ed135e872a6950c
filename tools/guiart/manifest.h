// The tool's table of GUI images: one row per pack image with its size and
// the packs that carry it.
#pragma once

#include <string>
#include <vector>

namespace guiart {

struct ManifestImage {
  std::string name;  // pack key, e.g. "Scan.png"
  int width = 0;
  int height = 0;
  bool inEnglish = false;
  bool inChinese = false;
};

// Reads the tab-separated table (name, WxH, packs "en", "tw" or "en,tw", ...);
// lines starting with '#' and the embedded pictures are skipped. Throws
// std::runtime_error naming the line on a malformed row.
std::vector<ManifestImage> ReadManifest(const std::string& path);

}  // namespace guiart
