#pragma once

// The comparison menu's commands: each moves the work flow of the one
// comparison on and tells the user with a box. Main thread, GL context
// current (the distance colouring makes textures).

// Runs the command with the menu id (kComparison... of the shell's
// comparison menu); false when id is none of them.
bool RunComparisonCommand(unsigned id);
