#pragma once

#include <string>

// Why the mesh file that the calling thread reads or writes failed, kept for
// the caller of ImportFile and ExportFile (GetMeshFileError), who shows it
// to the user. Each thread has its own, so readers on other threads cannot
// mix their reasons into it.
namespace meshio {

// Keeps reason as the thread's last failure (a later one replaces it). When
// memory is too short to keep it, the reason is left empty: these are called
// outside the library's exception guard too.
void NoteFailure(const char* reason) noexcept;
void NoteFailure(const std::string& reason) noexcept;

// Prints line on stdout, as the readers' log lines have always been, and
// keeps it as the reason.
void LogFailure(const std::string& line);

// "what path: <the system's text for errno>", kept as the reason.
void NoteSystemFailure(const std::string& what, const char* path, int error);

// Forgets the reason (at the start of each ImportFile and ExportFile).
void ClearFailure() noexcept;

const std::string& LastFailure();

}  // namespace meshio
