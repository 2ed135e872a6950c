// Stand-ins for the configuration until it lands in this folder: the
// configuration's own files (app_config, mesh_history) replace this file.
// Just enough for the window to open: the work folder's Config_files, the
// window size from the desktop, the history folder emptied.
#include <cstdio>
#include <filesystem>
#include <iostream>

#include "shell_services.h"
#include "startup.h"
#include "tarvel3d.h"

char configFolder[512] = {};

void InitAppConfig() {
  std::snprintf(configFolder, sizeof(configFolder), "%s/Config_files", workFolder);
  const platform::Rect desktop = GetDesktopRect();
  iWidth = desktop.Width() - 20;
  iHeight = desktop.Height() - 80;
  InitLightParameters(&lightParameters);
  ClearMeshHistoryFiles();
}

void ClearMeshHistoryFiles() {
  namespace fs = std::filesystem;
  std::error_code code;
  for (fs::directory_iterator entry(fs::path(configFolder) / "tmp", code), end; !code && entry != end;
       entry.increment(code)) {
    std::error_code ignored;
    if (!entry->is_directory(ignored)) {
      fs::remove(entry->path(), ignored);
    }
  }
  std::cout << "Clear backup files of mesh history " << std::endl;
}
