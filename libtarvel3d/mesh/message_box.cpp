#include "tarvel3d/message_box.h"

#include <atomic>
#include <cstdio>

namespace {

int StderrMessageBox(const char* text, const char* caption, unsigned) {
  std::fprintf(stderr, "[%s] %s\n", caption ? caption : "", text ? text : "");
  std::fflush(stderr);
  return kIdOk;
}

// Written by the application at start (or by a test), read by any thread
// that shows a box.
std::atomic<MessageBoxHandler> currentHandler{&StderrMessageBox};

}  // namespace

void SetMessageBoxHandler(MessageBoxHandler handler) {
  currentHandler.store(handler ? handler : &StderrMessageBox);
}

int ShowMessageBox(const char* text, const char* caption, unsigned flags) {
  return currentHandler.load()(text, caption, flags);
}
