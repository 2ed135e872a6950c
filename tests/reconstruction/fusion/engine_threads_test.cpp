/*
 * Checks that the multi-threaded fusion engine gives the same results whatever its worker count.
 * Ray-cast previews must match bit for bit, ICP steps to within rounding, and integration on all
 * but a small share of pixels, with equal data limits. Each test fuses synthetic surfaces through
 * the shared fixtures, then either changes the worker count on one engine or builds one engine per
 * count, and compares the results with a single-worker run. Previews are rendered into buffers
 * with a guard tail that must stay untouched. Other tests cover an empty volume, null colours, too
 * few ICP matches and a full grain pool.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "reconstruction/fusion/engine_fixtures.h"
#include "reconstruction/rigid_pose.h"

namespace {

using engine_test::Fuse;
using engine_test::kIdentity;
using engine_test::MakeEngine;

// Holds one depth and one shade value per pixel, and three colour bytes per pixel.
struct Preview {
  std::vector<float> depth;
  std::vector<unsigned char> shade, color;
};

// Preview buffers carry a canary tail to show nothing is written past them.
constexpr int kCanary = 64;

// Sets the scale and image size with the centre pixel as the optical centre, renders at the pose,
// then checks the guard tail. Depth starts at -7 and the bytes at a fixed fill, so a write past
// the end, or a pixel the engine never touched, shows up.
Preview Render(MergerMT* engine, const double pose[12], int width, int height, float scale, bool fullTrace) {
  EXPECT_TRUE(engine->SetViewingParams(scale, width, height, width / 2, height / 2));
  Preview p;
  // Computed in size_t so the product cannot overflow int; 1280 by 720 gives 921600 pixels.
  const size_t n = static_cast<size_t>(width) * height;
  p.depth.assign(n + kCanary, -7.0f);
  p.shade.assign(n + kCanary, 0xAB);
  p.color.assign(3 * n + kCanary, 0xAB);
  EXPECT_TRUE(engine->OrthographicView(const_cast<double*>(pose), fullTrace, p.depth.data(), p.shade.data(),
                                       p.color.data()));
  for (int i = 0; i < kCanary; ++i) {
    EXPECT_EQ(p.depth[n + i], -7.0f);
    EXPECT_EQ(p.shade[n + i], 0xAB);
    EXPECT_EQ(p.color[3 * n + i], 0xAB);
  }
  return p;
}

// A camera 2 degrees off the volume's axes looking at the sphere.
void ViewPose(double pose[12]) { GetTransformByEuler(8, -11, 2, 3.3, -2.7, 201.4, 0, 0, 0, pose); }

TEST(EngineThreads, RayCastIsBitIdenticalForAnyWorkerCount) {
  synthetic::PointSet sphere =
      synthetic::SampleSphere(engine_test::kSphereCentre, engine_test::kSphereRadius, 0.5);
  double pose[12];
  ViewPose(pose);
  auto engine = MakeEngine(1);
  Fuse(engine.get(), sphere);
  const Preview reference = Render(engine.get(), pose, 320, 240, 0.2f, true);
  int hits = 0;
  // A shade above 30 counts as a hit on the sphere; more than 20000 of the 76800 pixels shows the
  // reference really contains the surface.
  for (size_t i = 0; i < 320 * 240; ++i) hits += reference.shade[i] > 30;
  EXPECT_GT(hits, 20000);
  // Same engine and same fused volume: only the worker count changes, so any difference comes from
  // how rows are shared out among workers.
  for (int workers : {3, 4, 7}) {
    engine->SetWorkerThreadNum(workers);
    const Preview p = Render(engine.get(), pose, 320, 240, 0.2f, true);
    // Depth is compared byte for byte, so floats that compare equal but differ in their bits still
    // fail.
    EXPECT_EQ(std::memcmp(p.depth.data(), reference.depth.data(), p.depth.size() * sizeof(float)), 0)
        << workers;
    EXPECT_EQ(p.shade, reference.shade) << workers;
    EXPECT_EQ(p.color, reference.color) << workers;
  }
}

TEST(EngineThreads, CoarseTraceStaysInsideRowsAndBands) {
  // 1280 columns put a sample in the last column; band heights that are not
  // multiples of three put one near the band's end.
  synthetic::PointSet sphere =
      synthetic::SampleSphere(engine_test::kSphereCentre, engine_test::kSphereRadius, 0.5);
  auto engine = MakeEngine(1);
  Fuse(engine.get(), sphere);
  for (int workers : {1, 3, 4, 7}) {
    engine->SetWorkerThreadNum(workers);
    // The true flag traces every pixel; the false flag is the coarse trace described above, which
    // is then refined.
    const Preview full = Render(engine.get(), kIdentity, 1280, 720, 0.04f, true);
    const Preview coarse = Render(engine.get(), kIdentity, 1280, 720, 0.04f, false);
    // Away from silhouettes the refined depth matches the full trace.
    int compared = 0, close = 0;
    // Only pixels where both traces found a surface (positive depth) are compared; a pixel within
    // 1.5 mm counts as close, and more than 95 percent of them must be.
    for (size_t i = 0; i < full.shade.size() - kCanary; ++i)
      if (full.depth[i] > 0 && coarse.depth[i] > 0) {
        ++compared;
        close += std::fabs(full.depth[i] - coarse.depth[i]) < 1.5f;
      }
    EXPECT_GT(compared, 100000) << workers;
    EXPECT_GT(close, compared * 0.95) << workers;
  }
}

TEST(EngineThreads, FewerPreviewRowsThanWorkersFinishes) {
  synthetic::PointSet sphere = synthetic::SampleSphere(engine_test::kSphereCentre, 10.0, 0.5);
  auto engine = MakeEngine(7);
  Fuse(engine.get(), sphere);
  // Three rows for seven workers leaves some workers without a row, and the render must still
  // finish with the rows filled.
  const Preview p = Render(engine.get(), kIdentity, 50, 3, 0.5f, true);
  EXPECT_GT(p.shade[1 * 50 + 25], 200);  // the middle row sees the sphere head on
}

TEST(EngineThreads, RayCastOfAFlatSurfaceFacingTheCamera) {
  auto engine = MakeEngine(2);
  const double c[3] = {0, 0, 200}, n[3] = {0, 0, -1};
  synthetic::PointSet plane = synthetic::SamplePlane(c, n, 20, 0.5);
  // Every point gets colour 10, 20, 30, so the centre pixel's colour can be checked exactly.
  for (size_t i = 0; i < plane.colors.size(); i += 3) {
    plane.colors[i] = 10;
    plane.colors[i + 1] = 20;
    plane.colors[i + 2] = 30;
  }
  Fuse(engine.get(), plane);
  const Preview p = Render(engine.get(), kIdentity, 40, 40, 0.5f, true);
  // Row 20, column 20 of the 40 by 40 preview is the optical centre that Render sets.
  const int centre = 20 * 40 + 20;
  // Head-on: 225 s^2 + 30 with s just below 1 in magnitude (the fast inverse
  // square root's Newton step approaches from below).
  EXPECT_GE(p.shade[centre], 250);
  EXPECT_EQ(p.color[3 * centre + 0], 10);
  EXPECT_EQ(p.color[3 * centre + 1], 20);
  EXPECT_EQ(p.color[3 * centre + 2], 30);
  EXPECT_GT(p.depth[centre], 0.0f);
}

TEST(EngineThreads, EmptyVolumeLeavesThePreviewZero) {
  auto engine = MakeEngine(3);
  const Preview p = Render(engine.get(), kIdentity, 64, 48, 1.0f, true);
  // With nothing fused every ray misses, and a miss must leave depth, shade and colour at 0 rather
  // than Render's fill values.
  for (size_t i = 0; i < 64 * 48; ++i) {
    ASSERT_EQ(p.depth[i], 0.0f);
    ASSERT_EQ(p.shade[i], 0);
    ASSERT_EQ(p.color[3 * i], 0);
  }
}

// Fixture: relief_ is a relief surface to be fused at the identity pose, and frame_ is the same
// relief seen from the pose truth_, which is the motion the ICP steps should recover.
class RelievedEngine : public testing::Test {
 protected:
  void SetUp() override {
    relief_ = synthetic::SampleRelief(synthetic::Relief(), 50.0, 0.5);
    GetTransformByEuler(0.8, -0.6, 0.5, 0, 0, 205, 0.4, -0.3, 0.5, truth_);
    frame_ = synthetic::SeenFrom(relief_, truth_);
  }
  synthetic::PointSet relief_, frame_;
  double truth_[12];
};

TEST_F(RelievedEngine, IcpStepIsTheSameForAnyWorkerCount) {
  auto engine = MakeEngine(1);
  Fuse(engine.get(), relief_);
  engine->AssignPointAndNormal(frame_.points.data(), frame_.normals.data(), frame_.colors.data(),
                               frame_.size());
  double reference[12], referenceError = 0;
  int referenceMatched = 0;
  // The single-worker step from the identity pose is the reference that every other worker count
  // must match.
  ASSERT_TRUE(engine->UpdateXformMatrix(const_cast<double*>(kIdentity), reference, &referenceError,
                                        &referenceMatched));
  EXPECT_GT(referenceMatched, 30000);
  for (int workers : {2, 3, 4, 7, 32}) {
    engine->SetWorkerThreadNum(workers);
    double pose[12], error = 0;
    int matched = 0;
    ASSERT_TRUE(engine->UpdateXformMatrix(const_cast<double*>(kIdentity), pose, &error, &matched));
    EXPECT_EQ(matched, referenceMatched);
    // A relative tolerance of 1e-12 leaves room only for rounding-level differences between worker
    // counts.
    EXPECT_NEAR(error, referenceError, 1e-12 * referenceError);
    for (int i = 0; i < 12; ++i)
      EXPECT_NEAR(pose[i], reference[i], 1e-12 * std::max(1.0, std::fabs(reference[i])));
  }
}

TEST_F(RelievedEngine, RepeatedStepsRecoverTheMotionOnSeveralWorkers) {
  auto engine = MakeEngine(4);
  Fuse(engine.get(), relief_);
  engine->AssignPointAndNormal(frame_.points.data(), frame_.normals.data(), frame_.colors.data(),
                               frame_.size());
  double pose[12];
  std::memcpy(pose, kIdentity, sizeof pose);
  for (int step = 0; step < 20; ++step) {
    double previous[12], error;
    int matched;
    std::memcpy(previous, pose, sizeof pose);
    ASSERT_TRUE(engine->UpdateXformMatrix(previous, pose, &error, &matched));
  }
  // Each step above started from the pose the previous one returned. Rotation entries must end
  // within 1e-3 of the truth, and translation entries (every fourth entry of the 3x4 pose) within
  // 0.1 mm.
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(pose[i], truth_[i], i % 4 == 3 ? 0.1 : 1e-3) << i;
}

TEST_F(RelievedEngine, TooFewMatchesLeavePoseAndErrorUntouched) {
  auto engine = MakeEngine(4);
  Fuse(engine.get(), relief_);
  // Only 99 points are assigned, which keeps the match count below the engine's minimum.
  engine->AssignPointAndNormal(frame_.points.data(), frame_.normals.data(), frame_.colors.data(), 99);
  double pose[12] = {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, error = -1;
  int matched = -1;
  EXPECT_FALSE(engine->UpdateXformMatrix(const_cast<double*>(kIdentity), pose, &error, &matched));
  EXPECT_GT(matched, 90);
  EXPECT_LE(matched, 99);
  // A failed step still reports its match count but leaves the error and the pose as they were.
  EXPECT_EQ(error, -1);
  for (double v : pose) EXPECT_EQ(v, 5);
  // Lowering the minimum to the count just reported makes the same step succeed, which shows the
  // count alone caused the failure.
  engine->SetICPMinimalMatchedPoints(matched);
  EXPECT_TRUE(engine->UpdateXformMatrix(const_cast<double*>(kIdentity), pose, &error, &matched));
}

TEST_F(RelievedEngine, IntegrationOnSeveralWorkersMatchesOneWorkerClosely) {
  auto single = MakeEngine(1);
  Fuse(single.get(), relief_);
  float reference[6];
  single->GetDataLimits(&reference[0], &reference[1], &reference[2], &reference[3], &reference[4],
                        &reference[5]);
  for (int workers : {2, 5, 8}) {
    auto engine = MakeEngine(workers);
    Fuse(engine.get(), relief_);
    // No limit update is lost: the per-worker limits are merged.
    float limits[6];
    engine->GetDataLimits(&limits[0], &limits[1], &limits[2], &limits[3], &limits[4], &limits[5]);
    // Exact equality is expected because min and max give the same result in any merge order.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(limits[i], reference[i]) << workers;
    // The fused surfaces agree: same preview depth almost everywhere.
    const Preview a = Render(single.get(), kIdentity, 160, 160, 0.5f, true);
    const Preview b = Render(engine.get(), kIdentity, 160, 160, 0.5f, true);
    int differing = 0;
    // Pixels whose depths differ by more than 0.01 mm must number fewer than 1 percent, that is
    // 256 of 25600.
    for (int i = 0; i < 160 * 160; ++i) differing += std::fabs(a.depth[i] - b.depth[i]) > 0.01f;
    EXPECT_LT(differing, 160 * 160 / 100) << workers;
  }
}

TEST(EngineThreads, NullColoursIntegrateDistancesOnly) {
  auto engine = MakeEngine(3);
  synthetic::PointSet sphere = synthetic::SampleSphere(engine_test::kSphereCentre, 10.0, 0.5);
  // With a null colour pointer the distances are still fused, while the rendered colour stays 0.
  engine->AssignPointAndNormal(sphere.points.data(), sphere.normals.data(), nullptr, sphere.size());
  EXPECT_TRUE(engine->UpdateVolume(const_cast<double*>(kIdentity)));
  const Preview p = Render(engine.get(), kIdentity, 60, 60, 0.5f, true);
  EXPECT_GT(p.shade[30 * 60 + 30], 200);
  EXPECT_EQ(p.color[3 * (30 * 60 + 30)], 0);  // no colour was fused
}

TEST(EngineThreads, FullPoolFailsTheUpdate) {
  // Slot 0 serves untouched grains, so the sphere runs out of room after a single grain, whichever
  // worker asks first.
  MergerMT engine(1.0f, 256, 256, 256, 0, 0, 200, true, 2);  // two slots: one grain
  engine.SetWorkerThreadNum(3);
  engine.Set3DDataCharacteristics(0.5f, 1.0f);
  synthetic::PointSet sphere = synthetic::SampleSphere(engine_test::kSphereCentre, 20.0, 0.5);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(Fuse(&engine, sphere));
  const std::string log = testing::internal::GetCapturedStdout();
  // Several workers hit the full pool, yet the message appears only once: its first and last
  // positions in the log are the same.
  EXPECT_EQ(log.find("grain pool full"), log.rfind("grain pool full"));
  EXPECT_NE(log.find("grain pool full"), std::string::npos);
  int counter = 0, capacity = 0;
  // This Control call fills in the grain counter and the pool capacity; both being 2 shows the
  // pool was filled but not overrun.
  engine.Control(1, &counter, &capacity);
  EXPECT_EQ(counter, 2);
  EXPECT_EQ(capacity, 2);
}

}  // namespace
