// The JSON and XML property-tree wrappers on arbitrary files: the first byte
// picks the format, the rest is the file. What reads is written back and
// read again, as the application does with its settings.
#include <stdlib.h>
#include <unistd.h>

#include <boost/property_tree/exceptions.hpp>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "camhub.h"

namespace {

// One scratch folder per fuzzing process, removed at exit.
struct Scratch {
  std::string dir;
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "fuzz_property_tree_XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) dir = pattern;
  }
  ~Scratch() {
    std::error_code ignored;
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
  }
};

bool WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && written;
}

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
  static Scratch scratch;
  if (size < 1 || scratch.dir.empty()) return 0;
  const std::string in = scratch.dir + "/input", out = scratch.dir + "/output";
  if (!WriteFile(in, data + 1, size - 1)) return 0;
  if (data[0] & 1) {
    RoundTripJson(in, out);
  } else {
    RoundTripXml(in, out);
  }
  return 0;
}
