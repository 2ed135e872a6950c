#include "session_edit_steps.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/session_screens.h"
#include "workspace/mesh_checks.h"

namespace session {
namespace {

namespace fs = std::filesystem;

// Generous: a snapshot of a scanned mesh takes the program a moment, filling
// its holes longer; the machine may be busy with a build.
constexpr std::chrono::seconds kEditBound{60};

constexpr char kHistoryLog[] = "History file : ";
constexpr char kUndoLog[] = "[prev_edit_step] index:";
constexpr char kRedoLog[] = "[next_edit_step] index:";
constexpr char kSliderLog[] = "bar ui event:";
constexpr char kDialogLog[] = "[dialog] ";

// The Smooth slider's bar: 341 pixels centred on x = 400; the knob's offset
// from its left end sets the passes of a stroke (one per ten pixels).
constexpr int kBarWidth = 341;
constexpr int kBarLeft = static_cast<int>(400 - 0.5 * kBarWidth);
constexpr int kKnobOffset = 150;

// The brush's strokes go in steps of this many pixels (its radius is 10).
constexpr int kStrokeStep = 10;

// A tooltip is written under its toolbar button (the buttons are 54 pixels
// high and 99 apart): its look tells that the layout thread saw the mouse
// over the button, and its absence that it saw the mouse leave.
QRect TooltipArea(WindowPoint button) { return QRect(95, button.y + 29, 90, 36); }

// The look of a step button (undo, redo) about its centre; its hover look
// is a pale disc behind the arrow.
QRect StepButtonArea(WindowPoint button) { return QRect(button.x - 25, button.y - 25, 50, 50); }

bool IsMeshPixel(QRgb p) {
  const int low = std::min({qRed(p), qGreen(p), qBlue(p)});
  const int high = std::max({qRed(p), qGreen(p), qBlue(p)});
  return low < 160 || high - low > 50;
}

int CountMesh(const QImage& screen, const QRect& area) {
  int count = 0;
  const QRect inside = area & screen.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) count += IsMeshPixel(screen.pixel(x, y));
  }
  return count;
}

// The box about the points of a stroke, widened by the brush's radius.
QRect StrokeArea(const std::vector<WindowPoint>& stroke) {
  QRect box;
  for (const WindowPoint& p : stroke) box |= QRect(p.x, p.y, 1, 1);
  return box.adjusted(-12, -12, 12, 12);
}

// The vertices of two readings of one mesh that lie apart.
int MovedVertices(const test_support::MeshData& a, const test_support::MeshData& b) {
  int moved = 0;
  for (size_t v = 0; v < std::min(a.vertices.size(), b.vertices.size()); ++v) {
    const Point3f& p = a.vertices[v];
    const Point3f& q = b.vertices[v];
    moved += p.x != q.x || p.y != q.y || p.z != q.z;
  }
  return moved;
}

}  // namespace

WindowPoint EditPlaces::SliderAt(int offset) const { return {kBarLeft + offset, Q() + 396}; }

QRect MeshBox(const QImage& screen) {
  // Right of the toolbar, under the top buttons, left of the axis gizmo.
  const QRect view(180, 80, screen.width() * 8 / 10 - 180, screen.height() - 160);
  QRect box;
  for (int y = view.top(); y <= view.bottom(); ++y) {
    for (int x = view.left(); x <= view.right(); ++x) {
      if (IsMeshPixel(screen.pixel(x, y))) box |= QRect(x, y, 1, 1);
    }
  }
  return box;
}

int CountSelected(const QImage& screen, const QRect& area) {
  int count = 0;
  const QRect inside = area & screen.rect();
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      const QRgb p = screen.pixel(x, y);
      count += qRed(p) < 12 && qGreen(p) < 12 && qBlue(p) > 90;
    }
  }
  return count;
}

EditSteps::EditSteps(ProgramDriver& program, fs::path historyFolder)
    : program_(program), history_(std::move(historyFolder)), places_{program.Width(), program.Height()} {}

