/*
 * Captures message boxes in tests. While an instance lives it is the one recorder behind the
 * message box handler, storing each box's text, caption and flags and answering kIdOk.
 */
#pragma once

#include <string>
#include <vector>

#include "tarvel3d/message_box.h"

// Records every box libtarvel3d shows while it lives (one at a time).
class MessageBoxCapture {
 public:
  struct Call {
    std::string text, caption;
    unsigned flags;
  };
  MessageBoxCapture() {
    active_ = this;
    SetMessageBoxHandler(&Record);
  }
  ~MessageBoxCapture() {
    SetMessageBoxHandler(nullptr);
    active_ = nullptr;
  }
  std::vector<Call> calls;

 private:
  static int Record(const char* text, const char* caption, unsigned flags) {
    // Null strings are stored as empty.
    active_->calls.push_back({text ? text : "", caption ? caption : "", flags});
    return kIdOk;
  }
  static inline MessageBoxCapture* active_ = nullptr;
};
