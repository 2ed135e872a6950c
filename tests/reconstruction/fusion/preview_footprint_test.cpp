// The engine's preview forms the footprint once for the whole image and hands
// each worker's band its rows of it; the result must be the same bytes as a
// volume fused from the same points and ray-cast band by band, each band
// forming its own footprint.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "reconstruction/fusion/engine_fixtures.h"
#include "reconstruction/fusion/grain_volume.h"
#include "reconstruction/fusion/worker_pool.h"
#include "reconstruction/rigid_pose.h"

namespace {

using engine_test::kIdentity;

TEST(PreviewFootprint, EngineImageFootprintEqualsBandFootprints) {
  synthetic::PointSet sphere =
      synthetic::SampleSphere(engine_test::kSphereCentre, engine_test::kSphereRadius, 0.5);
  synthetic::PointSet torus = synthetic::SampleTorus(engine_test::kTorusCentre, engine_test::kTorusMajor,
                                                     engine_test::kTorusMinor, 0.5);
  // The same volume as MakeEngine's, fused from the same points in the same
  // order: one worker integrates the chunks one after the other.
  ColorGrainVolume volume(1.0f, 256, 256, 256, 0.0f, 0.0f, 200.0f, 64);
  volume.Set3DDataCharacteristics(0.5f, 1.0f);
  volume.SetColorSpreadRange(0.5f);
  auto engine = engine_test::MakeEngine(1);
  for (synthetic::PointSet* set : {&sphere, &torus}) {
    ASSERT_TRUE(engine_test::Fuse(engine.get(), *set));
    DataLimits limits;
    ASSERT_TRUE(volume.Integrate(kIdentity, set->points.data(), set->normals.data(), set->colors.data(),
                                 set->size(), &limits));
    volume.dataLimits.Merge(limits);
  }

  const int width = 203, height = 157;
  const float scale = 0.31f;
  const size_t n = static_cast<size_t>(width) * height;
  double turned[12];
  GetTransformByEuler(8, -31, 2, 3.3, -2.7, 201.4, 0, 0, 0, turned);
  int hits = 0;
  for (const double* pose : {kIdentity, static_cast<const double*>(turned)})
    for (int workers : {1, 2, 3})
      for (bool fullTrace : {true, false}) {
        SCOPED_TRACE(testing::Message() << workers << " workers" << (fullTrace ? " full" : " coarse"));
        engine->SetWorkerThreadNum(workers);
        ASSERT_TRUE(engine->SetViewingParams(scale, width, height, width / 2, height / 2));
        std::vector<float> depth(n, -3.0f), refDepth(n, -5.0f);
        std::vector<unsigned char> shade(n, 0xAB), refShade(n, 0xCD), color(3 * n, 0xAB),
            refColor(3 * n, 0xCD);
        ASSERT_TRUE(engine->OrthographicView(const_cast<double*>(pose), fullTrace, depth.data(), shade.data(),
                                             color.data()));
        // The engine's takes, top down, each with its own footprint.
        ASSERT_TRUE(volume.SetViewingParams(scale, width, height, width / 2, height / 2));
        const int perTake =
            fullTrace ? FullTraceRowsPerTake(height, workers) : PreviewRowsPerTake(height, workers);
        for (int left = height; left != 0;) {
          const RowTake take = TakePreviewRows(left, perTake);
          left = take.rowsLeft;
          ASSERT_TRUE(volume.RayCastRows(pose, take.first, take.count, fullTrace, refDepth.data(),
                                         refShade.data(), refColor.data()));
        }
        EXPECT_EQ(std::memcmp(depth.data(), refDepth.data(), n * sizeof(float)), 0);
        EXPECT_EQ(shade, refShade);
        EXPECT_EQ(color, refColor);
        for (unsigned char s : shade) hits += s > 30;
      }
  EXPECT_GT(hits, 100000);
}

}  // namespace
