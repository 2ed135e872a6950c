#pragma once

// WM_COMMAND ids the page buttons send to the window procedure (the
// comparison menu's ids are in comparison_menu.h).
enum EditCommandId : unsigned {
  kCommandSmoothBrush = 40082,   // Smooth button: the smoothing brush
  kCommandOpen = 40098,          // index page's open button: import a mesh
  kCommandPreviousStep = 40134,  // previous-step button: undo
  kCommandEndTool = 40157,       // end of a tool (page buttons, popups)
  kCommandSplit = 40185,         // Split button: the split tool
  kCommandSave = 40190,          // save button: export slot 0
  kCommandMeasure = 40192,       // Measure button: the measure tool
};

// The comparison menu's range of ids, handled by the workspace.
constexpr unsigned kFirstComparisonCommand = 32771;
constexpr unsigned kLastComparisonCommand = 32790;

// Edit command codes of the workspace's executeEditCommand.
enum EditCommandCode : int {
  kEditImport = 0,
  kEditExport = 1,
  kEditUndo = 2,
  kEditSmoothBrush = 5,
  kEditDeleteSelected = 10,
  kEditFillHoles = 13,
  kEditSplit = 16,
  kEditMeasure = 17,
};
