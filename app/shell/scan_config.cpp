#include "scan_config.h"

#include <fstream>
#include <iostream>
#include <string>

#include "camhub.h"
#include "platform/dialogs.h"

ScanConfigTable ScanConfigMap;

std::string ScanConfigFilePath(const std::string& baseDir, const std::string& deviceName,
                               const std::string& resolution) {
  return baseDir + "/Config_files/" + deviceName + "/" + resolution + "/scan3d_config.txt";
}

void Init3DscanConfig(ScanConfigTable& out, const char* baseDir, const char* deviceName,
                      const char* resolution) {
  out.clear();
  const std::string folder = std::string(baseDir) + "/Config_files/" + deviceName + "/" + resolution;
  const std::string file = folder + "/scan3d_config.txt";
  // Read-only: an installation the user cannot write to must still start.
  // Anything but a regular file is refused unopened: a FIFO would block the
  // open for ever.
  std::ifstream text;
  if (ulvo::CanOpenRegularFile(file)) text.open(file, std::ios::binary | std::ios::ate);
  std::cout << "Read Scan3D config file : " << file << std::endl;
  if (!text.is_open()) {
    platform::MessageBox(std::string("Could Not open scan3d_config.txt."),
                         std::string("Init3DscanConfig error"), MB_ICONINFORMATION);
    return;
  }
  const std::streamoff size = text.tellg();
  if (size < 0 || size > kMaxScanConfigBytes) {
    std::cout << file << " is not a configuration list (larger than " << kMaxScanConfigBytes << " bytes)"
              << std::endl;
    return;
  }
  text.seekg(0);
  if (!ReadScanConfigPairs(text, folder, out)) {
    std::cout << file << " ends with a size name without a file name; it is ignored" << std::endl;
  }
}
