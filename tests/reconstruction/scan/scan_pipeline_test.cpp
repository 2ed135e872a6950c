#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "reconstruction/scan/scan_state.h"
#include "reconstruction/scan/scanner_process_context.h"
#include "surface_distance.h"
#include "tarvel3d/merger_mt.h"
#include "tarvel3d/mesh_api.h"
#include "tarvel3d/scanner_process.h"
#include "tarvel3d/triangle_mesh.h"
#include "turntable_renderer.h"

namespace {

struct MeshDeleter {
  void operator()(TriangleMesh* m) const { ReleaseTriMeshModel(m); }
};
using MeshPtr = std::unique_ptr<TriangleMesh, MeshDeleter>;

// A QS10 middle-range scanner fed by the synthetic turntable.
class ScanPipeline : public ::testing::Test {
 protected:
  void SetUpScan(int width, int height) {
    settings_.width = width;
    settings_.height = height;
    settings_.intrinsics = turntable::DefaultIntrinsics(width, height);
    renderer_ = std::make_unique<turntable::TurntableRenderer>(turntable::BuiltInObject(), settings_);
    scanner_ = std::make_unique<ulvo::ScannerProcess>();
    ASSERT_TRUE(
        scanner_->Init(width, height, ulvo::ScannerDevice_QS10, ulvo::RangeParam_Middle, nullptr, ""));
    SetScannerConfigIntMember(scanner_->context, 0, 2);
    points_.resize(3 * width * height);
    preview_.assign(3 * width * height, 0);
  }
  void SetUp() override { SetUpScan(640, 480); }

  // Renders frame f and scans it; colour is left out when withColour is false.
  bool Scan(int f, bool withColour = true) {
    renderer_->Render(f, &frame_);
    turntable::ConvertDepthToCloud(frame_.depth.data(), settings_.width, settings_.height,
                                   settings_.intrinsics, points_.data());
    return scanner_->ScanData(withColour ? frame_.colour.data() : nullptr, points_.data(), settings_.width,
                              settings_.height, preview_.data());
  }
  ScannerProcessContext& Ctx() { return *static_cast<ScannerProcessContext*>(scanner_->context); }
  MeshPtr Finish() { return MeshPtr(static_cast<TriangleMesh*>(scanner_->FinishScan())); }

  turntable::TurntableSettings settings_;
  std::unique_ptr<turntable::TurntableRenderer> renderer_;
  std::unique_ptr<ulvo::ScannerProcess> scanner_;
  turntable::Frame frame_;
  std::vector<float> points_;
  std::vector<unsigned char> preview_;
};

double PoseAngleDegrees(const double a[12], const double b[12]) {
  double trace = 0;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) trace += a[4 * k + i] * b[4 * k + i];
  return std::acos(std::fmin(1.0, std::fmax(-1.0, (trace - 1) / 2))) * 180.0 / M_PI;
}

TEST_F(ScanPipeline, TracksTheTurntableAndExtractsTheTrueSurface) {
  const int frames = 40;  // 12 degrees
  for (int f = 0; f < frames; ++f) ASSERT_TRUE(Scan(f)) << "frame " << f;
  double truth[12];
  renderer_->TruePose(frames - 1, truth);
  EXPECT_LT(PoseAngleDegrees(truth, Ctx().pose), 0.3);
  // Where the pose puts the object's centre (on the turning axis).
  const Point3f axis = renderer_->AxisPoint();
  for (int i = 0; i < 3; ++i) {
    const double* p = Ctx().pose + 4 * i;
    const double* q = truth + 4 * i;
    EXPECT_NEAR(p[0] * axis.x + p[1] * axis.y + p[2] * axis.z + p[3],
                q[0] * axis.x + q[1] * axis.y + q[2] * axis.z + q[3], 0.5)
        << i;
  }
  // The preview shows the model, tinted where the frame lies.
  int tinted = 0;
  for (size_t i = 0; i < preview_.size(); i += 3) tinted += preview_[i + 2] >= 191 && preview_[i] < 64;
  EXPECT_GT(tinted, 100);

  MeshPtr mesh = Finish();
  ASSERT_TRUE(mesh);
  EXPECT_EQ(Finish(), nullptr);
  int n = 0;
  const Point3f* v = mesh->GetVertexBuffer(&n);
  ASSERT_GT(n, 1000);
  EXPECT_NE(mesh->GetColorBuffer(), nullptr);
  const turntable::SceneMesh groundTruth = renderer_->GroundTruthMesh();
  turntable::SurfaceDistance distance(groundTruth, 2.0f);
  double sum = 0;
  for (int i = 0; i < n; ++i) sum += distance.Distance(v[i], 10.0f);
  EXPECT_LT(sum / n, 0.5);
}

