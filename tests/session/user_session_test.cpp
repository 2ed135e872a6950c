// A user's session with the real program, driven from outside: the user
// guide, the index page in both languages, a scan of the virtual camera's
// built-in object, the scanned mesh on the edit page, and the mesh saved in
// every format. Screenshots of every step, the saved meshes and the
// program's logs go to build/gui-shots/session/ (or to
// $TARVEL_SESSION_OUTPUT, where scripts/run keeps its demonstration); the
// timings taken on the way are printed and kept in figures.txt beside them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <tuple>

#include "comparison_steps.h"
#include "scan_world_truth.h"
#include "second_scan_steps.h"
#include "session_edit_steps.h"
#include "support/program_driver.h"
#include "support/session_screens.h"
#include "support/session_steps.h"
#include "workspace/glb_checks.h"
#include "workspace/mesh_checks.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;
using Clock = std::chrono::steady_clock;
using namespace session;

// Each notch zooms by 1/0.8: eight make the mesh about five times as wide.
constexpr int kZoomNotches = 8;

// The files the session saves, each with the save dialog's answer: the name
// and the chosen type's filter index.
struct SavedFile {
  const char* name;
  int filterIndex;
};
const SavedFile kSavedFiles[] = {{"scan.ply", 1}, {"scan.obj", 2}, {"scan.stl", 5}, {"scan.glb", 6}};

fs::path OutputFolder() {
  const char* chosen = std::getenv("TARVEL_SESSION_OUTPUT");
  return chosen != nullptr && *chosen != '\0' ? fs::path(chosen) : fs::path(GUI_SHOTS_DIR) / "session";
}

// The scene of the built-in object that the build puts into the run tree.
// The turntable's seconds per revolution as the scene file gives them.
double TurnSeconds(const std::string& scene) {
  std::ifstream file(scene);
  std::stringstream text;
  text << file.rdbuf();
  std::smatch match;
  const std::string json = text.str();
  return std::regex_search(json, match, std::regex("\"turn-seconds\"\\s*:\\s*([0-9.]+)"))
             ? std::stod(match[1])
             : 40.0;
}

long Milliseconds(Clock::duration span) {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(span).count());
}

// The timings of the session, printed and written beside the shots.
class Figures {
 public:
  explicit Figures(const fs::path& folder) : file_(folder / "figures.txt") {}
  void Add(const std::string& line) {
    std::cout << "[figure] " << line << std::endl;
    file_ << line << std::endl;
  }

 private:
  std::ofstream file_;
};

class UserSession : public testing::Test {
 protected:
  UserSession() : shots_(OutputFolder()), figures_(shots_.Path()), tree_(TARVEL_RUN_DIR) {}

  // Starts the program with the scripted dialogs' answers; false when its
  // window did not appear.
  bool Launch(const std::vector<std::string>& dialogAnswers = {}) {
    program_.reset();
    const std::string answers = tree_.WriteDialogAnswers(dialogAnswers);
    program_ = std::make_unique<ProgramDriver>(
        tree_,
        EnvironmentChanges{{"TARVEL_VIRTUAL_QS10_SCENE", tree_.BuiltInScene()},
                           {"TARVEL_DIALOG_SCRIPT", answers}},
        shots_);
    if (!program_->Started()) return false;
    places_ = {program_->Width(), program_->Height()};
    return true;
  }

  // A button of pages 0 to 3, pressed until done (see the driver's).
  bool PressUntil(WindowPoint button, const std::string& step, const std::function<bool(const QImage&)>& done,
                  seconds bound = kPageBound) {
    return program_->PressUntil(button, step, done, bound);
  }

  // Closes the window as its close button does; the program ends by itself.
  void CloseProgram() {
    const ProgramOutcome outcome = program_->Close(kCloseBound);
    EXPECT_TRUE(outcome.finished) << Describe(outcome);
    EXPECT_EQ(outcome.exitCode, 0) << Describe(outcome);
    program_.reset();
  }

  // The user guide's two sub-pages, then the index page; the language the
  // settings hold names the shots.
  void GuideToIndex(const std::string& language) {
    ProgramDriver& p = *program_;
    ASSERT_TRUE(p.WaitForScreen("guide_" + language, IsGuidePage, kPageBound));
    p.Shot("guide_page1_" + language);
    ASSERT_TRUE(PressUntil(places_.GuideNext(), "guide_next_" + language, IsSecondGuidePage));
    p.Shot("guide_page2_" + language);
    ASSERT_TRUE(PressUntil(places_.GuideLeave(), "guide_leave_" + language, IsIndexPage));
    p.Shot("index_" + language);
  }

