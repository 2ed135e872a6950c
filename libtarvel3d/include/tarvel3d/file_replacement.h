#pragma once

// Whole-or-nothing replacement of a file, the one the mesh writers use, for
// callers that write their own files (the application's settings).
#include <functional>
#include <ostream>
#include <string>

#include "tarvel3d/export.h"

// Replaces the file at path with what write puts into out, a stream into a
// new file beside it (write reports its own failures by throwing). The
// bytes reach the new file only through the descriptor that holds its lock,
// as file systems with mandatory locks (SMB) demand. The new file is flushed
// to disk and renamed over path only once write returned; it keeps the
// permissions of the file it replaces, and a symbolic link at path stays
// while the file it leads to is replaced. False when path names anything
// but a regular file, no file can be made beside it, write throws, or a
// write, the flush or the rename fails: path then keeps its content, the
// new file is removed and error holds one line saying why. Any thread.
TARVEL3D_API bool ReplaceFileContent(const std::string& path,
                                     const std::function<void(std::ostream& out)>& write, std::string& error);

// Removes what saves of the file at path left beside it when their process
// ended part-way (files named <path>.partial-<pid>-<n>, numbers without
// leading zeros): those whose process does not run here and whose flock no
// writer holds (a save holds it on its new file while it writes, so one in
// a process this one cannot see keeps its file). A file named with this
// process's own id goes unless a save of this process writes it now: an
// earlier process of the same id left it. Every save does this for its own
// destination, and the program does it at start for its own work files.
// Any thread.
TARVEL3D_API void RemoveDeadSaveLeftovers(const std::string& path);
