#pragma once

// The page blocks of ProcessPageButtons and what they share: guarded calls
// of pageActions and the drawing of single images and tooltips.
#include <GL/gl.h>

#include <exception>
#include <string>
#include <utility>

#include "drawing_2d.h"
#include "page_actions.h"

// Commands the buttons send to the window procedure (WM_COMMAND ids).
constexpr unsigned kImportCommand = 40098;           // import a mesh
constexpr unsigned kExportCommand = 40190;           // save the mesh
constexpr unsigned kLeaveToolCommand = 40157;        // leave the current edit tool
constexpr unsigned kSplitToolCommand = 40185;        // rectangle selection
constexpr unsigned kMeasureToolCommand = 40192;      // measuring
constexpr unsigned kSmoothBrushCommand = 40082;      // smoothing brush
constexpr unsigned kUndoCommand = 40134;             // previous history step
constexpr unsigned kResetComparisonCommand = 32788;  // back to comparison phase 0

// The blocks, one per page. Each returns false when the call must end here.
void ProcessGuidePageButtons();
void ProcessIndexPageButtons();
void ProcessScanSetupPageButtons();
bool ProcessScanningPageButtons();
bool ProcessEditPageButtons();
// The edit page's popups, slider and step buttons (after its fixed buttons).
void ProcessEditPopupButtons();

// One line on stdout for an operation that threw.
void LogPageActionFailure(const char* name, const char* reason);

// Calls member (a pageActions member) with args; a null member does
// nothing, an exception is logged and swallowed so the page goes on.
template <typename... Params, typename... Args>
void Act(const char* name, void (*member)(Params...), Args&&... args) {
  if (member == nullptr) return;
  try {
    member(std::forward<Args>(args)...);
  } catch (const std::exception& error) {
    LogPageActionFailure(name, error.what());
  } catch (...) {
    LogPageActionFailure(name, "unknown exception");
  }
}

// Like Act for a member with a result: otherwise when it is null or throws.
template <typename Result, typename... Params, typename... Args>
Result Ask(const char* name, Result (*member)(Params...), Result otherwise, Args&&... args) {
  if (member == nullptr) return otherwise;
  try {
    return member(std::forward<Args>(args)...);
  } catch (const std::exception& error) {
    LogPageActionFailure(name, error.what());
  } catch (...) {
    LogPageActionFailure(name, "unknown exception");
  }
  return otherwise;
}

// The drawing of the blocks (layer "image": origin bottom left; depth as
// given).
void DrawButtonImage(GLuint texture, const QuadRect& quad, int depth);
// The same with the marker of the command's buttonStates entry around the
// quad's centre.
void DrawButtonImageWithCursor(GLuint texture, const QuadRect& quad, int depth, const std::string& command,
                               float radius);
// The edit page's depths: its buttons and popups, the slider's knob and the
// pushed step buttons in front of them.
constexpr int kToolbarDepth = 4995;
constexpr int kToolbarFrontDepth = 4996;

// An edit page quad given with its y relative to t = H/2 + H/4.
inline QuadRect FromT(const QuadRect& q, int t) { return {q.x1, t + q.y1, q.x2, t + q.y2}; }

// The tooltip of a toolbar button: its label in the user's language (font
// 20, the weight given) at x 100, `below` pixels under H/2 - H/4 and a few
// more, clear of the button's images.
void DrawEditTooltip(const wchar_t* label, int weight, int below);

// A page's button sends a command to the window procedure.
void SendCommand(unsigned commandId);
