#pragma once

// The triangle selection of a mesh slot as the brush and the split tool
// leave it: one byte per triangle in the slot's render buffer, which the
// workspace owns and lends through its operations. Main thread.
#include <vector>

// Sets every selection byte of slot's render buffer to 0.
void ClearSlotSelection(int slot);

// One byte per vertex of pObj[slot]: 1 for each corner of a selected
// triangle, else 0. Empty when nothing is selected or the slot is empty.
std::vector<char> SelectedVertexMask(int slot);