void EditSteps::Run() {
  const auto started = std::chrono::steady_clock::now();
  dialogs_ = Logged(kDialogLog);
  mesh_ = MeshBox(program_.Grab());
  ASSERT_GT(mesh_.width(), 200) << "the zoomed mesh";
  ASSERT_GT(mesh_.height(), 200) << "the zoomed mesh";
  ASSERT_NO_FATAL_FAILURE(BrushAndDeletePatch());
  ASSERT_NO_FATAL_FAILURE(FillHoles());
  ASSERT_NO_FATAL_FAILURE(SmoothWithSlider());
  ASSERT_NO_FATAL_FAILURE(Measure());
  ASSERT_NO_FATAL_FAILURE(SplitOff());
  ASSERT_NO_FATAL_FAILURE(StepBackTwiceForwardOnce());
  EXPECT_EQ(Logged(kDialogLog), dialogs_) << "no edit asks anything";
  took_ = std::chrono::steady_clock::now() - started;
}

std::string EditSteps::Summary() const {
  const char* names[] = {"scanned", "patch deleted", "holes filled", "smoothed", "split off"};
  std::string text = "edit steps, vertices:";
  for (size_t k = 0; k < counts_.size() && k < 5; ++k) {
    text += std::string(k == 0 ? " " : ", ") + names[k] + " " + std::to_string(counts_[k]);
  }
  text += "; shown after each step back and forward:";
  for (const int shown : shownSteps_) text += " " + std::to_string(shown);
  const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(took_).count();
  return text + "; " + std::to_string(milliseconds) + " ms with xdotool and the grabs";
}

void EditSteps::PressButton(WindowPoint button, const std::string& step,
                            const std::function<bool(const QImage&)>& done, WindowPoint rest) {
  ProgramDriver& p = program_;
  const QRect tip = TooltipArea(button);
  const QImage plain = p.Grab();
  ASSERT_TRUE(p.MoveTo(button));
  ASSERT_TRUE(p.WaitForScreen(
      step + "_hover", [&](const QImage& s) { return CountChanged(s, plain, tip) > 30; }, kEditBound));
  if (done) {
    ASSERT_TRUE(p.Press());
    const bool acted = p.WaitForScreen(step, done, kEditBound);
    ASSERT_TRUE(p.Release());
    ASSERT_TRUE(acted);
  }
  ASSERT_TRUE(p.MoveTo(rest));
  ASSERT_TRUE(p.WaitForScreen(
      step + "_left", [&](const QImage& s) { return CountChanged(s, plain, tip) < 5; }, kEditBound));
}

int EditSteps::AwaitSnapshot(const std::string& step, int logged) {
  const fs::path file = history_ / (std::to_string(logged) + ".tgl");
  if (!program_.WaitForLog(step + "_snapshot", kHistoryLog, logged + 1, kEditBound)) {
    ADD_FAILURE() << "no snapshot " << file;
    return -1;
  }
  EXPECT_EQ(Logged(kHistoryLog + file.string() + "\n"), 1) << "the snapshot's line names " << file;
  const test_support::MeshData snapshot = ReadBack(file.string());
  EXPECT_FALSE(snapshot.vertices.empty()) << file;
  return static_cast<int>(snapshot.vertices.size());
}

void EditSteps::Stroke(const std::vector<WindowPoint>& points, bool release) {
  ProgramDriver& p = program_;
  ASSERT_TRUE(p.MoveTo(points.front()) && p.Press());
  for (size_t k = 1; k < points.size(); ++k) ASSERT_TRUE(p.MoveTo(points[k]));
  if (release) {
    ASSERT_TRUE(p.Release());
  }
}

QRect EditSteps::BarArea() const {
  const WindowPoint centre = places_.SliderAt(kBarWidth / 2);
  return QRect(kBarLeft - 16, centre.y - 16, kBarWidth + 32, 32);
}

