#pragma once

// The question asked before work that exists nowhere on disk is dropped:
// "The model aren't saved,Do you leave?" with the "Notice" caption, in the
// user's language, with OK and Cancel. The edit page's home button and the
// window's close ask it. Main thread.

// True when the user chose OK, or when the language has no text (nothing is
// asked then); false on Cancel, or when the box cannot be shown, so the work
// stays.
bool AskToLeaveUnsavedMesh();
