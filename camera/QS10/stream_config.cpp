#include "stream_config.h"

#include <iostream>
#include <locale>
#include <string>

#include "camhub.h"

namespace {

// Larger than any depth camera mode; keeps a corrupt file from sizing
// multi-gigabyte buffers.
constexpr int32_t kMaxStreamSidePixels = 8192;

using IntTranslator =
    boost::property_tree::stream_translator<char, std::char_traits<char>, std::allocator<char>, int32_t>;

int32_t ReadInt(const ulvo::ptree& tree, const char* key) {
  // Numbers are read in the "C" locale whatever the application set.
  return tree.get<int32_t>(key, IntTranslator(std::locale::classic()));
}

}  // namespace

CameraStreamConfig ReadCameraStreamConfig(const char* path) {
  ulvo::JsonParser parser;
  const ulvo::ptree tree = parser.Read(path != nullptr ? path : "");
  CameraStreamConfig config;
  config.streamWidth = ReadInt(tree, "stream-width");
  config.streamHeight = ReadInt(tree, "stream-height");
  config.depthFps = ReadInt(tree, "depth-stream-fps");
  config.rgbFps = ReadInt(tree, "rgb-stream-fps");
  return config;
}

void PrintCameraStreamConfig(const CameraStreamConfig& config) {
  // The two rate lines carry no colon; log readers match them as they are.
  std::cout << "---Load Configurations From JSON file ---\n"
            << "stream-width:" << config.streamWidth << "\n"
            << "stream-height:" << config.streamHeight << "\n"
            << "depth-stream-fps" << config.depthFps << "\n"
            << "rgb-stream-fps" << config.rgbFps << "\n"
            << "-----------------------------------------\n";
}

std::string StreamSizeProblem(const CameraStreamConfig& config) {
  const auto inRange = [](int32_t side) { return side > 0 && side <= kMaxStreamSidePixels; };
  if (inRange(config.streamWidth) && inRange(config.streamHeight)) return std::string();
  const std::string problem = "stream size " + std::to_string(config.streamWidth) + "x" +
                              std::to_string(config.streamHeight) + " is out of range (1.." +
                              std::to_string(kMaxStreamSidePixels) + " per side)";
  std::cout << "DepthCamQS10 " << problem << "\n";
  return problem;
}
