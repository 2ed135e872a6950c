#include "workspace/comparison_commands.h"

#include <GL/gl.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "shell/comparison_menu.h"
#include "shell/comparison_state.h"
#include "shell/drawing_2d.h"
#include "shell/editor_settings.h"
#include "shell/gui_resources.h"
#include "shell/mesh_slots.h"
#include "shell/startup.h"
#include "shell/unsaved_mesh_question.h"
#include "tarvel3d/mesh_api.h"
#include "tarvel3d/mesh_files.h"
#include "tarvel3d/view_state.h"
#include "workspace/comparison_loading.h"
#include "workspace/edit_texts.h"
#include "workspace/mesh_export.h"
#include "workspace/picking.h"
#include "workspace/render_buffer.h"

namespace {

constexpr const char* kCaption = "MeshComparison";
// Why an import does nothing once the work flow has both meshes, and what
// to do instead.
constexpr const char* kImportOnlyBeforeBoth =
    "Both meshes are loaded: a mesh can be imported only before the comparison starts. Choose Reset "
    "first, then import the compared and the reference mesh again.";
// How far around the mean, in deviations, the colours of a scale reach.
constexpr float kColourDeviations = 2.0f;

void Box(const std::string& text, const char* caption = kCaption) {
  platform::MessageBox(text, caption, MB_OK);
}

bool BothMeshesLoaded() { return comparison.getCompMesh() != nullptr && comparison.getRefMesh() != nullptr; }

// Shows the comparison's compared mesh in slot 0 afresh: a copy of it that an
// edit left in the slot goes, and the display is rebuilt from the mesh the
// comparison moved or coloured.
void ShowComparedMesh() {
  auto* compared = static_cast<TriangleMesh*>(comparison.getCompMesh());
  if (pObj[0] != compared) {
    ReleaseSlotMesh(0);
    pObj[0] = compared;
  }
  BuildRenderBuffer(compared, &renderBuffers[0]);
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  return static_cast<double>(ms) / 1000.0;
}

void ToggleVisibility(int slot, const char* caption) {
  Box(slotVisible[slot] ? "Turn Off" : "Turn On", caption);
  slotVisible[slot] = !slotVisible[slot];
}

void StartPicking(bool onCompared) {
  Box(onCompared ? "Pick feature points on comp mesh model" : "Pick feature points on reference mesh model");
  slotVisible[0] = onCompared;
  slotVisible[1] = !onCompared;
  comparisonPhase = 3;
}

// Back to phase 1 only when there is a pair to work on; without both
// meshes the later steps would read meshes that are not there.
void ClearAnchors(bool onCompared) {
  if (onCompared) {
    comparison.clearAlignedPoints();
    Box("Clear feature points of aligned mesh.");
  } else {
    comparison.clearRefPoints();
    Box("Clear feature points of referenced mesh.");
  }
  if (BothMeshesLoaded()) {
    comparisonPhase = 1;
  }
}

// A load from the menu; the work flow starts once the comparison holds both
// meshes (a scan left in slot 0 is not one of them). The anchors, the
// alignment and the distances belong to the pair loaded, so a new mesh waits
// for a reset; the menu offers the item all the same, so the user is told.
void Import(bool compared) {
  if (comparisonPhase != 0) {
    std::cout << kImportOnlyBeforeBoth << std::endl;
    Box(kImportOnlyBeforeBoth);
    return;
  }
  if (compared) {
    LoadComparedMesh(&comparison);
  } else {
    LoadReferenceMesh(&comparison);
  }
  if (BothMeshesLoaded()) {
    comparisonPhase = 1;
  }
}

void MatchPointPairs() {
  if (IsSameCloud(&comparison)) {
    Box("2 meshes are the same.");
    comparisonPhase = 4;
    return;
  }
  Box("Start point pairs matching.");
  // A failed alignment has shown its own box; the picture and the phase
  // stay as they were.
  if (!comparison.Align()) {
    return;
  }
  Box("Complete point pairs matching!");
  ShowComparedMesh();
  slotVisible[0] = true;
  slotVisible[1] = true;
  comparisonPhase = 4;
}

void Register() {
  if (IsSameCloud(&comparison)) {
    Box("2 meshes are the same.");
    comparisonPhase = 5;
    return;
  }
  std::cout << "Mesh Comparison ICP criteria = " << Editor.MeshComparisonICP << std::endl;
  std::cout << "Mesh Comparison smapling point number = " << Editor.MeshComparisonSampling << std::endl;
  Box("Start fine-registration.");
  SetWaitCursor();
  const auto start = std::chrono::steady_clock::now();
  const bool registered = comparison.Register(Editor.MeshComparisonICP, Editor.MeshComparisonSampling, true);
  SetCursorResource(IDC_ARROW);
  std::cout << "ULVO_MeshComparison::Register(), " << SecondsSince(start) << "(s)" << std::endl;
  if (!registered) {
    return;
  }
  Box("Complete finregistration!");
  ShowComparedMesh();
  comparisonPhase = 5;
}

// The scales every distance computation registers, in this order.
void RegisterColourScales() {
  const std::vector<std::vector<std::pair<float, ulvo::COLOR3UC>>> steps{
      {{0.0f, {255, 0, 0}},
       {0.2f, {255, 140, 0}},
       {0.4f, {127, 127, 0}},
       {0.5f, {0, 255, 0}},
       {0.6f, {0, 127, 127}},
       {0.8f, {0, 0, 255}},
       {1.0f, {223, 115, 255}}},
      {{0.0f, {255, 0, 0}}, {1.0f, {0, 0, 255}}},
      {{0.0f, {255, 0, 0}}, {0.5f, {0, 255, 0}}, {1.0f, {0, 0, 255}}},
      {{0.0f, {255, 0, 0}},
       {0.25f, {255, 255, 0}},
       {0.5f, {0, 255, 0}},
       {0.75f, {0, 0, 255}},
       {1.0f, {128, 0, 128}}},
  };
  comparison.ClearColorScale();
  for (size_t i = 0; i < scaleNames.size(); ++i) {
    comparison.AddColorScale(scaleNames[i]);
    for (const auto& [position, colour] : steps[i]) {
      comparison.AddColorStep(scaleNames[i], position, colour.r, colour.g, colour.b);
    }
  }
}

// Colours the compared mesh by the scale in use and shows it; false when the
// colouring failed.
bool ShowDistanceColours() {
  const std::string& name = scaleNames[scaleIndex];
  if (!comparison.GenCompMeshDistanceColors(name, kColourDeviations)) {
    return false;
  }
  ShowComparedMesh();
  std::cout << "Generate distance colors of compared mesh : " << name << std::endl;
  return true;
}

// The colour bar image of the scale in use and its texture, replacing the
// previous ones.
void MakeColourBar() {
  int width = 0;
  int height = 0;
  unsigned char* pixels = comparison.GenColorbarBuf(scaleNames[scaleIndex], width, height);
  if (colorbarTexture != 0) {
    glDeleteTextures(1, &colorbarTexture);
    colorbarTexture = 0;
  }
  colorbarPixels.clear();
  colorbarWidth = 0;
  colorbarHeight = 0;
  if (pixels == nullptr) {
    return;
  }
  colorbarPixels.assign(pixels, pixels + static_cast<size_t>(width) * height * 4);
  delete[] pixels;
  colorbarWidth = width;
  colorbarHeight = height;
  CreateTextureFromPixels(colorbarPixels.data(), &colorbarTexture, colorbarWidth, colorbarHeight);
}

// The five value labels beside the bar and their textures.
void MakeColourBarLabels() {
  if (labelCount > 0) {
    glDeleteTextures(labelCount, labelTextures);
  }
  labelImages.clear();
  labelCount = kColorbarLabelCount;
  unsigned char** images =
      comparison.GenColorbarText(kColourDeviations, kColorbarLabelCount, labelSizes, false);
  for (int i = 0; i < kColorbarLabelCount; ++i) {
    const size_t bytes = images == nullptr ? 0 : static_cast<size_t>(labelSizes[i].cx) * labelSizes[i].cy * 4;
    labelImages.emplace_back(images == nullptr ? nullptr : images[i],
                             images == nullptr ? nullptr : images[i] + bytes);
    if (images != nullptr) {
      delete[] images[i];
    }
    CreateTextureFromPixels(labelImages[i].data(), &labelTextures[i], labelSizes[i].cx, labelSizes[i].cy);
  }
  delete[] images;
}

void ComputeDistances() {
  Box("Start mesh distances computation.");
  SetWaitCursor();
  const auto start = std::chrono::steady_clock::now();
  const bool computed = comparison.ComputeMeshDistances(true);
  SetCursorResource(IDC_ARROW);
  std::cout << "ULVO_MeshComparison::ComputeMeshDistances(), " << SecondsSince(start) << "(s)" << std::endl;
  Box("Complete mesh distances computation!");
  if (!computed) {
    std::cout << "Compute mesh distances occurred failure!" << std::endl;
    Box("Compute mesh distances occurred failure!");
    return;
  }
  std::cout << "Compute compared mesh to reference mesh distances finish!" << std::endl;
  comparison.GenHistogram(256);
  RegisterColourScales();
  if (ShowDistanceColours()) {
    slotVisible[0] = true;
    slotVisible[1] = false;
    Editor.CheckSurface = true;
    Editor.CheckLine = false;
    Editor.CheckColor = true;
  } else {
    std::cout << "Failure of generate distance colors!!" << std::endl;
  }
  MakeColourBar();
  MakeColourBarLabels();
  comparisonPhase = 6;
}

void NextColourScale() {
  scaleIndex = static_cast<unsigned>((scaleIndex + 1) % scaleNames.size());
  if (!ShowDistanceColours()) {
    std::cout << "Failure of generate distance colors!! " << scaleNames[scaleIndex] << std::endl;
    return;
  }
  MakeColourBar();
  slotVisible[1] = false;
}

// The histogram export's name extension, its boxes' captions (a failure's is
// the one of every failure box of the comparison) and its texts.
constexpr const char* kCsvExtension = ".csv";
constexpr const char* kHistogramCaption = "Mesh Distances Histogram";
constexpr const char* kHistogramExported = "Export Histogram to CSV file(.csv)";
constexpr const char* kHistogramNotExported = "The histogram was not exported.";
constexpr const char* kComparisonFailureCaption = "Mesh Compariosn process failure!";
// Asked, after the file's name, before an existing file is replaced.
constexpr const char* kReplaceQuestion = " already exists.\nDo you want to replace it?";

// The histogram as CSV under a name the user chooses; ".csv" is added unless
// the name ends so already (exactly, in lower case). The dialog cannot ask
// about replacing the file actually written, whose name it never saw: that
// question comes after, and No ends the export. A cancelled dialog shows
// nothing; a failed write is told with the comparison's reason (its log
// line is written by the comparison), and an earlier file of the name stays
// whole.
void ExportHistogram() {
  csvPath = ChooseFileName("CSV Files (*.csv*)\0*.csv*\0", nullptr, false);
  if (csvPath.empty()) {
    return;
  }
  const std::string extension = kCsvExtension;
  if (csvPath.size() < extension.size() ||
      csvPath.compare(csvPath.size() - extension.size(), extension.size(), extension) != 0) {
    csvPath += extension;
  }
  std::error_code error;
  if (std::filesystem::is_regular_file(csvPath, error) &&
      platform::MessageBox(std::filesystem::path(csvPath).filename().string() + kReplaceQuestion,
                           kHistogramCaption, MB_YESNO | MB_ICONWARNING) != IDYES) {
    return;
  }
  if (!comparison.ExportToCSV(csvPath.c_str())) {
    platform::MessageBox(
        std::string(kHistogramNotExported) + edit_texts::kReasonSeparator + GetMeshFileError(),
        kComparisonFailureCaption, MB_OK);
    return;
  }
  platform::MessageBox(std::string(kHistogramExported), std::string(kHistogramCaption), MB_OK);
}

// Empties the work flow. A slot that holds an edited copy of a comparison
// mesh owns it: it goes before the comparison drops its own meshes, after
// which the slot's pointer could no longer be told from a lent one. An
// unsaved scan or edit goes only after the user agreed; Cancel changes
// nothing.
void Reset() {
  if (comparisonPhase == 0) {
    return;
  }
  if ((SlotHoldsUnsavedMesh(0) || SlotHoldsUnsavedMesh(1)) && !AskToLeaveUnsavedMesh()) {
    return;
  }
  ReleaseSlotMesh(0);
  ReleaseSlotMesh(1);
  comparison.Reset();
  FreeRenderBuffer(&renderBuffers[0]);
  FreeRenderBuffer(&renderBuffers[1]);
  slotVisible[0] = false;
  slotVisible[1] = false;
  MeshNum = 0;
  comparisonPhase = 0;
  currentPage = 1;
  Box("Reset work phase.");
}

}  // namespace

