#include "workspace/mesh_export.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <utility>
#include <vector>

#include "platform/dialogs.h"
#include "platform/long_step.h"
#include "shell/input_state.h"
#include "shell/startup.h"
#include "tarvel3d.h"
#include "workspace/edit_texts.h"
#include "workspace/glb_conversion.h"

namespace fs = std::filesystem;

namespace {

// The save dialog's filters; the dialog reports the 1-based index.
const std::vector<std::pair<std::string, std::string>> kSaveFilters = {
    {"PLY ASCII(*.ply)", "*.ply"},  {"OBJ(*.obj)", "*.obj"},        {"STL ASCII(*.stl)", "*.stl"},
    {"PLY BINARY(*.ply)", "*.ply"}, {"STL BINARY(*.stl)", "*.stl"}, {"GLB(*.glb)", "*.glb"},
};
constexpr const char* kDefaultExtension = "ply";

// Which writer runs for an extension (only its all-lower and all-upper case
// forms count; "glb" only in lower case) under each filter index.
struct ExtensionWriters {
  const char* lower;
  const char* upper;
  int anyFilter;       // the type whatever the filter, or -1
  int byFilter[2][2];  // {filter index, type} pairs when anyFilter is -1
};
const ExtensionWriters kWriters[] = {
    {"ply", "PLY", -1, {{1, kExportPlyAscii}, {4, kExportPlyBinaryLittleEndian}}},
    {"obj", "OBJ", kExportObj, {}},
    {"stl", "STL", -1, {{3, kExportStlAscii}, {5, kExportStlBinary}}},
    {"glb", nullptr, kGlbExport, {}},
};

const ExtensionWriters* WritersOf(const std::string& extension) {
  for (const ExtensionWriters& writers : kWriters) {
    if (extension == writers.lower || (writers.upper != nullptr && extension == writers.upper)) {
      return &writers;
    }
  }
  return nullptr;
}

// Why the pair of extension and filter writes nothing.
std::string NothingWrittenReason(const SaveName& name, int filterIndex) {
  if (name.extension.empty()) {
    return "the name \"" + name.base + "\" has no extension.";
  }
  if (WritersOf(name.extension) == nullptr) {
    return "\"." + name.extension + "\" is not a type the program writes (.ply, .obj, .stl, .glb).";
  }
  const std::string filter = filterIndex >= 1 && static_cast<size_t>(filterIndex) <= kSaveFilters.size()
                                 ? kSaveFilters[static_cast<size_t>(filterIndex - 1)].first
                                 : std::to_string(filterIndex);
  return "a \"." + name.extension + "\" file is not written with the chosen type " + filter + ".";
}

// Writes mesh under the chosen path; true when the file is in place,
// otherwise why says what went wrong. written receives the file's path.
bool SaveAs(TriangleMesh* mesh, const std::string& chosen, int filterIndex, std::string& written,
            std::string& why) {
  const fs::path path(chosen);
  const SaveName name = SplitSaveName(path.filename().string());
  const int type = ExportTypeFor(name.extension, filterIndex);
  if (type < 0) {
    why = NothingWrittenReason(name, filterIndex);
    return false;
  }
  // The file's extension is always written in lower case.
  written = (path.parent_path() / (name.base + "." + WritersOf(name.extension)->lower)).string();
  if (type == kGlbExport) {
    return ConvertToGlb(mesh, workFolder, written, why);
  }
  if (!ExportFile(written.c_str(), mesh, static_cast<unsigned>(type))) {
    why = written + " could not be written." + edit_texts::kReasonSeparator + GetMeshFileError();
    return false;
  }
  return true;
}

// Tells the user and the log that nothing was saved and why: the log keeps
// to one line, the box shows the reason on a line of its own.
void TellNotSaved(const std::string& why) {
  std::string logged = why;
  std::replace(logged.begin(), logged.end(), edit_texts::kReasonSeparator, ' ');
  std::cout << edit_texts::kNotSaved << logged << std::endl;
  platform::MessageBox(std::string(edit_texts::kNotSaved) + why, edit_texts::kNotSavedCaption,
                       MB_OK | MB_ICONEXCLAMATION);
}

// The Windows filter string: description and pattern entries, each ended by
// a NUL, the list by a second NUL.
std::vector<std::pair<std::string, std::string>> FilterPairs(const char* filter) {
  std::vector<std::pair<std::string, std::string>> pairs;
  while (filter != nullptr && *filter != '\0') {
    std::string description = filter;
    filter += description.size() + 1;
    if (*filter == '\0') {
      break;
    }
    std::string pattern = filter;
    filter += pattern.size() + 1;
    pairs.emplace_back(std::move(description), std::move(pattern));
  }
  return pairs;
}

}  // namespace

SaveName SplitSaveName(const std::string& fileName) {
  const size_t dot = fileName.rfind('.');
  if (dot == std::string::npos) {
    return {fileName, ""};
  }
  return {fileName.substr(0, dot), fileName.substr(dot + 1)};
}

int ExportTypeFor(const std::string& extension, int filterIndex) {
  const ExtensionWriters* writers = WritersOf(extension);
  if (writers == nullptr) {
    return -1;
  }
  if (writers->anyFilter >= 0) {
    return writers->anyFilter;
  }
  for (const auto& [filter, type] : writers->byFilter) {
    if (filter == filterIndex) {
      return type;
    }
  }
  return -1;
}

void ExportMesh() {
  // Slot 0 is saved whatever the other slots show: a reference loaded beside
  // a scan must not leave the scan unsavable, to be lost on the way home.
  if (MeshNum == 0 || pObj[0] == nullptr) {
    return;
  }
  // Slot 0's own pose is baked, before the dialog and also when it is then
  // cancelled; the other slots keep theirs.
  TransformObject(pObj, 0);
  TriangleMesh* mesh = pObj[0];
  // Every reader refuses a file without triangles: such a save would only
  // replace a good file with one that cannot be opened again.
  if (!HasTriangles(mesh)) {
    TellNotSaved(edit_texts::kNoTrianglesToSave);
    return;
  }
  platform::FileDialogRequest request;
  request.title = edit_texts::kSaveTitle;
  request.filters = kSaveFilters;
  request.defaultExtension = kDefaultExtension;
  request.overwritePrompt = true;
  const std::string chosen = platform::Dialogs().SaveFile(request);
  if (chosen.empty()) {
    return;
  }
  std::string written;
  std::string why;
  bool saved = false;
  // A large mesh takes seconds to write or convert; the window answers
  // meanwhile, and nothing else runs that could change the mesh.
  platform::RunLongStep([&] { saved = SaveAs(mesh, chosen, request.filterIndex, written, why); });
  if (!saved) {
    TellNotSaved(why);
    return;
  }
  std::cout << edit_texts::kExportLog << written << std::endl;
  isMeshSaved = true;
}

bool HasTriangles(TriangleMesh* mesh) {
  int triangles = 0;
  GetTriangleBuffer(mesh, &triangles);
  return triangles > 0;
}

std::string ChooseFileName(const char* filter, HWND, bool open) {
  platform::FileDialogRequest request;
  request.filters = FilterPairs(filter);
  request.mustExist = true;
  return open ? platform::Dialogs().OpenFile(request) : platform::Dialogs().SaveFile(request);
}
