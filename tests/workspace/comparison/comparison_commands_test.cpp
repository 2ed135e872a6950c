// The comparison menu's commands with the real comparison on meshes of known
// geometry: what each shows, which phase follows, and what the slots hold.
#include "workspace/comparison_commands.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "comparison/comparison_fixtures.h"
#include "shell/comparison_menu.h"
#include "shell/comparison_state.h"
#include "shell/editor_settings.h"
#include "shell/input_state.h"
#include "shell/mesh_slots.h"
#include "support/file_size_limit.h"
#include "support/gui_harness.h"
#include "support/mesh_shapes.h"
#include "support/message_box_capture.h"
#include "tarvel3d/mesh_files.h"
#include "workspace/comparison/comparison_workflow.h"
#include "workspace/comparison_loading.h"
#include "workspace/histogram_file.h"
#include "workspace/render_buffer.h"
#include "workspace/workspace_install.h"

namespace {

using comparison_workflow::Box;
using comparison_workflow::ComparisonWorkflow;
using comparison_workflow::HasBox;
using comparison_workflow::kUnsavedQuestion;
using test_support::MeshData;

TEST_F(ComparisonWorkflow, DisplayAndPickItemsSwitchTheSlotsThatAreDrawn) {
  Load(comparison_test::Plane(4, 10, 0), comparison_test::Plane(4, 10, 1));
  // One step: the command, the single box it must show, whether slot 0 (compared) and slot 1
  // (reference) are then drawn, and the phase that follows.
  struct Step {
    unsigned id;
    Box box;
    bool compared, reference;
    int phase;
  } steps[] = {
      {kComparisonShowCompared, {"Compared Mesh Visibility", "Turn Off"}, false, true, 1},
      {kComparisonShowCompared, {"Compared Mesh Visibility", "Turn On"}, true, true, 1},
      {kComparisonShowReference, {"Referenced Mesh Visibility", "Turn Off"}, true, false, 1},
      {kComparisonPickReference,
       {"MeshComparison", "Pick feature points on reference mesh model"},
       false,
       true,
       3},
      {kComparisonPickCompared, {"MeshComparison", "Pick feature points on comp mesh model"}, true, false, 3},
  };
  // The steps build on one another: the second show-compared turns back on what the first turned
  // off, and each pick command shows only the mesh it picks on.
  for (const Step& step : steps) {
    boxes.clear();
    ASSERT_TRUE(RunComparisonCommand(step.id));
    EXPECT_EQ(boxes, std::vector<Box>{step.box}) << step.id;
    EXPECT_EQ(slotVisible[0], step.compared) << step.id;
    EXPECT_EQ(slotVisible[1], step.reference) << step.id;
    EXPECT_EQ(comparisonPhase, step.phase) << step.id;
  }
  // An id the comparison menu does not handle is reported as not handled.
  EXPECT_FALSE(RunComparisonCommand(40157));
}

TEST_F(ComparisonWorkflow, ClearReturnsToPhaseOneOnlyWithBothMeshes) {
  for (unsigned id : {kComparisonClearCompared, kComparisonClearReference}) {
    // The phase is set again before each command so that neither clear can lean on the other's
    // result.
    comparisonPhase = 0;
    ASSERT_TRUE(RunComparisonCommand(id));
    EXPECT_EQ(comparisonPhase, 0) << "no meshes, " << id;
  }
  // Both clears show their box even when there are no meshes to clear.
  EXPECT_EQ(boxes, (std::vector<Box>{{"MeshComparison", "Clear feature points of aligned mesh."},
                                     {"MeshComparison", "Clear feature points of referenced mesh."}}));
  Load(comparison_test::Plane(4, 10, 0), comparison_test::Plane(4, 10, 1));
  // With both meshes loaded, a clear from phase 3 goes back to phase 1.
  comparisonPhase = 3;
  ASSERT_TRUE(RunComparisonCommand(kComparisonClearCompared));
  EXPECT_EQ(comparisonPhase, 1);
}

TEST_F(ComparisonWorkflow, FailedMatchingReportsNoSuccessAndKeepsThePhase) {
  Load(comparison_test::BumpySurface(10, 10), comparison_test::Plane(10, 10, 2));
  comparisonPhase = 3;
  // The buffer's pointer is kept so the check can show the display was not rebuilt.
  const float* positionsBefore = renderBuffers[0].positions;
  // Boxes raised by the comparison library are collected here, apart from the fixture's boxes.
  test_support::MessageBoxCapture libraryBoxes;
  // No anchors picked: the alignment has nothing to work with.
  ASSERT_TRUE(RunComparisonCommand(kComparisonMatchPairs));
  EXPECT_TRUE(HasBox(boxes, "Start point pairs matching."));
  EXPECT_FALSE(HasBox(boxes, "Complete point pairs matching!"));
  EXPECT_EQ(comparisonPhase, 3);
  // The same positions pointer means the compared mesh's display was left as it was.
  EXPECT_EQ(renderBuffers[0].positions, positionsBefore);
}

// A registration that fails (a reference without area gives the sampling
// nothing) says why in the comparison's failure box after the start box;
// the compared mesh, its display and the phase stay.
TEST_F(ComparisonWorkflow, FailedRegistrationSaysWhyAndKeepsThePhase) {
  // Four points on the x axis and two triangles over them, so the mesh has no area to sample.
  const MeshData noArea{{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {{0, 1, 2}, {1, 2, 3}}};
  Load(noArea, comparison_test::BumpySurface(10, 10));
  Editor.MeshComparisonICP = 1e-5f;
  Editor.MeshComparisonSampling = 50000;
  comparisonPhase = 4;
  const float* positionsBefore = renderBuffers[0].positions;
  test_support::MessageBoxCapture libraryBoxes;
  // The library's log is captured and thrown away so it stays out of the test output.
  testing::internal::CaptureStdout();
  ASSERT_TRUE(RunComparisonCommand(kComparisonRegister));
  testing::internal::GetCapturedStdout();
  // The fixture's list holds only the start box; the failure box appears in the library list
  // checked next.
  EXPECT_EQ(boxes, (std::vector<Box>{{"MeshComparison", "Start fine-registration."}}));
  ASSERT_EQ(libraryBoxes.boxes().size(), 1u);
  EXPECT_EQ(libraryBoxes.boxes()[0].caption, "Mesh Compariosn process failure!");
  EXPECT_NE(libraryBoxes.boxes()[0].text.find("[ICP] Failed to sample points on 'model' mesh!"),
            std::string::npos)
      << libraryBoxes.boxes()[0].text;
  EXPECT_EQ(comparisonPhase, 4);
  EXPECT_EQ(renderBuffers[0].positions, positionsBefore);
}

TEST_F(ComparisonWorkflow, MatchingRegistrationAndDistancesBringTheTurnedCopyHome) {
  const MeshData reference = comparison_test::RippledSurface(24, 10);
  const auto turn = comparison_test::Rotation(0, 0, 1, M_PI / 2);
  const double shift[3] = {5, -3, 2};
  // The compared mesh is the reference turned by turn and shifted by (5, -3, 2).
  const MeshData compared = comparison_test::Moved(reference, turn, shift);
  Load(reference, compared);
  // Anchors at the centroids of three triangles far apart, on each mesh.
  for (int t : {0, 230, 1100}) {
    const Index3i& tri = reference.triangles[t];
    auto centroid = [&](const MeshData& data) {
      const Point3f& a = data.vertices[tri.a];
      const Point3f& b = data.vertices[tri.b];
      const Point3f& c = data.vertices[tri.c];
      return Point3f{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3};
    };
    const Point3f r = centroid(reference), m = centroid(compared);
    // Reference and aligned points are added in the same order, which is how the pairs line up.
    comparison.addReferencePoint(r.x, r.y, r.z);
    comparison.addAlignedPoint(m.x, m.y, m.z);
  }
  comparisonPhase = 3;
  // Output is captured across matching, registration and distances so the log of all three can be
  // checked together.
  testing::internal::CaptureStdout();
  ASSERT_TRUE(RunComparisonCommand(kComparisonMatchPairs));
  EXPECT_EQ(comparisonPhase, 4);
  EXPECT_TRUE(HasBox(boxes, "Complete point pairs matching!"));
  EXPECT_EQ(pObj[0], comparison.getCompMesh());
  EXPECT_TRUE(slotVisible[0] && slotVisible[1]);
  // The display shows the moved mesh: its first corner sits on the
  // reference's.
  const Point3f first = reference.vertices[reference.triangles[0].a];
  // The buffer's first three floats are compared with corner a of triangle 0 of the reference:
  // after matching, the moved copy's corner must lie within 0.001 of it.
  EXPECT_NEAR(renderBuffers[0].positions[0], first.x, 1e-3);
  EXPECT_NEAR(renderBuffers[0].positions[1], first.y, 1e-3);
  EXPECT_NEAR(renderBuffers[0].positions[2], first.z, 1e-3);

  ASSERT_TRUE(RunComparisonCommand(kComparisonRegister));
  EXPECT_EQ(comparisonPhase, 5);
  EXPECT_TRUE(HasBox(boxes, "Complete finregistration!"));
  ASSERT_TRUE(RunComparisonCommand(kComparisonDistances));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(comparisonPhase, 6);
  EXPECT_NE(out.find("Mesh Comparison smapling point number = "), std::string::npos) << out;
  EXPECT_NE(out.find("ULVO_MeshComparison::Register(), "), std::string::npos) << out;
  EXPECT_NE(out.find("Generate distance colors of compared mesh : Default"), std::string::npos) << out;
  const HistogramFile histogram = ReadHistogram();
  // One distance per compared vertex, so the histogram's total equals the compared mesh's vertex
  // count.
  EXPECT_EQ(histogram.total, static_cast<long>(compared.vertices.size()));
  // After registration the two surfaces coincide, so the whole range lies within 0.01 of zero.
  EXPECT_LT(std::fabs(histogram.lo), 0.01);
  EXPECT_LT(std::fabs(histogram.hi), 0.01);
}

TEST_F(ComparisonWorkflow, DistancesFromPhaseOneGiveTheOffsetAtEveryVertex) {
  const float offset = 0.75f;
  // Two parallel planes 0.75 apart, measured straight from phase 1 without matching or
  // registration.
  Load(comparison_test::Plane(8, 10, 0), comparison_test::Plane(8, 10, offset));
  ASSERT_TRUE(RunComparisonCommand(kComparisonDistances));
  EXPECT_EQ(comparisonPhase, 6);
  EXPECT_EQ(boxes, (std::vector<Box>{{"MeshComparison", "Start mesh distances computation."},
                                     {"MeshComparison", "Complete mesh distances computation!"}}));
  // The export's range is the distances' range: a single value.
  const HistogramFile histogram = ReadHistogram();
  // Every vertex is the same 0.75 away, so the range collapses to one value at both ends.
  EXPECT_NEAR(histogram.lo, offset, 1e-5);
  EXPECT_NEAR(histogram.hi, offset, 1e-5);
}

TEST_F(ComparisonWorkflow, ColourScalesCycleBackToDefaultAndHideTheReference) {
  Load(comparison_test::Plane(12, 10, 0), comparison_test::BumpySurface(12, 10));
  testing::internal::CaptureStdout();
  ASSERT_TRUE(RunComparisonCommand(kComparisonDistances));
  ASSERT_EQ(comparisonPhase, 6);
  // Showing the distances hides the reference.
  EXPECT_FALSE(slotVisible[1]);
  EXPECT_TRUE(glIsTexture(colorbarTexture));
  EXPECT_GT(colorbarWidth * colorbarHeight, 0);
  EXPECT_EQ(labelCount, kColorbarLabelCount);
  for (int i = 0; i < kColorbarLabelCount; ++i) EXPECT_TRUE(glIsTexture(labelTextures[i])) << i;
  // Each round shows the reference again first, which proves that the next scale hides it again;
  // after Large the cycle comes back to Default.
  for (const char* name : {"Small", "Medium", "Large", "Default"}) {
    ASSERT_TRUE(RunComparisonCommand(kComparisonShowReference));
    EXPECT_TRUE(slotVisible[1]);
    const GLuint oldBar = colorbarTexture;
    ASSERT_TRUE(RunComparisonCommand(kComparisonNextColorScale));
    EXPECT_EQ(scaleNames[scaleIndex], name);
    EXPECT_FALSE(slotVisible[1]) << name;
    EXPECT_TRUE(glIsTexture(colorbarTexture)) << name;
    // Fails when the bar was replaced by a new texture and the old id still names a texture.
    EXPECT_FALSE(oldBar != colorbarTexture && glIsTexture(oldBar)) << "the replaced bar stays, " << name;
  }
  const std::string out = testing::internal::GetCapturedStdout();
  size_t at = 0;
  // The log must list Default from the distances and then the four scales in this order; each
  // search starts after the previous match.
  for (const char* name : {"Default", "Small", "Medium", "Large", "Default"}) {
    at = out.find(std::string("Generate distance colors of compared mesh : ") + name, at);
    ASSERT_NE(at, std::string::npos) << name << "\n" << out;
    // Moving past the match keeps the final Default from being found again at the first one's
    // position.
    ++at;
  }
  EXPECT_EQ(comparisonPhase, 6);
}

TEST_F(ComparisonWorkflow, ResetReleasesAnEditedCopyOnceAndKeepsTheScale) {
  Load(comparison_test::Plane(4, 10, 0), comparison_test::Plane(4, 10, 1));
  // A delete edit leaves slot 0 with a copy of its own.
  pObj[0] = test_support::MakeMesh(comparison_test::Plane(3, 10, 1)).release();
  comparisonPhase = 6;
  // Reset must leave the chosen colour scale in place.
  scaleIndex = 2;
  ASSERT_TRUE(RunComparisonCommand(kComparisonReset));
  EXPECT_EQ(pObj[0], nullptr);
  EXPECT_EQ(pObj[1], nullptr);
  EXPECT_EQ(comparison.getCompMesh(), nullptr);
  EXPECT_EQ(MeshNum, 0);
  EXPECT_EQ(comparisonPhase, 0);
  EXPECT_EQ(currentPage, 1);
  EXPECT_EQ(scaleIndex, 2u);
  EXPECT_EQ(renderBuffers[0].triangleCount, 0);
  EXPECT_FALSE(slotVisible[0] || slotVisible[1]);
  EXPECT_EQ(boxes, (std::vector<Box>{kUnsavedQuestion, {"MeshComparison", "Reset work phase."}}));
  // Nothing to reset in phase 0.
  boxes.clear();
  ASSERT_TRUE(RunComparisonCommand(kComparisonReset));
  EXPECT_TRUE(boxes.empty());
}

// Reset drops what slots 0 and 1 show: an unsaved edit goes only after the
// home button's question, and Cancel changes nothing; the comparison's
// meshes as their files hold them go without one.
TEST_F(ComparisonWorkflow, ResetAsksBeforeDroppingAnUnsavedEditAndCancelChangesNothing) {
  const Box resetBox{"MeshComparison", "Reset work phase."};
  // One case: whether slot 0 holds a separate edited copy, whether it counts as saved, the answer
  // given to any question, and the boxes expected.
  struct Case {
    const char* name;
    bool editedCopy;  // slot 0 holds an edited copy of its own
    bool saved;
    int answer;
    std::vector<Box> boxes;
  } cases[] = {
      {"an unsaved edit, Cancel", true, false, IDCANCEL, {kUnsavedQuestion}},
      {"an unsaved edit, OK", true, false, IDOK, {kUnsavedQuestion, resetBox}},
      {"a saved edit", true, true, IDCANCEL, {resetBox}},
      {"the comparison's meshes as loaded", false, true, IDCANCEL, {resetBox}},
      {"an unsaved edit in place on the compared mesh", false, false, IDCANCEL, {kUnsavedQuestion}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from empty slots and loads both meshes again, so no case inherits another's
    // result.
    Empty();
    Load(comparison_test::Plane(4, 10, 0), comparison_test::Plane(4, 10, 1));
    if (c.editedCopy) pObj[0] = test_support::MakeMesh(comparison_test::Plane(3, 10, 1)).release();
    isMeshSaved = c.saved;
    comparisonPhase = 5;
    currentPage = 4;
    TriangleMesh* const shown = pObj[0];
    void* const compared = comparison.getCompMesh();
    boxes.clear();
    answers = {c.answer};
    ASSERT_TRUE(RunComparisonCommand(kComparisonReset));
    EXPECT_EQ(boxes, c.boxes);
    // The last expected box tells the outcome: a case that ends on the question was cancelled and
    // must change nothing.
    const bool reset = c.boxes.back() == resetBox;
    if (reset) {
      EXPECT_EQ(pObj[0], nullptr);
      EXPECT_EQ(comparison.getCompMesh(), nullptr);
      EXPECT_EQ(comparisonPhase, 0);
      EXPECT_EQ(currentPage, 1);
    } else {
      // After Cancel the pointers, mesh count, phase, page, display and visibility must all be
      // exactly as before the command.
      EXPECT_EQ(pObj[0], shown);
      EXPECT_EQ(comparison.getCompMesh(), compared);
      EXPECT_EQ(pObj[1], comparison.getRefMesh());
      EXPECT_EQ(MeshNum, 2);
      EXPECT_EQ(comparisonPhase, 5);
      EXPECT_EQ(currentPage, 4);
      EXPECT_GT(renderBuffers[0].triangleCount, 0);
      EXPECT_TRUE(slotVisible[0] && slotVisible[1]);
    }
  }
}

// Importing the compared mesh replaces slot 0: an unsaved scan there goes
// only after the question (before any dialog), and Cancel keeps it; once
// replaced, slot 0 shows the compared file as it is on disk.
TEST_F(ComparisonWorkflow, ImportingTheComparedMeshOverAnUnsavedScanAsksFirst) {
  const std::string file = PlyFile("compared.ply", comparison_test::Plane(4, 10, 1));
  const Box choose{"Load Compared Mesh File", "Please choose compared mesh file(.ply)"};
  const Box finished{"Load Compared Mesh File", "Load compared mesh file finish!"};
  struct Case {
    const char* name;
    bool saved;
    int answer;
    std::vector<Box> boxes;
  } cases[] = {
      {"an unsaved scan, Cancel", false, IDCANCEL, {kUnsavedQuestion}},
      {"an unsaved scan, OK", false, IDOK, {kUnsavedQuestion, choose, finished}},
      {"a saved scan", true, IDCANCEL, {choose, finished}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Empty();
    // A scan made apart from the comparison, so it is not one of the comparison's meshes.
    TriangleMesh* const scan = test_support::MakeMesh(comparison_test::Plane(5, 10, 2)).release();
    pObj[0] = scan;
    MeshNum = 1;
    currentPage = 4;
    isMeshSaved = c.saved;
    boxes.clear();
    answers = {c.answer};
    // One queued file, taken only if a file dialog opens.
    files = {file};
    ASSERT_TRUE(RunComparisonCommand(kComparisonImportCompared));
    EXPECT_EQ(boxes, c.boxes);
    // The finish box marks a successful import.
    if (c.boxes.back() == finished) {
      EXPECT_EQ(pObj[0], comparison.getCompMesh());
      EXPECT_TRUE(isMeshSaved.load());
    } else {
      EXPECT_EQ(pObj[0], scan);
      EXPECT_EQ(comparison.getCompMesh(), nullptr);
      // The file is still queued, which shows the question came first and Cancel stopped the
      // command before any dialog.
      EXPECT_EQ(files.size(), 1u) << "no dialog";
      EXPECT_FALSE(isMeshSaved.load());
      EXPECT_FALSE(hasNewMesh.load());
    }
  }
}

// A file the reader refuses is named in a box with the loader's caption and
// the reader's reason; the comparison, the slots, the page and the phase
// stay as they were.
TEST_F(ComparisonWorkflow, AFileTheLoaderRefusesIsReportedWithItsReasonAndChangesNothing) {
  // A valid ASCII PLY header for three vertices and one face; each refused file below breaks one
  // thing after it.
  const std::string header =
      "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
      "element face 1\nproperty list uchar int vertex_indices\nend_header\n";
  const struct {
    const char* name;
    std::string content;
    const char* reason;  // a part of the reader's reason
  } refused[] = {
      {"nan.ply", header + "nan 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", "not a finite number"},
      {"inf.ply", header + "0 0 0\n1 inf 0\n0 1 0\n3 0 1 2\n", "not a finite number"},
      {"index.ply", header + "0 0 0\n1 0 0\n0 1 0\n3 0 1 7\n", "missing vertex"},
      {"empty.ply", "", "not a PLY file"},
      {"points.ply",
       "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
       "element face 0\nproperty list uchar int vertex_indices\nend_header\n0 0 0\n1 0 0\n0 1 0\n",
       " holds no triangles."},
  };
  const struct {
    unsigned id;
    const char* caption;
    const char* question;
    const char* failed;
  } roles[] = {
      {kComparisonImportCompared, "Load Compared Mesh File", "Please choose compared mesh file(.ply)",
       "Load compared mesh file failed!\n"},
      {kComparisonImportReference, "Load Reference Mesh File", "Please choose reference mesh file(.ply)",
       "Load referenced mesh file failed!\n"},
  };
  // A valid compared mesh is loaded first, and its pointer and triangle count are kept so every
  // refusal can be checked to leave it alone.
  files = {PlyFile("compared.ply", comparison_test::Plane(4, 10, 1))};
  ASSERT_TRUE(RunComparisonCommand(kComparisonImportCompared));
  ASSERT_NE(comparison.getCompMesh(), nullptr);
  void* const compared = comparison.getCompMesh();
  const int triangles = renderBuffers[0].triangleCount;
  // Cleared so that a refusal setting it would show.
  hasNewMesh = false;
  currentPage = 4;
  for (const auto& role : roles) {
    for (const auto& bad : refused) {
      SCOPED_TRACE(std::string(role.caption) + ", " + bad.name);
      const std::string path = folder.Path(bad.name);
      std::ofstream(path, std::ios::binary) << bad.content;
      boxes.clear();
      files = {path};
      testing::internal::CaptureStdout();
      ASSERT_TRUE(RunComparisonCommand(role.id));
      const std::string out = testing::internal::GetCapturedStdout();
      // Exactly two boxes: the choose-file question, then the failure with the reason.
      ASSERT_EQ(boxes.size(), 2u);
      EXPECT_EQ(boxes[0], (Box{role.caption, role.question}));
      EXPECT_EQ(boxes[1].caption, role.caption);
      // rfind at position 0 is a prefix test: the failure text must begin with the role's message.
      EXPECT_EQ(boxes[1].text.rfind(role.failed, 0), 0u) << boxes[1].text;
      EXPECT_NE(boxes[1].text.find(bad.reason), std::string::npos) << boxes[1].text;
      // The log line is the failure message without its final newline, then a space and the path;
      // strlen minus one drops the newline.
      EXPECT_NE(out.find(std::string(role.failed, std::strlen(role.failed) - 1) + " " + path),
                std::string::npos)
          << out;
      EXPECT_EQ(comparison.getCompMesh(), compared);
      // Refused reference files leave the reference empty, so the phase stays 0 throughout.
      EXPECT_EQ(comparison.getRefMesh(), nullptr);
      EXPECT_EQ(pObj[0], compared);
      EXPECT_EQ(pObj[1], nullptr);
      EXPECT_EQ(renderBuffers[0].triangleCount, triangles);
      EXPECT_EQ(comparisonPhase, 0);
      EXPECT_EQ(currentPage, 4);
      EXPECT_FALSE(hasNewMesh.load());
    }
  }
}

TEST_F(ComparisonWorkflow, LoadersShowEachMeshInItsSlotAndStartTheWorkFlowWithBoth) {
  const std::string compared = PlyFile("compared.ply", comparison_test::Plane(4, 10, 1));
  const std::string other = PlyFile("other.ply", comparison_test::Plane(2, 10, 1));
  const std::string reference = PlyFile("reference.ply", comparison_test::Plane(3, 10, 0));
  // A saved scan of our own in slot 0: the load releases it once (the
  // sanitizer build checks the release and that nothing leaks).
  pObj[0] = test_support::MakeMesh(comparison_test::Plane(5, 10, 2)).release();
  isMeshSaved = true;
  MeshNum = 1;
  currentPage = 1;

  // An empty queue stands for a cancelled dialog: only the question is shown and nothing changes.
  files = {};  // the compared dialog cancelled
  ASSERT_TRUE(RunComparisonCommand(kComparisonImportCompared));
  EXPECT_EQ(boxes, (std::vector<Box>{{"Load Compared Mesh File", "Please choose compared mesh file(.ply)"}}));
  EXPECT_EQ(currentPage, 1);
  EXPECT_EQ(comparison.getCompMesh(), nullptr);

  // Three files are queued and each later import takes the next one in order.
  files = {compared, other, reference};
  testing::internal::CaptureStdout();
  ASSERT_TRUE(RunComparisonCommand(kComparisonImportCompared));
  EXPECT_EQ(pObj[0], comparison.getCompMesh());
  // Plane(4, ...) gives 32 triangles, two per square of a 4 by 4 grid; Plane(2, ...) gives 8 and
  // Plane(3, ...) gives 18, as the log lines below repeat.
  EXPECT_EQ(renderBuffers[0].triangleCount, 32);
  EXPECT_EQ(currentPage, 4);
  EXPECT_TRUE(hasNewMesh.exchange(false));
  // With only the compared mesh loaded the phase stays 0.
  EXPECT_EQ(comparisonPhase, 0) << "only one of the two meshes";
  // Loading it again shows the second file; the first belonged to the
  // comparison and is not released here.
  ASSERT_TRUE(RunComparisonCommand(kComparisonImportCompared));
  EXPECT_EQ(pObj[0], comparison.getCompMesh());
  EXPECT_EQ(renderBuffers[0].triangleCount, 8);
  ASSERT_TRUE(RunComparisonCommand(kComparisonImportReference));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(pObj[1], comparison.getRefMesh());
  EXPECT_TRUE(slotVisible[0] && slotVisible[1]);
  // With both meshes loaded the work flow starts at phase 1.
  EXPECT_EQ(comparisonPhase, 1);
  EXPECT_NE(out.find("MeshComparison compared mesh has 32 triangles\n"), std::string::npos) << out;
  EXPECT_NE(
      out.find(
          "Copy triangle mesh data to ulvo API finish!\nMeshComparison reference mesh has 18 triangles\n"),
      std::string::npos)
      << out;
  EXPECT_NE(out.find("Referenced mesh file : " + reference), std::string::npos) << out;
  EXPECT_TRUE(HasBox(boxes, "Load referenced mesh file finish!"));
  // Imports belong to phase 0 only.
  files = {other};
  ASSERT_TRUE(RunComparisonCommand(kComparisonImportReference));
  // In phase 1 the import does not open a dialog, so the file is still queued.
  EXPECT_EQ(files.size(), 1u);
}

// A compared mesh from a file without colours is lit and shaded like any
// plain mesh: grey pixels, brighter where the sphere faces the light, none
// of them near black.
TEST_F(ComparisonWorkflow, ComparedMeshWithoutColoursIsDrawnShadedGrey) {
  InstallWorkspaceOperations();
  test_support::MeshData sphere = test_support::Icosphere(3);
  // Each coordinate is multiplied by 200 so the sphere covers a wide area of the frame.
  for (auto& v : sphere.vertices) v = {v.x * 200, v.y * 200, v.z * 200};
  files = {PlyFile("sphere.ply", sphere)};
  ASSERT_TRUE(RunComparisonCommand(kComparisonImportCompared));
  ASSERT_EQ(currentPage, 4);
  const QImage frame = gui_harness::ReadFrame();
  gui_harness::SaveShot(frame, "colourless_compared_mesh");
  // A row through the sphere's middle, well inside its outline.
  const int y = frame.height() / 2;
  int darkest = 255, brightest = 0;
  for (int x = frame.width() / 2 - 100; x <= frame.width() / 2 + 100; ++x) {
    const QRgb p = frame.pixel(x, y);
    // A pixel counts as grey when its channel differences add up to at most 6.
    EXPECT_LE(std::abs(qRed(p) - qGreen(p)) + std::abs(qGreen(p) - qBlue(p)), 6) << "grey at x " << x;
    darkest = std::min(darkest, qGreen(p));
    brightest = std::max(brightest, qGreen(p));
  }
  // A darkest value above 40 means the unlit side is not drawn black.
  EXPECT_GT(darkest, 40) << "no black silhouette";
  // A spread of more than 10 between brightest and darkest shows the lighting varies across the
  // sphere.
  EXPECT_GT(brightest - darkest, 10) << "shaded";
}

// The histogram file's counts summed.
long CountsIn(const std::string& path) {
  std::ifstream in(path);
  long total = 0;
  for (std::string line; std::getline(in, line);) {
    // Each line is read as text, a comma, then a count; a line with no comma is parsed whole, and
    // std::stol throws when the text does not begin with a number.
    total += std::stol(line.substr(line.find(',') + 1));
  }
  return total;
}

// The names in folder that begin with name: the file and anything written
// beside it on its behalf.
std::vector<std::string> NamesBeginningWith(const std::string& folder, const std::string& name) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string found = entry.path().filename().string();
    // rfind at position 0 is a prefix test.
    if (found.rfind(name, 0) == 0) names.push_back(found);
  }
  // Sorted so the comparison does not depend on the directory's order.
  std::sort(names.begin(), names.end());
  return names;
}

// ".csv" is added only to a name that does not end in it exactly; a
// cancelled dialog writes and shows nothing.
TEST_F(ComparisonWorkflow, HistogramExportAddsCsvOnlyToANameWithoutIt) {
  Load(comparison_test::Plane(12, 10, 0), comparison_test::BumpySurface(12, 10));
  ASSERT_TRUE(RunComparisonCommand(kComparisonDistances));
  boxes.clear();
  // An empty queue stands for a cancelled save dialog, which must write and show nothing.
  files = {};
  ASSERT_TRUE(RunComparisonCommand(kComparisonExportHistogram));
  EXPECT_TRUE(boxes.empty());
  const struct {
    const char* typed;
    const char* written;
  } cases[] = {{"a", "a.csv"}, {"b.csv", "b.csv"}, {"c.CSV", "c.CSV.csv"}, {"d.csv.txt", "d.csv.txt.csv"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    boxes.clear();
    files = {folder.Path(c.typed)};
    ASSERT_TRUE(RunComparisonCommand(kComparisonExportHistogram));
    EXPECT_EQ(csvPath, folder.Path(c.written));
    EXPECT_EQ(boxes, (std::vector<Box>{{"Mesh Distances Histogram", "Export Histogram to CSV file(.csv)"}}));
    // The first letter plus a dot catches the written file and anything beside it, so exactly one
    // name means nothing else was left there.
    EXPECT_EQ(NamesBeginningWith(folder.Path().string(), std::string(c.typed, 1) + "."),
              std::vector<std::string>{c.written});
    // The counts add up to 169 in every case, so each file holds the full histogram.
    EXPECT_EQ(CountsIn(csvPath), 169);
  }
}

// The file dialog sees the name typed, not the one written: before a file
// of the written name is replaced, the export asks about that name, as a
// save asks. No writes nothing and shows nothing more; Yes replaces it. A
// file bearing only the typed name is never asked about.
TEST_F(ComparisonWorkflow, HistogramExportAsksBeforeReplacingTheFileItWrites) {
  Load(comparison_test::Plane(12, 10, 0), comparison_test::BumpySurface(12, 10));
  ASSERT_TRUE(RunComparisonCommand(kComparisonDistances));
  const Box exported{"Mesh Distances Histogram", "Export Histogram to CSV file(.csv)"};
  const struct {
    const char* typed;
    const char* existing;  // the file there before, or null
    int answer;
    const char* written;
    bool asked;
  } cases[] = {
      {"mydata", "mydata.csv", IDNO, "mydata.csv", true},
      {"mydata.csv", "mydata.csv", IDNO, "mydata.csv", true},
      {"mydata", "mydata.csv", IDYES, "mydata.csv", true},
      {"mydata.csv", "mydata.csv", IDYES, "mydata.csv", true},
      {"other", "other", IDNO, "other.csv", false},
      {"fresh", nullptr, IDNO, "fresh.csv", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.answer == IDYES ? ", yes" : ", no"));
    const std::string written = folder.Path(c.written);
    // The file to be replaced, if any, is made fresh before each export.
    if (c.existing != nullptr) std::ofstream(folder.Path(c.existing)) << "the user's data\n";
    boxes.clear();
    answers = {c.answer};
    files = {folder.Path(c.typed)};
    ASSERT_TRUE(RunComparisonCommand(kComparisonExportHistogram));
    // The question names the file that will be written, not the typed name.
    const Box question{"Mesh Distances Histogram",
                       std::string(c.written) + " already exists.\nDo you want to replace it?"};
    std::vector<Box> shown;
    if (c.asked) shown.push_back(question);
    // It writes when nobody was asked or the answer was Yes.
    const bool writes = !c.asked || c.answer == IDYES;
    if (writes) shown.push_back(exported);
    EXPECT_EQ(boxes, shown);
    if (writes) {
      EXPECT_EQ(CountsIn(written), 169);
    } else {
      EXPECT_EQ(test_support::ReadFile(written), "the user's data\n");
    }
    // Both files are removed so the next case, which may use the same name, starts without them.
    if (c.existing != nullptr) std::filesystem::remove(folder.Path(c.existing));
    std::filesystem::remove(written);
  }
}

// A histogram that cannot be written whole (a full disk, a folder that is
// gone) is logged and told in the comparison's failure box with the
// system's reason; an earlier file of the name stays as it was, with
// nothing left beside it.
TEST_F(ComparisonWorkflow, FailedHistogramExportSaysWhyAndKeepsTheEarlierFile) {
  Load(comparison_test::Plane(12, 10, 0), comparison_test::BumpySurface(12, 10));
  ASSERT_TRUE(RunComparisonCommand(kComparisonDistances));
  const std::string earlier = folder.Path("full.csv");
  { std::ofstream(earlier) << "the earlier histogram\n"; }
  const struct {
    const char* name;
    std::string chosen;
    bool limitSize;
    std::string reason;
  } cases[] = {
      {"full disk", earlier, true,
       "cannot write " + std::filesystem::canonical(earlier).string() + ": File too large"},
      {"folder gone", folder.Path("gone/h.csv"), false,
       "cannot create a file beside " + folder.Path("gone/h.csv") + ": No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.clear();
    // Yes lets the replace question for full.csv go on to the write that must fail.
    answers = {IDYES};
    files = {c.chosen};
    // Checked before the export, which decides whether the replace question is expected.
    const bool replaces = std::filesystem::exists(c.chosen);
    std::string output;
    {
      // The file takes several thousand bytes; a full disk takes part of them.
      std::unique_ptr<FileSizeLimit> limit(c.limitSize ? new FileSizeLimit(1024) : nullptr);
      testing::internal::CaptureStdout();
      ASSERT_TRUE(RunComparisonCommand(kComparisonExportHistogram));
      output = testing::internal::GetCapturedStdout();
    }
    std::vector<Box> shown;
    if (replaces)
      shown.push_back({"Mesh Distances Histogram", "full.csv already exists.\nDo you want to replace it?"});
    shown.push_back({"Mesh Compariosn process failure!", "The histogram was not exported.\n" + c.reason});
    EXPECT_EQ(boxes, shown);
    EXPECT_NE(output.find("MeshComparison::ExportToCSV() failure! " + c.reason + "\n"), std::string::npos)
        << output;
  }
  std::ifstream in(earlier);
  std::stringstream kept;
  kept << in.rdbuf();
  EXPECT_EQ(kept.str(), "the earlier histogram\n");
  // Only full.csv itself starts with that name, so a failed write leaves nothing beside it.
  EXPECT_EQ(NamesBeginningWith(folder.Path().string(), "full.csv"), std::vector<std::string>{"full.csv"});
  // A failed export does not create the missing folder.
  EXPECT_FALSE(std::filesystem::exists(folder.Path("gone")));
}

}  // namespace
