/*
 * Renders a mesh turning about a vertical axis with a software rasteriser, producing depth, BGR
 * colour and per-pixel triangle ids, and gives the exact camera pose of each frame. PlaceVertices
 * rotates the object by the frame's table angle about y and shifts it to axisDepthMm along z.
 * Render projects those vertices through the pinhole intrinsics and keeps the nearest surface per
 * pixel in a z-buffer. It then turns that buffer into quantised depth with seeded noise and
 * dropouts. TruePose and GroundTruthMesh describe the same placement in the scan's x-mirrored
 * world, with frame 0 as reference, and ConvertDepthToCloud turns depth back into millimetre
 * points.
 */
#include "turntable_renderer.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <locale>
#include <random>

namespace turntable {
namespace {

constexpr double kPi = 3.14159265358979323846;
// A surface at 325 mm is stored as depth 3250.
constexpr double kDepthUnitsPerMm = 10.0;  // QS10 depth: 100 um units
// This also keeps the division by z in the projection away from zero and from negative depths.
constexpr double kNearestDepthMm = 1.0;    // triangles closer than this are not drawn
constexpr uint8_t kBackground[3] = {48, 48, 48};

// Row-major 3x3 rotation about y by angle (radians).
void RotationY(double angle, double r[9]) {
  // Positive angles map (1, 0, 0) to (0, 0, -1), since z' = -s x + c z.
  const double c = std::cos(angle), s = std::sin(angle);
  const double m[9] = {c, 0, s, 0, 1, 0, -s, 0, c};
  std::copy(m, m + 9, r);
}

// One corner in pixel coordinates (u right, v down), keeping its camera depth in mm for the depth
// test and perspective-correct weights.
struct Projected {
  double u, v, z;
};

}  // namespace

// The height does not enter f, so 1280x720 gives f = 500 * 1280 / 640 = 1000 and principal point
// (640, 360).
CameraIntrinsics DefaultIntrinsics(int width, int height) {
  // The 640x480 focal length, scaled so that 1280x720 keeps the horizontal
  // field of view.
  const double f = 500.0 * width / 640.0;
  return {f, f, width / 2.0, height / 2.0};
}

// The caller supplies 3 * width * height floats, filled row by row. Example: depth 3250 at column
// cx + 100 with fx 500 gives x = 100 * 3250 / 500 * 0.1 = 65 mm and z = 325 mm. The sign of y
// follows cy - r, so rows above the centre give positive y.
void ConvertDepthToCloud(const uint16_t* depth, int width, int height, const CameraIntrinsics& k,
                         float* xyz) {
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      const size_t i = static_cast<size_t>(r) * width + c;
      const double d = depth[i];
      float* p = xyz + 3 * i;
      if (depth[i] == 0) {
        p[0] = p[1] = p[2] = 0.0f;
        continue;
      }
      // Each product is rounded to float before the 0.1 scaling, as the
      // camera plug-in does.
      p[0] = static_cast<float>(static_cast<float>((c - k.cx) * d / k.fx) * 0.1);
      p[1] = static_cast<float>(static_cast<float>(d * (k.cy - r) / k.fy) * 0.1);
      p[2] = static_cast<float>(static_cast<float>(d) * 0.1);
    }
  }
}

TurntableRenderer::TurntableRenderer(SceneMesh object, const TurntableSettings& settings)
    : object_(std::move(object)), settings_(settings) {}

int TurntableRenderer::FramesPerTurn() const {
  // With 40 s and 30 fps this is 1200 frames.
  return static_cast<int>(std::lround(settings_.secondsPerTurn * settings_.framesPerSecond));
}

double TurntableRenderer::AngleDegrees(int frame) const {
  // The unrounded product is used, so frame 1 of the defaults is 0.3 degrees and frame 1200 is
  // exactly 360.
  return 360.0 * frame / (settings_.secondsPerTurn * settings_.framesPerSecond);
}

// Rotates each vertex about y and then adds axisDepthMm to z, so the object's origin lands on the
// optical axis at that depth.
void TurntableRenderer::PlaceVertices(int frame, std::vector<Point3f>* placed) const {
  double r[9];
  RotationY(AngleDegrees(frame) * kPi / 180.0, r);
  placed->resize(object_.vertices.size());
  for (size_t i = 0; i < object_.vertices.size(); ++i) {
    const Point3f& o = object_.vertices[i];
    (*placed)[i] = {static_cast<float>(r[0] * o.x + r[1] * o.y + r[2] * o.z),
                    static_cast<float>(r[3] * o.x + r[4] * o.y + r[5] * o.z),
                    static_cast<float>(r[6] * o.x + r[7] * o.y + r[8] * o.z + settings_.axisDepthMm)};
  }
}

