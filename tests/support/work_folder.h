#pragma once

// A temporary work folder laid out as an installation of the program for
// start-up tests: camera.json, the fake camera plug-in as the QS10 plug-in,
// the settings, the GUI image packs, the history folder. Removed with its
// contents when the object goes.
#include <filesystem>
#include <string>

class WorkFolder {
 public:
  // fakePlugin: the fake camera module to install as
  // camera/QS10/libDepthCamQS10.so; runTree: the build's run tree, whose
  // set_edit.xml and Config_files (when present) are copied.
  WorkFolder(const std::string& fakePlugin, const std::string& runTree);
  ~WorkFolder();
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // Writes text to the file at relative (folders made as needed).
  void Write(const std::string& relative, const std::string& text) const;
  void Remove(const std::string& relative) const;

 private:
  std::filesystem::path path_;
};
