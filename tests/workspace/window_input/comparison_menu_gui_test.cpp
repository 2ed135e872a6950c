// The comparison work flow as a user runs it: right clicks open the menu,
// the scripted menu and dialogs answer, anchor points are clicked on the
// drawn meshes, and the frames, the slots, the log and the written files
// show what each step did.
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#include "comparison/comparison_fixtures.h"
#include "shell/comparison_menu.h"
#include "shell/comparison_state.h"
#include "shell/gui_resources.h"
#include "shell/mesh_slots.h"
#include "shell/scan_cells.h"
#include "support/gui_harness.h"
#include "support/mesh_builder.h"
#include "support/mesh_shapes.h"
#include "tarvel3d.h"
#include "tarvel3d/mesh_files.h"
#include "window_input_fixture.h"
#include "workspace/histogram_file.h"
#include "workspace/render_buffer.h"
#include "workspace/view_projection.h"
#include "workspace/workspace_fixture.h"

namespace {

using test_support::MeshData;

class ComparisonMenuWindow : public WindowInputTest {
 protected:
  std::string Ply(const std::string& name, const MeshData& data) {
    const std::string path = folder_.Path(name);
    EXPECT_TRUE(ExportFile(path.c_str(), test_support::MakeMesh(data).get(), kExportPlyBinaryLittleEndian));
    return path;
  }

