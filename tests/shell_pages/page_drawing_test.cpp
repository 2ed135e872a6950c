// The pages drawn on the program's real window at 1920 x 1080 and read back:
// every button shows its image, hover rings and pressed discs sit at their
// radius, the layout thread's hit areas cover the drawn buttons, and real
// mouse input lights a button.
#include "page_drawing.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app_config.h"
#include "device_frame.h"
#include "draw_recording.h"
#include "editor_settings.h"
#include "gui_language.h"
#include "gui_resources.h"
#include "gui_state_round.h"
#include "gui_state_thread.h"
#include "input_state.h"
#include "mesh_history.h"
#include "page_frame.h"
#include "platform/window.h"
#include "preview_cells.h"
#include "startup.h"
#include "support/gui_harness.h"
#include "support/program_state_guard.h"
#include "tarvel3d.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

struct Texel {
  int r, g, b, a;
};

using gui_harness::ReadTexture;
using gui_harness::TextureImage;

// The texel (x, y) of image.
Texel TexelAt(const TextureImage& image, int x, int y) {
  const unsigned char* p = &image.bgra[(static_cast<size_t>(y) * image.width + x) * 4];
  return {p[2], p[1], p[0], p[3]};
}

class PageDrawing : public ProgramStateTest {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(gui_harness::Start([] {
      Editor.DoNotRemindMe = false;
      Editor.RemindScan = true;
    }));
    // The tests set the button states themselves; the real thread runs only
    // where a test starts it.
    ASSERT_TRUE(StopGuiStateThread());
    ASSERT_TRUE(gui_harness::ResizeClient(kWidth, kHeight));
  }

  void SetUp() override {
    ASSERT_TRUE(platform::MainWindow()->MakeCurrent());
    ASSERT_EQ(iWidth, kWidth);
    ASSERT_EQ(iHeight, kHeight);
    Show(1);
    guideSubPage = 0;
    remindDialogShown = false;
    for (const std::string& key : buttonStates.Keys()) WriteButtonState(key, 0);
    Language(0);
  }

  void TearDown() override { Language(0); }

  static void Show(int page) { currentPage = page; }
  static void Language(int language) {
    Editor.LanguageIndex = language;
    ApplyGuiLanguage();
  }

  // One frame of the pages in the compositor's order, read back (top row
  // first) and kept as a shot when step is given.
  static QImage DrawFrame(const std::string& step = "") {
    DrawPagesFrame(PageButtonLooks::kLeftOut);
    const QImage image = gui_harness::ReadBackBuffer(iWidth, iHeight);
    platform::MainWindow()->SwapBuffers();
    if (!step.empty()) gui_harness::SaveShot(image, step);
    return image;
  }
};

// The frame's colour at quad coordinates (origin bottom left).
QColor At(const QImage& frame, int x, int y) { return frame.pixelColor(x, frame.height() - 1 - y); }

// The texel a quad's pixel (x, y) samples: row 0 lies along y2.
std::pair<int, int> SampledTexel(const DrawRecord& quad, const TextureImage& image, int x, int y) {
  const double u = (x + 0.5 - quad.x1) / (quad.x2 - quad.x1);
  const double v = (y + 0.5 - quad.y2) / (quad.y1 - quad.y2);
  return {std::clamp(static_cast<int>(u * image.width), 0, image.width - 1),
          std::clamp(static_cast<int>(v * image.height), 0, image.height - 1)};
}

// Whether the texel (u, v) is opaque; the opaque texels around it go to
// near (a quad larger than its image blends neighbours).
bool OpaqueAt(const TextureImage& image, int u, int v, std::vector<Texel>* near) {
  near->clear();
  if (TexelAt(image, u, v).a < 255) return false;
  for (int dv = -1; dv <= 1; ++dv)
    for (int du = -1; du <= 1; ++du) {
      const Texel t =
          TexelAt(image, std::clamp(u + du, 0, image.width - 1), std::clamp(v + dv, 0, image.height - 1));
      if (t.a == 255) near->push_back(t);
    }
  return true;
}

