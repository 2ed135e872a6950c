// The depth-map filter on real turntable frames, byte for byte against a
// plain per-step implementation, with every switch combination.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "reconstruction/scan/depthmap_process_context.h"
#include "reconstruction/scan/scanner_process_context.h"
#include "tarvel3d/depthmap_process.h"
#include "turntable_renderer.h"

namespace {

// Filter settings in the order they are passed: edge removal on or off, column sum threshold,
// minimum run length. A 0 turns that step off.
struct Switches {
  int edges, columnThreshold, minRun;
};

struct Filtered {
  std::vector<unsigned short> depth;
  std::vector<float> points;
  std::vector<unsigned char> colour;
};

// Three passes of a 3x3 Gaussian with sigma 3 and reflect-101 borders, done in place.
void Blur3(cv::Mat& m) {
  for (int i = 0; i < 3; ++i) cv::GaussianBlur(m, m, cv::Size(3, 3), 3.0, 3.0, cv::BORDER_REFLECT_101);
}

// Each step over the whole frame in turn, the colour read from the points at
// the end.
void ReferenceProcess(int w, int h, int depthMin, int depthMax, const uint32_t* table, Switches s,
                      Filtered* f) {
  const int n = w * h;
  // Window test on point z; the depth value and the point are cleared together.
  for (int i = 0; i < n; ++i) {
    const float z = f->points[3 * i + 2];
    if (z < depthMin || z > depthMax) {
      f->depth[i] = 0;
      f->points[3 * i] = f->points[3 * i + 1] = f->points[3 * i + 2] = 0.0f;
    }
  }
  if (s.edges > 0) {
    // d wraps f->depth without copying, so the blur and the threshold below change the depth in
    // place, and the gradients are taken from the blurred depth.
    cv::Mat d(h, w, CV_16UC1, f->depth.data());
    Blur3(d);
    for (int i = 0; i < n; ++i) {
      if (f->depth[i] <= depthMin) f->depth[i] = 0;
    }
    cv::Mat gx, gy, ax, ay, e;
    cv::Sobel(d, gx, CV_32F, 1, 0, 3, 1, 0, cv::BORDER_REFLECT_101);
    cv::Sobel(d, gy, CV_32F, 0, 1, 3, 1, 0, cv::BORDER_REFLECT_101);
    // Gradients go to 16-bit and then to saturated 8-bit absolute values before they are summed
    // and blurred. A pixel whose edge strength reaches 200 loses both its depth and its point.
    gx.convertTo(gx, CV_16S);
    gy.convertTo(gy, CV_16S);
    cv::convertScaleAbs(gx, ax);
    cv::convertScaleAbs(gy, ay);
    cv::add(ax, ay, e);
    Blur3(e);
    for (int i = 0; i < n; ++i) {
      if (e.data[i] >= 200) {
        f->depth[i] = 0;
        f->points[3 * i] = f->points[3 * i + 1] = f->points[3 * i + 2] = 0.0f;
      }
    }
  }
  if (s.columnThreshold > 0) {
    // A column whose depth sum is below the threshold has its depth zeroed; its points stay.
    for (int c = 0; c < w; ++c) {
      float sum = 0;
      for (int r = 0; r < h; ++r) sum += f->depth[r * w + c];
      if (sum < s.columnThreshold) {
        for (int r = 0; r < h; ++r) f->depth[r * w + c] = 0;
      }
    }
  }
  if (s.minRun > 0) {
    for (int r = 0; r < h; ++r) {
      std::vector<char> keep(w, 0);
      int start = -1;
      // A run counts only when a zero closes it, so a run still open at the end of the row is
      // never marked and gets cleared.
      for (int c = 0; c < w; ++c) {
        if (f->depth[r * w + c] != 0) {
          if (start < 0) start = c;
        } else {
          if (start >= 0 && c - start >= s.minRun) std::fill(keep.begin() + start, keep.begin() + c, 1);
          start = -1;
        }
      }
      for (int c = 0; c < w; ++c) {
        if (!keep[c]) f->depth[r * w + c] = 0;
      }
    }
  }
  // When no depth remains, the colour is left exactly as it was input.
  double sum = 0;
  for (int i = 0; i < n; ++i) sum += f->depth[i];
  if (sum / 30000.0 <= 0) return;
  for (int i = 0; i < n; ++i) {
    // The index uses the truncated point z. A cleared point, and also a -0, casts to 0 and takes
    // entry 0. Other depths map the window from 255 at the near end to 0 at the far end, clamped.
    const int c = static_cast<int>(f->points[3 * i + 2]);
    int index = 0;
    if (c != 0) {
      index = 255 - static_cast<int>((c - depthMin) * 255.0 / (depthMax - depthMin));
      index = std::clamp(index, 0, 255);
    }
    for (int k = 0; k < 3; ++k) f->colour[3 * i + k] = static_cast<unsigned char>(table[index] >> (8 * k));
  }
}

TEST(DepthmapReference, TurntableFramesMatchThePlainStepsForEverySwitch) {
  turntable::TurntableSettings settings;  // 640 x 480
  settings.depthNoiseMm = turntable::kDefaultNoiseMm;
  settings.dropoutRate = turntable::kDefaultDropoutRate;
  const turntable::TurntableRenderer renderer(turntable::BuiltInObject(), settings);
  const int w = settings.width, h = settings.height;
  ScannerProcessContext scanner{};
  // A window that cuts through the object (its depths run from about 290 to
  // 360 mm), so both ends of the window show.
  scanner.depthMin = 300;
  scanner.depthMax = 340;
  // The combinations are: all off, the column threshold alone at two levels, edges with a
  // threshold, the run filter alone, and all three together.
  for (const Switches s : {Switches{0, 0, 0}, Switches{0, 1000, 0}, Switches{0, 20000, 0},
                           Switches{1, 1000, 0}, Switches{0, 0, 5}, Switches{1, 20000, 12}}) {
    for (int frameIndex : {0, 200}) {
      turntable::Frame frame;
      renderer.Render(frameIndex, &frame);
      Filtered ours{frame.depth, std::vector<float>(3 * w * h), std::vector<unsigned char>(3 * w * h, 0xCD)};
      turntable::ConvertDepthToCloud(frame.depth.data(), w, h, settings.intrinsics, ours.points.data());
      // Empty pixels holding a -0 must come out as +0 like every cleared one.
      for (int i = 0; i < w * h; i += 97) {
        if (ours.depth[i] == 0) ours.points[3 * i] = -0.0f;
      }
      // ref starts as a copy of the input, so both paths filter identical data.
      Filtered ref = ours;
      ulvo::DepthmapProcess process(w, h, &scanner);
      SetRemoveDepthDetail(process.context, static_cast<unsigned char>(s.edges));
      SetRemoveExternalNoise(process.context, s.columnThreshold);
      SetRemoveNearObjectNoise(process.context, s.minRun);
      // The same object twice: what one frame leaves behind must not show in
      // the next.
      for (int round = 0; round < 2; ++round) {
        Filtered in = ours;
        ASSERT_TRUE(process.Process(in.depth.data(), in.points.data(), in.colour.data()));
        if (round == 1) ours = in;
      }
      const auto* ctx = static_cast<const DepthmapProcessContext*>(process.context);
      ReferenceProcess(w, h, scanner.depthMin, scanner.depthMax, ctx->colorTable, s, &ref);
      const std::string label = "switches " + std::to_string(s.edges) + "/" +
                                std::to_string(s.columnThreshold) + "/" + std::to_string(s.minRun) +
                                ", frame " + std::to_string(frameIndex);
      EXPECT_TRUE(ours.depth == ref.depth) << label;
      // memcmp compares bits, so a -0 left where the reference wrote +0 fails here even though the
      // floats compare equal.
      EXPECT_EQ(std::memcmp(ours.points.data(), ref.points.data(), ours.points.size() * sizeof(float)), 0)
          << label;
      EXPECT_TRUE(ours.colour == ref.colour) << label;
    }
  }
}

}  // namespace
