// Textures of the GUI images under a real OpenGL context: start-up, language
// switching and the compiled-in pictures.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QWindow>
#include <algorithm>
#include <cstring>

#include "app_config.h"
#include "drawing_2d.h"
#include "editor_settings.h"
#include "embedded_pictures.h"
#include "gui_language.h"
#include "gui_resources.h"
#include "platform/embedded_resources.h"
#include "platform/window.h"
#include "shell/startup.h"
#include "support/gui_harness.h"
#include "support/program_state_guard.h"
#include "ui_text_table.h"

namespace {

using gui_harness::ReadTexture;
using gui_harness::TextureImage;

// Texture names alive in 1..4096.
int LiveTextures() {
  int live = 0;
  // glIsTexture is true only for names that are texture objects, so generated but unbound names
  // and any name above 4096 are not counted; the result compares two moments of one context rather
  // than giving a total.
  for (GLuint name = 1; name <= 4096; ++name) live += glIsTexture(name) == GL_TRUE;
  return live;
}

// The back buffer's bottom-left width x height pixels, kept as a shot.
QImage ReadBackBuffer(int width, int height, const std::string& step) {
  // Reads from the context current on this thread; SaveShot files the image under step so it can
  // be looked at after a run.
  const QImage image = gui_harness::ReadBackBuffer(width, height);
  gui_harness::SaveShot(image, step);
  return image;
}

// The window's start-up runs InitGuiResources and ApplyGuiLanguage once per
// process, as in the program, from the packs of the harness's work folder
// (copies of this build's run tree): these settings and its log are what
// every test below looks at.
void StartGui() {
  // The lambda sets Editor before start-up reads it; SettingsChooseFirstPageDisplayStatesAndKnob
  // checks what these values lead to, for example CheckSurface true with CheckLine and CheckColor
  // false giving display_surface state 2 and the other two 0.
  ASSERT_TRUE(gui_harness::Start([] {
    Editor.DoNotRemindMe = true;
    Editor.RemindScan = true;
    Editor.CheckSurface = true;
    Editor.CheckLine = false;
    Editor.CheckColor = false;
    Editor.SmoothTimes = 300;
    Editor.LanguageIndex = 0;
  }));
  // Every GL call below (glIsTexture, texture and back-buffer reads) acts on the context current
  // on this thread, so the window's context is made current as soon as it exists.
  ASSERT_TRUE(platform::MainWindow()->MakeCurrent());
}

// gtest calls SetUpTestSuite once per suite name, so GuiResources, GuiLanguage and
// EmbeddedPictures each run StartGui before their first test.
class GuiResources : public ProgramStateTest {
 protected:
  static void SetUpTestSuite() { StartGui(); }
  // Made current again before each test so that no test depends on the context an earlier one left
  // current.
  void SetUp() override { ASSERT_TRUE(platform::MainWindow()->MakeCurrent()); }
};
using GuiLanguage = GuiResources;
using EmbeddedPictures = GuiResources;

// Reads the texture back as BGRA and compares it with the pack entry; the four-iterator std::equal
// also fails when the byte counts differ, and name labels each failure.
void ExpectTextureOfEntry(GLuint texture, const GuiImageEntry& entry, const std::string& name) {
  const TextureImage image = ReadTexture(texture);
  EXPECT_EQ(image.width, entry.width) << name;
  EXPECT_EQ(image.height, entry.height) << name;
  EXPECT_TRUE(std::equal(image.bgra.begin(), image.bgra.end(), entry.pixels.begin(), entry.pixels.end()))
      << name << ": texture pixels differ from the pack's";
}

TEST_F(GuiResources, StartUpReadsTheEnglishPackFirst) {
  // workFolder must differ from the run tree, which shows that the logged paths are the harness's
  // copies and not the build's own files.
  const std::string folder = workFolder;
  ASSERT_NE(folder, TARVEL_RUN_DIR);
  const std::string en = "Import GUI english version resource file : " + folder + "/resource_en.bin\n";
  const std::string tw = "Import GUI chinese version resource file : " + folder + "/resource_tw.bin\n";
  // The whole log is compared, so the English line must come first, each pack is logged once and
  // nothing else is printed at start-up.
  EXPECT_EQ(gui_harness::StartUpLog(), en + tw);
  // 101 and 39 match the manifest counts checked in GuiArt.PacksHoldTheManifestImagesAtTheirSizes.
  EXPECT_EQ(imagePackEn.size(), 101u);
  EXPECT_EQ(imagePackTw.size(), 39u);
}

TEST_F(GuiResources, EveryMapTextureHasItsEntrysSizeAndPixels) {
  // Each texture map is paired with its list of image names, and every listed name's texture must
  // equal that name's English entry.
  for (const auto& [map, names] :
       {std::pair{&guideTextures, &kGuideTextureImages}, std::pair{&indexTextures, &kIndexTextureImages},
        std::pair{&editTextures, &kEditTextureImages}})
    for (const std::string& name : *names)
      ExpectTextureOfEntry(TextureOf(*map, name), imagePackEn[name], name);
  ExpectTextureOfEntry(smoothSlider.barTexture, imagePackEn["scroll_bar.png"], "scroll_bar.png");
  ExpectTextureOfEntry(fixedTextures.smallSizePushed, imagePackEn["small_size_push_button.png"],
                       "small size");
  // Only sizes are checked here; 3806 x 2000 and 3840 x 2000 are the sizes of compiled-in pictures
  // 147, 160 and 170 in the GuiArt tests.
  const TextureImage index = ReadTexture(TextureOf(indexTextures, "Tarvel3Dpro_index.png"));
  EXPECT_EQ(index.width, 3806);
  EXPECT_EQ(index.height, 2000);
  for (const GLuint background : {fixedTextures.scanBackground, fixedTextures.editBackground}) {
    const TextureImage image = ReadTexture(background);
    EXPECT_EQ(image.width, 3840);
    EXPECT_EQ(image.height, 2000);
  }
}

TEST_F(GuiResources, SettingsChooseFirstPageDisplayStatesAndKnob) {
  EXPECT_EQ(currentPage, 1);
  EXPECT_TRUE(guideCheckBox->checked);
  EXPECT_FALSE(remindCheckBox->checked);
  EXPECT_TRUE(remindDialogShown);
  EXPECT_EQ(ReadButtonState("display_surface"), 2);
  EXPECT_EQ(ReadButtonState("display_mesh"), 0);
  EXPECT_EQ(ReadButtonState("display_color"), 0);
  EXPECT_EQ(ReadButtonState("scan"), 0);
  // 229 and 570 bound a 341-pixel track; offset 71 is the one checked for the SmoothTimes set in
  // StartGui.
  EXPECT_EQ(smoothSlider.left, 229);
  EXPECT_EQ(smoothSlider.right, 570);
  EXPECT_EQ(smoothSlider.knobOffset, 71);
  EXPECT_EQ(nearWarningTextures.size(), 3u);
  EXPECT_EQ(farWarningTextures.size(), 3u);
  EXPECT_EQ(remindScanImage.width, 660);
  EXPECT_EQ(remindScanImage.height, 240);
}

// Collects the texture name in each language image's slot, in LanguageImages order, so two calls
// can be compared element by element.
std::vector<GLuint> LanguageSlots() {
  std::vector<GLuint> textures;
  for (const LanguageImage& image : LanguageImages()) textures.push_back(*LanguageSlot(image));
  return textures;
}

// The setting is written first because ApplyGuiLanguage reads Editor.LanguageIndex; 0 gives the
// English forms and Arial, 1 the Chinese forms.
void ApplyLanguage(int language) {
  Editor.LanguageIndex = language;
  ApplyGuiLanguage();
}

TEST_F(GuiLanguage, ChineseShowsTheChineseImagesAndFace) {
  // 39 is also the size of the Chinese pack, so there is one slot per Chinese image.
  ASSERT_EQ(LanguageImages().size(), 39u);
  ApplyLanguage(1);
  for (const LanguageImage& image : LanguageImages())
    ExpectTextureOfEntry(*LanguageSlot(image), imagePackTw[image.chinese], image.chinese);
  ExpectTextureOfEntry(fixedTextures.start, imagePackTw["Scan.png"], "start");
  EXPECT_EQ(uiFontFace, L"微軟正黑體");
  // Switching back must put English images into the slots the Chinese switch filled; two samples
  // and the font face are checked.
  ApplyLanguage(0);
  ExpectTextureOfEntry(fixedTextures.remindConfirm, imagePackEn["user_guide_next_page_text.png"], "confirm");
  ExpectTextureOfEntry(TextureOf(indexTextures, "OfflineScan_push.png"), imagePackEn["OfflineScan_push.png"],
                       "OfflineScan_push.png");
  EXPECT_EQ(uiFontFace, L"Arial");
}

TEST_F(GuiLanguage, SwitchingBackAndForthKeepsTheLiveTextureCount) {
  ApplyLanguage(0);
  // Going English, Chinese, English must leave the count unchanged; textures made for one language
  // and not deleted on the switch would raise it.
  const int live = LiveTextures();
  ApplyLanguage(1);
  ApplyLanguage(0);
  EXPECT_EQ(LiveTextures(), live);
}

// A held language button applies its language in every frame: once its
// images are made, the same language again keeps them (no new textures).
TEST_F(GuiLanguage, SameLanguageAgainKeepsItsTextures) {
  ApplyLanguage(1);
  const std::vector<GLuint> chinese = LanguageSlots();
  const int live = LiveTextures();
  ApplyLanguage(1);
  // Applying the same language again leaves every slot's texture name as it was and makes no
  // texture.
  EXPECT_EQ(LanguageSlots(), chinese);
  EXPECT_EQ(LiveTextures(), live);
  ApplyLanguage(0);
  ExpectTextureOfEntry(TextureOf(indexTextures, "Language.png"), imagePackEn["Language.png"], "Language.png");
  ApplyLanguage(0);
  ExpectTextureOfEntry(TextureOf(indexTextures, "Language.png"), imagePackEn["Language.png"], "Language.png");
  EXPECT_EQ(uiFontFace, L"Arial");
}

TEST_F(GuiLanguage, LanguageTwoKeepsTheImages) {
  ApplyLanguage(1);
  const std::vector<GLuint> before = LanguageSlots();
  // Index 2 empties the font face but leaves the Chinese images in their slots; the test ends in
  // English so that later tests start there.
  ApplyLanguage(2);
  EXPECT_EQ(LanguageSlots(), before);
  EXPECT_EQ(uiFontFace, L"");
  ApplyLanguage(0);
}

// A Chinese pack without "stop.png": its slot holds no texture and its quad
// draws nothing, where a 0 x 0 texture would draw white.
TEST_F(GuiLanguage, MissingChineseImageDrawsNothing) {
  // extract keeps the removed node and the insert at the end puts the same entry back; only
  // EXPECTs follow, so that restore runs even when a check fails and later tests see the full
  // pack.
  auto removed = imagePackTw.extract("stop.png");
  ApplyLanguage(1);
  EXPECT_EQ(fixedTextures.stop, 0u);
  constexpr int kWidth = 900, kHeight = 400;
  glViewport(0, 0, kWidth, kHeight);
  // With this viewport the box maps one unit to one pixel, with x and y counted from the
  // bottom-left.
  const OrthoBox pixels{0, kWidth, 0, kHeight, -10000, 10000};
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // A white card beside it shows that the frame does show drawn quads.
  DrawTexturedQuad(fixedTextures.remindDialog, pixels, {20, 300, 680, 60}, 255, -4995);
  // The stop quad covers x 700..815 and y 184..299, the region scanned below.
  DrawTexturedQuad(fixedTextures.stop, pixels, {700, 300, 816, 184}, 255, -4995);
  const QImage frame = ReadBackBuffer(kWidth, kHeight, "stop_missing");
  // (350, 180) lies inside the card's rectangle; the row is flipped with kHeight - 1 - y because
  // the read image's row 0 is the top, while quad y counts from the bottom.
  EXPECT_GE(qGray(frame.pixel(350, kHeight - 1 - 180)), 250) << "the card is not drawn";
  int bright = 0;
  // Counts pixels brighter than grey 10 over the black clear colour inside the stop quad; any
  // drawn texel, white or not, would count.
  for (int y = 184; y < 300; ++y)
    for (int x = 700; x < 816; ++x) bright += qGray(frame.pixel(x, kHeight - 1 - y)) > 10;
  EXPECT_EQ(bright, 0);
  imagePackTw.insert(std::move(removed));
  ApplyLanguage(0);
}

// Picture 170 is lighter at the top than at the bottom, so the texture's
// row 0 is its bottom row when it is the darker one.
TEST_F(EmbeddedPictures, Picture170RowZeroIsItsBottomRow) {
  const PictureBitmap picture = LoadPngResource(nullptr, kEditBackgroundPicture);
  ASSERT_NE(picture, nullptr);
  GLuint texture = 0;
  // The requested 3840 x 2000 matches the picture's size, so a texture is made.
  CreateTextureFromBitmap(picture, &texture, 3840, 2000);
  const TextureImage image = ReadTexture(texture);
  ASSERT_EQ(image.width, 3840);
  ASSERT_EQ(image.height, 2000);
  // Sums the B, G and R bytes of one texture row and skips every fourth byte, which is alpha.
  auto rowSum = [&](int row) {
    long sum = 0;
    for (int x = 0; x < 3840 * 4; ++x)
      if (x % 4 != 3) sum += image.bgra[static_cast<size_t>(row) * 3840 * 4 + x];
    return sum;
  };
  // Row 0 must be darker than row 1999 by more than 20 per channel on average: 3840 pixels x 3
  // channels x 20 = 230400.
  EXPECT_LT(rowSum(0), rowSum(1999) - 3840 * 3 * 20);
  glDeleteTextures(1, &texture);
}

TEST_F(EmbeddedPictures, UnknownIdGivesTheFallbackAndWrongSizeNoTexture) {
  const PictureBitmap fallback = LoadPngResource(nullptr, kBrushCursorPicture);
  // For an unknown id LoadPngResource returns its first argument, the fallback, or null when none
  // is given.
  EXPECT_EQ(LoadPngResource(fallback, 999), fallback);
  EXPECT_EQ(LoadPngResource(nullptr, 999), nullptr);
  // Starts at 77 so that the call setting it to 0 can be seen.
  GLuint texture = 77;
  ::testing::internal::CaptureStdout();
  // A size mismatch gives no texture: the name is set to 0 and exactly one line is printed to
  // stdout.
  CreateTextureFromBitmap(fallback, &texture, 3840, 2000);  // a 32 x 32 picture
  const std::string log = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(texture, 0u);
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  CreateTextureFromBitmap(nullptr, &texture, 3840, 2000);
  EXPECT_EQ(texture, 0u);
}

TEST_F(EmbeddedPictures, IndexPictureIsOpaqueAndIconAndCursorAreCompiledIn) {
  const PictureBitmap index = LoadPngResource(nullptr, kIndexBackgroundPicture);
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index->width, 3806);
  int translucent = 0;
  // Alpha bytes sit at offsets 3, 7, 11 and so on of the BGRA data.
  for (size_t i = 3; i < index->bgra.size(); i += 4) translucent += index->bgra[i] != 255;
  EXPECT_EQ(translucent, 0);
  const PictureBitmap cursor = LoadPngResource(nullptr, kBrushCursorPicture);
  ASSERT_NE(cursor, nullptr);
  EXPECT_EQ(cursor->width, 32);
  EXPECT_EQ(cursor->height, 32);
  // The hot spot sits on the ring's centre: the centre pixel is drawn.
  EXPECT_GT(cursor->bgra[(kBrushCursorHotSpot * 32 + kBrushCursorHotSpot) * 4 + 3], 0);
  EXPECT_NE(LoadPngResource(nullptr, kWindowIconPicture), nullptr);
}

