// Properties of the drawn GUI images, read back from the packs the build
// wrote: sizes, round shapes, centring, hover overlays, language forms,
// where words appear, edge colours under transparency, the guide page zones
// and the compiled-in pictures.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "../../tools/guiart/manifest.h"
#include "shell/gui_resource_pack.h"

namespace {

const GuiImagePack& English() {
  // A function-local static, so the pack file in the build's run tree is read on the first call
  // and shared by every later test.
  static const GuiImagePack pack = ReadGuiResourcePack(TARVEL_RUN_DIR "/resource_en.bin", {});
  return pack;
}

const GuiImagePack& Chinese() {
  static const GuiImagePack pack = ReadGuiResourcePack(TARVEL_RUN_DIR "/resource_tw.bin", {});
  return pack;
}

const std::vector<guiart::ManifestImage>& Manifest() {
  // Read once, like the packs; each manifest entry gives an image's name, its size and the packs
  // it belongs in.
  static const std::vector<guiart::ManifestImage> manifest = guiart::ReadManifest(GUIART_MANIFEST);
  return manifest;
}

// Straight-alpha pixel (x, y) with y counted from the top, as drawn.
struct Pixel {
  // Member order follows the BGRA byte order of GuiImageEntry::pixels.
  int b, g, r, a;
};

Pixel At(const GuiImageEntry& image, int x, int y) {
  // Rows are stored bottom row first, so y from the top maps to stored row height - 1 - y; in a
  // 10-pixel-high image y = 0 reads stored row 9, at byte (9 * width + x) * 4.
  const size_t offset = (static_cast<size_t>(image.height - 1 - y) * image.width + x) * 4;
  const uint8_t* p = image.pixels.data() + offset;
  return {p[0], p[1], p[2], p[3]};
}

const GuiImageEntry& Find(const GuiImagePack& pack, const std::string& name) {
  const auto found = pack.find(name);
  // Throwing fails the running test with the missing name, since no test catches it.
  if (found == pack.end()) throw std::runtime_error(name + " is missing");
  return found->second;
}

// Box of the pixels with alpha > 0: left, top, right, bottom (inclusive).
std::array<int, 4> InkBox(const GuiImageEntry& image) {
  // Starts inverted (left = width, top = height, right = bottom = -1), so an image with no ink
  // comes back with box[2] = -1, which callers test for.
  std::array<int, 4> box{image.width, image.height, -1, -1};
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (At(image, x, y).a > 0)
        box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
  return box;
}

TEST(GuiArt, PacksHoldTheManifestImagesAtTheirSizes) {
  size_t english = 0, chinese = 0;
  for (const guiart::ManifestImage& image : Manifest()) {
    // An image is looked up only in the packs the manifest marks it for, and its size must match
    // there.
    for (const auto& [wanted, pack] :
         {std::pair{image.inEnglish, &English()}, std::pair{image.inChinese, &Chinese()}}) {
      if (!wanted) continue;
      const GuiImageEntry& entry = Find(*pack, image.name);
      EXPECT_EQ(entry.width, image.width) << image.name;
      EXPECT_EQ(entry.height, image.height) << image.name;
    }
    english += image.inEnglish;
    chinese += image.inChinese;
  }
  // A pack whose size equals its manifest count holds no image the manifest lacks.
  EXPECT_EQ(English().size(), english);
  EXPECT_EQ(Chinese().size(), chinese);
  // 101 and 39 are also the counts the texture tests expect after start-up.
  EXPECT_EQ(english, 101u);
  EXPECT_EQ(chinese, 39u);
}

TEST(GuiArt, RoundButtonsAreClearInTheCornersAndOpaqueInside) {
  const char* discs[] = {"Scan.png",
                         "Scan_push.png",
                         "OfflineScan.png",
                         "OfflineScan_push.png",
                         "start.png",
                         "start_push.png",
                         "Language.png",
                         "Language_push.png",
                         "About.png",
                         "About_PUSH.png",
                         "open.png",
                         "open_push.png",
                         "stop.png",
                         "stop_push.png",
                         "retry.png",
                         "retry_push.png",
                         "eng_small_button.png",
                         "eng_small_push_button.png",
                         "chinese_small_button.png",
                         "chinese_small_push_button.png",
                         "back_index_hover_button.png",
                         "save_hover.png",
                         "save_push.png",
                         "split_hover.png",
                         "split_push.png",
                         "measure_hover.png",
                         "measure_push.png",
                         "view_hover_button.png",
                         "view_push_button.png",
                         "display_hover.png",
                         "display_push.png",
                         "smooth_hover.png",
                         "smooth_push.png",
                         "prev_step_hover.png",
                         "prev_step_push.png",
                         "next_step_hover.png",
                         "next_step_push.png"};
  for (const GuiImagePack* pack : {&English(), &Chinese()}) {
    for (const char* name : discs) {
      // Images a pack lacks are skipped, so in the Chinese pack only the discs it holds are
      // checked.
      if (!pack->count(name)) continue;
      const GuiImageEntry& disc = Find(*pack, name);
      // The radius comes from the width alone, so each disc is taken as square and centred at (r,
      // r).
      const double r = disc.width / 2.0;
      for (const auto& [x, y] :
           {std::pair{0, 0}, {disc.width - 1, 0}, {0, disc.height - 1}, {disc.width - 1, disc.height - 1}})
        EXPECT_EQ(At(disc, x, y).a, 0) << name << " corner " << x << "," << y;
      // Distance is measured from pixel centres, and every pixel within r - 2 must be fully
      // opaque, leaving a 2-pixel rim for soft edges; with width 64, r is 32 and the limit 30, so
      // pixel (31, 31), 0.71 from the centre, must be opaque.
      int translucent = 0;
      for (int y = 0; y < disc.height; ++y)
        for (int x = 0; x < disc.width; ++x)
          if (std::hypot(x + 0.5 - r, y + 0.5 - r) <= r - 2 && At(disc, x, y).a != 255) ++translucent;
      EXPECT_EQ(translucent, 0) << name << " has pixels inside r - 2 that are not opaque";
    }
  }
}

TEST(GuiArt, GlyphImagesAreCentredOnTheirInk) {
  const char* glyphs[] = {"back_index_button.png",
                          "save.png",
                          "split.png",
                          "measure.png",
                          "view_button.png",
                          "display.png",
                          "smooth.png",
                          "prev_step.png",
                          "next_step.png",
                          "prev_step_disable.png",
                          "next_step_disable.png",
                          "near1.png",
                          "near2.png",
                          "near3.png",
                          "far1.png",
                          "far2.png",
                          "far3.png",
                          "normal_force.png",
                          "miss_force.png",
                          "checkbox_checked.png",
                          "checkbox_unchecked.png"};
  for (const char* name : glyphs) {
    const GuiImageEntry& image = Find(English(), name);
    const auto box = InkBox(image);
    // ASSERT ends the loop at the first glyph with no ink, since its box would mean nothing.
    ASSERT_GE(box[2], 0) << name << " is empty";
    // box[0] + box[2] + 1 is twice the ink's centre, so comparing it with the width allows a
    // 1-pixel shift; ink spanning 10..53 in a 64-wide image gives 64, exactly centred.
    EXPECT_LE(std::abs((box[0] + box[2] + 1) - image.width), 2) << name << " ink is off centre in x";
    EXPECT_LE(std::abs((box[1] + box[3] + 1) - image.height), 2) << name << " ink is off centre in y";
  }
}

// Draws `image` over `canvas` (opaque, straight colours) centred.
void Over(std::vector<double>& canvas, int size, const GuiImageEntry& image) {
  // Integer division centres the image and rounds an odd margin down; the canvas holds three
  // doubles per pixel in B, G, R order, size pixels to a row.
  const int left = (size - image.width) / 2, top = (size - image.height) / 2;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const Pixel p = At(image, x, y);
      const double a = p.a / 255.0;
      double* c = &canvas[(static_cast<size_t>(top + y) * size + left + x) * 3];
      const int colour[3] = {p.b, p.g, p.r};
      // Straight-alpha over: each channel moves toward the image colour by the pixel's alpha, so
      // alpha 0 leaves the canvas as it was and 255 replaces it.
      for (int i = 0; i < 3; ++i) c[i] = c[i] * (1 - a) + colour[i] * a;
    }
}