void EditSteps::BrushAndDeletePatch() {
  ProgramDriver& p = program_;
  // Two rows across the left half of the mesh, a little above its middle.
  const int x0 = mesh_.center().x() - mesh_.width() / 4, y0 = mesh_.center().y() - mesh_.height() / 8;
  std::vector<WindowPoint> stroke;
  for (int k = 0; k <= 6; ++k) stroke.push_back({x0 + kStrokeStep * k, y0});
  for (int k = 6; k >= 0; --k) stroke.push_back({x0 + kStrokeStep * k, y0 + 15});
  patch_ = StrokeArea(stroke);
  // Smooth opens its popup with the slider: the brush is the tool.
  const QRect bar = BarArea();
  const QImage closed = p.Grab();
  ASSERT_NO_FATAL_FAILURE(PressButton(
      places_.Smooth(), "smooth_open", [&](const QImage& s) { return CountChanged(s, closed, bar) > 500; },
      stroke.front()));
  const QImage before = p.Shot("edit_brush_chosen");
  ASSERT_NO_FATAL_FAILURE(Stroke(stroke, false));
  const bool marked = p.WaitForScreen(
      "brush", [&](const QImage& s) { return CountSelected(s, patch_) > 500; }, kEditBound);
  if (!marked) p.Release();
  ASSERT_TRUE(marked);
  p.Shot("edit_patch_brushed");
  // Delete while the button is still down: its release would smooth the
  // marked triangles and clear the marks.
  const int logged = Logged(kHistoryLog);
  ASSERT_TRUE(p.Key("Delete"));
  counts_.push_back(AwaitSnapshot("delete", logged));
  ASSERT_TRUE(p.Release());
  ASSERT_TRUE(p.WaitForScreen(
      "patch_deleted",
      [&](const QImage& s) { return CountSelected(s, patch_) < 20 && CountChanged(s, before, patch_) > 200; },
      kEditBound, &holed_));
  p.Shot("edit_patch_deleted");
}

void EditSteps::FillHoles() {
  ProgramDriver& p = program_;
  // The keys go to the window under the mouse, which is over the mesh.
  const int logged = Logged(kHistoryLog);
  ASSERT_TRUE(p.Key("f"));
  counts_.push_back(AwaitSnapshot("fill", logged));
  EXPECT_LT(counts_[1], counts_[0]) << "the patch's vertices are gone";
  ASSERT_TRUE(p.WaitForScreen(
      "holes_filled", [&](const QImage& s) { return CountChanged(s, holed_, patch_) > 200; }, kEditBound));
  p.Shot("edit_holes_filled");
}

void EditSteps::SmoothWithSlider() {
  ProgramDriver& p = program_;
  const QRect bar = BarArea();
  const WindowPoint middle{mesh_.center().x(), mesh_.center().y()};
  // Delete and fill left the brush: Smooth closes its popup and opens it
  // again, the mouse then on the bar's left end.
  const QImage open = p.Grab();
  ASSERT_NO_FATAL_FAILURE(PressButton(
      places_.Smooth(), "smooth_close", [&](const QImage& s) { return CountChanged(s, open, bar) > 500; },
      middle));
  const QImage closed = p.Grab();
  ASSERT_NO_FATAL_FAILURE(PressButton(
      places_.Smooth(), "smooth_reopen", [&](const QImage& s) { return CountChanged(s, closed, bar) > 500; },
      places_.SliderAt(5)));
  // The knob follows the held button along the bar.
  const int moves = Logged(kSliderLog);
  ASSERT_TRUE(p.Press());
  const bool held = p.WaitForLog("slider_press", kSliderLog, moves + 1, kEditBound);
  for (int offset = 50; held && offset <= kKnobOffset; offset += 50)
    ASSERT_TRUE(p.MoveTo(places_.SliderAt(offset)));
  const std::string last = std::string(kSliderLog) + std::to_string(kKnobOffset) + "\n";
  const bool moved = held && p.WaitForLog("slider_drag", last, 1, kEditBound);
  ASSERT_TRUE(p.Release());
  ASSERT_TRUE(moved);
  p.Shot("edit_slider_set");
  // Off the bar through the Smooth button's tooltip, so the brush marks again.
  std::vector<WindowPoint> stroke;
  const int x0 = patch_.left() - 10, y0 = patch_.top() - 5;
  for (int row = 0; row < 4; ++row) {
    for (int k = 0; k <= 10; ++k)
      stroke.push_back({x0 + kStrokeStep * (row % 2 == 0 ? k : 10 - k), y0 + 15 * row});
  }
  smoothArea_ = StrokeArea(stroke);
  ASSERT_NO_FATAL_FAILURE(PressButton(places_.Smooth(), "smooth_hover", nullptr, stroke.front()));
  beforeSmooth_ = p.Grab();
  const int logged = Logged(kHistoryLog);
  ASSERT_NO_FATAL_FAILURE(Stroke(stroke));
  counts_.push_back(AwaitSnapshot("smooth", logged));
  EXPECT_GT(counts_[2], counts_[1]) << "the fill adds vertices";
  ASSERT_TRUE(p.WaitForScreen(
      "smoothed",
      [&](const QImage& s) {
        return CountSelected(s, smoothArea_) < 20 && CountChanged(s, beforeSmooth_, smoothArea_) > 100;
      },
      kEditBound, &afterSmooth_));
  p.Shot("edit_smoothed");
}

