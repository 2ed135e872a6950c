// set_edit.xml on arbitrary bytes: the 21 settings are read as the program
// reads them at start; what reads is saved (through the temporary file) and
// read back, as a later start would.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "camhub.h"
#include "editor_settings.h"

namespace {

// One scratch folder per fuzzing process, removed at exit.
struct Scratch {
  std::string dir;
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "fuzz_editor_settings_XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) dir = pattern;
  }
  ~Scratch() {
    std::error_code ignored;
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Scratch scratch;
  if (scratch.dir.empty()) return 0;
  const std::string path = scratch.dir + "/set_edit.xml";
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return 0;
  const bool written = std::fwrite(data, 1, size, file) == size;
  if (std::fclose(file) != 0 || !written) return 0;

  ulvo::XmlParser3D parser;
  EditorSettings settings;
  if (!ReadEditorSettings(parser, path, settings)) return 0;
  settings.PenSize = settings.PenSize == 1 ? 2 : 1;  // a change, so the save writes
  if (!WriteEditorSettings(parser, path, settings, 7, "large")) return 0;
  ulvo::XmlParser3D again;
  EditorSettings back;
  if (!ReadEditorSettings(again, path, back) || back.PenSize != settings.PenSize || back.SizeMode != 3) {
    __builtin_trap();
  }
  return 0;
}