  // Opens the Language popup and holds the language's button until the
  // scan button's label has changed from its look in before.
  void SwitchLanguage(WindowPoint button, const QImage& before, const std::string& language) {
    ProgramDriver& p = *program_;
    ASSERT_TRUE(PressUntil(places_.Language(), "language_popup", ShowsLanguagePopup));
    const QRect label = ScanLabelArea(p.Width(), p.Height());
    ASSERT_TRUE(PressUntil(button, "language_" + language,
                           [&](const QImage& s) { return CountChanged(s, before, label) > 100; }));
    p.Shot("index_language_" + language);
  }

  // Saves through the save button; the log names the file the dialog chose.
  void Save(const std::string& name) {
    ProgramDriver& p = *program_;
    ASSERT_TRUE(SaveThroughButton(p, "save_" + name, kPageBound));
    EXPECT_NE(p.Log().find(kExportLog + (shots_.Path() / name).string()), std::string::npos);
  }

  // Another reader's view of the saved files: assimp reads the PLY, OBJ
  // and STL with our reading's face count and box (the PLY and the OBJ also
  // with about its vertex count); gltf-validator finds no error in the GLB.
  void CheckSavedFiles() {
    const fs::path folder = shots_.Path();
    const test_support::MeshData ours = ReadBack((folder / "scan.ply").string());
    ASSERT_GT(ours.triangles.size(), 1000u);
    EXPECT_EQ(static_cast<int>(ours.vertices.size()), editedVertices_) << "the mesh the edits left";
    // assimp drops vertices of no triangle and merges those at one place
    // (a scan holds a few, with other normals or colours) by its own key,
    // which may keep a pair apart: the vertex counts agree to a few.
    test_support::MeshData used;
    std::set<std::tuple<float, float, float>> positions;
    for (const Index3i& t : ours.triangles) {
      for (const int v : {t.a, t.b, t.c}) {
        ASSERT_TRUE(v >= 0 && static_cast<size_t>(v) < ours.vertices.size());
        const Point3f& p = ours.vertices[static_cast<size_t>(v)];
        if (positions.insert({p.x, p.y, p.z}).second) used.vertices.push_back(p);
      }
    }
    double min[3], max[3];
    Bounds(used, min, max);
    figures_.Add("scanned mesh: " + std::to_string(ours.vertices.size()) + " vertices (" +
                 std::to_string(used.vertices.size()) + " places in triangles), " +
                 std::to_string(ours.triangles.size()) + " triangles, " + std::to_string(max[0] - min[0]) +
                 " x " + std::to_string(max[1] - min[1]) + " x " + std::to_string(max[2] - min[2]) + " mm");
    ASSERT_TRUE(test_support::AssimpInstalled());
    for (const char* name : {"scan.ply", "scan.obj", "scan.stl"}) {
      SCOPED_TRACE(name);
      const AssimpSummary read = AssimpInfo((folder / name).string());
      ASSERT_TRUE(read.read);
      EXPECT_EQ(static_cast<size_t>(read.faces), ours.triangles.size());
      if (std::string(name) != "scan.stl") {
        EXPECT_NEAR(read.vertices, static_cast<double>(used.vertices.size()), used.vertices.size() / 1000.0);
      }
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(read.min[k], min[k], 1e-3);
        EXPECT_NEAR(read.max[k], max[k], 1e-3);
      }
    }
    ASSERT_TRUE(HaveValidator()) << "gltf-validator is not installed (scripts/install_gltf_validator)";
    const ValidatorReport report = ValidateGlb((folder / "scan.glb").string());
    EXPECT_EQ(report.status, 0) << report.report;
  }

  ShotFolder shots_;
  Figures figures_;
  RunTreeCopy tree_;
  ButtonPlaces places_{0, 0};
  // The vertices of the mesh the edit steps leave on the edit page.
  int editedVertices_ = 0;
  // Last: the program ends before its work folder goes.
  std::unique_ptr<ProgramDriver> program_;
};