void TurntableRenderer::Render(int frame, Frame* out) const {
  const int w = settings_.width, h = settings_.height;
  const CameraIntrinsics& k = settings_.intrinsics;
  const size_t pixels = static_cast<size_t>(w) * h;
  // Every pixel starts infinitely far, with no triangle and the background grey.
  std::vector<float> zbuffer(pixels, std::numeric_limits<float>::infinity());
  out->triangleIds.assign(pixels, -1);
  out->colour.resize(3 * pixels);
  for (size_t i = 0; i < pixels; ++i) std::copy(kBackground, kBackground + 3, &out->colour[3 * i]);

  std::vector<Point3f> placed;
  PlaceVertices(frame, &placed);
  // Per-vertex colours are used only when there is one per vertex; otherwise object pixels keep
  // the background colour.
  const bool coloured = object_.colours.size() == object_.vertices.size();
  for (size_t t = 0; t < object_.triangles.size(); ++t) {
    const Index3i& tri = object_.triangles[t];
    const Point3f& a = placed[tri.a];
    const Point3f& b = placed[tri.b];
    const Point3f& c = placed[tri.c];
    // A triangle with any corner nearer than the limit is dropped whole, not clipped.
    if (a.z < kNearestDepthMm || b.z < kNearestDepthMm || c.z < kNearestDepthMm) continue;
    // Back faces: the outward normal points away from the camera.
    const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    // The dot product with the camera-to-corner vector is zero for edge-on triangles, so those are
    // skipped too.
    if (nx * a.x + ny * a.y + nz * a.z >= 0) continue;
    Projected p[3];
    const Point3f* corners[3] = {&a, &b, &c};
    for (int i = 0; i < 3; ++i) {
      // v subtracts because image rows grow downward while y points up.
      p[i] = {k.cx + k.fx * corners[i]->x / corners[i]->z, k.cy - k.fy * corners[i]->y / corners[i]->z,
              corners[i]->z};
    }
    // This is twice the signed screen area. A zero area would divide the weights by zero, so
    // degenerate triangles are skipped.
    const double area = (p[1].u - p[0].u) * (p[2].v - p[0].v) - (p[2].u - p[0].u) * (p[1].v - p[0].v);
    if (area == 0) continue;
    // Pixels are sampled at integer coordinates, hence the ceil of the minimum and floor of the
    // maximum. A triangle wholly off the image gives c0 > c1 or r0 > r1, and the loops then do
    // nothing.
    const int c0 = std::max(0, static_cast<int>(std::ceil(std::min({p[0].u, p[1].u, p[2].u}))));
    const int c1 = std::min(w - 1, static_cast<int>(std::floor(std::max({p[0].u, p[1].u, p[2].u}))));
    const int r0 = std::max(0, static_cast<int>(std::ceil(std::min({p[0].v, p[1].v, p[2].v}))));
    const int r1 = std::min(h - 1, static_cast<int>(std::floor(std::max({p[0].v, p[1].v, p[2].v}))));
    for (int r = r0; r <= r1; ++r) {
      for (int col = c0; col <= c1; ++col) {
        double bary[3];
        for (int i = 0; i < 3; ++i) {
          const Projected& s = p[(i + 1) % 3];
          const Projected& e = p[(i + 2) % 3];
          // The weight of corner i is the edge function of the opposite edge at the pixel over the
          // signed area, so the weights are non-negative inside whatever the winding and sum to 1.
          bary[i] = ((e.u - s.u) * (r - s.v) - (col - s.u) * (e.v - s.v)) / area;
        }
        // Pixels exactly on an edge have a zero weight and are still drawn.
        if (bary[0] < 0 || bary[1] < 0 || bary[2] < 0) continue;
        // Perspective-correct: 1/z is linear across the image.
        const double inverseZ = bary[0] / p[0].z + bary[1] / p[1].z + bary[2] / p[2].z;
        const float z = static_cast<float>(1.0 / inverseZ);
        const size_t i = static_cast<size_t>(r) * w + col;
        // At equal depth the earlier triangle keeps the pixel.
        if (z >= zbuffer[i]) continue;
        zbuffer[i] = z;
        out->triangleIds[i] = static_cast<int32_t>(t);
        if (!coloured) continue;
        const int32_t ids[3] = {tri.a, tri.b, tri.c};
        for (int ch = 0; ch < 3; ++ch) {
          double sum = 0;
          for (int v = 0; v < 3; ++v) {
            const ColorRGB& cv = object_.colours[ids[v]];
            // Channel 0 is blue, matching the BGR layout of Frame::colour.
            const uint8_t channel = ch == 0 ? cv.b : ch == 1 ? cv.g : cv.r;
            // Each corner's colour is weighted by its weight over its depth, then normalised by
            // inverseZ; the + 0.5 below rounds to nearest.
            sum += bary[v] / p[v].z * channel;
          }
          out->colour[3 * i + ch] = static_cast<uint8_t>(std::clamp(sum / inverseZ + 0.5, 0.0, 255.0));
        }
      }
    }
  }

  // The frame index is mixed into the seed, so equal seeds and frames repeat their noise while
  // frames differ from one another.
  std::mt19937 random(settings_.seed * 2654435761u ^ static_cast<uint32_t>(frame));
  // normal_distribution needs a positive deviation; the 1.0 is never sampled, because noise is
  // drawn only when depthNoiseMm > 0.
  std::normal_distribution<double> noise(0.0, settings_.depthNoiseMm > 0 ? settings_.depthNoiseMm : 1.0);
  std::uniform_real_distribution<double> chance(0.0, 1.0);
  out->depth.assign(pixels, 0);
  for (size_t i = 0; i < pixels; ++i) {
    if (out->triangleIds[i] < 0) continue;
    double z = zbuffer[i];
    if (settings_.dropoutRate > 0 && chance(random) < settings_.dropoutRate) continue;
    if (settings_.depthNoiseMm > 0) z += noise(random);
    // The lower bound 1 keeps a noisy object pixel from reading as 0, which means no depth; the
    // upper bound stops wrap-around above 6553.5 mm.
    out->depth[i] = static_cast<uint16_t>(std::clamp(std::lround(z * kDepthUnitsPerMm), 1L, 65535L));
  }
}

