#pragma once

// The answers of a scripted service (dialogs, spawns): lines taken in order
// by any thread; past the last one every answer is empty.
#include <deque>
#include <mutex>
#include <string>

namespace platform {

class ScriptedAnswers {
 public:
  explicit ScriptedAnswers(std::deque<std::string> answers) : answers_(std::move(answers)) {}
  // The lines of the file at path, a trailing carriage return dropped; false
  // (with what was read) when it cannot be read to its end.
  static bool ReadScript(const std::string& path, std::deque<std::string>& answers);

  std::string Next();

 private:
  std::mutex mutex_;  // guards answers_: the services may be called from any thread
  std::deque<std::string> answers_;
};

}  // namespace platform
