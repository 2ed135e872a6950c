/*
 * Turns a script file into a queue of answer lines, which Next hands out front first under a
 * mutex, so several threads can take answers from one script.
 */
#include "platform/scripted_answers.h"

#include <fstream>

namespace platform {

bool ScriptedAnswers::ReadScript(const std::string& path, std::deque<std::string>& answers) {
  std::ifstream script(path);
  std::string line;
  while (std::getline(script, line)) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    answers.push_back(line);
  }
  // If the file cannot be opened, getline fails at once without reaching eof, so the result is
  // false.
  return script.eof() || script.good();
}

std::string ScriptedAnswers::Next() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (answers_.empty()) {
    return {};
  }
  std::string answer = answers_.front();
  answers_.pop_front();
  return answer;
}

}  // namespace platform