// Every button quad (not the backgrounds) shows its own image: at the
// opaque point of the image nearest the quad's centre, the frame has the
// colour of the texels there. A texture name without an image (drawn white
// by Mesa), a quad left out or covered fails.
void ExpectButtonsShowTheirImages(const QImage& frame, const std::vector<DrawRecord>& records,
                                  const std::string& what) {
  int buttons = 0;
  for (const DrawRecord& record : records) {
    if (record.kind != DrawKind::TexturedQuad) continue;
    const int w = static_cast<int>(std::abs(record.x2 - record.x1));
    const int h = static_cast<int>(std::abs(record.y2 - record.y1));
    if (w >= frame.width() || w == 0 || h == 0) continue;  // a background, an empty card
    ++buttons;
    ASSERT_NE(record.texture, 0u) << what << ": a button without texture at " << record.x1 << ", "
                                  << record.y1;
    const TextureImage image = ReadTexture(record.texture);
    ASSERT_GT(image.width, 0) << what;
    const int cx = static_cast<int>((record.x1 + record.x2) / 2),
              cy = static_cast<int>((record.y1 + record.y2) / 2);
    bool found = false;
    std::vector<Texel> near;
    for (int ring = 0; ring < std::max(w, h) / 2 && !found; ++ring) {
      for (int dy = -ring; dy <= ring && !found; ++dy) {
        for (int dx = -ring; dx <= ring && !found; ++dx) {
          if (std::max(std::abs(dx), std::abs(dy)) != ring) continue;
          const auto [u, v] = SampledTexel(record, image, cx + dx, cy + dy);
          if (!OpaqueAt(image, u, v, &near)) continue;
          found = true;
          const QColor shown = At(frame, cx + dx, cy + dy);
          bool match = false;
          for (const Texel& t : near)
            match = match || (std::abs(t.r - shown.red()) <= 24 && std::abs(t.g - shown.green()) <= 24 &&
                              std::abs(t.b - shown.blue()) <= 24);
          EXPECT_TRUE(match) << what << ": the quad at " << record.x1 << ", " << record.y1 << " (" << w
                             << " x " << h << ") shows " << shown.red() << ", " << shown.green() << ", "
                             << shown.blue() << " at " << cx + dx << ", " << cy + dy;
        }
      }
    }
    EXPECT_TRUE(found) << what << ": no opaque point in the image of the quad at " << record.x1 << ", "
                       << record.y1;
  }
  EXPECT_GT(buttons, 0) << what;
}

TEST_F(PageDrawing, EveryPageShowsItsButtonsInBothLanguages) {
  struct Case {
    int page, subPage;
    const char* name;
  };
  const Case cases[] = {{0, 0, "0a"}, {0, 1, "0b"}, {1, 0, "1"}, {2, 0, "2"}, {3, 0, "3"}, {4, 0, "4"}};
  for (const int language : {0, 1}) {
    Language(language);
    for (const Case& c : cases) {
      Show(c.page);
      guideSubPage = c.subPage;
      DrawRecording recording;
      const std::string step = std::string("page_") + c.name + (language == 0 ? "_en" : "_tw");
      const QImage frame = DrawFrame(step);
      ExpectButtonsShowTheirImages(frame, recording.Records(), step);
      // A background covers the window (the guide's card stands on the
      // clear grey): its corner is not the clear grey.
      const QColor corner = At(frame, 5, 5);
      if (c.page != 0) {
        EXPECT_FALSE(corner.red() == 128 && corner.green() == 128 && corner.blue() == 128) << step;
      }
    }
  }
}