TEST(GuiArt, HoverDrawnOverRestingShowsNoSecondGlyph) {
  const std::pair<const char*, const char*> pairs[] = {
      {"back_index_button.png", "back_index_hover_button.png"},
      {"save.png", "save_hover.png"},
      {"save.png", "save_push.png"},
      {"split.png", "split_hover.png"},
      {"split.png", "split_push.png"},
      {"measure.png", "measure_hover.png"},
      {"measure.png", "measure_push.png"},
      {"view_button.png", "view_hover_button.png"},
      {"view_button.png", "view_push_button.png"},
      {"display.png", "display_hover.png"},
      {"display.png", "display_push.png"},
      {"smooth.png", "smooth_hover.png"},
      {"smooth.png", "smooth_push.png"},
      {"prev_step.png", "prev_step_hover.png"},
      {"prev_step.png", "prev_step_push.png"},
      {"next_step.png", "next_step_hover.png"},
      {"next_step.png", "next_step_push.png"},
      {"medium_size_button.png", "medium_size_hover_button.png"},
      {"large_size_button.png", "large_size_hover_button.png"},
      {"1280_size_button.png", "1280_size_horver_button.png"},
      {"640_size_button.png", "640_size_horver_button.png"},
      {"Language.png", "Language_push.png"},
      {"About.png", "About_PUSH.png"},
      {"open.png", "open_push.png"},
      {"retry.png", "retry_push.png"},
      {"Scan.png", "Scan_push.png"},
      {"OfflineScan.png", "OfflineScan_push.png"},
      {"stop.png", "stop_push.png"},
      {"start.png", "start_push.png"},
      {"default.png", "default_push.png"},
      {"surface_button.png", "surface_push_button.png"},
      {"eng_small_button.png", "eng_small_push_button.png"}};
  for (const auto& [restingName, hoverName] : pairs) {
    const GuiImageEntry& resting = Find(English(), restingName);
    const GuiImageEntry& hover = Find(English(), hoverName);
    // The canvas side is the hover image's larger side, filled with mid-grey 128 so that both dark
    // and light glyph edges show.
    const int size = std::max(hover.width, hover.height);
    // both gets the resting image and then the hover one, alone gets only the hover one; where the
    // hover image covers the resting one fully, the two canvases agree.
    std::vector<double> both(static_cast<size_t>(size) * size * 3, 128), alone = both;
    Over(both, size, resting);
    Over(both, size, hover);
    Over(alone, size, hover);
    double worst = 0;
    // The largest channel difference anywhere must stay within 8 of 255, so resting ink showing
    // through a translucent hover image fails the pair.
    for (size_t i = 0; i < both.size(); ++i) worst = std::max(worst, std::abs(both[i] - alone[i]));
    EXPECT_LE(worst, 8.0) << hoverName << " over " << restingName;
  }
}

