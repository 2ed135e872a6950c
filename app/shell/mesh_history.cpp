#include "mesh_history.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <vector>

#include "shell_services.h"
#include "tarvel3d/file_replacement.h"

int historyIndex = 0;
int historyCount = 0;
bool canUndo = false;
bool historyWriteFailureTold = false;
std::set<std::string> emptySnapshotNames;

namespace fs = std::filesystem;

namespace {

constexpr char kLastSnapshotName[] = "last.tgl";
constexpr char kSnapshotExtension[] = ".tgl";
// What the file replacement adds to a destination's name for its new file.
constexpr char kSaveLeftoverMark[] = ".partial-";

// Whether name is one the history writes: last.tgl, or <n>.tgl with n an
// int as std::to_string writes it for a history index (never negative).
bool IsHistoryFileName(const std::string& name) {
  if (name == kLastSnapshotName) return true;
  const size_t extension = sizeof(kSnapshotExtension) - 1;
  if (name.size() <= extension || name.compare(name.size() - extension, extension, kSnapshotExtension) != 0) {
    return false;
  }
  const std::string number = name.substr(0, name.size() - extension);
  const bool digits = std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!digits || number.size() > 10 || (number.size() > 1 && number[0] == '0')) return false;
  return std::stoll(number) <= INT_MAX;
}

void RemoveHistoryFile(const fs::path& path) {
  std::error_code code;
  if (!fs::remove(path, code)) {
    std::cout << "Could not delete " << path.string() << ": " << code.message() << std::endl;
  }
}

}  // namespace

void ClearMeshHistoryFiles() {
  historyIndex = 0;
  historyCount = 0;
  canUndo = false;
  historyWriteFailureTold = false;
  emptySnapshotNames.clear();
  const fs::path folder = fs::path(configFolder) / "tmp";
  std::vector<fs::path> snapshots;
  std::set<std::string> savedNames;  // history names with save leftovers beside them
  std::error_code code;
  for (fs::directory_iterator entry(folder, code), end; !code && entry != end; entry.increment(code)) {
    const std::string name = entry->path().filename().string();
    std::error_code typeCode;
    const fs::file_status status = entry->symlink_status(typeCode);
    if (IsHistoryFileName(name)) {
      if (fs::is_regular_file(status) || fs::is_symlink(status)) snapshots.push_back(entry->path());
      continue;
    }
    const size_t mark = name.find(kSaveLeftoverMark);
    if (mark != std::string::npos && IsHistoryFileName(name.substr(0, mark))) {
      savedNames.insert(name.substr(0, mark));
    }
  }
  for (const fs::path& snapshot : snapshots) RemoveHistoryFile(snapshot);
  // The file replacement knows its leftovers' names and which of them a
  // running save still writes.
  for (const std::string& name : savedNames) RemoveDeadSaveLeftovers((folder / name).string());
  std::cout << "Clear backup files of mesh history " << std::endl;
}