TEST_F(ScanPipeline, RejectedFrameRestoresThePose) {
  for (int f = 0; f < 3; ++f) ASSERT_TRUE(Scan(f));
  double before[12];
  std::memcpy(before, Ctx().pose, sizeof(before));
  SetScannerConfigFloatMember(scanner_->context, 6, 1e-6f);  // icpMaxError
  EXPECT_FALSE(Scan(10));
  EXPECT_EQ(std::memcmp(before, Ctx().pose, sizeof(before)), 0);
  EXPECT_GT(TheScanState().lastIcpError, 1e-6);
}

TEST_F(ScanPipeline, FewestMatchedPointsIsInclusive) {
  for (int f = 0; f < 3; ++f) ASSERT_TRUE(Scan(f));
  SetScannerConfigFloatMember(scanner_->context, 5, 2e9f);
  EXPECT_FALSE(Scan(3));
  const int matched = TheScanState().lastMatchedCount;
  ASSERT_GT(matched, 5000);
  SetScannerConfigFloatMember(scanner_->context, 5, static_cast<float>(matched + 1));
  EXPECT_FALSE(Scan(3));
  EXPECT_EQ(TheScanState().lastMatchedCount, matched);
  SetScannerConfigFloatMember(scanner_->context, 5, static_cast<float>(matched));
  EXPECT_TRUE(Scan(3));
}

TEST_F(ScanPipeline, StandingStillFramesAreSkippedOnlyAfterThreeSteps) {
  ASSERT_TRUE(Scan(0));
  ASSERT_TRUE(Scan(0));
  const int steps = Ctx().icpStepCount;
  EXPECT_GE(steps, 1);
  SetScannerConfigFloatMember(scanner_->context, 7, 0.5f);  // noMotionError
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Scan(0));
  EXPECT_EQ(Ctx().icpStepCount, 3);
  EXPECT_FALSE(TheScanState().lastFrame.accepted);  // skipped: nothing fused, no preview
}

TEST_F(ScanPipeline, ScanWithoutColourFusesGeometryOnly) {
  for (int f = 0; f < 5; ++f) ASSERT_TRUE(Scan(f, false)) << f;
  MeshPtr mesh = Finish();
  ASSERT_TRUE(mesh);
  int n = 0;
  mesh->GetVertexBuffer(&n);
  EXPECT_GT(n, 1000);
}

TEST_F(ScanPipeline, FirstFrameEmptyAfterCleanUpStartsNoScan) {
  // A 20 x 20 patch: its 722 triangles fall below the frame's piece limit.
  std::fill(points_.begin(), points_.end(), 0.0f);
  for (int r = 100; r < 120; ++r) {
    for (int c = 100; c < 120; ++c) {
      float* p = &points_[3 * (r * 640 + c)];
      p[0] = static_cast<float>(c - 320) * 0.6f;
      p[1] = static_cast<float>(240 - r) * 0.6f;
      p[2] = 300.0f;
    }
  }
  EXPECT_TRUE(scanner_->ScanData(nullptr, points_.data(), 640, 480, preview_.data()));
  EXPECT_EQ(TheScanState().fusionEngine, nullptr);
  EXPECT_EQ(Finish(), nullptr);
  // The next real frame starts the scan.
  EXPECT_TRUE(Scan(0));
  EXPECT_NE(TheScanState().fusionEngine, nullptr);
}

TEST_F(ScanPipeline, VerticesLeftWithoutTrianglesAreNotFused) {
  SetScannerConfigIntMember(scanner_->context, 5, 1);  // one erosion pass
  std::fill(points_.begin(), points_.end(), 0.0f);
  for (int r = 100; r < 200; ++r) {
    for (int c = 100; c < 200; ++c) {
      float* p = &points_[3 * (r * 640 + c)];
      p[0] = static_cast<float>(c - 320) * 0.6f;
      p[1] = static_cast<float>(240 - r) * 0.6f;
      p[2] = 300.0f;
    }
  }
  scanner_->ScanData(nullptr, points_.data(), 640, 480, preview_.data());
  // Erosion leaves the outer ring of the 100 x 100 patch without triangles.
  EXPECT_EQ(TheScanState().lastFrame.isolatedVertices, 100 * 100 - 98 * 98);
  EXPECT_EQ(TheScanState().lastFrame.fusedVertices, 98 * 98);
  int n1 = 0, n2 = 0, n3 = 0;
  ASSERT_NE(TheScanState().fusionEngine, nullptr);
  TheScanState().fusionEngine->GetPointBuffer(&n1, &n2, &n3);
  EXPECT_EQ(n1, 98 * 98);
}