TEST(GuiArt, LanguageFormsDifferOnlyInOneLabelBand) {
  for (const auto& [name, chinese] : Chinese()) {
    // Guide pages and images with no English form are skipped; every other image must have the
    // same size in both packs.
    if (name.rfind("user_guide_page", 0) == 0 || !English().count(name)) continue;
    const GuiImageEntry& english = Find(English(), name);
    ASSERT_EQ(english.width, chinese.width) << name;
    ASSERT_EQ(english.height, chinese.height) << name;
    int first = english.height, last = -1;
    for (int y = 0; y < english.height; ++y)
      for (int x = 0; x < english.width; ++x) {
        const Pixel e = At(english, x, y), c = At(chinese, x, y);
        // Pixels clear in both forms are ignored, so colour stored under alpha 0 does not count as
        // a difference.
        if (e.a == 0 && c.a == 0) continue;
        if (e.b != c.b || e.g != c.g || e.r != c.r || e.a != c.a) {
          first = std::min(first, y);
          last = std::max(last, y);
        }
      }
    // A form identical in both languages fails; otherwise the differing rows must fit within 40%
    // of the height, so in a 100-row image rows 60..95 (36 rows) pass and rows 50..95 (46 rows)
    // fail.
    ASSERT_GE(last, 0) << name << " is the same in both languages";
    EXPECT_LE(last - first + 1, english.height * 0.4) << name << " differs in rows " << first << ".." << last;
  }
}

