#include "support/session_steps.h"

#include <QRect>

#include "support/session_screens.h"

namespace session {
namespace {

constexpr char kExportLog[] = "Export file : ";
const QRect kSaveButtonArea(192, 7, 56, 56);
constexpr WindowPoint kSaveButton{220, 35};
// The hover look is a pale disc behind the icon.
constexpr int kHoverTolerance = 8;

}  // namespace

bool PressUntil(ProgramDriver& program, WindowPoint button, const std::string& step,
                const std::function<bool(const QImage&)>& done, std::chrono::seconds bound) {
  const bool moved = program.MoveTo(button) && program.Press();
  const bool acted = moved && program.WaitForScreen(step, done, bound);
  program.Release();
  return acted;
}

bool SaveThroughButton(ProgramDriver& program, std::chrono::seconds bound) {
  const QImage before = program.Grab();
  const int written = CountOf(program.Log(), kExportLog);
  const bool hovered =
      program.MoveTo(kSaveButton) &&
      program.WaitForScreen(
          "save_hover",
          [&](const QImage& s) { return CountChanged(s, before, kSaveButtonArea, kHoverTolerance) > 50; },
          bound);
  if (!hovered || !program.Press()) return false;
  const bool saved = program.WaitForLog("save", kExportLog, written + 1, bound);
  program.Release();
  return saved && program.MoveTo({program.Width() / 2, 150});
}

}  // namespace session
