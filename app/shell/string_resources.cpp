/*
 * Serves string resources from a constant id-keyed map; a lookup returns the text cut to maxChars,
 * or empty when the id is absent.
 */
#include "string_resources.h"

#include <map>

namespace {

const std::map<int, std::string> kStrings = {
    {200, "Tarvel3D v3.0.2.204"},
    {205, "Notice"},
    {302, "Fill hole size too small "},
};

}  // namespace

std::string LoadStringResource(int id, std::size_t maxChars) {
  const auto found = kStrings.find(id);
  return found == kStrings.end() ? std::string() : found->second.substr(0, maxChars);
}
