/*
 * Parses the tab-separated image table line by line, skipping blank and '#' lines. A row with
 * fewer than three fields or a size not in WxH form throws with the path and line number. Rows
 * whose third field contains neither "en" nor "tw" are dropped, and any fields after the third are
 * ignored.
 */
#include "manifest.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace guiart {
namespace {

std::vector<std::string> SplitTabs(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream stream(line);
  std::string field;
  while (std::getline(stream, field, '\t')) fields.push_back(field);
  return fields;
}

}  // namespace

std::vector<ManifestImage> ReadManifest(const std::string& path) {
  std::ifstream file(path);
  if (!file) throw std::runtime_error("cannot read " + path);
  std::vector<ManifestImage> images;
  std::string line;
  for (int lineNumber = 1; std::getline(file, line); ++lineNumber) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> fields = SplitTabs(line);
    ManifestImage image;
    char times = 0;
    std::istringstream size(fields.size() > 1 ? fields[1] : "");
    // "128x64" reads width 128, 'x' and height 64; "128*64" fails the times check.
    if (fields.size() < 3 || !(size >> image.width >> times >> image.height) || times != 'x')
      throw std::runtime_error(path + ":" + std::to_string(lineNumber) + ": malformed row");
    image.name = fields[0];
    image.inEnglish = fields[2].find("en") != std::string::npos;
    image.inChinese = fields[2].find("tw") != std::string::npos;
    if (image.inEnglish || image.inChinese) images.push_back(image);
  }
  return images;
}

}  // namespace guiart
