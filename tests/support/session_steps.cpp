/*
 * Saves through the edit page's save button: the hover look is judged against a shot taken before
 * the mouse moves, so more than 50 changed pixels in the button's square count as hovered and
 * fewer than 10 as plain again.
 */
#include "support/session_steps.h"

#include <QImage>
#include <QRect>

#include "support/session_screens.h"

namespace session {
namespace {

const QRect kSaveButtonArea(192, 7, 56, 56);
constexpr WindowPoint kSaveButton{220, 35};

}  // namespace

bool SaveThroughButton(ProgramDriver& program, const std::string& step, std::chrono::seconds bound) {
  const QImage before = program.Grab();
  // Counted first, so export lines from earlier saves cannot end this one's wait.
  const int written = CountOf(program.Log(), kExportLog);
  const bool saved = program.PressHovered(
      kSaveButton, step,
      [&](const QImage& s) { return CountChanged(s, before, kSaveButtonArea, kHoverTolerance) > 50; },
      [&](const QImage&) { return CountOf(program.Log(), kExportLog) > written; }, bound);
  return saved && program.MoveTo({program.Width() / 2, 150}) &&
         program.WaitForScreen(
             step + "_unhover",
             [&](const QImage& s) { return CountChanged(s, before, kSaveButtonArea, kHoverTolerance) < 10; },
             bound);
}

}  // namespace session