// Where a plane patch lies: depth z (mm) at the view axis, its points spacing
// mm apart, rising by slope x (x + y) in the camera's frame.
struct PatchPlacement {
  float z;
  float spacing = 0.6f;
  float slope = 0.0f;
};

// A square plane patch facing the camera, side pixels wide about the image
// centre; the rest of the grid is empty.
void FillPlanePatch(std::vector<float>* points, int width, int height, int side, PatchPlacement at) {
  std::fill(points->begin(), points->end(), 0.0f);
  for (int r = (height - side) / 2; r < (height + side) / 2; ++r) {
    for (int c = (width - side) / 2; c < (width + side) / 2; ++c) {
      float* p = &(*points)[3 * (r * width + c)];
      p[0] = static_cast<float>(c - width / 2) * at.spacing;
      p[1] = static_cast<float>(height / 2 - r) * at.spacing;
      p[2] = at.z + at.slope * (p[0] + p[1]);
    }
  }
}

// The same patch as the scan fuses it (x mirrored, normals towards the
// camera), to be integrated directly into an engine.
struct PlaneCloud {
  std::vector<float> points, normals;
  PlaneCloud(int width, int height, int side, PatchPlacement at) {
    points.assign(3 * static_cast<size_t>(width) * height, 0.0f);
    FillPlanePatch(&points, width, height, side, at);
    // Mirrored, the plane rises by slope x (y - x).
    const float length = std::sqrt(1 + 2 * at.slope * at.slope);
    std::vector<float> patch;
    for (size_t i = 0; i < points.size(); i += 3) {
      if (points[i + 2] == 0.0f) continue;
      patch.insert(patch.end(), {-points[i], points[i + 1], points[i + 2]});
      normals.insert(normals.end(), {-at.slope / length, at.slope / length, -1 / length});
    }
    points = patch;
  }
  void FuseInto(MergerMT* engine) {
    engine->AssignPointAndNormal(points.data(), normals.data(), nullptr, static_cast<int>(points.size() / 3));
    double identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    engine->UpdateVolume(identity);
  }
};

// Mean depth of the extracted surface within 20 mm of the view axis.
double FusedDepthAtCentre(MergerMT* engine) {
  const int maxVertices = 400000, maxTriangles = 800000;
  std::vector<float> vertices(3 * maxVertices);
  std::vector<unsigned char> colours(3 * maxVertices);
  std::vector<int> triangles(3 * maxTriangles);
  int nV = 0, nT = 0;
  EXPECT_TRUE(engine->ConstructTriangleMesh(vertices.data(), colours.data(), maxVertices, &nV,
                                            triangles.data(), maxTriangles, &nT));
  double sum = 0;
  int count = 0;
  for (int i = 0; i < nV; ++i) {
    const float* v = &vertices[3 * i];
    if (std::fabs(v[0]) >= 20.0f || std::fabs(v[1]) >= 20.0f) continue;
    sum += v[2];
    ++count;
  }
  EXPECT_GT(count, 100);
  return count > 0 ? sum / count : 0.0;
}

// Each fusion of a frame adds the same weight to the voxels it covers. A
// plane fused again 1.5 mm further away (within the 3 mm truncation) moves the
// surface by 1.5 mm x w1 / (w0 + w1): by a third when the first frame was
// fused twice, by a half when it was fused once.
TEST_F(ScanPipeline, FirstFrameIsFusedTwice) {
  constexpr float kDepth = 300.0f, kShift = 1.5f;  // mm
  FillPlanePatch(&points_, 640, 480, 100, {kDepth});
  ASSERT_TRUE(scanner_->ScanData(nullptr, points_.data(), 640, 480, preview_.data()));
  ASSERT_TRUE(TheScanState().lastFrame.accepted);
  MergerMT* scanEngine = TheScanState().fusionEngine.get();
  ASSERT_NE(scanEngine, nullptr);
  PlaneCloud farther(640, 480, 100, {kDepth + kShift});
  farther.FuseInto(scanEngine);
  EXPECT_NEAR(FusedDepthAtCentre(scanEngine), kDepth + kShift / 3, 0.05);

  // One fusion of the same plane in a volume laid out as the scan's.
  const ScannerProcessContext& c = Ctx();
  MergerMT once(c.volumePitch, 5000, 5000, 5000, 0.0f, 0.0f,
                static_cast<float>((c.depthMin + c.depthMax) / 2), true, 64);
  ASSERT_EQ(once.ErrorCode(), 0u);
  once.SetWorkerThreadNum(2);
  once.Set3DDataCharacteristics(c.volumePitch, c.dataNoise);
  once.ResetVolume();
  PlaneCloud first(640, 480, 100, {kDepth});
  first.FuseInto(&once);
  farther.FuseInto(&once);
  EXPECT_NEAR(FusedDepthAtCentre(&once), kDepth + kShift / 2, 0.05);
}