void EditSteps::Measure() {
  ProgramDriver& p = program_;
  // Across the mesh at its middle height, from one edge to the other.
  const QImage now = p.Grab();
  const int y = mesh_.center().y();
  int left = mesh_.right(), right = mesh_.left();
  for (int x = mesh_.left(); x <= mesh_.right(); ++x) {
    if (!IsMeshPixel(now.pixel(x, y))) continue;
    left = std::min(left, x);
    right = std::max(right, x);
  }
  ASSERT_GT(right - left, 100);
  const WindowPoint from{left, y}, to{right, y};
  const WindowPoint button = places_.Measure();
  const QRect cross(button.x - 12, button.y - 12, 25, 25);
  ASSERT_NO_FATAL_FAILURE(PressButton(
      button, "measure_tool", [&](const QImage& s) { return CountSelected(s, cross) > 10; }, from));
  const int snapshots = Logged(kHistoryLog);
  std::vector<WindowPoint> line;
  for (int k = 0; k <= 8; ++k) line.push_back({from.x + (to.x - from.x) * k / 8, y});
  ASSERT_NO_FATAL_FAILURE(Stroke(line));
  // The blue line and, above its middle, the blue label of its length.
  lineArea_ = QRect(from.x, y - 2, to.x - from.x, 5);
  const QRect label((from.x + to.x) / 2 - 5, y - 50, 160, 45);
  ASSERT_TRUE(p.WaitForScreen(
      "measured",
      [&](const QImage& s) {
        return CountSelected(s, lineArea_) > (to.x - from.x) * 8 / 10 && CountSelected(s, label) > 30;
      },
      kEditBound));
  p.Shot("edit_measured");
  EXPECT_EQ(Logged(kHistoryLog), snapshots) << "measuring changes no mesh";
}

