// set_edit.xml on arbitrary bytes: the 21 settings are read as the program
// reads them at start; what reads is saved (through the temporary file) and
// read back, as a later start would.
#include <cstdint>
#include <string>

#include "camhub.h"
#include "editor_settings.h"
#include "scratch_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz_scratch::Folder scratch("fuzz_editor_settings");
  const std::string path = scratch.dir + "/set_edit.xml";
  if (scratch.dir.empty() || !fuzz_scratch::WriteFile(path, data, size)) return 0;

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
