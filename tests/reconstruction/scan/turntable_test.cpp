#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "surface_distance.h"
#include "tarvel3d/triangle_mesh.h"
#include "test_objects.h"
#include "turntable_renderer.h"

namespace {

using turntable::Frame;
using turntable::SceneMesh;
using turntable::TurntableRenderer;
using turntable::TurntableSettings;

void Apply(const double pose[12], const Point3f& p, Point3f* out) {
  out->x = static_cast<float>(pose[0] * p.x + pose[1] * p.y + pose[2] * p.z + pose[3]);
  out->y = static_cast<float>(pose[4] * p.x + pose[5] * p.y + pose[6] * p.z + pose[7]);
  out->z = static_cast<float>(pose[8] * p.x + pose[9] * p.y + pose[10] * p.z + pose[11]);
}

double SignedVolume(const SceneMesh& m) {
  double v = 0;
  for (const Index3i& t : m.triangles) {
    const Point3f &a = m.vertices[t.a], &b = m.vertices[t.b], &c = m.vertices[t.c];
    v +=
        (a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x)) / 6.0;
  }
  return v;
}

TEST(Turntable, PluginConversionOfTheCentreAndTheCorner) {
  const uint16_t depth[2] = {10000, 0};
  float xyz[6];
  const turntable::CameraIntrinsics k{500, 500, 320, 240};
  // A 1 x 1 frame cannot reach row 240, so place the pixel by offsetting cx, cy.
  turntable::ConvertDepthToCloud(depth, 1, 1, turntable::CameraIntrinsics{500, 500, 0, 0}, xyz);
  EXPECT_FLOAT_EQ(xyz[0], 0.0f);
  EXPECT_FLOAT_EQ(xyz[1], 0.0f);
  EXPECT_FLOAT_EQ(xyz[2], 1000.0f);
  turntable::ConvertDepthToCloud(depth, 1, 1, k, xyz);
  EXPECT_FLOAT_EQ(xyz[0], -640.0f);
  EXPECT_FLOAT_EQ(xyz[1], 480.0f);
  turntable::ConvertDepthToCloud(depth + 1, 1, 1, k, xyz + 3);
  EXPECT_EQ(xyz[3], 0.0f);
  EXPECT_EQ(xyz[5], 0.0f);
}

TEST(Turntable, BuiltInObjectIsClosedOutwardAndAbout80Millimetres) {
  const SceneMesh m = turntable::BuiltInObject();
  Point3f lo, hi;
  turntable::BoundingBox(m, &lo, &hi);
  EXPECT_NEAR(hi.x - lo.x, 80.0f, 4.0f);
  EXPECT_NEAR(hi.y - lo.y, 60.0f, 6.0f);
  // Positive volume near the sphere's (the handle adds a little) means
  // outward winding.
  const double sphere = 4.0 / 3.0 * M_PI * 30.0 * 30.0 * 30.0;
  EXPECT_GT(SignedVolume(m), 0.95 * sphere);
  EXPECT_LT(SignedVolume(m), 1.15 * sphere);
  EXPECT_EQ(m.colours.size(), m.vertices.size());
  EXPECT_LT(SignedVolume(turntable::MirroredInX(m)) - SignedVolume(m), 1e-3 * sphere);
}

int ObjectPixels(const SceneMesh& m, int frame) {
  Frame f;
  TurntableRenderer(m, TurntableSettings{}).Render(frame, &f);
  int n = 0;
  for (uint16_t d : f.depth) n += d != 0;
  return n;
}

// The generated objects wind outward (positive volume, the same when
// mirrored), are 100 mm across, and show the sizes they stand for at 640x480:
// the part never reaches 5000 pixels and is a thin strip end-on; the figure
// passes 5000 face-on and falls below it side-on.
TEST(Turntable, GeneratedObjectsAreOutward100MillimetresAndShowTheirSizes) {
  struct Case {
    const char* name;
    double minVolume, maxVolume;                     // mm^3
    int faceOnMin, faceOnMax, sideOnMin, sideOnMax;  // pixels at 0 and 90 degrees
  };
  // The part's volume is the sum of its solids: hub 6503, arms 2160, rings
  // 2714, foot 1920.
  const Case cases[] = {{"part", 0.97 * 13297, 1.01 * 13297, 4000, 5000, 1000, 2000},
                        {"figure", 1e4, 1e5, 5000, 6000, 2000, 4000},
                        {"lump", 1.5e5, 3e5, 10000, 30000, 10000, 30000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SceneMesh m;
    ASSERT_TRUE(turntable::GeneratedObject(c.name, &m));
    Point3f lo, hi;
    turntable::BoundingBox(m, &lo, &hi);
    EXPECT_NEAR(std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z}), 100.0f, 1.0f);
    EXPECT_NEAR(hi.y + lo.y, 0.0f, 1e-3f);
    EXPECT_GT(SignedVolume(m), c.minVolume);
    EXPECT_LT(SignedVolume(m), c.maxVolume);
    EXPECT_NEAR(SignedVolume(turntable::MirroredInX(m)), SignedVolume(m), 1e-3 * c.minVolume);
    EXPECT_EQ(m.colours.size(), m.vertices.size());
    const int faceOn = ObjectPixels(m, 0), sideOn = ObjectPixels(m, 300);
    EXPECT_GE(faceOn, c.faceOnMin);
    EXPECT_LE(faceOn, c.faceOnMax);
    EXPECT_GE(sideOn, c.sideOnMin);
    EXPECT_LE(sideOn, c.sideOnMax);
  }
  SceneMesh none;
  EXPECT_FALSE(turntable::GeneratedObject("torus", &none));
}