  // Loads both meshes through the menu: phase 1 on the edit page.
  void LoadBoth(const MeshData& reference, const MeshData& compared) {
    ASSERT_TRUE(Choose(kComparisonImportCompared, {"IDOK", Ply("compared.ply", compared), "IDOK"}));
    ASSERT_TRUE(Choose(kComparisonImportReference, {"IDOK", Ply("reference.ply", reference), "IDOK"}));
    ASSERT_TRUE(WaitForMeshes(2));
    ASSERT_EQ(comparisonPhase, 1);
  }
};

// The menu line the scripted dialogs log for the last right click.
std::string MenuLine(const std::string& log) {
  const size_t at = log.rfind("[dialog] PopupMenu");
  return at == std::string::npos ? "" : log.substr(at, log.find('\n', at) - at);
}

// Whether text appears in log once at least.
bool Has(const std::string& log, const std::string& text) { return log.find(text) != std::string::npos; }

// The float centroid of triangle t as the anchor pick computes it.
Point3f Centroid(const MeshData& mesh, int t) {
  const Index3i& tri = mesh.triangles[t];
  float sum[3] = {0, 0, 0};
  for (int corner : {tri.a, tri.b, tri.c}) {
    const Point3f& p = mesh.vertices[corner];
    sum[0] += p.x;
    sum[1] += p.y;
    sum[2] += p.z;
  }
  return {static_cast<float>(sum[0] / 3.0), static_cast<float>(sum[1] / 3.0),
          static_cast<float>(sum[2] / 3.0)};
}

// Radius of the largest circle inside triangle t on the screen, pixels.
double ScreenInradius(const MeshData& mesh, int t) {
  const Index3i& tri = mesh.triangles[t];
  const QPoint a = WindowPoint(mesh.vertices[tri.a]);
  const QPoint b = WindowPoint(mesh.vertices[tri.b]);
  const QPoint c = WindowPoint(mesh.vertices[tri.c]);
  const double area2 =
      std::fabs(double(b.x() - a.x()) * (c.y() - a.y()) - double(c.x() - a.x()) * (b.y() - a.y()));
  const auto length = [](QPoint p, QPoint q) { return std::hypot(p.x() - q.x(), p.y() - q.y()); };
  return area2 / (length(a, b) + length(b, c) + length(c, a));
}

// Three triangles that face the viewer on both meshes under the current view
// (their centroids well in front of the object's centre: the objects are
// near-spheres, so nothing hides them), large on screen, far apart.
std::array<int, 3> AnchorTriangles(const MeshData& a, const Point3f& centreA, const MeshData& b,
                                   const Point3f& centreB, double radius) {
  const WindowProjection view;
  std::vector<int> candidates;
  for (int t = 0; t < static_cast<int>(a.triangles.size()); ++t) {
    const bool front = view.Depth(Centroid(a, t)) - view.Depth(centreA) > 0.6 * radius &&
                       view.Depth(Centroid(b, t)) - view.Depth(centreB) > 0.6 * radius;
    if (front && ScreenInradius(a, t) > 4 && ScreenInradius(b, t) > 4) candidates.push_back(t);
  }
  std::array<int, 3> chosen{-1, -1, -1};
  if (candidates.size() < 3) return chosen;
  // Farthest-point choice on the first mesh.
  chosen[0] = candidates.front();
  for (int k = 1; k < 3; ++k) {
    double best = -1;
    for (int t : candidates) {
      double nearest = INFINITY;
      for (int j = 0; j < k; ++j) {
        const Point3f d = test_support::Sub(Centroid(a, t), Centroid(a, chosen[j]));
        nearest = std::min(nearest, test_support::Length(d));
      }
      if (nearest > best) {
        best = nearest;
        chosen[k] = t;
      }
    }
  }
  return chosen;
}

Point3f Moved(const std::array<double, 9>& turn, const double shift[3], const Point3f& p) {
  return comparison_test::Apply(turn, shift, p);
}

void ExpectAnchors(const std::vector<ulvo::VERTEX3F>& anchors, const MeshData& mesh,
                   const std::array<int, 3>& triangles) {
  ASSERT_EQ(anchors.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    const Point3f c = Centroid(mesh, triangles[k]);
    EXPECT_EQ(anchors[k].x, c.x) << k;
    EXPECT_EQ(anchors[k].y, c.y) << k;
    EXPECT_EQ(anchors[k].z, c.z) << k;
  }
}

// Pixels of strong colour (one channel far above another): the distance
// colours, where the plain mesh is grey.
int ColouredPixels(const QImage& frame) {
  int count = 0;
  for (int y = 0; y < frame.height(); ++y) {
    for (int x = 0; x < frame.width(); ++x) {
      const QColor c = frame.pixelColor(x, y);
      const int hi = std::max({c.red(), c.green(), c.blue()});
      const int lo = std::min({c.red(), c.green(), c.blue()});
      if (hi - lo > 90) ++count;
    }
  }
  return count;
}

// The whole work flow on a closed object: the reference a bumpy sphere, the
// compared mesh the same turned a quarter about z and shifted. Anchors are
// clicked where the three chosen triangles are drawn; matching,
// registration and distances bring the copy home.
TEST_F(ComparisonMenuWindow, WorkFlowFromTheMenuWithAnchorsClickedOnTheView) {
  // About 320 pixels across at a new mesh's zoom: triangles large enough to
  // click into.
  MeshData reference = test_support::BumpySphere(2, 7);
  for (Point3f& p : reference.vertices) p = {p.x * 4, p.y * 4, p.z * 4};
  const auto turn = comparison_test::Rotation(0, 0, 1, M_PI / 2);
  const double shift[3] = {80, -40, 20};
  const MeshData compared = comparison_test::Moved(reference, turn, shift);
  const Point3f origin{0, 0, 0};
  const Point3f comparedCentre = Moved(turn, shift, origin);

  CapturedStdout capture;
  // Only the compared mesh: no check marks, both imports offered.
  ASSERT_TRUE(Choose(kComparisonImportCompared, {"IDOK", Ply("compared.ply", compared), "IDOK"}));
  ASSERT_TRUE(WaitForMeshes(1));
  EXPECT_EQ(currentPage, 4);
  ASSERT_TRUE(Choose(kComparisonImportReference, {"IDOK", Ply("reference.ply", reference), "IDOK"}));
  std::string log = capture.Take();
  const std::string phase0 = MenuLine(log);
  EXPECT_FALSE(Has(phase0, "[checked]")) << phase0;
  EXPECT_TRUE(Has(phase0, "Import{Compared Entity(32774) Referenced Entity(32775)}")) << phase0;
  EXPECT_TRUE(Has(log, "Compared mesh file : " + folder_.Path("compared.ply"))) << log;
  EXPECT_TRUE(Has(log, "Referenced mesh file : " + folder_.Path("reference.ply"))) << log;
  ASSERT_TRUE(WaitForMeshes(2));
  ASSERT_EQ(comparisonPhase, 1);
  const QImage loaded = Shot("01_both_loaded");

  // Phase 1: both imports checked; picking on the compared mesh.
  CapturedStdout pickLog;
  ASSERT_TRUE(Choose(kComparisonPickCompared, {"IDOK"}));
  const std::string phase1 = MenuLine(pickLog.Take());
  EXPECT_TRUE(Has(phase1, "Import{Compared Entity(32774)[checked] Referenced Entity(32775)[checked]}"))
      << phase1;
  ASSERT_EQ(comparisonPhase, 3);
  ASSERT_TRUE(slotVisible[0] && !slotVisible[1]);
  // The user turns the view to look down the z axis, about which the copy
  // was turned: the same triangles face the viewer on both meshes.
  for (int i = 0; i < 9; ++i) CameraRotate[i] = i % 4 == 0 ? 1.0 : 0.0;
  const std::array<int, 3> anchors = AnchorTriangles(compared, comparedCentre, reference, origin, 200);
  ASSERT_NE(anchors[2], -1) << "no three triangles face the viewer on both meshes";
  Shot("02_picking_compared");
  for (int t : anchors) Click(WindowPoint(Centroid(compared, t)));
  ExpectAnchors(comparison.getAlignedPoints(), compared, anchors);
  // A release one pixel from the press is a drag, not a pick.
  const QPoint at = WindowPoint(Centroid(compared, anchors[0]));
  QTest::mouseMove(Window(), at);
  gui_harness::Drain();
  QTest::mousePress(Window(), Qt::LeftButton, Qt::NoModifier, at);
  gui_harness::Drain();
  QTest::mouseRelease(Window(), Qt::LeftButton, Qt::NoModifier, at + QPoint(1, 0));
  gui_harness::Drain();
  EXPECT_EQ(comparison.getAlignedPoints().size(), 3u);

  ASSERT_TRUE(Choose(kComparisonPickReference, {"IDOK"}));
  ASSERT_TRUE(!slotVisible[0] && slotVisible[1]);
  Shot("03_picking_reference");
  // With both meshes shown a click adds to neither list.
  ASSERT_TRUE(Choose(kComparisonShowCompared, {"IDOK"}));
  Click(WindowPoint(Centroid(reference, anchors[0])));
  EXPECT_TRUE(comparison.getReferencePoints().empty());
  ASSERT_TRUE(Choose(kComparisonShowCompared, {"IDOK"}));
  for (int t : anchors) Click(WindowPoint(Centroid(reference, t)));
  ExpectAnchors(comparison.getReferencePoints(), reference, anchors);
  EXPECT_EQ(comparison.getAlignedPoints().size(), 3u);

  CapturedStdout flow;
  ASSERT_TRUE(Choose(kComparisonMatchPairs, {"IDOK", "IDOK"}));
  EXPECT_EQ(comparisonPhase, 4);
  EXPECT_TRUE(slotVisible[0] && slotVisible[1]);
  const QImage matched = Shot("04_matched");
  EXPECT_GT(DifferingPixels(loaded, matched), 1000) << "the compared mesh moved onto the reference";
  ASSERT_TRUE(Choose(kComparisonRegister, {"IDOK", "IDOK"}));
  EXPECT_EQ(comparisonPhase, 5);
  ASSERT_TRUE(Choose(kComparisonDistances, {"IDOK", "IDOK"}));
  EXPECT_EQ(comparisonPhase, 6);
  EXPECT_TRUE(slotVisible[0] && !slotVisible[1]);
  const QImage coloured = Shot("05_distances");
  EXPECT_GT(ColouredPixels(coloured), ColouredPixels(matched) + 5000);
  EXPECT_EQ(pObj[0], comparison.getCompMesh());
  // A typed "h.csv" keeps its one extension.
  ASSERT_TRUE(Choose(kComparisonExportHistogram, {folder_.Path("h.csv"), "IDOK"}));
  log = flow.Take();
  for (const char* line : {"MessageBox | MeshComparison | Complete point pairs matching!",
                           "Mesh Comparison smapling point number = ", "ULVO_MeshComparison::Register(), ",
                           "MessageBox | MeshComparison | Complete finregistration!",
                           "Generate distance colors of compared mesh : Default",
                           "MessageBox | Mesh Distances Histogram | Export Histogram to CSV file(.csv)"}) {
    EXPECT_TRUE(Has(log, line)) << line << "\n" << log;
  }
  EXPECT_EQ(csvPath, folder_.Path("h.csv"));
  const HistogramFile histogram = ReadHistogramFile(folder_.Path("h.csv"));
  EXPECT_EQ(histogram.total, static_cast<long>(compared.vertices.size()));
  // The registration refines against a model triangulated from a random
  // sample of the reference, which leaves a few hundredths of a millimetre
  // on an object of 400 mm, now and then a tenth (the anchors alone leave
  // less than 0.01 mm; a failed registration leaves millimetres).
  EXPECT_LT(std::fabs(histogram.lo), 0.25);
  EXPECT_LT(std::fabs(histogram.hi), 0.25);

  // Four scale changes come back to the default and keep the reference hidden.
  CapturedStdout scales;
  for (int k = 0; k < 4; ++k) {
    ASSERT_TRUE(Choose(kComparisonShowReference, {"IDOK"}));
    ASSERT_TRUE(Choose(kComparisonNextColorScale));
    EXPECT_FALSE(slotVisible[1]) << k;
    Shot("06_scale_" + scaleNames[scaleIndex]);
  }
  EXPECT_EQ(scaleNames[scaleIndex], "Default");
  const std::string scaleLog = scales.Take();
  size_t from = 0;
  for (const char* name : {"Small", "Medium", "Large", "Default"}) {
    from = scaleLog.find(std::string("Generate distance colors of compared mesh : ") + name, from);
    ASSERT_NE(from, std::string::npos) << name << "\n" << scaleLog;
  }

  // Reset: an empty view on the index page; the scale stays chosen.
  scaleIndex = 2;
  ASSERT_TRUE(Choose(kComparisonReset, {"IDOK"}));
  gui_harness::Drain();
  EXPECT_EQ(currentPage, 1);
  EXPECT_EQ(MeshNum, 0);
  EXPECT_EQ(pObj[0], nullptr);
  EXPECT_EQ(pObj[1], nullptr);
  EXPECT_EQ(comparisonPhase, 0);
  EXPECT_EQ(scaleIndex, 2u);
  Shot("07_reset");
  scaleIndex = 0;
}

// The menu's texts follow the system's language, not the editor's.
TEST_F(ComparisonMenuWindow, ChineseMenuUnderATaiwaneseLocaleWhateverTheEditorLanguage) {
  Editor.LanguageIndex = 0;
  const char* saved = std::getenv("LC_ALL");
  const std::string kept = saved != nullptr ? saved : "";
  ::setenv("LC_ALL", "zh_TW.UTF-8", 1);
  CapturedStdout capture;
  const bool chosen = Choose(kComparisonReset);
  const std::string menu = MenuLine(capture.Take());
  if (saved != nullptr) {
    ::setenv("LC_ALL", kept.c_str(), 1);
  } else {
    ::unsetenv("LC_ALL");
  }
  EXPECT_TRUE(chosen);
  EXPECT_TRUE(Has(menu, "匯入{比對模型(32774) 參照模型(32775)}")) << menu;
  EXPECT_TRUE(Has(menu, "切換顏色表(32789)[disabled]")) << menu;
  EXPECT_FALSE(Has(menu, "Import")) << menu;
}

// A cancelled file dialog leaves the page, the slots and the phase; Clear
// without meshes keeps phase 0, so the steps that need both meshes stay
// off in the next menu.
TEST_F(ComparisonMenuWindow, CancelledLoadAndClearWithoutMeshesKeepTheWorkFlowAtItsStart) {
  currentPage = 1;
  CapturedStdout capture;
  ASSERT_TRUE(Choose(kComparisonImportCompared, {"IDOK", "cancel"}));
  gui_harness::Drain();
  EXPECT_EQ(currentPage, 1);
  EXPECT_EQ(MeshNum, 0);
  EXPECT_EQ(comparison.getCompMesh(), nullptr);
  ASSERT_TRUE(Choose(kComparisonClearCompared, {"IDOK"}));
  EXPECT_EQ(comparisonPhase, 0);
  ASSERT_TRUE(Choose(kComparisonMatchPairs));  // offered by nobody; must not crash
  const std::string log = capture.Take();
  const std::string menu = MenuLine(log);
  EXPECT_TRUE(Has(menu, "Execution(32778)[disabled]")) << menu;
  EXPECT_TRUE(Has(menu, "Pick Anchor Point(Compared Entity)(32776)[disabled]")) << menu;
  EXPECT_FALSE(Has(log, "Load compared mesh file finish!")) << log;
  EXPECT_FALSE(Has(log, "2 meshes are the same.")) << log;
  Shot("index_page");
}

// Home after loading only the reference (shown in slot 1): the workspace is
// empty, and the next mesh comes alone.
TEST_F(ComparisonMenuWindow, HomeAfterLoadingOnlyTheReferenceLeavesNoMeshBehind) {
  currentPage = 1;
  ASSERT_TRUE(Choose(kComparisonImportReference,
                     {"IDOK", Ply("reference.ply", comparison_test::Sphere(200, 2)), "IDOK"}));
  ASSERT_TRUE(WaitForMeshes(1));
  ASSERT_EQ(pObj[1], comparison.getRefMesh());
  Shot("01_reference_alone");
  gui_harness::SetDialogAnswers({"IDOK"});
  ASSERT_LE(Press(QPoint(120, 35), [] { return currentPage == 1; }), 2);
  EXPECT_EQ(MeshNum, 0);
  EXPECT_EQ(pObj[1], nullptr);
  EXPECT_EQ(renderBuffers[1].triangleCount, 0);
  Show(Sheet(10, 30, 0));
  EXPECT_EQ(MeshNum, 1);
  EXPECT_EQ(pObj[1], nullptr);
  Shot("02_next_mesh_alone");
}

}  // namespace
