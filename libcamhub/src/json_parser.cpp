#include <boost/property_tree/json_parser.hpp>
#include <locale>

#include "camhub.h"
#include "nesting_depth.h"

namespace ulvo {

JsonParser::JsonParser() = default;
JsonParser::JsonParser(const JsonParser& other) = default;
JsonParser& JsonParser::operator=(const JsonParser& other) = default;
JsonParser::~JsonParser() = default;

ptree JsonParser::Read(std::string fileName) {
  if (const int line = JsonFileTooDeepLine(fileName)) {
    throw boost::property_tree::json_parser_error("nesting too deep", fileName, line);
  }
  // read_json parses into a scratch tree and swaps it in only on success,
  // so a parse error leaves this tree unchanged.
  boost::property_tree::read_json(fileName, static_cast<ptree&>(*this), std::locale::classic());
  return *this;
}

void JsonParser::Write(std::string fileName, ptree tree) {
  boost::property_tree::write_json(fileName, tree, std::locale::classic(), true);
}

}  // namespace ulvo