// The smoothing brush asks for cursor resource 220 like any cursor.
TEST_F(EmbeddedPictures, BrushCursorIsTheRingWithItsHotSpotAtTheCentre) {
  // SetCursorResource records the id in currentCursor and gives the native window a bitmap cursor.
  SetCursorResource(kBrushCursorPicture);
  EXPECT_EQ(currentCursor, static_cast<unsigned>(kBrushCursorPicture));
  const QCursor cursor = gui_harness::NativeWindow()->cursor();
  EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
  EXPECT_EQ(cursor.hotSpot(), QPoint(16, 16));
  const QImage ring = cursor.pixmap().toImage();
  EXPECT_EQ(ring.size(), QSize(32, 32));
  EXPECT_GT(qAlpha(ring.pixel(16, 16)), 0);  // the centre dot
  EXPECT_EQ(qAlpha(ring.pixel(0, 0)), 0);
  gui_harness::SaveShot(ring.scaled(128, 128), "brush_cursor");
  // Back to the arrow so that later tests see the usual cursor.
  SetCursorResource(IDC_ARROW);
  EXPECT_EQ(gui_harness::NativeWindow()->cursor().shape(), Qt::ArrowCursor);
}

// Set by the window's start-up.
TEST_F(EmbeddedPictures, WindowIconIsPicture107) {
  const QIcon icon = gui_harness::NativeWindow()->icon();
  ASSERT_FALSE(icon.isNull());
  // Converted to ARGB32 so that pixel() returns alpha as drawn; (0, 0) is a corner and (64, 20)
  // lies on the centre line near the top.
  const QImage image = icon.pixmap(128, 128).toImage().convertToFormat(QImage::Format_ARGB32);
  ASSERT_EQ(image.size(), QSize(128, 128));
  EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);         // a disc: clear corners
  const QColor middle = image.pixelColor(64, 20);  // the accent disc above the glyph
  EXPECT_GT(middle.blue(), 200);
  EXPECT_LT(middle.red(), 80);
  gui_harness::SaveShot(image, "window_icon");
}

}  // namespace