TEST(Turntable, RenderedPointsLieOnTheGroundTruthUnderTheTruePose) {
  TurntableSettings s;
  TurntableRenderer renderer(turntable::BuiltInObject(), s);
  const SceneMesh truth = renderer.GroundTruthMesh();
  turntable::SurfaceDistance distance(truth, 2.0f);
  std::vector<float> xyz(3 * s.width * s.height);
  for (int frame : {0, 137, 600, 1111}) {
    Frame f;
    renderer.Render(frame, &f);
    turntable::ConvertDepthToCloud(f.depth.data(), s.width, s.height, s.intrinsics, xyz.data());
    double pose[12];
    renderer.TruePose(frame, pose);
    int seen = 0;
    double worst = 0;
    for (size_t i = 0; i < f.depth.size(); i += 7) {
      if (f.depth[i] == 0) continue;
      ++seen;
      const Point3f mirrored = {-xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]};
      Point3f world;
      Apply(pose, mirrored, &world);
      worst = std::max<double>(worst, distance.Distance(world, 5.0f));
    }
    EXPECT_GT(seen, 1000) << frame;
    // Depth is quantised to 0.1 mm.
    EXPECT_LT(worst, 0.1) << frame;
  }
}

// A plane z = axisDepth + a x + b y in front of the camera, as two triangles
// wound to face it.
SceneMesh TiltedPlane(double a, double b) {
  SceneMesh m;
  const float half = 300.0f;  // wider than the view at this depth
  for (float y : {-half, half}) {
    for (float x : {-half, half}) m.vertices.push_back({x, y, static_cast<float>(a * x + b * y)});
  }
  m.triangles = {{0, 2, 1}, {1, 2, 3}};
  return m;
}

// Every pixel must show the depth where its own ray (through the pixel
// position itself, as the plug-in's conversion assumes) meets the surface,
// rounded to the 100 um unit: no half-pixel shift and no truncation bias.
TEST(Turntable, DepthOfATiltedPlaneIsItsRayDepthRoundedWithoutBias) {
  struct Case {
    int width, height;
    double a, b;
  };
  for (const Case& c : {Case{640, 480, 0.2, -0.1}, Case{640, 480, -0.35, 0.25}, Case{1280, 720, 0.3, 0.15}}) {
    TurntableSettings s;
    s.width = c.width;
    s.height = c.height;
    s.intrinsics = turntable::DefaultIntrinsics(c.width, c.height);
    const TurntableRenderer renderer(TiltedPlane(c.a, c.b), s);
    Frame f;
    renderer.Render(0, &f);
    const turntable::CameraIntrinsics& k = s.intrinsics;
    int covered = 0;
    double worst = 0, sum = 0;
    for (int r = 0; r < c.height; ++r) {
      for (int col = 0; col < c.width; ++col) {
        const uint16_t d = f.depth[static_cast<size_t>(r) * c.width + col];
        if (d == 0) continue;
        ++covered;
        // x = u z, y = w z on the pixel's ray; z = depth + a x + b y.
        const double u = (col - k.cx) / k.fx, w = (k.cy - r) / k.fy;
        const double z = s.axisDepthMm / (1.0 - c.a * u - c.b * w);
        const double error = d / 10.0 - z;
        worst = std::max(worst, std::abs(error));
        sum += error;
      }
    }
    ASSERT_GT(covered, c.width * c.height / 2) << c.width;
    EXPECT_LE(worst, 0.05 + 1e-4) << c.width << " " << c.a;
    // Rounding errors spread evenly over +-0.05 mm; a truncation (-0.05) or a
    // half-pixel shift (about 0.03 to 0.07 mm here) moves the mean.
    EXPECT_LT(std::abs(sum / covered), 0.003) << c.width << " " << c.a;
  }
}

TEST(Turntable, FrameZeroPoseIsIdentityAndOneTurnComesBack) {
  TurntableRenderer renderer(turntable::BuiltInObject(), TurntableSettings{});
  EXPECT_EQ(renderer.FramesPerTurn(), 1200);
  double p0[12], p1[12];
  renderer.TruePose(0, p0);
  renderer.TruePose(1200, p1);
  const double identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  for (int i = 0; i < 12; ++i) {
    EXPECT_NEAR(p0[i], identity[i], 1e-12);
    EXPECT_NEAR(p1[i], identity[i], 1e-9);
  }
  EXPECT_NEAR(renderer.AngleDegrees(300), 90.0, 1e-12);
}