// The tool logs every word it draws: image, resolved family, missing glyphs, text.
TEST(GuiArt, WordsOnlyOnLanguageImagesAndChineseOnlyInNotoSansCjkTc) {
  const std::set<std::string> wordsAllowed = {"eng_small_button.png",       "eng_small_push_button.png",
                                              "chinese_small_button.png",   "chinese_small_push_button.png",
                                              "1280_size_button.png",       "1280_size_horver_button.png",
                                              "1280_size_push_button.png",  "640_size_button.png",
                                              "640_size_horver_button.png", "640_size_push_button.png"};
  // Each line holds image, font family, missing-glyph count and text, split on tabs; the text
  // takes the rest of the line.
  std::ifstream log(GUIART_GENERATED_DIR "/labels.tsv");
  ASSERT_TRUE(log.good());
  std::string line;
  int chineseLabels = 0;
  while (std::getline(log, line)) {
    std::istringstream fields(line);
    std::string image, family, missing, text;
    std::getline(fields, image, '\t');
    std::getline(fields, family, '\t');
    std::getline(fields, missing, '\t');
    std::getline(fields, text);
    // Words may appear only on images the Chinese pack holds or on the listed language and size
    // buttons.
    EXPECT_TRUE(Chinese().count(image) || wordsAllowed.count(image)) << "words on " << image << ": " << text;
    EXPECT_EQ(missing, "0") << image << ": " << text;
    // In UTF-8, a byte of 0xE2 or more is the lead byte of a character at U+2000 or above, which
    // includes CJK; ASCII and continuation bytes (0x80..0xBF) stay below it, but punctuation such
    // as U+2026 would also count as Chinese.
    const bool chinese =
        std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0xE2; });
    EXPECT_EQ(family, chinese ? "Noto Sans CJK TC" : "Liberation Sans") << image << ": " << text;
    chineseLabels += chinese;
  }
  // At least 38 of the logged labels must contain such characters.
  EXPECT_GE(chineseLabels, 38);
}

TEST(GuiArt, TransparentPixelsBesideOpaqueOnesAreNotBlack) {
  for (const GuiImagePack* pack : {&English(), &Chinese()})
    for (const auto& [name, image] : *pack) {
      int black = 0;
      for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
          const Pixel p = At(image, x, y);
          // Only pixels that are fully transparent and pure black are examined, and each counts
          // once however many opaque neighbours it has.
          if (p.a != 0 || p.r + p.g + p.b != 0) continue;
          for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
            const int nx = x + dx, ny = y + dy;
            // A neighbour counts only inside the image and only when fully opaque; linear texture
            // filtering would blend such a black texel into the opaque edge and darken it.
            if (nx >= 0 && ny >= 0 && nx < image.width && ny < image.height && At(image, nx, ny).a == 255) {
              ++black;
              break;
            }
          }
        }
      EXPECT_EQ(black, 0) << name;
    }
}

