// The JSON and XML property-tree wrappers on arbitrary files: the first byte
// picks the format, the rest is the file. What reads is written back and
// read again, as the application does with its settings.
#include <boost/property_tree/exceptions.hpp>
#include <cstdint>
#include <string>

#include "camhub.h"
#include "scratch_folder.h"

namespace {

void RoundTripJson(const std::string& in, const std::string& out) {
  try {
    ulvo::JsonParser parser;
    const ulvo::ptree tree = parser.Read(in);
    parser.Write(out, tree);
    ulvo::JsonParser().Read(out);
  } catch (const boost::property_tree::ptree_error&) {
    // Malformed input and trees without a JSON form are reported this way.
  }
}

void RoundTripXml(const std::string& in, const std::string& out) {
  ulvo::XmlParser3D parser;
  const ulvo::ptree tree = parser.Read(in);
  try {
    parser.Write(out, tree);
    ulvo::XmlParser3D().Read(out);
    parser.get("a.b");
  } catch (const boost::property_tree::ptree_error&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzz_scratch::Folder scratch("fuzz_property_tree");
  if (size < 1 || scratch.dir.empty()) return 0;
  const std::string in = scratch.dir + "/input", out = scratch.dir + "/output";
  if (!fuzz_scratch::WriteFile(in, data + 1, size - 1)) return 0;
  if (data[0] & 1) {
    RoundTripJson(in, out);
  } else {
    RoundTripXml(in, out);
  }
  return 0;
}