TEST(Turntable, NoiseAndDropoutsRepeatForASeed) {
  TurntableSettings s;
  s.depthNoiseMm = turntable::kDefaultNoiseMm;
  s.dropoutRate = 0.1;
  TurntableRenderer noisy(turntable::BuiltInObject(), s);
  s.depthNoiseMm = 0;
  s.dropoutRate = 0;
  TurntableRenderer clean(turntable::BuiltInObject(), s);
  Frame a, b, c;
  noisy.Render(5, &a);
  noisy.Render(5, &b);
  clean.Render(5, &c);
  EXPECT_EQ(a.depth, b.depth);
  int object = 0, dropped = 0, moved = 0;
  for (size_t i = 0; i < c.depth.size(); ++i) {
    if (c.depth[i] == 0) continue;
    ++object;
    if (a.depth[i] == 0)
      ++dropped;
    else if (a.depth[i] != c.depth[i])
      ++moved;
  }
  EXPECT_NEAR(static_cast<double>(dropped) / object, 0.1, 0.02);
  EXPECT_GT(moved, object / 2);
}

TEST(SurfaceDistance, MatchesBruteForce) {
  const SceneMesh m = turntable::BuiltInObject();
  turntable::SurfaceDistance grid(m, 3.0f);
  std::mt19937 random(7);
  std::uniform_real_distribution<float> coord(-50.0f, 50.0f);
  for (int i = 0; i < 40; ++i) {
    const Point3f p = {coord(random), coord(random), coord(random)};
    float brute = 1e30f;
    for (const Index3i& t : m.triangles) {
      brute = std::min(brute, turntable::PointTriangleDistanceSquared(p, m.vertices[t.a], m.vertices[t.b],
                                                                      m.vertices[t.c]));
    }
    brute = std::sqrt(brute);
    EXPECT_NEAR(grid.Distance(p, 100.0f), std::min(brute, 100.0f), 1e-4f) << i;
  }
}

// Points moved off the sphere part of the object along its radius lie
// outside when moved out and inside when moved in; the magnitude is the
// unsigned distance.
TEST(SurfaceDistance, SignFollowsTheOutwardWinding) {
  const SceneMesh m = turntable::BuiltInObject();
  const turntable::SurfaceDistance grid(m, 2.0f);
  int checked = 0;
  for (size_t i = 0; i < m.vertices.size(); i += 97) {
    const Point3f& v = m.vertices[i];
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (v.x > 0 || length < 20) continue;  // away from the handle on +x
    ++checked;
    for (float offset : {0.3f, -0.3f}) {
      const float scale = (length + offset) / length;
      const Point3f p = {v.x * scale, v.y * scale, v.z * scale};
      const float d = grid.SignedDistance(p, 5.0f);
      EXPECT_EQ(d > 0, offset > 0) << i << " " << offset;
      EXPECT_FLOAT_EQ(std::abs(d), grid.Distance(p, 5.0f)) << i;
    }
  }
  EXPECT_GT(checked, 50);
  EXPECT_FLOAT_EQ(grid.SignedDistance({500, 500, 500}, 5.0f), 5.0f);
}

}  // namespace

namespace {

TEST(SceneFromMesh, CopiesCentresAndRefusesBadIndices) {
  TriangleMesh mesh;
  const Point3f v[4] = {{10, 20, 30}, {12, 20, 30}, {10, 24, 30}, {10, 20, 36}};
  std::copy(v, v + 4, mesh.NewVertexBuffer(4));
  Index3i* t = mesh.NewTriangleBuffer(2);
  t[0] = {0, 1, 2};
  t[1] = {0, 2, 3};
  turntable::SceneMesh scene;
  ASSERT_TRUE(turntable::SceneMeshFromTriangleMesh(&mesh, &scene));
  ASSERT_EQ(scene.vertices.size(), 4u);
  EXPECT_TRUE(scene.colours.empty());
  EXPECT_FLOAT_EQ(scene.vertices[0].x, -1.0f);
  EXPECT_FLOAT_EQ(scene.vertices[0].y, -2.0f);
  EXPECT_FLOAT_EQ(scene.vertices[0].z, -3.0f);
  t[1].c = 4;  // past the vertices
  EXPECT_FALSE(turntable::SceneMeshFromTriangleMesh(&mesh, &scene));
  EXPECT_FALSE(turntable::SceneMeshFromTriangleMesh(nullptr, &scene));
  TriangleMesh empty;
  EXPECT_FALSE(turntable::SceneMeshFromTriangleMesh(&empty, &scene));
}

}  // namespace