// True when every pixel of the inclusive rectangle equals `colour`, or, with
// no colour given, equals the rectangle's first pixel.
bool Plain(const GuiImageEntry& image, int left, int top, int right, int bottom,
           const Pixel* colour = nullptr) {
  // Coordinates are inclusive and y counts from the top, as in At.
  const Pixel first = colour ? *colour : At(image, left, top);
  for (int y = top; y <= bottom; ++y)
    for (int x = left; x <= right; ++x) {
      const Pixel p = At(image, x, y);
      if (p.b != first.b || p.g != first.g || p.r != first.r || p.a != first.a) return false;
    }
  return true;
}

TEST(GuiArt, GuidePagesKeepTheZonesTheProgramDrawsOnPlain) {
  const Pixel white{255, 255, 255, 255};
  for (const GuiImagePack* pack : {&English(), &Chinese()}) {
    const GuiImageEntry& page1 = Find(*pack, "user_guide_page1.png");
    const GuiImageEntry& page2 = Find(*pack, "user_guide_page2.png");
    // The same 60 x 61 zone on both pages may be any single colour; the zone on page 2 that is
    // given white must be exactly opaque white.
    EXPECT_TRUE(Plain(page1, 740, 270, 799, 330));
    EXPECT_TRUE(Plain(page2, 740, 270, 799, 330));
    EXPECT_TRUE(Plain(page2, 94, 200, 222, 300, &white));
    EXPECT_TRUE(Plain(page2, 630, 505, 799, 599));
    EXPECT_TRUE(Plain(page2, 490, 560, 629, 599)) << "the don't-remind label left of the checkbox";
    // (700, 550) lies in the 630..799 x 505..599 zone, and its R + G + B must reach 690, an
    // average of 230 per channel.
    EXPECT_GE(At(page2, 700, 550).r + At(page2, 700, 550).g + At(page2, 700, 550).b, 3 * 230) << "not light";
  }
}

// The Smooth slider's knob moves over a bar drawn as it is: a coloured
// part of the bar would look like a fill that stays behind the knob.
TEST(GuiArt, SliderBarIsOneColourAlongItsLength) {
  const GuiImageEntry& bar = Find(English(), "scroll_bar.png");
  const int middle = bar.height / 2;
  // The sampled run lies on the middle row and starts height pixels in from the left end, stopping
  // the same distance from the right, so the bar's ends are left out.
  const Pixel first = At(bar, bar.height, middle);
  EXPECT_EQ(first.a, 255);
  // The whole run must equal its first pixel, which must be opaque.
  EXPECT_TRUE(Plain(bar, bar.height, middle, bar.width - 1 - bar.height, middle));
}

TEST(GuiArt, CompiledInPicturesHaveTheirSizesAndChannels) {
  struct Picture {
    int id, width, height;
    bool alpha;
  };
  // 147 and 220 carry alpha; 160 and 170 are stored without it.
  for (const Picture& picture : {Picture{147, 3806, 2000, true}, Picture{160, 3840, 2000, false},
                                 Picture{170, 3840, 2000, false}, Picture{220, 32, 32, true}}) {
    const QImage image(QString(GUIART_GENERATED_DIR "/picture_%1.png").arg(picture.id));
    ASSERT_FALSE(image.isNull()) << picture.id;
    EXPECT_EQ(image.width(), picture.width) << picture.id;
    EXPECT_EQ(image.height(), picture.height) << picture.id;
    EXPECT_EQ(image.hasAlphaChannel(), picture.alpha) << picture.id;
  }
  // ARGB32 makes each scan line an array of QRgb; 147 has an alpha channel, yet every alpha must
  // be 255.
  const QImage index = QImage(GUIART_GENERATED_DIR "/picture_147.png").convertToFormat(QImage::Format_ARGB32);
  int translucent = 0;
  for (int y = 0; y < index.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(index.constScanLine(y));
    for (int x = 0; x < index.width(); ++x) translucent += qAlpha(row[x]) != 255;
  }
  EXPECT_EQ(translucent, 0) << "picture 147 must be opaque everywhere";
}

}  // namespace