// The rotation part is M R(-angle) M, taken entry by entry because M is diagonal, and the
// translation is M (a - R(-angle) a). At frame 0 this is the identity with zero translation.
void TurntableRenderer::TruePose(int frame, double pose[12]) const {
  // A frame point p (mirrored, M = diag(-1, 1, 1)) lies on the object at
  // o = R(-angle) (M p - a); the world holds it at M (o + a).
  double back[9];
  RotationY(-AngleDegrees(frame) * kPi / 180.0, back);
  const double mirror[3] = {-1, 1, 1};
  const double a[3] = {0, 0, settings_.axisDepthMm};
  for (int i = 0; i < 3; ++i) {
    double t = a[i];
    for (int j = 0; j < 3; ++j) {
      pose[4 * i + j] = mirror[i] * back[3 * i + j] * mirror[j];
      t -= back[3 * i + j] * a[j];
    }
    pose[4 * i + 3] = mirror[i] * t;
  }
}

SceneMesh TurntableRenderer::GroundTruthMesh() const {
  std::vector<Point3f> placed;
  PlaceVertices(0, &placed);
  // The copy keeps the triangle list in order; only the vertices are replaced.
  SceneMesh m = object_;
  m.vertices = std::move(placed);
  return MirroredInX(m);
}

Point3f TurntableRenderer::AxisPoint() const {
  // The axis lies at x = 0, so mirroring in x leaves this point unchanged.
  return {0.0f, 0.0f, static_cast<float>(settings_.axisDepthMm)};
}

bool WriteTruePoses(const TurntableRenderer& renderer, int frames, const std::string& path) {
  std::ofstream out(path);
  if (!out) return false;
  // The classic locale writes '.' as the decimal point whatever the process locale; the precision
  // is 12 significant digits.
  out.imbue(std::locale::classic());
  out.precision(12);
  for (int f = 0; f < frames; ++f) {
    double pose[12];
    renderer.TruePose(f, pose);
    out << f;
    for (double v : pose) out << ' ' << v;
    out << '\n';
  }
  // Reports the stream state after all writes, so a failed write also returns false; frames <= 0
  // leave an empty file.
  return static_cast<bool>(out);
}

}  // namespace turntable
