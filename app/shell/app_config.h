#pragma once

#include <array>
#include <map>
#include <string>

#include "camhub.h"
#include "shell_services.h"

// The application's configuration besides the Editor settings: names of
// the start size and resolution, the scan pages' fixed tables, the window
// size and the default view. Set once by InitAppConfig on the main thread
// before the window exists; the scan set-up page changes the two names.

// Start camera resolution ("1280x720", "640x480") and object size ("small",
// "medium", "large").
extern std::string resolutionName;
extern std::string sizeModeName;
// By resolution name: the region of interest of each size (small, medium,
// large).
extern std::map<std::string, std::array<RoiRect, 3>> roiTable;
// By resolution and size name: near limit, an unused middle value and far
// limit of the distance indicator.
extern std::map<std::string, std::map<std::string, std::array<int, 3>>> distanceThresholds;
// Display toggles restored when an edit tool ends.
extern std::map<std::string, bool> savedDisplayFlags;
// Toolbar labels and font face of the current language.
extern std::map<std::wstring, std::wstring> toolbarLabels;
extern std::wstring uiFontFace;

// Object size of Editor.SizeMode: 1 "small", 2 "medium", 3 "large", any
// other value "medium". 0 ("default" in the file) has no scan set-up, so it
// starts "small" (the size the scan device uses for it) and says so on
// stdout.
std::string SizeModeName(int sizeMode);
// Camera resolution of Editor.ResolutionMode: 1 "640x480", any other value
// "1280x720".
std::string ResolutionName(int resolutionMode);

// The text layer of orthoBoxes in window pixels of a width x height client
// area. Start-up sets it for the planned size and the window procedure for
// every size the window takes: the window's first real size differs from the
// planned one (the desktop less a margin), and texts drawn in a layer of
// another size drift away from the pictures they label.
void SetTextLayer(int width, int height);

// InitAppConfig (shell_services.h) sets everything above, configFolder, the
// Editor settings, ScanConfigMap, the window size and the default view.