// Voxels the engine has observed within the bounds of the fused points.
int ObservedVoxels(MergerMT* engine) {
  const int capacity = 1 << 20;
  std::vector<float> points(3 * capacity);
  std::vector<unsigned char> colours(3 * capacity);
  int count = capacity;
  engine->GetVolumeSurface(points.data(), colours.data(), count);
  return count;
}

// At 1280x720 the scan device narrows the pitch after Init (to sqrt(0.5) mm).
// The volume the first frame builds with that pitch must also be told it as
// the point spacing, which sets the splat radius (1.5 spacings): points 2.4
// mm apart on a tilted plane observe about 40 % fewer voxels with the pitch
// in force than with the 1 mm of the preset.
TEST_F(ScanPipeline, FirstFrameGivesTheVolumeThePitchInForce) {
  SetUpScan(1280, 720);
  const float pitch = static_cast<float>(std::sqrt(0.5));
  constexpr int kSide = 50;
  const PatchPlacement tilted{300.0f, 2.4f, 0.5f};
  ASSERT_TRUE(SetScannerConfigFloatMember(scanner_->context, 0, pitch));
  ASSERT_TRUE(SetScannerConfigIntMember(scanner_->context, 4, 0));  // no averaging: fused as given
  FillPlanePatch(&points_, 1280, 720, kSide, tilted);
  // Too few points to be accepted after tracking: the patch is fused once,
  // at the identity pose, when the scan starts.
  EXPECT_FALSE(scanner_->ScanData(nullptr, points_.data(), 1280, 720, preview_.data()));
  ASSERT_NE(TheScanState().fusionEngine, nullptr);
  const int scanned = ObservedVoxels(TheScanState().fusionEngine.get());

  // The patch fused into volumes laid out as the scan's.
  const ScannerProcessContext& c = Ctx();
  auto fusedWithSpacing = [&](float spacing) {
    MergerMT engine(pitch, 5000, 5000, 5000, 0.0f, 0.0f, static_cast<float>((c.depthMin + c.depthMax) / 2),
                    true, 256);
    EXPECT_EQ(engine.ErrorCode(), 0u);
    engine.SetWorkerThreadNum(2);
    engine.Set3DDataCharacteristics(spacing, c.dataNoise);
    engine.ResetVolume();
    PlaneCloud(1280, 720, kSide, tilted).FuseInto(&engine);
    return ObservedVoxels(&engine);
  };
  const int inForce = fusedWithSpacing(pitch);
  const int fromPreset = fusedWithSpacing(1.0f);
  EXPECT_GT(fromPreset, inForce * 1.3) << "the patch does not tell the spacings apart";
  EXPECT_NEAR(scanned, inForce, inForce * 0.02) << "with the preset's spacing: " << fromPreset;
}

// A plane on a layer of voxel centres (1 mm voxels, integer depth) matches
// its own fusion with error exactly 0. That step ends the loop before anything
// else: not taken for standing still, not counted, and the frame is judged
// with error 0, so it is accepted even when no error is allowed.
TEST_F(ScanPipeline, IcpStepWithZeroErrorEndsTheLoop) {
  SetScannerConfigFloatMember(scanner_->context, 6, 0.0f);  // icpMaxError
  SetScannerConfigFloatMember(scanner_->context, 7, 0.5f);  // noMotionError
  Ctx().icpStepCount = 5;                                   // a standing-still skip would be allowed
  for (int frame = 0; frame < 2; ++frame) {
    FillPlanePatch(&points_, 640, 480, 100, {300.0f});
    EXPECT_TRUE(scanner_->ScanData(nullptr, points_.data(), 640, 480, preview_.data())) << frame;
    EXPECT_EQ(TheScanState().lastIcpError, 0.0) << frame;
    EXPECT_GE(TheScanState().lastMatchedCount, Ctx().icpMinMatchedPoints) << frame;
    EXPECT_EQ(TheScanState().lastFrame.icpSteps, 1) << frame;
    EXPECT_TRUE(TheScanState().lastFrame.accepted) << frame;
    EXPECT_EQ(Ctx().icpStepCount, 5) << frame;
  }
}