TEST_F(UserSession, GuideLanguagesScanAndTheMeshOnTheEditPage) {
  // First run, in English: the guide, the index page, then Traditional
  // Chinese, which the settings keep for the next start.
  ASSERT_TRUE(Launch());
  ProgramDriver* p = program_.get();
  QImage guide;
  ASSERT_TRUE(p->WaitForScreen("first_frame", IsGuidePage, kPageBound, &guide));
  figures_.Add("start to the user guide's first frame: " +
               std::to_string(Milliseconds(Clock::now() - p->Launched())) + " ms");
  ASSERT_NO_FATAL_FAILURE(GuideToIndex("en"));
  const QImage englishIndex = p->Grab();
  ASSERT_NO_FATAL_FAILURE(SwitchLanguage(places_.Chinese(), englishIndex, "tw"));
  CloseProgram();

  // Second run, in Chinese: the guide and the index page, back to English.
  std::vector<std::string> saveAnswers;
  for (const SavedFile& file : kSavedFiles) {
    saveAnswers.push_back((shots_.Path() / file.name).string() + " #" + std::to_string(file.filterIndex));
  }
  // The second scan and the comparison answer their dialogs after the saves.
  const std::string truth = (tree_.Path() / "truth_scan_world.ply").string();
  ASSERT_TRUE(WriteScanWorldTruth(truth));
  const ComparisonFiles compared{(shots_.Path() / "scan.ply").string(), truth,
                                 (shots_.Path() / "histogram").string()};
  for (const std::vector<std::string>& more : {SecondScanAnswers(), ComparisonAnswers(compared)}) {
    saveAnswers.insert(saveAnswers.end(), more.begin(), more.end());
  }
  ASSERT_TRUE(Launch(saveAnswers));
  p = program_.get();
  ASSERT_NO_FATAL_FAILURE(GuideToIndex("tw"));
  const QImage chineseIndex = p->Grab();
  const QRect scanLabel = ScanLabelArea(p->Width(), p->Height());
  EXPECT_GT(CountChanged(chineseIndex, englishIndex, scanLabel), 100) << "the scan button's label";
  ASSERT_NO_FATAL_FAILURE(SwitchLanguage(places_.English(), chineseIndex, "en"));
  EXPECT_EQ(CountChanged(p->Grab(), englishIndex, scanLabel), 0) << "the English label again";

  // Scan: the set-up page opens the camera and shows its picture.
  const int streams = CountOf(p->Log(), kStreamOpenedLog);
  ASSERT_TRUE(PressUntil(places_.Scan(), "scan", IsSetUpPage));
  ASSERT_TRUE(p->WaitForLog("camera_open", kStreamOpenedLog, streams + 1, kDeviceBound));
  // 640x480 and the medium size: each choice opens the device again.
  ASSERT_TRUE(PressUntil(places_.Resolution640(), "resolution_640", Shows640Chosen));
  ASSERT_TRUE(p->WaitForLog("camera_640", "Stream Width = 640", 1, kDeviceBound));
  const int beforeMedium = CountOf(p->Log(), kStreamOpenedLog);
  ASSERT_TRUE(p->MoveTo(places_.SizeMedium()) && p->Press());
  ASSERT_TRUE(p->WaitForLog("size_medium", kStreamOpenedLog, beforeMedium + 1, kDeviceBound));
  p->Release();
  const QRect setUpPreview = PreviewArea(p->Width(), p->Height(), 2, 640, 480);
  ASSERT_TRUE(p->WaitForScreen(
      "setup_preview",
      [&](const QImage& s) {
        return IsSetUpPage(s) && PreviewShowsPicture(s, setUpPreview) && IndicatorInRange(s);
      },
      kDeviceBound));
  p->Shot("setup_640x480_medium");

  // Start, and one turn of the turntable at the camera's pace.
  ASSERT_TRUE(PressUntil(places_.Start(), "start", IsScanningPage));
  const Clock::time_point started = Clock::now();
  const double turn = TurnSeconds(tree_.BuiltInScene());
  const QRect preview = PreviewArea(p->Width(), p->Height(), 3, 640, 480);
  int looks = 0, inRange = 0, missing = 0, lost = 0, withPicture = 0;
  bool halfShown = false;
  // The object turns with the clock: one revolution is the condition.
  const auto turned = [&](const QImage& s) {
    const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
    if (!IsScanningPage(s)) return false;
    looks += 1;
    inRange += IndicatorInRange(s);
    missing += IndicatorMissing(s);
    lost += PreviewMarkedLost(s, preview);
    withPicture += PreviewShowsPicture(s, preview);
    if (!halfShown && elapsed > turn / 2) {
      halfShown = true;
      s.save(QString::fromStdString(shots_.NextPath("scanning_half_turn")));
    }
    return elapsed > turn + 1.0;
  };
  ASSERT_TRUE(p->WaitForScreen("scanning", turned, seconds(static_cast<int>(turn) + 60)));
  p->Shot("scanning_full_turn");
  figures_.Add("scanning page over one turn: " + std::to_string(looks) + " looks, indicator in range in " +
               std::to_string(inRange) + ", no object in " + std::to_string(missing) + ", frame lost in " +
               std::to_string(lost));
  EXPECT_GT(withPicture, looks / 2) << "the preview shows the fused model";
  EXPECT_GT(inRange, 0);
  EXPECT_LT(lost, looks / 4);

  // Stop: the edit page, then the scanned mesh at its centre.
  const Clock::time_point stopped = Clock::now();
  ASSERT_TRUE(PressUntil(places_.Stop(), "stop", IsEditPage));
  QImage edit;
  ASSERT_TRUE(p->WaitForScreen(
      "mesh", [](const QImage& s) { return IsEditPage(s) && MeshPixelsNearCentre(s, 150) > 1000; },
      kPageBound, &edit));
  figures_.Add("stop to the mesh on the edit page: " + std::to_string(Milliseconds(Clock::now() - stopped)) +
               " ms from the press (xdotool's start and the grabs included)");
  EXPECT_EQ(CountOf(p->Log(), kFinishedMeshLog), 1);
  p->Shot("edit_mesh");

  // A drag turns the view, a wheel notch zooms it.
  const QRect centre(p->Width() / 2 - 200, p->Height() / 2 - 200, 400, 400);
  const WindowPoint middle{p->Width() / 2, p->Height() / 2};
  ASSERT_TRUE(p->MoveTo(middle) && p->Press());
  for (int step = 1; step <= 10; ++step) ASSERT_TRUE(p->MoveTo({middle.x + 15 * step, middle.y + 5 * step}));
  ASSERT_TRUE(p->Release());
  QImage dragged;
  ASSERT_TRUE(p->WaitForScreen(
      "drag", [&](const QImage& s) { return CountChanged(s, edit, centre) > 300; }, kPageBound, &dragged));
  p->Shot("edit_dragged");
  ASSERT_TRUE(p->MoveTo(middle) && p->Wheel(1));
  ASSERT_TRUE(p->WaitForScreen(
      "wheel", [&](const QImage& s) { return CountChanged(s, dragged, centre) > 300; }, kPageBound));
  p->Shot("edit_wheel");
  // Closer, as a user looks at a new scan: the mesh grows on the screen.
  const int meshPixels = MeshPixelsNearCentre(p->Grab(), 300);
  ASSERT_TRUE(p->Wheel(kZoomNotches));
  ASSERT_TRUE(p->WaitForScreen(
      "zoom", [&](const QImage& s) { return MeshPixelsNearCentre(s, 300) > 4 * meshPixels; }, kPageBound));
  p->Shot("edit_zoomed");

  // Edits as a user makes them: a brushed patch deleted, the holes filled,
  // a stroke smoothed with the slider, a measure, a part split off; two
  // steps back and one forward. The saves below keep the edited mesh.
  EditSteps edits(*p, tree_.Path() / "Config_files" / "tmp");
  ASSERT_NO_FATAL_FAILURE(edits.Run());
  figures_.Add(edits.Summary());
  editedVertices_ = edits.ShownVertices();

  // Save in each format through the save button and the save dialog.
  for (const SavedFile& file : kSavedFiles) {
    SCOPED_TRACE(file.name);
    ASSERT_NO_FATAL_FAILURE(Save(file.name));
  }
  p->Shot("edit_saved");

  // Home, a short scan at 1280x720 with frames recorded on the way, their
  // offline scan; then the saved PLY compared with the truth.
  SessionContext session{*p, places_, shots_.Path(), tree_.Path(),
                         [&](const std::string& line) { figures_.Add(line); }};
  ASSERT_NO_FATAL_FAILURE(ScanAt1280AndOffline(session));
  ASSERT_NO_FATAL_FAILURE(CompareWithTruth(session, compared));
  CloseProgram();
  CheckSavedFiles();
}

}  // namespace
