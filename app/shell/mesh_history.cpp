#include "mesh_history.h"

#include <filesystem>
#include <iostream>
#include <system_error>

#include "shell_services.h"

int historyIndex = 0;
int historyCount = 0;
bool canUndo = false;
bool historyWriteFailureTold = false;

namespace fs = std::filesystem;

void ClearMeshHistoryFiles() {
  historyIndex = 0;
  historyCount = 0;
  canUndo = false;
  historyWriteFailureTold = false;
  std::error_code code;
  for (fs::directory_iterator entry(fs::path(configFolder) / "tmp", code), end; !code && entry != end;
       entry.increment(code)) {
    // A link is removed itself, never what it points to.
    if (entry->is_directory(code) && !entry->is_symlink(code)) continue;
    std::error_code removeCode;
    if (!fs::remove(entry->path(), removeCode)) {
      std::cout << "Could not delete " << entry->path().string() << ": " << removeCode.message() << std::endl;
    }
  }
  std::cout << "Clear backup files of mesh history " << std::endl;
}
