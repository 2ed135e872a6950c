#pragma once

#include <istream>
#include <map>
#include <string>

// One camera configuration file named in scan3d_config.txt.
struct ConfigFileEntry {
  std::string reserved;  // always empty
  std::string path;      // configuration folder + "/" + file name
};

// Object-size name ("small", "medium", "large") to its camera configuration
// file. Callers look keys up with operator[]: a missing size yields an
// entry with an empty path.
using ScanConfigTable = std::map<std::string, ConfigFileEntry>;

// The table of the open resolution; made at start-up and remade on every
// resolution switch (main thread only).
extern ScanConfigTable ScanConfigMap;

// Largest scan3d_config.txt read; the real files hold three short pairs.
constexpr long kMaxScanConfigBytes = 64 * 1024;

// <baseDir>/Config_files/<deviceName>/<resolution>/scan3d_config.txt
std::string ScanConfigFilePath(const std::string& baseDir, const std::string& deviceName,
                               const std::string& resolution);

// Reads <baseDir>/Config_files/<deviceName>/<resolution>/scan3d_config.txt
// (read-only) into out, which starts empty. A file that cannot be opened
// shows the "Init3DscanConfig error" box and leaves out empty. When out
// stays empty and problem is given, it receives the file's path and why
// (missing, a folder, too large, no pair in it).
void Init3DscanConfig(ScanConfigTable& out, const char* baseDir, const char* deviceName,
                      const char* resolution, std::string* problem = nullptr);

// Adds the whitespace-separated pairs "key file-name" of text to out, each
// file name prefixed with folder + "/"; the first pair of a key wins. A key
// left without a file name at the end is ignored. Returns false when there
// was such a dangling key.
bool ReadScanConfigPairs(std::istream& text, const std::string& folder, ScanConfigTable& out);