// The index page's Scan button (quad centre (1179, 301)): state 1 draws a
// blue ring of radius 88, state 2 a translucent magenta disc.
TEST_F(PageDrawing, HoverRingAndPressedDiscAtTheirRadius) {
  const int cx = kWidth / 2 + 219, cy = 301;
  const QImage resting = DrawFrame();
  WriteButtonState("scan", 1);
  const QImage ring = DrawFrame("ring");
  WriteButtonState("scan", 2);
  const QImage disc = DrawFrame("disc");
  auto bluer = [&](const QImage& image, int x, int y) {
    int most = -255;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const QColor c = At(image, x + dx, y + dy), r = At(resting, x + dx, y + dy);
        most = std::max(most, (c.blue() - c.red()) - (r.blue() - r.red()));
      }
    return most;
  };
  for (const auto& [dx, dy] : {std::pair{88, 0}, {-88, 0}, {0, 88}, {0, -88}}) {
    EXPECT_GT(bluer(ring, cx + dx, cy + dy), 40) << dx << ", " << dy;
    EXPECT_EQ(At(ring, cx + dx / 2, cy + dy / 2), At(resting, cx + dx / 2, cy + dy / 2));
    EXPECT_EQ(At(ring, cx + dx * 12 / 10, cy + dy * 12 / 10),
              At(resting, cx + dx * 12 / 10, cy + dy * 12 / 10));
  }
  for (const auto& [dx, dy] : {std::pair{0, 0}, {80, 0}, {0, -80}}) {
    const QColor d = At(disc, cx + dx, cy + dy), r = At(resting, cx + dx, cy + dy);
    EXPECT_NEAR(d.red(), (r.red() + 255) / 2, 3) << dx << ", " << dy;
    EXPECT_NEAR(d.green(), r.green() / 2, 3);
    EXPECT_NEAR(d.blue(), (r.blue() + 255) / 2, 3);
  }
  EXPECT_EQ(At(disc, cx + 96, cy), At(resting, cx + 96, cy));
}

// The remind dialog over the scanning page in both languages, its card of
// remindScanImage's size at the window centre; without an image no card.
TEST_F(PageDrawing, RemindDialogCardAtTheCentre) {
  Show(3);
  deviceFrameWidth = 1280;
  remindDialogShown = true;
  const int c = remindScanImage.width, r = remindScanImage.height;
  ASSERT_GT(c, 0);
  for (const int language : {0, 1}) {
    Language(language);
    DrawRecording recording;
    const QImage frame = DrawFrame(language == 0 ? "remind_dialog_en" : "remind_dialog_tw");
    ExpectButtonsShowTheirImages(frame, recording.Records(), "remind dialog");
    int texts = 0;
    for (const DrawRecord& record : recording.Records()) texts += record.kind == DrawKind::Text;
    EXPECT_EQ(texts, language == 0 ? 4 : 3);
    // The card's own colour inside its edges, the page outside.
    const QColor card = At(frame, kWidth / 2 - c / 2 + 4, kHeight / 2 + r / 2 - 4);
    EXPECT_GT(card.lightness(), 200);
  }
  deviceFrameWidth = 640;
  const QImage without = DrawFrame();
  deviceFrameWidth = 1280;
  const RemindScanImage kept = remindScanImage;
  remindScanImage.width = remindScanImage.height = 0;
  DrawRecording recording;
  const QImage empty = DrawFrame("remind_dialog_without_image");
  remindScanImage = kept;
  for (const DrawRecord& record : recording.Records()) {
    if (record.kind == DrawKind::TexturedQuad && record.texture == fixedTextures.remindDialog) {
      EXPECT_TRUE(record.x1 == record.x2 && record.y1 == record.y2) << "a card of 0 x 0 pixels has no area";
    }
  }
  EXPECT_EQ(At(empty, kWidth / 2 - c / 2 + 4, kHeight / 2 + r / 2 - 4),
            At(without, kWidth / 2 - c / 2 + 4, kHeight / 2 + r / 2 - 4));
}

