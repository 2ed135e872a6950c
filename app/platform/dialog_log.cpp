/*
 * Turns dialog calls into text and writes it out. Box flags, answers, file filters and menus
 * become short strings, and LogDialogLine joins a kind and its fields into one stdout line under a
 * mutex, escaping line breaks so that each call stays on a single line.
 */
#include "platform/dialog_log.h"

#include <cstdio>
#include <iostream>
#include <mutex>

namespace platform {
namespace {

// Line feeds and carriage returns become the two characters backslash-n and backslash-r; every
// other character passes through unchanged.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else {
      out += c;
    }
  }
  return out;
}

// Lines from several threads must not interleave.
std::mutex logMutex;

}  // namespace

std::string DescribeBoxFlags(UINT flags) {
  std::string buttons;
  // Only the button bits are compared, and any type other than OK-Cancel or Yes-No is written as
  // MB_OK.
  switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
      buttons = "MB_OKCANCEL";
      break;
    case MB_YESNO:
      buttons = "MB_YESNO";
      break;
    default:
      buttons = "MB_OK";
      break;
  }
  // The icon bits are matched on their own and appended after a bar; an unmatched icon adds
  // nothing. For example, MB_YESNO with MB_ICONQUESTION gives "MB_YESNO|MB_ICONQUESTION".
  switch (flags & MB_ICONMASK) {
    case MB_ICONHAND:
      return buttons + "|MB_ICONERROR";
    case MB_ICONQUESTION:
      return buttons + "|MB_ICONQUESTION";
    case MB_ICONEXCLAMATION:
      return buttons + "|MB_ICONWARNING";
    case MB_ICONASTERISK:
      return buttons + "|MB_ICONINFORMATION";
    default:
      return buttons;
  }
}

std::string DescribeAnswer(int answer) {
  switch (answer) {
    case IDOK:
      return "IDOK";
    case IDCANCEL:
      return "IDCANCEL";
    case IDYES:
      return "IDYES";
    case IDNO:
      return "IDNO";
    default:
      return std::to_string(answer);
  }
}

std::string DescribeFilters(const FileDialogRequest& request) {
  std::string out;
  for (const auto& [description, patterns] : request.filters) {
    out += (out.empty() ? "" : ";;") + description + "=" + patterns;
  }
  return out;
}

std::string DescribeMenu(const std::vector<MenuItem>& items) {
  std::string out;
  for (const MenuItem& item : items) {
    if (!out.empty()) {
      out += ' ';
    }
    // An entry with no text, id 0 and no submenu is a separator and is written as a dash.
    if (item.text.empty() && item.id == 0 && item.submenu.empty()) {
      out += '-';
      continue;
    }
    out += item.text;
    if (!item.submenu.empty()) {
      out += '{' + DescribeMenu(item.submenu) + '}';
    } else {
      out += '(' + std::to_string(item.id) + ')';
    }
    if (item.checked) out += "[checked]";
    if (item.disabled) out += "[disabled]";
  }
  return out;
}

void LogDialogLine(const std::string& kind, const std::vector<std::string>& fields) {
  std::string line = "[dialog] " + kind;
  for (const std::string& field : fields) {
    line += " | " + Escaped(field);
  }
  // The line is built before locking, so only the write itself is serialised.
  std::lock_guard<std::mutex> lock(logMutex);
  std::cout << line << std::endl;
}

}  // namespace platform
