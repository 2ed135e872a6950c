/*
 * Loads the scan configuration table: builds the file's path, refuses anything but a regular file,
 * opens it read-only, rejects sizes over the limit, then hands the text to ReadScanConfigPairs. On
 * each refusal the table stays empty and, when problem is given, it receives why; only the
 * unopened case shows a message box.
 */
#include "scan_config.h"

#include <fstream>
#include <iostream>
#include <string>

#include "camhub.h"
#include "platform/dialogs.h"

ScanConfigTable ScanConfigMap;

namespace {

// A null problem means the caller wants no reason, and the text is dropped.
void Report(std::string* problem, const std::string& what) {
  if (problem != nullptr) *problem = what;
}

}  // namespace

std::string ScanConfigFilePath(const std::string& baseDir, const std::string& deviceName,
                               const std::string& resolution) {
  // For example, base "/opt/app", device "D" and resolution "640x480" give
  // /opt/app/Config_files/D/640x480/scan3d_config.txt.
  return baseDir + "/Config_files/" + deviceName + "/" + resolution + "/scan3d_config.txt";
}

void Init3DscanConfig(ScanConfigTable& out, const char* baseDir, const char* deviceName,
                      const char* resolution, std::string* problem) {
  // Cleared first so every early return leaves the table empty instead of keeping the previous
  // resolution's entries.
  out.clear();
  const std::string folder = std::string(baseDir) + "/Config_files/" + deviceName + "/" + resolution;
  const std::string file = folder + "/scan3d_config.txt";
  // Read-only: an installation the user cannot write to must still start.
  // Anything but a regular file is refused unopened: a FIFO would block the
  // open for ever.
  std::ifstream text;
  const std::string notOpened = ulvo::RegularFileProblem(file);
  // Opened at the end (ate) so that tellg gives the file's size without reading it.
  if (notOpened.empty()) text.open(file, std::ios::binary | std::ios::ate);
  std::cout << "Read Scan3D config file : " << file << std::endl;
  if (!text.is_open()) {
    Report(problem, file + ": " + (notOpened.empty() ? "it cannot be opened" : notOpened));
    platform::MessageBox(std::string("Could Not open scan3d_config.txt."),
                         std::string("Init3DscanConfig error"), MB_ICONINFORMATION);
    return;
  }
  // tellg returns -1 on failure, which the size < 0 test refuses.
  const std::streamoff size = text.tellg();
  if (size < 0 || size > kMaxScanConfigBytes) {
    std::cout << file << " is not a configuration list (larger than " << kMaxScanConfigBytes << " bytes)"
              << std::endl;
    Report(problem, file + ": it is larger than " + std::to_string(kMaxScanConfigBytes) + " bytes");
    return;
  }
  // Back to the start before parsing, since the stream was left at the end.
  text.seekg(0);
  // A dangling key is only logged; the pairs read before it stay in out.
  if (!ReadScanConfigPairs(text, folder, out)) {
    std::cout << file << " ends with a size name without a file name; it is ignored" << std::endl;
  }
  // Reported only when nothing was read, so a partly read table gives no problem text.
  if (out.empty()) Report(problem, file + ": it holds no size name with a file name");
}