// The independent link between the two frames: the layout thread's round
// finds the mouse on a button when the mouse stands on the centre of the
// quad drawn for it (window y = H - quad y). The size and resolution
// choices are hit at their round selector, somewhere on the quad's middle
// row.
TEST_F(PageDrawing, HitAreasCoverTheDrawnButtons) {
  GuiStateCells cells;
  ASSERT_TRUE(ResolveGuiStateCells(cells));
  struct Button {
    int page, subPage;
    GLuint texture;
    std::atomic<bool>* flag;
    bool selector;
  };
  const auto guide = [](const char* key) { return guideHover.Find(key); };
  const auto index = [](const char* key) { return indexHover.Find(key); };
  const auto edit = [](const char* key) { return editHover.Find(key); };
  const auto guideTexture = [](const char* key) { return TextureOf(guideTextures, key); };
  const auto editTexture = [](const char* key) { return TextureOf(editTextures, key); };
  historyIndex = 1;
  historyCount = 2;
  const Button buttons[] = {
      {0, 0, guideTexture("userguide_page1_nextpage.png"), guide("userguide_page1_nextpage.png"), false},
      {0, 1, guideTexture("userguide_page2_prevpage.png"), guide("userguide_page2_prevpage.png"), false},
      {0, 1, guideTexture("user_guide_next_page_text.png"), guide("user_guide_next_page_text.png"), false},
      {0, 1, guideTexture("checkbox_unchecked.png"), guide("checkbox_checked.png"), false},
      {1, 0, TextureOf(indexTextures, "OfflineScan.png"), index("OfflineScan.png"), false},
      {1, 0, fixedTextures.start, index("Scan.png"), false},
      {1, 0, TextureOf(indexTextures, "Language.png"), index("Language.png"), false},
      {1, 0, TextureOf(indexTextures, "About.png"), index("About.png"), false},
      {1, 0, TextureOf(indexTextures, "open.png"), index("open.png"), false},
      {2, 0, fixedTextures.start, &fixedHover.startScan, false},
      {2, 0, fixedTextures.mediumSize[0], &fixedHover.sizeMedium, true},
      {2, 0, fixedTextures.largeSize[0], &fixedHover.sizeLarge, true},
      {2, 0, fixedTextures.resolution1280[0], &fixedHover.resolution1280, true},
      {2, 0, fixedTextures.resolution640[0], &fixedHover.resolution640, true},
      {3, 0, fixedTextures.stop, &fixedHover.stop, false},
      {3, 0, fixedTextures.retry, &fixedHover.retry, false},
      {4, 0, fixedTextures.home, &fixedHover.home, false},
      {4, 0, fixedTextures.save[0], &fixedHover.save, false},
      {4, 0, editTexture("split.png"), edit("split.png"), false},
      {4, 0, editTexture("measure.png"), edit("measure.png"), false},
      {4, 0, editTexture("view_button.png"), edit("view_button.png"), false},
      {4, 0, editTexture("display.png"), edit("display.png"), false},
      {4, 0, editTexture("smooth.png"), edit("smooth.png"), false},
      {4, 0, editTexture("prev_step.png"), edit("prev_step.png"), false},
      {4, 0, editTexture("next_step.png"), edit("next_step.png"), false},
  };
  for (const Button& button : buttons) {
    ASSERT_NE(button.flag, nullptr);
    Show(button.page);
    guideSubPage = button.subPage;
    DrawRecording recording;
    DrawFrame();
    const DrawRecord* quad = nullptr;
    for (const DrawRecord& record : recording.Records())
      if (record.kind == DrawKind::TexturedQuad && record.texture == button.texture) quad = &record;
    ASSERT_NE(quad, nullptr) << "page " << button.page << ": texture " << button.texture << " not drawn";
    GuiStateInputs in;
    in.width = iWidth;
    in.height = iHeight;
    in.page = button.page;
    in.guideSubPage = button.subPage;
    const int y = iHeight - static_cast<int>((quad->y1 + quad->y2) / 2);
    const int left = static_cast<int>(std::min(quad->x1, quad->x2)),
              right = static_cast<int>(std::max(quad->x1, quad->x2));
    bool hit = false;
    for (int x = button.selector ? left : (left + right) / 2;
         x <= (button.selector ? right : (left + right) / 2); ++x) {
      in.mouse = {x, y};
      RunGuiStateRound(cells, in);
      hit = hit || button.flag->load();
    }
    EXPECT_TRUE(hit) << "page " << button.page << ": the quad at " << quad->x1 << ", " << quad->y1
                     << " is not hit at its centre";
  }
}

