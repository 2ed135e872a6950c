#include "workspace/mesh_import.h"

#include <iostream>
#include <string>

#include "platform/dialogs.h"
#include "platform/long_step.h"
#include "shell/editor_settings.h"
#include "shell/gui_resources.h"
#include "shell/input_state.h"
#include "shell/mesh_history.h"
#include "shell/mesh_slots.h"
#include "shell/shell_services.h"
#include "shell/view_presets.h"
#include "tarvel3d.h"
#include "workspace/edit_texts.h"
#include "workspace/mesh_export.h"
#include "workspace/mesh_views.h"
#include "workspace/render_buffer.h"

namespace {

// The open dialog of the import.
platform::FileDialogRequest OpenRequest() {
  platform::FileDialogRequest request;
  request.title = edit_texts::kOpenTitle;
  request.filters = {
      {"PLY(*.ply)", "*.ply"}, {"OBJ(*.obj)", "*.obj"}, {"STL(*.stl)", "*.stl"}, {"ALL(*.*)", "*.*"}};
  request.defaultExtension = "ply";
  request.mustExist = true;
  return request;
}

}  // namespace

TriangleMesh* ReadMeshWithTriangles(const std::string& path, std::string* why) {
  int kind = 0;
  TriangleMesh* mesh = ImportFile(path.c_str(), &kind);
  if (mesh == nullptr) {
    *why = GetMeshFileError();
    return nullptr;
  }
  // A file of points alone would show an empty page, and give nothing to
  // compare or measure.
  if (!HasTriangles(mesh)) {
    ReleaseTriMeshModel(mesh);
    *why = path + edit_texts::kNoTrianglesToOpen;
    std::cout << *why << std::endl;
    return nullptr;
  }
  return mesh;
}

void ImportMeshFile() {
  ClearMeshHistoryFiles();
  platform::FileDialogRequest request = OpenRequest();
  const std::string path = platform::Dialogs().OpenFile(request);
  if (path.empty()) {
    return;
  }
  std::string why;
  TriangleMesh* mesh = nullptr;
  // A large file takes seconds to read; the window answers meanwhile, and
  // input and a close wait for the mesh to be shown. The reader's reason is
  // the reading thread's own.
  platform::RunLongStep([&] { mesh = ReadMeshWithTriangles(path, &why); });
  // A mesh too large to draw would leave an empty page holding its memory:
  // it goes, and the slot keeps what it showed.
  if (mesh != nullptr && !BuildSlotDisplay(0, mesh, &why)) {
    ReleaseTriMeshModel(mesh);
    mesh = nullptr;
  }
  if (mesh == nullptr) {
    platform::MessageBox(std::string(edit_texts::kOpenFileError) + edit_texts::kReasonSeparator + why,
                         edit_texts::kOpenFileErrorCaption, MB_OK);
    return;
  }
  std::cout << edit_texts::kImportLog << path << std::endl;
  const bool replacing = pObj[0] != nullptr;
  ReleaseSlotMesh(0);
  pObj[0] = mesh;
  slotVisible[0] = true;
  // SetupNewMesh sets up slot MeshNum; the mesh went into slot 0.
  const int filled = MeshNum;
  MeshNum = 0;
  SetupNewMesh();
  MeshNum = replacing ? filled : filled + 1;
  SetDefaultViewPose(Editor.ViewMode, CameraTrans, lightVector, CameraRotate);
  isMeshSaved = true;
  currentPage = 4;
}
