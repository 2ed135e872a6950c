/*
 * Keeps the calling thread's last mesh-file failure reason in a thread-local string that each Note
 * call replaces, LogFailure also prints, and ClearFailure empties.
 */
#include "mesh/files/file_failure.h"

#include <cstring>
#include <iostream>

namespace meshio {

namespace {

// Written and read by the thread that owns it only.
thread_local std::string lastFailure;

}  // namespace

void NoteFailure(const char* reason) noexcept {
  try {
    lastFailure = reason;
  } catch (...) {
    // Copying the reason can throw; clearing it leaves no stale older reason behind, and nothing
    // escapes the noexcept.
    lastFailure.clear();
  }
}

void NoteFailure(const std::string& reason) noexcept { NoteFailure(reason.c_str()); }

void LogFailure(const std::string& line) {
  std::cout << line << std::endl;
  NoteFailure(line);
}

void NoteSystemFailure(const std::string& what, const char* path, int error) {
  NoteFailure(what + " " + (path != nullptr ? path : "") + ": " + std::strerror(error));
}

void ClearFailure() noexcept { lastFailure.clear(); }

const std::string& LastFailure() { return lastFailure; }

}  // namespace meshio