// Real input once: a Qt mouse move over the index page's Scan button reaches
// the window procedure, the running layout thread lights the button, and
// the next frame draws its ring.
TEST_F(PageDrawing, RealMouseMoveLightsTheRing) {
  const QImage resting = DrawFrame();
  ASSERT_TRUE(StartGuiStateThread());
  QTest::mouseMove(gui_harness::NativeWindow(), QPoint(kWidth / 2 + 219, kHeight - 301));
  const bool lit = gui_harness::RunPassesUntil([] { return ReadButtonState("scan") == 1; });
  const QImage frame = DrawFrame("real_move");
  EXPECT_TRUE(StopGuiStateThread());
  ASSERT_TRUE(lit);
  const QColor ring = At(frame, kWidth / 2 + 219 + 88, 301), before = At(resting, kWidth / 2 + 219 + 88, 301);
  EXPECT_GT(ring.blue() - ring.red(), before.blue() - before.red());
}

// The distance warning over 100 calls: 26, 25 and 49 frames of its three
// images, in that order, and the counter back at 0; two or four images
// draw nothing and leave the counter.
TEST_F(PageDrawing, DistanceWarningCyclesItsThreeImages) {
  warningCycleCounter = 0;
  DrawRecording recording;
  for (int call = 0; call < 100; ++call) DrawDistanceWarning(nearWarningTextures);
  std::vector<std::pair<GLuint, int>> runs;
  for (const DrawRecord& record : recording.Records()) {
    if (runs.empty() || runs.back().first != record.texture) runs.push_back({record.texture, 0});
    ++runs.back().second;
  }
  const std::vector<std::pair<GLuint, int>> expected = {
      {nearWarningTextures[0], 26}, {nearWarningTextures[1], 25}, {nearWarningTextures[2], 49}};
  EXPECT_EQ(runs, expected);
  EXPECT_EQ(warningCycleCounter, 0);
  recording.Clear();
  warningCycleCounter = 7;
  DrawDistanceWarning({nearWarningTextures[0], nearWarningTextures[1]});
  DrawDistanceWarning({1, 2, 3, 4});
  EXPECT_TRUE(recording.Records().empty());
  EXPECT_EQ(warningCycleCounter, 7);
  distanceIndicatorState = 2;
  DrawMissIndicator();
  ASSERT_EQ(recording.Records().size(), 1u);
  EXPECT_EQ(recording.Records()[0].texture, fixedTextures.objectMissing);
  EXPECT_EQ(recording.Records()[0].x1, kWidth / 2 - 78);
  EXPECT_EQ(recording.Records()[0].y1, kHeight / 2 + 152);
  EXPECT_EQ(distanceIndicatorState, 4);
  warningCycleCounter = 0;
}

