#pragma once

// Records every message box libtarvel3d shows while it lives, from any
// thread, and answers each with OK. One capture at a time.
#include <mutex>
#include <string>
#include <vector>

#include "tarvel3d/message_box.h"

namespace test_support {

class MessageBoxCapture {
 public:
  struct Box {
    std::string text, caption;
    unsigned flags;
  };
  MessageBoxCapture() {
    Clear();
    SetMessageBoxHandler(&Record);
  }
  ~MessageBoxCapture() { SetMessageBoxHandler(nullptr); }
  MessageBoxCapture(const MessageBoxCapture&) = delete;
  MessageBoxCapture& operator=(const MessageBoxCapture&) = delete;

  // The boxes shown so far, oldest first.
  std::vector<Box> boxes() const {
    std::lock_guard<std::mutex> lock(Mutex());
    return Boxes();
  }

 private:
  // Written by the showing threads, read by the test body.
  static std::vector<Box>& Boxes() {
    static std::vector<Box> boxes;
    return boxes;
  }
  static std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
  }
  static void Clear() {
    std::lock_guard<std::mutex> lock(Mutex());
    Boxes().clear();
  }
  static int Record(const char* text, const char* caption, unsigned flags) {
    std::lock_guard<std::mutex> lock(Mutex());
    Boxes().push_back({text ? text : "", caption ? caption : "", flags});
    return kIdOk;
  }
};

}  // namespace test_support
