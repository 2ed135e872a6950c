#pragma once

// A user's step with the real program that more than one driver takes:
// saving the mesh through the edit page's save button and the scripted save
// dialog.
#include <chrono>
#include <string>

#include "support/program_driver.h"

namespace session {

// The save button acts on the press when the mouse was over it before:
// moves there, waits for its hover look, presses until the program logs one
// more "Export file : " line (the next scripted answer names the file and
// its type), releases, and moves off until the hover look is gone, so the
// next save shows it anew. Whether all of it happened within bound; shots
// of a step that ran out are named after step.
bool SaveThroughButton(ProgramDriver& program, const std::string& step, std::chrono::seconds bound);

}  // namespace session
