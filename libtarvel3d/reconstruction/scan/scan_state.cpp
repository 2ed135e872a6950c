/*
 * Keeps the single scan state as a function-local static, built on first use, with helpers that
 * reset its engine and work buffers.
 */
#include "reconstruction/scan/scan_state.h"

#include "tarvel3d/merger_mt.h"

ScanState::ScanState() = default;
ScanState::~ScanState() = default;

ScanState& TheScanState() {
  static ScanState state;
  return state;
}

void DiscardFusionEngine(ScanState& state) {
  state.fusionEngine.reset();
  state.scanStarted = false;
}

void ReleaseWorkBuffers(ScanState& state) {
  // Assigning empty vectors gives up their storage, which clear() would keep.
  state.triangleBuffer = std::vector<Index3i>();
  state.vertexIndexMap = std::vector<int32_t>();
  state.bufferWidth = state.bufferHeight = 0;
}