void EditSteps::SplitOff() {
  ProgramDriver& p = program_;
  // The top quarter of the mesh, with a margin; under the top buttons.
  const WindowPoint from{mesh_.left() - 20, std::max(mesh_.top() - 20, 80)};
  const WindowPoint to{mesh_.right() + 20, mesh_.top() + mesh_.height() / 4};
  const QRect cut(from.x, from.y, to.x - from.x, to.y - from.y);
  // The split tool ends the measure: its line goes.
  ASSERT_NO_FATAL_FAILURE(PressButton(
      places_.Split(), "split_tool", [&](const QImage& s) { return CountSelected(s, lineArea_) < 10; },
      from));
  const QImage before = p.Grab();
  meshInCut_ = CountMesh(before, cut);
  cut_ = cut;
  std::vector<WindowPoint> drag;
  for (int k = 0; k <= 8; ++k)
    drag.push_back({from.x + (to.x - from.x) * k / 8, from.y + (to.y - from.y) * k / 8});
  ASSERT_NO_FATAL_FAILURE(Stroke(drag));
  ASSERT_TRUE(p.WaitForScreen(
      "split_selected", [&](const QImage& s) { return CountSelected(s, cut) > meshInCut_ / 2; }, kEditBound));
  p.Shot("edit_split_selected");
  const int logged = Logged(kHistoryLog);
  ASSERT_TRUE(p.Key("Delete"));
  counts_.push_back(AwaitSnapshot("split", logged));
  EXPECT_EQ(counts_[3], counts_[2]) << "smoothing keeps the vertices";
  // The stroke moved some vertices, near the patch only.
  const int moved =
      MovedVertices(ReadBack((history_ / "2.tgl").string()), ReadBack((history_ / "3.tgl").string()));
  EXPECT_GT(moved, 0);
  EXPECT_LT(moved, counts_[3] / 10);
  ASSERT_TRUE(p.WaitForScreen(
      "split_off",
      [&](const QImage& s) { return CountSelected(s, cut) < 20 && CountMesh(s, cut) < meshInCut_ / 4; },
      kEditBound));
  p.Shot("edit_split_off");
}

void EditSteps::StepBackTwiceForwardOnce() {
  ProgramDriver& p = program_;
  // Each step button lights up under the mouse when it can act.
  const auto hover = [&](WindowPoint button, const std::string& step) {
    const QImage plain = p.Grab();
    return p.MoveTo(button) &&
           p.WaitForScreen(
               step,
               [&](const QImage& s) {
                 return CountChanged(s, plain, StepButtonArea(button), kHoverTolerance) > 50;
               },
               kEditBound);
  };
  const auto click = [&](const char* log, int index, const std::string& step) {
    const int before = Logged(log);
    const bool pressed = p.Press();
    const bool acted = pressed && p.WaitForLog(step, log, before + 1, kEditBound);
    return p.Release() && acted && Logged((log + std::to_string(index) + "\n").c_str()) == 1;
  };
  ASSERT_TRUE(hover(places_.PreviousStep(), "undo_hover"));
  // Back before the split: its part returns, last.tgl keeps the newest mesh.
  ASSERT_TRUE(click(kUndoLog, 3, "undo_split"));
  counts_.push_back(static_cast<int>(ReadBack((history_ / "last.tgl").string()).vertices.size()));
  EXPECT_LT(counts_[4], counts_[3]) << "the split removes vertices";
  ASSERT_TRUE(p.WaitForScreen(
      "split_back", [&](const QImage& s) { return CountMesh(s, cut_) > meshInCut_ * 9 / 10; }, kEditBound));
  shownSteps_.push_back(counts_[3]);
  p.Shot("edit_undo_split");
  // Back before the smoothing: the stroke's area looks as before it.
  const int smoothed = CountChanged(afterSmooth_, beforeSmooth_, smoothArea_);
  ASSERT_TRUE(click(kUndoLog, 2, "undo_smooth"));
  ASSERT_TRUE(p.WaitForScreen(
      "smooth_undone",
      [&](const QImage& s) { return CountChanged(s, beforeSmooth_, smoothArea_) < smoothed / 4; },
      kEditBound));
  shownSteps_.push_back(counts_[2]);
  p.Shot("edit_undo_smooth");
  // Forward again: the smoothed mesh, the split part still there.
  ASSERT_TRUE(hover(places_.NextStep(), "redo_hover"));
  ASSERT_TRUE(click(kRedoLog, 3, "redo_smooth"));
  ASSERT_TRUE(p.WaitForScreen(
      "smooth_redone",
      [&](const QImage& s) {
        return CountChanged(s, afterSmooth_, smoothArea_) < smoothed / 4 &&
               CountMesh(s, cut_) > meshInCut_ * 9 / 10;
      },
      kEditBound));
  shownSteps_.push_back(counts_[3]);
  p.Shot("edit_redo_smooth");
}

}  // namespace session
