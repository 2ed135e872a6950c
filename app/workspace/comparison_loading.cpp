#include "workspace/comparison_loading.h"

#include <chrono>
#include <iostream>

#include "platform/dialogs.h"
#include "platform/long_step.h"
#include "shell/gui_resources.h"
#include "shell/input_state.h"
#include "shell/mesh_history.h"
#include "shell/mesh_slots.h"
#include "shell/page_buttons.h"
#include "shell/scan_cells.h"
#include "shell/unsaved_mesh_question.h"
#include "tarvel3d/mesh_api.h"
#include "tarvel3d/view_state.h"
#include "workspace/edit_texts.h"
#include "workspace/mesh_export.h"
#include "workspace/mesh_import.h"
#include "workspace/render_buffer.h"

namespace {

// Any file, under the PLY description.
constexpr char kMeshFilter[] = "PLY Files (*.ply*)\0*.*\0";

// What differs between loading the compared and the reference mesh.
struct MeshRole {
  int slot;
  const char* question;
  const char* caption;
  bool (ulvo::MeshComparison::*load)(void* mesh);
  void* (ulvo::MeshComparison::*get)();
  const char* firstLine;  // null: none
  const char* countLine;
  const char* successLine;
  const char* fileLine;
  const char* finished;
  const char* failed;
};

// The reason when the file was read but the comparison could not take the
// mesh in (its own log line says why).
constexpr const char* kNotTakenIn = "the mesh could not be taken into the comparison";

// A refused file keeps the comparison and the slots as they were; the user
// learns why.
void ReportRefusedFile(const MeshRole& role, const std::string& path, const std::string& reason) {
  std::cout << role.failed << ' ' << path << ": " << reason << std::endl;
  platform::MessageBox(std::string(role.failed) + edit_texts::kReasonSeparator + reason, role.caption, MB_OK);
}

// Reads the file once, off the main thread as the open command does, and
// refuses what the open command refuses: the comparison would take a mesh
// without triangles too, whose distances would be "complete" over nothing.
// Then its display is made before the comparison lets go of the mesh it
// holds, so that a mesh too large to draw changes nothing. The comparison
// takes in a copy; the mesh read here goes on every path. True with the
// comparison holding the new mesh and *shown its display.
bool ReadAndTakeIn(ulvo::MeshComparison* comparison, const MeshRole& role, const std::string& path,
                   RenderBuffer* shown) {
  std::string why;
  TriangleMesh* read = nullptr;
  platform::RunLongStep([&] { read = ReadMeshWithTriangles(path, &why); });
  if (read == nullptr || !BuildRenderBuffer(read, shown, &why)) {
    ReleaseTriMeshModel(read);
    ReportRefusedFile(role, path, why);
    return false;
  }
  bool taken = false;
  platform::RunLongStep([&] { taken = (comparison->*role.load)(read); });
  ReleaseTriMeshModel(read);
  if (!taken || (comparison->*role.get)() == nullptr) {
    FreeRenderBuffer(shown);
    ReportRefusedFile(role, path, kNotTakenIn);
    return false;
  }
  return true;
}

void LoadMesh(ulvo::MeshComparison* comparison, const MeshRole& role) {
  // The mesh in the slot is replaced; unsaved work there goes only after the
  // user agreed.
  if (SlotHoldsUnsavedMesh(role.slot) && !AskToLeaveUnsavedMesh()) {
    return;
  }
  platform::MessageBox(role.question, role.caption, MB_OK);
  const std::string path = ChooseFileName(kMeshFilter, nullptr, true);
  if (path.empty()) {
    return;
  }
  // A mesh of our own in the slot (a scan, an edited copy) goes once the new
  // one is in; a lent one goes with the comparison's load, so it is told
  // apart before.
  TriangleMesh* previous = pObj[role.slot];
  const bool previousOwned = previous != nullptr && !IsLentMesh(previous);
  RenderBuffer shown{};
  if (!ReadAndTakeIn(comparison, role, path, &shown)) {
    return;
  }
  auto* mesh = static_cast<TriangleMesh*>((comparison->*role.get)());
  if (previousOwned) {
    ReleaseTriMeshModel(previous);
  }
  // Slot 0 now shows the compared mesh as its file holds it, with a history
  // of its own.
  if (role.slot == 0) {
    isMeshSaved = true;
    ClearMeshHistoryFiles();
  }
  if (role.firstLine != nullptr) {
    std::cout << role.firstLine << std::endl;
  }
  pObj[role.slot] = mesh;
  ReplaceSlotDisplay(role.slot, &shown);
  slotVisible[role.slot] = true;
  std::cout << role.countLine << renderBuffers[role.slot].triangleCount << " triangles" << std::endl;
  currentPage = 4;
  hasNewMesh = true;
  isScanning = false;
  ProcessPageButtons();
  std::cout << role.successLine << std::endl;
  std::cout << role.fileLine << path << std::endl;
  platform::MessageBox(role.finished, role.caption, MB_OK);
}

}  // namespace

void LoadComparedMesh(ulvo::MeshComparison* comparison) {
  LoadMesh(comparison,
           {0, "Please choose compared mesh file(.ply)", "Load Compared Mesh File",
            &ulvo::MeshComparison::loadCompMeshFrom, &ulvo::MeshComparison::getCompMesh, nullptr,
            "MeshComparison compared mesh has ", "Mesh Comparison load compared mesh successfully.",
            "Compared mesh file : ", "Load compared mesh file finish!", "Load compared mesh file failed!"});
}

void LoadReferenceMesh(ulvo::MeshComparison* comparison) {
  LoadMesh(comparison, {1, "Please choose reference mesh file(.ply)", "Load Reference Mesh File",
                        &ulvo::MeshComparison::loadRefMeshFrom, &ulvo::MeshComparison::getRefMesh,
                        "Copy triangle mesh data to ulvo API finish!", "MeshComparison reference mesh has ",
                        "Mesh Comparison load reference mesh successfully.", "Referenced mesh file : ",
                        "Load referenced mesh file finish!", "Load referenced mesh file failed!"});
}

bool IsSameCloud(ulvo::MeshComparison* comparison) {
  auto* compared = static_cast<TriangleMesh*>(comparison->getCompMesh());
  auto* reference = static_cast<TriangleMesh*>(comparison->getRefMesh());
  // The menu offers the command only with both meshes, but a missing one
  // must not be read.
  if (compared == nullptr || reference == nullptr) {
    return false;
  }
  const auto start = std::chrono::steady_clock::now();
  int comparedCount = 0;
  int referenceCount = 0;
  const Point3f* a = GetVertexBuffer(compared, &comparedCount);
  const Point3f* b = GetVertexBuffer(reference, &referenceCount);
  bool same = comparedCount == referenceCount;
  for (int i = 0; same && i < comparedCount; ++i) {
    same = a[i].x == b[i].x && a[i].y == b[i].y && a[i].z == b[i].z;
  }
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  std::cout << "IsSameCloud() time cost = " << static_cast<float>(elapsed / 1000) << " seconds" << std::endl;
  return same;
}
