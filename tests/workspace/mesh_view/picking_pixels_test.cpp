// Picking against the drawn picture: every triangle is drawn in a flat colour
// that encodes its slot and index, the frame is read back, and a pick at a
// pixel must name the triangle whose colour is there.
#include <gtest/gtest.h>

#include <string>

#include "mesh_view_fixture.h"
#include "shell/mesh_slots.h"
#include "shell/view_presets.h"
#include "support/mesh_shapes.h"
#include "tarvel3d.h"
#include "workspace/picking.h"

namespace {

using test_support::MeshData;

// The colour of triangle t of a slot: its number counted from 1, slot in the
// high byte, so the grey background (128, 128, 128) names no triangle.
int TriangleId(int slot, int t) { return (slot << 16) + t + 1; }
constexpr int kBackgroundId = (128 << 16) | (128 << 8) | 128;

// Every triangle gets corners of its own, coloured by its id, so the
// interpolated colour is the id all over the triangle.
MeshData FlatIdColours(const MeshData& shape, int slot) {
  MeshData m;
  for (int t = 0; t < static_cast<int>(shape.triangles.size()); ++t) {
    const Index3i& f = shape.triangles[t];
    const int id = TriangleId(slot, t);
    const int base = static_cast<int>(m.vertices.size());
    for (int v : {f.a, f.b, f.c}) {
      m.vertices.push_back(shape.vertices[v]);
      ColorRGB colour;
      colour.r = static_cast<uint8_t>(id >> 16);
      colour.g = static_cast<uint8_t>(id >> 8);
      colour.b = static_cast<uint8_t>(id);
      m.colors.push_back(colour);
    }
    m.triangles.push_back({base, base + 1, base + 2});
  }
  return m;
}

// A sphere of radius 60 (320 triangles) and, in slot 1, a 10 x 10 grid of
// 16-unit squares tilted through it: parts of the grid lie in front of the
// sphere and parts behind it.
MeshData Sphere() {
  MeshData m = test_support::Icosphere(2);
  for (Point3f& v : m.vertices) v = {60 * v.x, 60 * v.y, 60 * v.z};
  return m;
}

MeshData TiltedGrid() {
  MeshData m = test_support::Grid(10, 10);
  for (Point3f& v : m.vertices) v = {16 * v.x - 80, 16 * v.y - 80, 0};
  test_support::Place(&m, {0.6f, 0.8f, 0}, 0.7, {10, -5, 20});
  return m;
}

constexpr double kFront[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

struct PickView {
  const char* name;
  const char* shot;
  double zoom;
  float pan[2];
  const double* camera;
  double slotRotation[9];
  float slotScale[3];
  float slotTrans[3];
};

// The pose goes to both slots: picking places every slot with slot 0's pose.
void ApplyPickView(const PickView& v) {
  ScaleObj = v.zoom;
  CameraTrans[0] = v.pan[0];
  CameraTrans[1] = v.pan[1];
  std::copy(v.camera, v.camera + 9, CameraRotate);
  for (int slot : {0, 1}) {
    std::copy(v.slotRotation, v.slotRotation + 9, Roate[slot]);
    std::copy(v.slotScale, v.slotScale + 3, Scale[slot]);
    std::copy(v.slotTrans, v.slotTrans + 3, Trans[slot]);
  }
}

// The id drawn at pixel (x, y) of the view (origin top left), -1 when the
// 5 x 5 pixels around it do not all show it: there the half-pixel rounding
// of the picking projection may fall on either side of an edge.
int UniformIdAt(const std::string& view, int x, int y) {
  constexpr int kWidth = MeshViewTest::kWidth;
  constexpr int kHeight = MeshViewTest::kHeight;
  auto idAt = [&](int px, int py) {
    const std::size_t at = 3 * (static_cast<std::size_t>(kHeight - 1 - py) * kWidth + px);
    return (static_cast<unsigned char>(view[at]) << 16) | (static_cast<unsigned char>(view[at + 1]) << 8) |
           static_cast<unsigned char>(view[at + 2]);
  };
  const int id = idAt(x, y);
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx)
      if (idAt(x + dx, y + dy) != id) return -1;
  return id;
}

class Picking : public MeshViewTest {};

TEST_F(Picking, PicksTheTriangleDrawnUnderThePixelInEveryView) {
  Load(0, FlatIdColours(Sphere(), 0));
  Load(1, FlatIdColours(TiltedGrid(), 1));
  const PickView views[] = {
      {"front, zoomed", "front", 2.0, {0, 0}, kFront, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 1, 1}, {0, 0, 0}},
      {"start view, panned",
       "start_view",
       2.4,
       {-20, 15},
       kStartViewRotation,
       {1, 0, 0, 0, 1, 0, 0, 0, 1},
       {1, 1, 1},
       {0, 0, 0}},
      {"tilted, turned and scaled slots",
       "tilted",
       2.2,
       {10, 5},
       kTiltedViewRotation,
       {0.8, -0.6, 0, 0.6, 0.8, 0, 0, 0, 1},
       {1.3f, 0.8f, 1.1f},
       {-12, 6, 4}},
  };
  for (const PickView& v : views) {
    ApplyPickView(v);
    Draw();
    Shot(v.shot);
    const std::string view = ReadView();
    int checkedBackground = 0;
    int bySlot[2] = {0, 0};
    for (int y = 2; y < kHeight - 2; y += 2) {
      for (int x = 2; x < kWidth - 2; x += 2) {
        const int id = UniformIdAt(view, x, y);
        if (id < 0) continue;
        int mesh = -1, triangle = -1, edge = 0;
        const bool hit = PickTriangle(x, y, pObj, slotVisible, kMeshSlots, &mesh, &triangle, &edge);
        if (id == kBackgroundId) {
          ++checkedBackground;
          EXPECT_FALSE(hit) << v.name << " at " << x << "," << y;
          continue;
        }
        ASSERT_TRUE(hit) << v.name << " at " << x << "," << y;
        EXPECT_EQ(TriangleId(mesh, triangle), id) << v.name << " at " << x << "," << y;
        if (mesh == 0 || mesh == 1) ++bySlot[mesh];
      }
    }
    // Both slots in view and in front somewhere, and background around them.
    EXPECT_GT(bySlot[0], 1000) << v.name;
    EXPECT_GT(bySlot[1], 1000) << v.name;
    EXPECT_GT(checkedBackground, 5000) << v.name;
  }
}

TEST_F(Picking, HiddenSlotIsNeitherDrawnNorPicked) {
  Load(0, FlatIdColours(Sphere(), 0));
  Load(1, FlatIdColours(TiltedGrid(), 1));
  ApplyPickView({"front", "", 2.0, {0, 0}, kFront, {1, 0, 0, 0, 1, 0, 0, 0, 1}, {1, 1, 1}, {0, 0, 0}});
  slotVisible[1] = false;
  Draw();
  const std::string view = ReadView();
  int checked = 0;
  for (int y = 2; y < kHeight - 2; y += 4) {
    for (int x = 2; x < kWidth - 2; x += 4) {
      const int id = UniformIdAt(view, x, y);
      if (id < 0 || id == kBackgroundId) continue;
      int mesh = -1, triangle = -1;
      ASSERT_TRUE(PickTriangle(x, y, pObj, slotVisible, kMeshSlots, &mesh, &triangle, nullptr));
      EXPECT_EQ(mesh, 0);
      EXPECT_EQ(TriangleId(mesh, triangle), id) << x << "," << y;
      ++checked;
    }
  }
  EXPECT_GT(checked, 1000);
}

}  // namespace
