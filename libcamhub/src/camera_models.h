#pragma once

#include <string>

namespace ulvo {

// How the scanning (default) constructor logs the plug-in load of a model.
enum class LoadLogStyle { kNone, kSpaced, kUnspaced };

// One camera model that camera.json may name, with its plug-in below the
// root directory and the lines each constructor form prints for it.
struct CameraModel {
  const char* folder;           // camera/<folder>/
  const char* library;          // plug-in file inside the folder
  const char* defaultFormLine;  // printed by the default constructor
  const char* statusFormLine;   // printed by the status constructor
  LoadLogStyle defaultFormLoadLog;
  bool logsLoadError;  // also prints the loader's error text on failure
};

// The model for a camera.json value (exact, case-sensitive), or null.
const CameraModel* FindCameraModel(const std::string& value);

}  // namespace ulvo
