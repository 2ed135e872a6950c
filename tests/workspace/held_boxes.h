#pragma once

// A dialog service for tests of boxes raised off the main thread: it records
// every box and keeps each one "up" (the caller waiting for its answer)
// until the test lets it go, as a user who has not yet read it would.
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/dialogs.h"

class HeldBoxes {
 public:
  struct Box {
    std::string text, caption;
  };

  // Installs the service with no boxes shown and boxes held; the one
  // instance lives until the process ends, so a box thread still returning
  // from it never meets a destroyed object.
  static HeldBoxes& Install() {
    static HeldBoxes* held = new HeldBoxes;
    {
      std::lock_guard<std::mutex> lock(held->mutex_);
      held->boxes_.clear();
      held->answered_ = 0;
      held->holding_ = true;
    }
    platform::InstallDialogService(std::make_unique<Service>(*held));
    return *held;
  }

  // Boxes shown so far, oldest first.
  std::vector<Box> Boxes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return boxes_;
  }
  // Waits (bounded) until count boxes have been shown; whether they were.
  bool WaitForBoxes(size_t count, std::chrono::seconds bound = std::chrono::seconds(60)) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, bound, [&] { return boxes_.size() >= count; });
  }
  // Answers the boxes that are up and every later one at once, and waits
  // (bounded) until each shown box has had its answer; whether they had.
  bool LetGo(std::chrono::seconds bound = std::chrono::seconds(60)) {
    std::unique_lock<std::mutex> lock(mutex_);
    holding_ = false;
    changed_.notify_all();
    return changed_.wait_for(lock, bound, [&] { return answered_ == boxes_.size(); });
  }
  // Keeps later boxes up again.
  void Hold() {
    std::lock_guard<std::mutex> lock(mutex_);
    holding_ = true;
  }

 private:
  class Service : public platform::DialogService {
   public:
    explicit Service(HeldBoxes& held) : held_(held) {}
    int MessageBox(const std::string& text, const std::string& caption, UINT) override {
      return held_.Show(text, caption);
    }
    std::string OpenFile(platform::FileDialogRequest&) override { return {}; }
    std::string SaveFile(platform::FileDialogRequest&) override { return {}; }
    unsigned PopupMenu(const std::vector<platform::MenuItem>&) override { return 0; }

   private:
    HeldBoxes& held_;
  };

  int Show(const std::string& text, const std::string& caption) {
    std::unique_lock<std::mutex> lock(mutex_);
    boxes_.push_back({text, caption});
    changed_.notify_all();
    // Bounded, so a test that forgets to let go cannot hang.
    changed_.wait_for(lock, std::chrono::seconds(120), [this] { return !holding_; });
    ++answered_;
    changed_.notify_all();
    return IDOK;
  }

  std::mutex mutex_;  // guards the rest: boxes come from any thread
  std::condition_variable changed_;
  std::vector<Box> boxes_;
  size_t answered_ = 0;
  bool holding_ = true;
};
