#pragma once

// The comparison menu's commands: each moves the work flow of the one
// comparison on and tells the user with a box. Main thread, GL context
// current (the distance colouring makes textures).

// Runs the command with the menu id (kComparison... of the shell's
// comparison menu); false when id is none of them.
bool RunComparisonCommand(unsigned id);

// Anchor picking (phase 3): the centroid of the triangle under window point
// (x, y) becomes an anchor of the one mesh shown, compared or reference;
// nothing when both or neither are shown or nothing is hit.
void PickComparisonAnchor(int x, int y);
