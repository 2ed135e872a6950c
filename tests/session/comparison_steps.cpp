#include "comparison_steps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "comparison_anchors.h"
#include "scan_world_truth.h"
#include "workspace/mesh_checks.h"

namespace session {
namespace {

// A command of the comparison menu: its id and its item's text.
struct MenuCommand {
  unsigned id;
  const char* item;
};
constexpr MenuCommand kImportCompared{32774, "Compared Entity"};
constexpr MenuCommand kImportReference{32775, "Referenced Entity"};
constexpr MenuCommand kPickCompared{32776, "Pick Anchor Point(Compared Entity)"};
constexpr MenuCommand kPickReference{32777, "Pick Anchor Point(Referenced Entity)"};
constexpr MenuCommand kMatchPairs{32778, "Execution"};
constexpr MenuCommand kRegister{32771, "Mesh Registration"};
constexpr MenuCommand kDistances{32772, "Compute Mesh Distances"};
constexpr MenuCommand kNextScale{32789, "Change Color Scale"};
constexpr MenuCommand kExportHistogram{32779, "Mesh Distance Histogram"};
constexpr MenuCommand kReset{32788, "Reset"};

// The scales after "Default", in the order the menu cycles through them.
const char* const kNextScales[] = {"Small", "Medium", "Large", "Default"};

constexpr char kMenuLog[] = "[dialog] PopupMenu | ";
constexpr char kColoursLog[] = "Generate distance colors of compared mesh : ";
constexpr char kRmsLog[] = "[PointPairRegistration] Current RMS: ";
// Pixels around a clicked anchor where its dot (10 pixels wide) appears.
constexpr int kDotReach = 8;
// Anchors picked a pixel (1.25 mm) off the intended place leave the pairs
// that far apart; farther means the pairs do not match.
constexpr double kMaxPairRmsMm = 4.0;
// After the registration: the scan's own error against the truth (a few
// tenths of a millimetre) dominates.
constexpr double kCloseMm = 1.0;
constexpr double kMinShareClose = 0.8;
// Zoomed in for the anchors: the meshes about 200 pixels wide.
constexpr int kZoomNotches = 5;
constexpr float kZoomPerNotch = 1.25f;
// The predicted and the drawn outline of a mesh agree to a few pixels (the
// outline's pixels are lit at an angle).
constexpr int kOutlinePixels = 4;

std::string LastLine(const std::string& log, const std::string& start) {
  const size_t at = log.rfind(start);
  return at == std::string::npos ? "" : log.substr(at, log.find('\n', at) - at);
}

// Right click; the menu must offer the command, and the script chooses it.
// Then waits until the log shows until once more than before.
void Choose(ProgramDriver& p, const MenuCommand& command, const std::string& until, const std::string& step,
            std::chrono::seconds bound = kPageBound) {
  const std::string before = p.Log();
  const int menus = CountOf(before, kMenuLog);
  const int done = CountOf(before, until);
  ASSERT_TRUE(p.MoveTo({p.Width() - 400, p.Height() / 2 + 200}) && p.RightClick());
  ASSERT_TRUE(p.WaitForLog(step + "_menu", kMenuLog, menus + 1, kPageBound));
  const std::string menu = LastLine(p.Log(), kMenuLog);
  const std::string item = std::string(command.item) + "(" + std::to_string(command.id) + ")";
  EXPECT_NE(menu.find(item), std::string::npos) << menu;
  EXPECT_EQ(menu.find(item + "[disabled]"), std::string::npos) << "offered but disabled: " << menu;
  EXPECT_EQ(menu.substr(menu.rfind(" | ") + 3), std::to_string(command.id)) << menu;
  ASSERT_TRUE(p.WaitForLog(step, until, done + 1, bound));
}

// A click without a drag picks an anchor on the shown mesh: its dot
// appears where the picked triangle lies.
void PickAnchors(ProgramDriver& p, const std::vector<WindowPoint>& places, const std::string& step) {
  for (size_t k = 0; k < places.size(); ++k) {
    const WindowPoint at = places[k];
    const QRect around(at.x - kDotReach, at.y - kDotReach, 2 * kDotReach + 1, 2 * kDotReach + 1);
    ASSERT_TRUE(p.MoveTo(at));
    const QImage before = p.Grab();
    ASSERT_TRUE(p.Click());
    ASSERT_TRUE(p.WaitForScreen(
        step + "_" + std::to_string(k), [&](const QImage& s) { return CountChanged(s, before, around) > 20; },
        kPageBound));
  }
  p.Shot(step);
}

// Waits until the mesh pixels fill the predicted outline (to a few pixels)
// and the screen differs from before: the meshes shown are the expected
// ones, in the view the anchors are placed for.
bool WaitForOutline(ProgramDriver& p, const QRect& predicted, const QImage& before, const std::string& step) {
  const QRect around = predicted.adjusted(-40, -40, 40, 40);
  QRect drawn;
  const auto matches = [&](const QImage& s) {
    drawn = MeshPixelBounds(s, around);
    return CountChanged(s, before, around) > 20 &&
           std::abs(drawn.left() - predicted.left()) <= kOutlinePixels &&
           std::abs(drawn.right() - predicted.right()) <= kOutlinePixels &&
           std::abs(drawn.top() - predicted.top()) <= kOutlinePixels &&
           std::abs(drawn.bottom() - predicted.bottom()) <= kOutlinePixels;
  };
  if (p.WaitForScreen(step, matches, kPageBound)) return true;
  ADD_FAILURE() << step << ": meshes drawn in " << drawn.left() << ".." << drawn.right() << " x "
                << drawn.top() << ".." << drawn.bottom() << ", expected " << predicted.left() << ".."
                << predicted.right() << " x " << predicted.top() << ".." << predicted.bottom();
  return false;
}

// After a zoom: waits until both meshes fill an outline of the size the
// view's zoom predicts, then moves the view to where they are drawn.
bool LocateView(ProgramDriver& p, const std::vector<Point3f>& compared, const std::vector<Point3f>& reference,
                FrontView* view) {
  const QRect predicted = view->Bounds(compared) | view->Bounds(reference);
  const QRect around(view->W / 2 - 450, view->H / 2 - 400, 900, 800);
  QRect drawn;
  const auto sized = [&](const QImage& s) {
    drawn = MeshPixelBounds(s, around);
    return std::abs(drawn.width() - predicted.width()) <= kOutlinePixels &&
           std::abs(drawn.height() - predicted.height()) <= kOutlinePixels;
  };
  if (!p.WaitForScreen("comparison_zoom", sized, kPageBound)) {
    ADD_FAILURE() << "after the zoom the meshes fill " << drawn.width() << " x " << drawn.height()
                  << " pixels, expected " << predicted.width() << " x " << predicted.height();
    return false;
  }
  view->offset += drawn.center() - predicted.center();
  return true;
}

// The vertices that triangles use (the ones drawn).
std::vector<Point3f> DrawnVertices(const test_support::MeshData& mesh) {
  std::vector<char> used(mesh.vertices.size(), 0);
  for (const Index3i& t : mesh.triangles) {
    for (const int v : {t.a, t.b, t.c}) {
      if (v >= 0 && static_cast<size_t>(v) < used.size()) used[static_cast<size_t>(v)] = 1;
    }
  }
  std::vector<Point3f> drawn;
  for (size_t i = 0; i < used.size(); ++i) {
    if (used[i]) drawn.push_back(mesh.vertices[i]);
  }
  return drawn;
}

struct Histogram {
  long total = 0;
  long close = 0;  // in bins whose middle lies within kCloseMm of 0
};

// The CSV export: one line per bin, "bin,count,low,high".
Histogram ReadHistogram(const std::string& path) {
  Histogram h;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    int bin = 0;
    long count = 0;
    double low = 0, high = 0;
    if (std::sscanf(line.c_str(), "%d,%ld,%lf,%lf", &bin, &count, &low, &high) != 4) continue;
    h.total += count;
    if (std::fabs(0.5 * (low + high)) <= kCloseMm) h.close += count;
  }
  return h;
}

std::string Number(double value) {
  std::ostringstream text;
  text << value;
  return text.str();
}

}  // namespace

