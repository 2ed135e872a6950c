// Dialogs that nobody sees: answers come from a script file (tests) or, with
// no script, every dialog is cancelled (no display). Each call is one line
// on stdout.
#include <cstdlib>
#include <deque>

#include "platform/dialog_log.h"
#include "platform/scripted_answers.h"

namespace platform {
namespace {

class ScriptedDialogs : public DialogService {
 public:
  explicit ScriptedDialogs(std::deque<std::string> answers) : answers_(std::move(answers)) {}

  int MessageBox(const std::string& text, const std::string& caption, UINT flags) override {
    const std::string line = answers_.Next();
    int answer = CancelAnswer(flags);
    for (int candidate : {IDOK, IDCANCEL, IDYES, IDNO}) {
      if (line == DescribeAnswer(candidate)) {
        answer = candidate;
      }
    }
    LogDialogLine("MessageBox", {caption, text, DescribeBoxFlags(flags), DescribeAnswer(answer)});
    return answer;
  }

  std::string OpenFile(FileDialogRequest& request) override { return FileDialog("OpenFile", request); }
  std::string SaveFile(FileDialogRequest& request) override { return FileDialog("SaveFile", request); }

  unsigned PopupMenu(const std::vector<MenuItem>& items) override {
    const std::string line = answers_.Next();
    const unsigned id =
        line.empty() || line == "cancel" ? 0 : static_cast<unsigned>(std::strtoul(line.c_str(), nullptr, 10));
    LogDialogLine("PopupMenu", {DescribeMenu(items), id == 0 ? "cancel" : std::to_string(id)});
    return id;
  }

 private:
  // The answer a box gives when it is closed without a choice.
  static int CancelAnswer(UINT flags) {
    switch (flags & MB_TYPEMASK) {
      case MB_OKCANCEL:
        return IDCANCEL;
      case MB_YESNO:
        return IDNO;
      default:
        return IDOK;
    }
  }

  // A file answer is a path with an optional " #<filter index>".
  std::string FileDialog(const std::string& kind, FileDialogRequest& request) {
    std::string answer = answers_.Next();
    if (answer == "cancel") {
      answer.clear();
    }
    const size_t mark = answer.rfind(" #");
    if (mark != std::string::npos) {
      request.filterIndex = std::atoi(answer.c_str() + mark + 2);
      answer.erase(mark);
    }
    // A name typed without extension, as the real dialog completes it.
    const std::string extension = AppendedExtension(request);
    if (!answer.empty() && !extension.empty() &&
        answer.find('.', answer.rfind('/') + 1) == std::string::npos) {
      answer += "." + extension;
    }
    LogDialogLine(kind,
                  {request.title, DescribeFilters(request), "index " + std::to_string(request.filterIndex),
                   request.defaultExtension, answer.empty() ? "cancel" : answer});
    return answer;
  }

  ScriptedAnswers answers_;
};

}  // namespace

std::unique_ptr<DialogService> MakeScriptedDialogs(const std::string& scriptPath) {
  std::deque<std::string> answers;
  if (!ScriptedAnswers::ReadScript(scriptPath, answers)) {
    LogDialogLine("Script", {scriptPath, "unreadable"});
  }
  return std::make_unique<ScriptedDialogs>(std::move(answers));
}

std::unique_ptr<DialogService> MakeLogOnlyDialogs() {
  return std::make_unique<ScriptedDialogs>(std::deque<std::string>());
}

}  // namespace platform