TEST_F(ScanPipeline, NewSizeBetweenScansResizesTheBuffers) {
  ASSERT_TRUE(Scan(0));
  ASSERT_TRUE(Scan(1));
  EXPECT_TRUE(Finish());
  ASSERT_TRUE(scanner_->Init(320, 240, ulvo::ScannerDevice_QS10, ulvo::RangeParam_Middle, nullptr, ""));
  std::vector<float> large(3 * 640 * 480, 300.0f);
  EXPECT_FALSE(scanner_->ScanData(nullptr, large.data(), 640, 480, nullptr));
  settings_.width = 320;
  settings_.height = 240;
  settings_.intrinsics = turntable::DefaultIntrinsics(320, 240);
  renderer_ = std::make_unique<turntable::TurntableRenderer>(turntable::BuiltInObject(), settings_);
  points_.resize(3 * 320 * 240);
  preview_.assign(3 * 320 * 240, 0);
  SetScannerConfigFloatMember(scanner_->context, 5, 1000.0f);
  for (int f = 0; f < 3; ++f) EXPECT_TRUE(Scan(f)) << f;
  EXPECT_EQ(Ctx().previewImage.size(), 3u * 320 * 240);
  EXPECT_TRUE(Finish());
}

}  // namespace

namespace {

// Scans three turntable frames with a scanner set up by device (extra
// smoothing 5 for the middle range) or by preset name (no extra smoothing)
// and returns the finished mesh's vertices, sorted.
std::vector<Point3f> FinishedVertices(int width, int height, bool byDevice) {
  turntable::TurntableSettings s;
  s.width = width;
  s.height = height;
  s.intrinsics = turntable::DefaultIntrinsics(width, height);
  turntable::TurntableRenderer renderer(turntable::BuiltInObject(), s);
  ulvo::ScannerProcess scanner;
  const bool init =
      byDevice ? scanner.Init(width, height, ulvo::ScannerDevice_QS10, ulvo::RangeParam_Middle, nullptr, "")
               : scanner.Init(width, height, "Scanner_M_HD_dispar50.xml", nullptr, "");
  EXPECT_TRUE(init);
  SetScannerConfigIntMember(scanner.context, 0, 1);
  std::vector<float> points(3 * width * height);
  turntable::Frame frame;
  for (int f = 0; f < 3; ++f) {
    renderer.Render(f, &frame);
    turntable::ConvertDepthToCloud(frame.depth.data(), width, height, s.intrinsics, points.data());
    EXPECT_TRUE(scanner.ScanData(frame.colour.data(), points.data(), width, height, nullptr));
  }
  MeshPtr mesh(static_cast<TriangleMesh*>(scanner.FinishScan()));
  int n = 0;
  const Point3f* v = mesh ? mesh->GetVertexBuffer(&n) : nullptr;
  std::vector<Point3f> sorted(v, v + n);
  std::sort(sorted.begin(), sorted.end(), [](const Point3f& a, const Point3f& b) {
    return a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.z < b.z;
  });
  return sorted;
}

float LargestDifference(const std::vector<Point3f>& a, const std::vector<Point3f>& b) {
  float worst = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    worst =
        std::max({worst, std::fabs(a[i].x - b[i].x), std::fabs(a[i].y - b[i].y), std::fabs(a[i].z - b[i].z)});
  }
  return worst;
}

TEST(FinishScanSmoothing, ExtraPassesOnlyAtWidth1280) {
  const std::vector<Point3f> vgaDevice = FinishedVertices(640, 480, true);
  const std::vector<Point3f> vgaNamed = FinishedVertices(640, 480, false);
  ASSERT_GT(vgaDevice.size(), 1000u);
  ASSERT_EQ(vgaDevice.size(), vgaNamed.size());
  EXPECT_EQ(LargestDifference(vgaDevice, vgaNamed), 0.0f);
  const std::vector<Point3f> hdDevice = FinishedVertices(1280, 720, true);
  const std::vector<Point3f> hdNamed = FinishedVertices(1280, 720, false);
  ASSERT_EQ(hdDevice.size(), hdNamed.size());
  EXPECT_GT(LargestDifference(hdDevice, hdNamed), 0.01f);
}

}  // namespace
