#pragma once

// The user's edits of the scanned mesh on the edit page, made as a person
// makes them: the toolbar's buttons, the Delete and F keys, strokes of the
// mouse over the mesh. A patch is brushed and deleted, the holes filled, an
// area smoothed with the slider's strength, a line measured, a part split off
// and deleted; then two steps back and one forward with the step buttons.
// Every edit leaves a snapshot of the mesh before it in the program's history
// folder; their vertex counts tell what each edit did to the mesh.
#include <QImage>
#include <QRect>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/program_driver.h"

namespace session {

// The edit page's buttons, at the centres the layout thread tests the mouse
// against (Q is a quarter of the window height).
struct EditPlaces {
  int W, H;
  int Q() const { return H / 2 / 2; }
  WindowPoint Split() const { return {120, Q()}; }
  WindowPoint Measure() const { return {120, Q() + 99}; }
  WindowPoint Smooth() const { return {120, Q() + 396}; }
  // The Smooth slider's bar, offset pixels right of its left end.
  WindowPoint SliderAt(int offset) const;
  WindowPoint PreviousStep() const { return {W - 180, 35}; }
  WindowPoint NextStep() const { return {W - 80, 35}; }
};

// The window's box of mesh pixels: coloured or dark pixels, away from the
// toolbar, the step buttons and the axis gizmo. Empty when none.
QRect MeshBox(const QImage& screen);
// Pixels of area in the pure blue of selected triangles and of the tools'
// marks (lit: its red and green stay near 0).
int CountSelected(const QImage& screen, const QRect& area);

class EditSteps {
 public:
  // program shows the edit page with the scanned mesh; historyFolder is the
  // folder its snapshots go to.
  EditSteps(ProgramDriver& program, std::filesystem::path historyFolder);

  // The whole step, a shot after each edit; fails (fatally) where the screen,
  // the log or the snapshots do not follow.
  void Run();

  // Vertices of the mesh the edit page shows after the steps back and forth.
  int ShownVertices() const { return shownSteps_.empty() ? 0 : shownSteps_.back(); }
  // The vertex counts after each edit and after each step back and forward,
  // for the session's figures.
  std::string Summary() const;

 private:
  void BrushAndDeletePatch();
  void FillHoles();
  void SmoothWithSlider();
  void Measure();
  void SplitOff();
  void StepBackTwiceForwardOnce();

  // Moves onto a toolbar button and waits for its tooltip (the layout thread
  // saw the mouse there), presses until done holds (no press without done),
  // releases, and moves to rest until the tooltip goes (the layout thread saw
  // the mouse there: the button no longer takes a press, and what lies at
  // rest, the slider's bar or the mesh, does).
  void PressButton(WindowPoint button, const std::string& step,
                   const std::function<bool(const QImage&)>& done, WindowPoint rest);
  // Presses at the first of points and moves through the others; releases
  // at the last unless release is false.
  void Stroke(const std::vector<WindowPoint>& points, bool release = true);
  // Waits for the log line of snapshot number logged (the history lines
  // before it) and returns the snapshot's vertex count.
  int AwaitSnapshot(const std::string& step, int logged);
  int Logged(const std::string& text) const { return CountOf(program_.Log(), text); }
  // The Smooth slider's bar with room for the knob.
  QRect BarArea() const;

  ProgramDriver& program_;
  std::filesystem::path history_;
  EditPlaces places_;
  QRect mesh_;
  // Window areas of the edits and the screens that later steps compare:
  // the deleted patch, the smoothing stroke, the measure line, the split.
  QRect patch_, smoothArea_, lineArea_, cut_;
  QImage holed_, beforeSmooth_, afterSmooth_;
  int meshInCut_ = 0;
  // The vertex counts: scanned, then after each edit.
  std::vector<int> counts_;
  // The vertex counts of the snapshots each step back and forward loads.
  std::vector<int> shownSteps_;
  int dialogs_ = 0;
  std::chrono::steady_clock::duration took_{};
};

}  // namespace session
