#include <boost/property_tree/json_parser.hpp>
#include <locale>
#include <sstream>

#include "camhub.h"
#include "nesting_depth.h"
#include "tree_file_write.h"

namespace ulvo {

namespace {

using boost::property_tree::json_parser_error;

// The whole file, or the documented json_parser_error: a folder, a FIFO or
// a failing disk must not surface as another exception type.
std::string ReadJsonText(const std::string& fileName) {
  std::string text;
  switch (ReadRegularFile(fileName, text)) {
    case FileRead::kCannotOpen:
      throw json_parser_error("cannot open file", fileName, 0);
    case FileRead::kReadError:
      throw json_parser_error("read error", fileName, 0);
    case FileRead::kRead:
      break;
  }
  return text;
}

}  // namespace

JsonParser::JsonParser() = default;
JsonParser::JsonParser(const JsonParser& other) = default;
JsonParser& JsonParser::operator=(const JsonParser& other) = default;
JsonParser::~JsonParser() = default;

ptree JsonParser::Read(std::string fileName) {
  const std::string text = ReadJsonText(fileName);
  if (const int line = JsonTooDeepLine(text)) throw json_parser_error("nesting too deep", fileName, line);
  std::istringstream stream(text);
  stream.imbue(std::locale::classic());
  // read_json parses into a scratch tree and swaps it in only on success,
  // so a parse error leaves this tree unchanged. Reading from a stream, it
  // knows no file name: its errors get the file's.
  try {
    boost::property_tree::read_json(stream, static_cast<ptree&>(*this));
  } catch (const json_parser_error& e) {
    throw json_parser_error(e.message(), fileName, e.line());
  }
  return *this;
}

void JsonParser::Write(std::string fileName, ptree tree) {
  WriteTreeFile<json_parser_error>(fileName, [&](std::ostream& stream) {
    boost::property_tree::json_parser::write_json_internal(stream, tree, fileName, true);
  });
}

}  // namespace ulvo
