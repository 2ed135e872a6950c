// One camera frame at 1280x720 through ulvo::Camera, the QS10 plug-in and
// the virtual device: GetFrame (copy, RGB to BGR) and convertDepthTo3DWorld.
// The virtual device runs far faster than a camera so that a new frame is
// always waiting and the figures are our cost, not the frame period.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "camhub.h"

namespace {

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// Every pixel of a wall has depth: the conversion's worst case. A still
// table lets the device serve its cached frame at the top rate.
constexpr char kScene[] =
    R"({"object": "plane", "turn-seconds": 0, "distance-mm": 400, "frame-rate": 1000,
        "plane": {"tilt-deg": 20, "pitch-deg": 10}})";
constexpr char kConfig[] =
    R"({"stream-width": 1280, "stream-height": 720, "depth-stream-fps": 30, "rgb-stream-fps": 30})";

struct LiveCamera {
  std::unique_ptr<ulvo::Camera> camera;
  std::vector<unsigned char> bgr = std::vector<unsigned char>(size_t(kWidth) * kHeight * 3);
  std::vector<unsigned short> depth = std::vector<unsigned short>(size_t(kWidth) * kHeight);
  std::vector<float> xyz = std::vector<float>(size_t(kWidth) * kHeight * 3);
  bool ready = false;

  LiveCamera() {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "bench_camera";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "scene.json") << kScene;
    std::ofstream(dir / "config.json") << kConfig;
    setenv("TARVEL_VIRTUAL_QS10_SCENE", (dir / "scene.json").c_str(), 1);
    // The camera's root is the current directory of its first construction.
    if (chdir(TARVEL_RUN_DIR) != 0) return;
    camera = std::make_unique<ulvo::Camera>();
    ready = camera->InitCamera((dir / "config.json").c_str(), "");
  }
};

LiveCamera& Live() {
  static LiveCamera live;
  return live;
}

void BM_GetFrameAndConvert(benchmark::State& state) {
  LiveCamera& live = Live();
  if (!live.ready) {
    state.SkipWithError("the virtual camera did not start");
    return;
  }
  const RoiRect roi{0, 0, kWidth, kHeight};
  for (auto _ : state) {
    if (!live.camera->GetFrame(live.bgr.data(), live.depth.data())) {
      state.SkipWithError("GetFrame failed");
      break;
    }
    convertDepthTo3DWorld(live.xyz.data(), live.camera.get(), roi);
    benchmark::DoNotOptimize(live.xyz.data());
  }
}
BENCHMARK(BM_GetFrameAndConvert)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GetFrame(benchmark::State& state) {
  LiveCamera& live = Live();
  if (!live.ready) {
    state.SkipWithError("the virtual camera did not start");
    return;
  }
  for (auto _ : state) {
    if (!live.camera->GetFrame(live.bgr.data(), live.depth.data())) {
      state.SkipWithError("GetFrame failed");
      break;
    }
  }
}
BENCHMARK(BM_GetFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ConvertDepthTo3DWorld(benchmark::State& state) {
  LiveCamera& live = Live();
  if (!live.ready || !live.camera->GetFrame(live.bgr.data(), live.depth.data())) {
    state.SkipWithError("the virtual camera did not start");
    return;
  }
  const RoiRect roi{0, 0, kWidth, kHeight};
  for (auto _ : state) {
    convertDepthTo3DWorld(live.xyz.data(), live.camera.get(), roi);
    benchmark::DoNotOptimize(live.xyz.data());
  }
}
BENCHMARK(BM_ConvertDepthTo3DWorld)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
