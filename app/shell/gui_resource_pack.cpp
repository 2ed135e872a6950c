/*
 * Parses a GUI image pack into a name-keyed map one record at a time, checking every number and
 * size before anything is allocated. ReadGuiResourcePack opens the file only after the
 * regular-file check and measures its length. It then calls ReadLine for each record's count line
 * and hands the rest of the record to ReadRecord. The first BadRecord thrown by any helper ends
 * the loop and is logged and reported, and the records already inserted stay in the pack.
 */
#include "gui_resource_pack.h"

#include <cctype>
#include <fstream>
#include <iostream>
#include <limits>
#include <optional>

#include "camhub.h"

namespace {

// A record that breaks a rule: the reason for the log line.
struct BadRecord {
  std::string reason;
};

// Reads one line (LF consumed, not stored). Empty optional at the end of the
// file before any byte; throws BadRecord for an over-long or unfinished line.
std::optional<std::string> ReadLine(std::istream& file, const char* field) {
  std::string line;
  for (;;) {
    const int c = file.get();
    if (c == std::char_traits<char>::eof()) {
      // End of file with nothing read is the clean end between records; a partial line at end of
      // file is a cut record.
      if (line.empty()) return std::nullopt;
      throw BadRecord{std::string("the file ends inside the ") + field + " line"};
    }
    if (c == '\n') return line;
    // The check runs before the push, so exactly 1023 bytes followed by LF pass, and the 1024th
    // content byte throws.
    if (line.size() == kMaxPackLineBytes)
      throw BadRecord{std::string("the ") + field + " line is longer than 1023 bytes"};
    line.push_back(static_cast<char>(c));
  }
}

std::string RequireLine(std::istream& file, const char* field) {
  std::optional<std::string> line = ReadLine(file, field);
  if (!line) throw BadRecord{std::string("the file ends before the ") + field + " line"};
  return *line;
}

// atoi's prefix rules (blanks, a sign, digits up to the first other byte;
// no digits read as 0), but a value outside int32 is refused.
std::int32_t ParseNumber(const std::string& line, const char* field) {
  size_t i = 0;
  while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
  bool negative = false;
  // Only one sign is taken: "+5" reads 5, and "--5" reads 0 because the second '-' stops the digit
  // loop.
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
  std::int64_t value = 0;
  for (; i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])); ++i) {
    value = value * 10 + (line[i] - '0');
    // The bound is INT32_MAX + 1 so that "-2147483648" can be accumulated as 2147483648 and then
    // negated. "2147483648" alone passes this check and is refused by the one below. Throwing
    // early also stops a long digit string before the int64 overflows.
    if (value > std::numeric_limits<std::int32_t>::max() + std::int64_t{1})
      throw BadRecord{std::string("the ") + field + " is out of range"};
  }
  value = negative ? -value : value;
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max())
    throw BadRecord{std::string("the ") + field + " is out of range"};
  return static_cast<std::int32_t>(value);
}

// Reads one record after its first line. Checks every size before the pixel
// buffer is allocated.
GuiImageEntry ReadRecord(std::istream& file, const std::string& countLine, std::int64_t fileSize) {
  GuiImageEntry entry;
  entry.byteCount = ParseNumber(countLine, "byte count");
  entry.width = ParseNumber(RequireLine(file, "width"), "width");
  entry.height = ParseNumber(RequireLine(file, "height"), "height");
  entry.name = RequireLine(file, "name");
  if (entry.name.size() > kMaxPackNameBytes) throw BadRecord{"the name is longer than 255 bytes"};
  if (entry.width < 0 || entry.height < 0 || entry.width > kMaxPackImageSide ||
      entry.height > kMaxPackImageSide)
    throw BadRecord{"the size " + std::to_string(entry.width) + "x" + std::to_string(entry.height) +
                    " is outside 0..16384"};
  // Sides are at most 16384 here, so the product peaks at 16384 x 16384 x 4 = 1073741824 and fits
  // the int32 byteCount; for example, 2 x 3 needs 24.
  if (entry.byteCount != std::int64_t{entry.width} * entry.height * 4)
    throw BadRecord{"the byte count " + std::to_string(entry.byteCount) + " is not width x height x 4"};
  // tellg is just past the name line, so left is the number of pixel bytes the file still holds; a
  // larger count is refused before resize allocates it.
  const std::int64_t left = fileSize - static_cast<std::int64_t>(file.tellg());
  if (entry.byteCount > left)
    throw BadRecord{"the byte count " + std::to_string(entry.byteCount) + " exceeds the " +
                    std::to_string(left) + " bytes left"};
  entry.pixels.resize(static_cast<size_t>(entry.byteCount));
  if (!file.read(reinterpret_cast<char*>(entry.pixels.data()), entry.byteCount))
    throw BadRecord{"the pixel block cannot be read"};
  return entry;
}

void Report(std::string* problem, const std::string& what) {
  if (problem != nullptr) *problem = what;
}

}  // namespace

GuiImagePack ReadGuiResourcePack(const std::string& path, GuiImagePack pack, std::string* problem) {
  // A FIFO in the pack's place would block the open below for ever.
  std::ifstream file;
  // The file is opened only when RegularFileProblem returns nothing. Otherwise its text becomes
  // the reason, and a failed open falls back to a generic reason.
  const std::string notOpened = ulvo::RegularFileProblem(path);
  if (notOpened.empty()) file.open(path, std::ios::binary);
  if (!file.is_open()) {
    const std::string why = notOpened.empty() ? "it cannot be opened" : notOpened;
    std::cout << "GUI resource file " << path << ": " << why << std::endl;
    Report(problem, why);
    return pack;
  }
  file.seekg(0, std::ios::end);
  const std::int64_t fileSize = static_cast<std::int64_t>(file.tellg());
  file.seekg(0, std::ios::beg);
  if (fileSize < 0 || !file) {
    Report(problem, "it cannot be read");
    return pack;
  }
  // Offset of the record now being read: 0 for the first, then where the previous complete record
  // ended, so the log points at the start of the bad record.
  std::int64_t recordStart = 0;
  try {
    while (std::optional<std::string> countLine = ReadLine(file, "byte count")) {
      GuiImageEntry entry = ReadRecord(file, *countLine, fileSize);
      recordStart = static_cast<std::int64_t>(file.tellg());
      const std::string key = entry.name;
      // try_emplace keeps any entry already present, so names in the incoming pack, and earlier
      // records of the same name, win over this one.
      pack.try_emplace(key, std::move(entry));
    }
  } catch (const BadRecord& bad) {
    std::cout << "GUI resource file " << path << ": bad record at byte " << recordStart << " (" << bad.reason
              << "); reading stopped, " << pack.size() << " images kept" << std::endl;
    Report(problem, "bad record at byte " + std::to_string(recordStart) + " (" + bad.reason + ")");
  }
  return pack;
}
