#pragma once

// The session's comparison, all from the right-click menu: the scan saved
// as PLY against the truth in the scan's world, three point pairs picked on
// the view, alignment, registration, distances, every colour scale, the
// histogram as CSV, and the reset to the index page.
#include <string>
#include <vector>

#include "session_context.h"

namespace session {

struct ComparisonFiles {
  std::string compared;   // the saved scan (PLY)
  std::string reference;  // the truth in the scan's world (PLY)
  std::string histogram;  // the name given to the CSV export (".csv" follows)
};

// The scripted dialogs' answers of the comparison, in order: the menu's
// choices, the boxes, the file dialogs.
std::vector<std::string> ComparisonAnswers(const ComparisonFiles& files);

// From the edit page to the index page after the reset.
void CompareWithTruth(SessionContext& session, const ComparisonFiles& files);

}  // namespace session
