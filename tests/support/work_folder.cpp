/*
 * Builds a temporary folder laid out like an installed program tree from a fake plug-in and a
 * build's run tree, and deletes it with everything in it when the object is destroyed. Write and
 * Remove then change single files or folders inside it, relative to that root.
 */
#include "work_folder.h"

#include <unistd.h>

#include <atomic>
#include <fstream>

namespace fs = std::filesystem;

WorkFolder::WorkFolder(const std::string& fakePlugin, const std::string& runTree) {
  // The process id and this counter together keep folder names distinct across objects in one
  // process and across test processes running in parallel.
  static std::atomic<int> counter{0};
  path_ = fs::temp_directory_path() /
          ("tarvel_work_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
  // Clears anything left under the same name by an earlier process.
  fs::remove_all(path_);
  fs::create_directories(path_ / "camera" / "QS10");
  fs::copy_file(fakePlugin, path_ / "camera" / "QS10" / "libDepthCamQS10.so");
  Write("camera.json", "{\n    \"camera\": \"QS10\"\n}\n");
  const fs::path run(runTree);
  std::error_code ignored;
  for (const char* file : {"set_edit.xml", "resource_en.bin", "resource_tw.bin"}) {
    if (fs::exists(run / file)) {
      fs::copy_file(run / file, path_ / file, ignored);
    }
  }
  if (fs::exists(run / "Config_files")) {
    fs::copy(run / "Config_files", path_ / "Config_files", fs::copy_options::recursive, ignored);
  }
  fs::create_directories(path_ / "Config_files" / "tmp");
}

WorkFolder::~WorkFolder() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

void WorkFolder::Write(const std::string& relative, const std::string& text) const {
  const fs::path file = path_ / relative;
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

void WorkFolder::Remove(const std::string& relative) const {
  std::error_code ignored;
  fs::remove_all(path_ / relative, ignored);
}