std::vector<std::string> ComparisonAnswers(const ComparisonFiles& files) {
  const auto id = [](const MenuCommand& c) { return std::to_string(c.id); };
  std::vector<std::string> answers{
      // The unsaved offline scan left, then ask, choose, loaded.
      id(kImportCompared),  "IDOK", "IDOK",          files.compared, "IDOK",
      id(kImportReference), "IDOK", files.reference, "IDOK",  //
      id(kPickCompared),    "IDOK",                           // pick on the compared mesh
      id(kPickReference),   "IDOK",                           //
      id(kMatchPairs),      "IDOK", "IDOK",                   // start, complete
      id(kRegister),        "IDOK", "IDOK",                   //
      id(kDistances),       "IDOK", "IDOK",                   //
  };
  for (size_t k = 0; k < std::size(kNextScales); ++k) answers.push_back(id(kNextScale));
  for (const std::string& line :
       {id(kExportHistogram), files.histogram, std::string("IDOK"), id(kReset), std::string("IDOK")}) {
    answers.push_back(line);
  }
  return answers;
}

void CompareWithTruth(SessionContext& c, const ComparisonFiles& files) {
  ProgramDriver& p = c.program;
  const int W = p.Width(), H = p.Height();
  const test_support::MeshData compared = ReadBack(files.compared);
  ASSERT_FALSE(compared.triangles.empty()) << files.compared;
  const turntable::SceneMesh truth = ScanWorldTruth();
  // Where the scan lies against the truth: the table's turn when it began.
  const turntable::TableTurn turn = FindTurnOntoTruth(compared.vertices, truth);
  c.figure("the saved scan lies " + Number(turn.degrees) +
           " degrees about the table's axis from the truth, " + Number(turn.meanDistance) +
           " mm from it on average after that turn");
  EXPECT_LT(turn.meanDistance, 1.5) << "the scan is the truth turned about the table's axis";

  // Both meshes through the menu; each load shows the edit page anew, in
  // the view a new mesh gets, centred on the compared mesh's box.
  FrontView view;
  view.slot0Centre = BoxCentre(compared.vertices);
  view.W = W;
  view.H = H;
  const std::vector<Point3f> comparedDrawn = DrawnVertices(compared);
  QImage before = p.Grab();
  ASSERT_NO_FATAL_FAILURE(
      Choose(p, kImportCompared, "Compared mesh file : " + files.compared, "comparison_load_compared"));
  ASSERT_TRUE(WaitForOutline(p, view.Bounds(comparedDrawn), before, "comparison_compared"));
  before = p.Shot("comparison_compared");
  ASSERT_NO_FATAL_FAILURE(
      Choose(p, kImportReference, "Referenced mesh file : " + files.reference, "comparison_load_reference"));
  ASSERT_TRUE(
      WaitForOutline(p, view.Bounds(comparedDrawn) | view.Bounds(truth.vertices), before, "comparison_both"));
  p.Shot("comparison_both_loaded");
  EXPECT_NE(p.Log().find("Load referenced mesh file finish!"), std::string::npos);

  // Closer, as a person picks points: the wheel at the window's centre
  // zooms about the mesh there; where the meshes then lie is read off the
  // screen.
  ASSERT_TRUE(p.MoveTo({W / 2, H / 2}) && p.Wheel(kZoomNotches));
  view.pixelsPerMm *= std::pow(kZoomPerNotch, static_cast<float>(kZoomNotches));
  ASSERT_TRUE(LocateView(p, comparedDrawn, truth.vertices, &view));
  before = p.Shot("comparison_zoomed");

  // Anchors: on the compared mesh alone, then on the reference alone.
  const std::vector<AnchorPair> pairs = BallAnchors(truth, turn.degrees);
  std::vector<WindowPoint> onCompared, onReference;
  for (const AnchorPair& pair : pairs) {
    onCompared.push_back(view.Place(pair.compared));
    onReference.push_back(view.Place(pair.reference));
  }
  ASSERT_NO_FATAL_FAILURE(
      Choose(p, kPickCompared, "Pick feature points on comp mesh model", "comparison_pick_compared"));
  ASSERT_TRUE(WaitForOutline(p, view.Bounds(comparedDrawn), before, "comparison_compared_alone"));
  ASSERT_NO_FATAL_FAILURE(PickAnchors(p, onCompared, "comparison_anchors_compared"));
  before = p.Grab();
  ASSERT_NO_FATAL_FAILURE(
      Choose(p, kPickReference, "Pick feature points on reference mesh model", "comparison_pick_reference"));
  ASSERT_TRUE(WaitForOutline(p, view.Bounds(truth.vertices), before, "comparison_reference_alone"));
  ASSERT_NO_FATAL_FAILURE(PickAnchors(p, onReference, "comparison_anchors_reference"));

  // Matching the pairs, then the registration, move the scan onto the truth:
  // both shown, the scan no longer reaches out of the truth's outline.
  before = p.Grab();
  ASSERT_NO_FATAL_FAILURE(
      Choose(p, kMatchPairs, "Complete point pairs matching!", "comparison_match", kComputeWait));
  const std::string rms = LastLine(p.Log(), kRmsLog);
  ASSERT_FALSE(rms.empty());
  const double pairRms = std::atof(rms.c_str() + std::strlen(kRmsLog));
  c.figure("three point pairs matched with an RMS of " + Number(pairRms) + " mm");
  EXPECT_LT(pairRms, kMaxPairRmsMm);
  ASSERT_TRUE(WaitForOutline(p, view.Bounds(truth.vertices), before, "comparison_matched"));
  p.Shot("comparison_matched");
  ASSERT_NO_FATAL_FAILURE(
      Choose(p, kRegister, "Complete finregistration!", "comparison_register", kComputeWait));
  c.figure(LastLine(p.Log(), "ULVO_MeshComparison::Register(), "));
  p.Shot("comparison_registered");

  // Distances colour the compared mesh and show the colour bar.
  ASSERT_NO_FATAL_FAILURE(
      Choose(p, kDistances, std::string(kColoursLog) + "Default", "comparison_distances", kComputeWait));
  c.figure(LastLine(p.Log(), "ULVO_MeshComparison::ComputeMeshDistances(), "));
  EXPECT_NE(p.Log().find("| MeshComparison | Complete mesh distances computation! |"), std::string::npos);
  QImage bar;
  ASSERT_TRUE(p.WaitForScreen("comparison_colour_bar", ShowsColourBar, kPageBound, &bar));
  p.Shot("comparison_distances_Default");
  const QImage firstBar = bar;
  const QRect barArea = ColourBarArea(W, H);
  for (const char* scale : kNextScales) {
    const QImage previous = bar;
    ASSERT_NO_FATAL_FAILURE(
        Choose(p, kNextScale, kColoursLog + std::string(scale), std::string("comparison_scale_") + scale));
    ASSERT_TRUE(p.WaitForScreen(
        std::string("comparison_bar_") + scale,
        [&](const QImage& s) { return ShowsColourBar(s) && CountChanged(s, previous, barArea) > 1000; },
        kPageBound, &bar));
    p.Shot(std::string("comparison_scale_") + scale);
  }
  EXPECT_LT(CountChanged(bar, firstBar, barArea), 50) << "four changes come back to the default scale";

  // The histogram as CSV: every vertex of the scan counted, most of them
  // close to the truth.
  ASSERT_NO_FATAL_FAILURE(
      Choose(p, kExportHistogram, "Export Histogram to CSV file(.csv)", "comparison_histogram"));
  const Histogram histogram = ReadHistogram(files.histogram + ".csv");
  c.figure("distances of the registered scan to the truth: " + std::to_string(histogram.close) + " of " +
           std::to_string(histogram.total) + " vertices within " + Number(kCloseMm) + " mm");
  EXPECT_EQ(histogram.total, static_cast<long>(compared.vertices.size()));
  EXPECT_GT(histogram.close, static_cast<long>(kMinShareClose * histogram.total));

  // Reset: both meshes go, the index page comes back.
  ASSERT_NO_FATAL_FAILURE(Choose(p, kReset, "Reset work phase.", "comparison_reset"));
  ASSERT_TRUE(p.WaitForScreen("comparison_index", IsIndexPage, kPageBound));
  p.Shot("comparison_reset_index");
}

}  // namespace session
