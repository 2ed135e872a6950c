/*
 * Reads required integer and text keys from a parsed JSON tree, turning a lookup failure into a
 * std::runtime_error that names the file and key, and turns set-up exceptions into user-facing
 * reasons.
 */
#include "workspace/scan_config_keys.h"

#include <boost/property_tree/detail/file_parser_error.hpp>
#include <stdexcept>

namespace {

template <typename T>
T RequiredValue(const ulvo::JsonParser& tree, const std::string& file, const char* key, const char* kind) {
  try {
    return tree.get<T>(key);
  } catch (const boost::property_tree::ptree_error&) {
    throw std::runtime_error(file + ": the key \"" + key + "\" is missing or not " + kind + ".");
  }
}

}  // namespace

int RequiredInt(const ulvo::JsonParser& tree, const std::string& file, const char* key) {
  return RequiredValue<int>(tree, file, key, "a whole number");
}

std::string RequiredText(const ulvo::JsonParser& tree, const std::string& file, const char* key) {
  return RequiredValue<std::string>(tree, file, key, "a text");
}

std::string SetUpFailureReason(const std::exception& error) {
  // A parser error carries the file name and line, so it is worded here; any other exception keeps
  // its what().
  if (const auto* json = dynamic_cast<const boost::property_tree::file_parser_error*>(&error)) {
    std::string reason = "Cannot read " + json->filename() + ": " + json->message();
    if (json->line() > 0) reason += " (line " + std::to_string(json->line()) + ")";
    return reason + ".";
  }
  return error.what();
}
