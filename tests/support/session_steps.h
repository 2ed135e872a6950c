#pragma once

// A user's steps with the real program that more than one driver takes:
// pressing a page button until it has acted, and saving the mesh through
// the edit page's save button and the scripted save dialog.
#include <QImage>
#include <chrono>
#include <functional>
#include <string>

#include "support/program_driver.h"

namespace session {

// A button of pages 0 to 3 acts on the press once the layout thread has seen
// the mouse over it (it follows the mouse while the button is down): moves,
// presses, waits until done(screen) or bound passes (a shot <step>_timeout),
// releases. Whether it acted.
bool PressUntil(ProgramDriver& program, WindowPoint button, const std::string& step,
                const std::function<bool(const QImage&)>& done, std::chrono::seconds bound);

// The save button acts on the press when the mouse was over it before:
// moves there, waits for its hover look, presses until the program logs one
// more "Export file : " line (the next scripted answer names the file and
// its type), releases and moves off the button again. Whether the file was
// written within bound.
bool SaveThroughButton(ProgramDriver& program, std::chrono::seconds bound);

}  // namespace session