bool RunComparisonCommand(unsigned id) {
  switch (id) {
    case kComparisonImportCompared:
    case kComparisonImportReference:
      Import(id == kComparisonImportCompared);
      return true;
    case kComparisonShowCompared:
      ToggleVisibility(0, "Compared Mesh Visibility");
      return true;
    case kComparisonShowReference:
      ToggleVisibility(1, "Referenced Mesh Visibility");
      return true;
    case kComparisonPickCompared:
    case kComparisonPickReference:
      StartPicking(id == kComparisonPickCompared);
      return true;
    case kComparisonClearCompared:
    case kComparisonClearReference:
      ClearAnchors(id == kComparisonClearCompared);
      return true;
    case kComparisonMatchPairs:
      MatchPointPairs();
      return true;
    case kComparisonRegister:
      Register();
      return true;
    case kComparisonDistances:
      ComputeDistances();
      return true;
    case kComparisonExportHistogram:
      ExportHistogram();
      return true;
    case kComparisonReset:
      Reset();
      return true;
    case kComparisonNextColorScale:
      NextColourScale();
      return true;
    default:
      return false;
  }
}

void PickComparisonAnchor(int x, int y) {
  int mesh = -1;
  int triangle = -1;
  int edge = 0;
  if (!PickTriangle(x, y, pObj, slotVisible, kMeshSlots, &mesh, &triangle, &edge)) {
    return;
  }
  int triangleCount = 0;
  int vertexCount = 0;
  Index3i* triangles = GetTriangleBuffer(pObj[mesh], &triangleCount);
  Point3f* vertices = GetVertexBuffer(pObj[mesh], &vertexCount);
  int corner[3];
  GetIndex3iComp(triangles, triangle, &corner[0], &corner[1], &corner[2]);
  float sum[3] = {0, 0, 0};
  for (int k : corner) {
    float p[3];
    GetPoint3fComp(vertices, k, &p[0], &p[1], &p[2]);
    for (int axis = 0; axis < 3; ++axis) {
      sum[axis] += p[axis];
    }
  }
  float centroid[3];
  for (int axis = 0; axis < 3; ++axis) {
    centroid[axis] = static_cast<float>(static_cast<double>(sum[axis]) / 3.0);
  }
  if (slotVisible[0] && !slotVisible[1]) {
    comparison.addAlignedPoint(centroid[0], centroid[1], centroid[2]);
  } else if (!slotVisible[0] && slotVisible[1]) {
    comparison.addReferencePoint(centroid[0], centroid[1], centroid[2]);
  }
}