// What each page draws besides its pixels, by the recording: the leave
// button and label only in a known language, the pushed size image not for
// the QS10's small size, the step buttons enabled by the history, the
// effects on the indicator and tracking cells.
TEST_F(PageDrawing, PageContentsFollowTheirCells) {
  auto drawn = [](GLuint texture) {
    DrawRecording recording;
    DrawFrame();
    for (const DrawRecord& record : recording.Records())
      if (record.kind == DrawKind::TexturedQuad && record.texture == texture) return true;
    return false;
  };
  Show(0);
  guideSubPage = 1;
  Editor.LanguageIndex = 2;
  EXPECT_FALSE(drawn(TextureOf(guideTextures, "user_guide_next_page_text.png")));
  EXPECT_TRUE(drawn(TextureOf(guideTextures, "userguide_page2_prevpage.png")));
  Editor.LanguageIndex = 0;
  EXPECT_TRUE(drawn(TextureOf(guideTextures, "user_guide_next_page_text.png")));

  Show(2);
  const std::string size = sizeModeName, camera = cameraDeviceName;
  sizeModeName = "small";
  cameraDeviceName = "QS10";
  EXPECT_FALSE(drawn(fixedTextures.smallSizePushed));
  cameraDeviceName = "other";
  EXPECT_TRUE(drawn(fixedTextures.smallSizePushed));
  sizeModeName = size;
  cameraDeviceName = camera;
  lastFrameTracked = false;
  DrawFrame();
  EXPECT_TRUE(lastFrameTracked);

  Show(4);
  historyIndex = historyCount = 0;
  EXPECT_TRUE(drawn(TextureOf(editTextures, "prev_step_disable.png")));
  EXPECT_TRUE(drawn(TextureOf(editTextures, "next_step_disable.png")));
  historyIndex = 1;
  historyCount = 2;
  EXPECT_TRUE(drawn(TextureOf(editTextures, "prev_step.png")));
  EXPECT_TRUE(drawn(TextureOf(editTextures, "next_step.png")));
  distanceIndicatorState = 3;
  DrawFrame();
  EXPECT_EQ(distanceIndicatorState, 0);
}

TEST_F(PageDrawing, PopupResetsCloseTheirPopups) {
  for (const char* key : {"view_button.png", "display.png", "smooth.png"})
    WriteFlag(editPopupOpen, key, true);
  editMode = 16;
  activeTool = 16;
  ResetPopupButtons();
  for (const char* key : {"view_button.png", "display.png", "smooth.png"})
    EXPECT_FALSE(ReadFlag(editPopupOpen, key));
  EXPECT_EQ(editMode, 0);
  EXPECT_EQ(activeTool, -1);
  for (const char* key : {"Language.png", "About.png"}) WriteFlag(indexPopupOpen, key, true);
  CloseLanguageAboutPopups();
  for (const char* key : {"Language.png", "About.png"}) EXPECT_FALSE(ReadFlag(indexPopupOpen, key));
}

// Drawing and hit-testing every page leaves each page map's key set as
// start-up made it.
TEST_F(PageDrawing, MapSizesUnchangedAfterEveryPage) {
  auto sizes = [] {
    std::vector<size_t> all;
    for (const FlagMap* map : {&guideHover, &indexHover, &editHover, &indexPopupOpen, &editPopupOpen})
      all.push_back(map->Keys().size());
    for (const CentreMap* map : {&guidePositions, &indexPositions, &editPositions})
      all.push_back(map->Keys().size());
    for (const TextureMap* map : {&guideTextures, &indexTextures, &editTextures})
      all.push_back(map->Keys().size());
    all.push_back(buttonStates.Keys().size());
    return all;
  };
  const std::vector<size_t> before = sizes();
  EXPECT_EQ(before, (std::vector<size_t>{4, 7, 18, 2, 3, 4, 7, 19, 8, 14, 43, 21}));
  GuiStateCells cells;
  ASSERT_TRUE(ResolveGuiStateCells(cells));
  for (int page = 0; page <= 4; ++page) {
    for (int sub = 0; sub <= 1; ++sub) {
      Show(page);
      guideSubPage = sub;
      DrawFrame();
      GuiStateInputs in;
      in.width = iWidth;
      in.height = iHeight;
      in.page = page;
      in.guideSubPage = sub;
      in.languagePopupOpen = in.viewPopupOpen = in.displayPopupOpen = true;
      RunGuiStateRound(cells, in);
    }
  }
  EXPECT_EQ(sizes(), before);
}

}  // namespace
