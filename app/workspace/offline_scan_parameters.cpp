#include "workspace/offline_scan_parameters.h"

#include "camhub.h"
#include "workspace/scan_config_keys.h"

namespace {
constexpr int kMinFrameSide = 2;
constexpr long long kMaxFramePixels = 1LL << 26;
}  // namespace

OfflineScanParameters ReadOfflineScanParameters(const std::string& path) {
  ulvo::JsonParser parser;
  parser.Read(path);
  OfflineScanParameters parameters;
  parameters.dir = RequiredText(parser, path, "dir");
  parameters.width = RequiredInt(parser, path, "width");
  parameters.height = RequiredInt(parser, path, "height");
  parameters.frames = RequiredInt(parser, path, "frame");
  return parameters;
}

bool OfflineScanParametersAreValid(const OfflineScanParameters& p) {
  return p.width >= kMinFrameSide && p.height >= kMinFrameSide &&
         static_cast<long long>(p.width) * p.height <= kMaxFramePixels && p.frames >= 0;
}

std::string OfflineProgressText(int index, int frames) {
  // The quotient in float, the half added in double, then truncated.
  const float share = float(100 * (index + 1)) / float(frames);
  return std::to_string(static_cast<int>(share + 0.5)) + "%";
}
