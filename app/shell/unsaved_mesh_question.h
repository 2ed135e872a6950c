#pragma once

// The question asked before work that exists nowhere on disk is dropped:
// "The model aren't saved,Do you leave?" with the "Notice" caption, in the
// user's language, with OK and Cancel. The edit page's home button, the
// window's close and the comparison steps that replace or empty a slot ask
// it. Main thread.

// True when the user chose OK, or when the language has no text (nothing is
// asked then); false on Cancel, or when the box cannot be shown, so the work
// stays.
bool AskToLeaveUnsavedMesh();

// Whether slot holds a mesh whose edits are saved nowhere: an unsaved scan,
// import or edited copy, or the comparison's compared mesh in slot 0 once an
// edit changed it in place. Edits act on slot 0 alone, so the reference mesh
// the comparison lends another slot is its file as loaded.
bool SlotHoldsUnsavedMesh(int slot);
