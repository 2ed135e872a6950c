#pragma once

// The right-click menu of the mesh comparison: its items, which of them the
// work flow's phase allows, and showing it. The chosen item comes back later
// as a posted WM_COMMAND with one of these ids.
#include <vector>

#include "platform/dialogs.h"
#include "tarvel3d/mesh_comparison.h"

enum ComparisonCommand : unsigned {
  kComparisonRegister = 32771,
  kComparisonDistances = 32772,
  kComparisonImportCompared = 32774,
  kComparisonImportReference = 32775,
  kComparisonPickCompared = 32776,
  kComparisonPickReference = 32777,
  kComparisonMatchPairs = 32778,
  kComparisonExportHistogram = 32779,
  kComparisonClearCompared = 32781,
  kComparisonClearReference = 32782,
  kComparisonShowCompared = 32786,
  kComparisonShowReference = 32787,
  kComparisonReset = 32788,
  kComparisonNextColorScale = 32789,
};

// The menu for a phase of the work flow (0, 1, 3 .. 6; any other value
// enables nothing), with a check mark on each import whose mesh is loaded
// once both are (phases 1 and 3 .. 6), in Traditional Chinese or English.
std::vector<platform::MenuItem> BuildComparisonMenu(int phase, bool comparedLoaded, bool referenceLoaded,
                                                    bool chinese);

// Shows the menu at the mouse for comparison's meshes and phase, in the
// user's language (the system's, not the editor's setting); a choice is
// posted to the window as WM_COMMAND.
void ShowMeshComparisonMenu(int phase, ulvo::MeshComparison* comparison);
