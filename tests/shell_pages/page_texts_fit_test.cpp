// Every text the pages draw, in both languages and in the window's two
// sizes (the full 1920 x 1080 screen and the restored 1920 x 1000): its ink,
// drawn alone and read back, lies on the light fill of the card it belongs
// to (the topmost image under it), clear of the card's edge, and touches no
// other image and no other text.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app_config.h"
#include "comparison_state.h"
#include "device_frame.h"
#include "draw_recording.h"
#include "editor_settings.h"
#include "gl_text.h"
#include "gui_language.h"
#include "gui_page_maps.h"
#include "gui_resources.h"
#include "gui_state_thread.h"
#include "input_state.h"
#include "mesh_history.h"
#include "page_actions.h"
#include "page_buttons.h"
#include "page_drawing.h"
#include "page_frame.h"
#include "platform/window.h"
#include "preview_cells.h"
#include "startup.h"
#include "support/gui_harness.h"
#include "support/program_state_guard.h"
#include "tarvel3d.h"

namespace {

using gui_harness::ReadTexture;
using gui_harness::TextureImage;

// How far ink keeps from the edge of its card, in pixels.
constexpr int kEdgeClearance = 3;
// A card's fill under a black text: opaque and light.
constexpr int kOpaque = 250;
constexpr int kLightFill = 160;
// A texel of another image counts from this alpha on.
constexpr int kVisible = 32;

struct Pixel {
  int x, y;  // origin bottom left
};

// The window-pixel rectangle of a record (quads and filled rectangles).
struct Box {
  float left, bottom, right, top;
  bool Contains(float x, float y) const { return x >= left && x < right && y >= bottom && y < top; }
  bool Contains(const Box& o) const {
    return o.left >= left && o.right <= right && o.bottom >= bottom && o.top <= top;
  }
};
Box BoxOf(const DrawRecord& r) {
  return {std::min(r.x1, r.x2), std::min(r.y1, r.y2), std::max(r.x1, r.x2), std::max(r.y1, r.y2)};
}

// The texel a quad shows at window pixel p: row 0 lies along y2.
std::pair<int, int> TexelOf(const DrawRecord& quad, const TextureImage& image, Pixel p) {
  const double u = (p.x + 0.5 - quad.x1) / (quad.x2 - quad.x1);
  const double v = (p.y + 0.5 - quad.y2) / (quad.y1 - quad.y2);
  return {std::clamp(static_cast<int>(u * image.width), 0, image.width - 1),
          std::clamp(static_cast<int>(v * image.height), 0, image.height - 1)};
}
const unsigned char* Texel(const TextureImage& image, int u, int v) {
  return &image.bgra[(static_cast<size_t>(v) * image.width + u) * 4];
}

// The pixels a text record inks, drawn alone in its font on white.
std::vector<Pixel> InkOf(const DrawRecord& text) {
  DrawRecording swallow;  // the redraw is not part of the page
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  deviceContext->SelectFont(text.font);
  float pos[3] = {text.x1, text.y1, text.depth};
  const unsigned char black[3] = {0, 0, 0};
  DrawGlText(deviceContext, orthoBoxes.at("text"), text.text, black, pos);
  const QImage image = gui_harness::ReadBackBuffer(iWidth, iHeight);
  std::vector<Pixel> ink;
  for (int row = 0; row < image.height(); ++row)
    for (int x = 0; x < image.width(); ++x)
      if (qRed(image.pixel(x, row)) < 128) ink.push_back({x, image.height() - 1 - row});
  return ink;
}

std::string Where(Pixel p) {
  std::ostringstream out;
  out << "(" << p.x << ", " << p.y << " from the bottom left)";
  return out.str();
}

// The checks of the file's comment for one drawn frame's records.
void ExpectTextsFit(const std::vector<DrawRecord>& records, const std::string& what) {
  std::vector<std::vector<Pixel>> inks;
  std::vector<const DrawRecord*> texts;
  for (const DrawRecord& r : records)
    if (r.kind == DrawKind::Text) {
      texts.push_back(&r);
      inks.push_back(InkOf(r));
    }
  for (size_t k = 0; k < texts.size(); ++k) {
    const std::string name = what + ": \"" + QString::fromStdWString(texts[k]->text).toStdString() + "\"";
    const std::vector<Pixel>& ink = inks[k];
    ASSERT_FALSE(ink.empty()) << name << " draws no ink";
    int minX = ink[0].x, maxX = minX, minY = ink[0].y, maxY = minY;
    for (const Pixel& p : ink) {
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    // The card: the topmost image under the middle of the ink.
    const float cx = (minX + maxX) / 2.0f + 0.5f, cy = (minY + maxY) / 2.0f + 0.5f;
    const DrawRecord* card = nullptr;
    for (const DrawRecord& r : records)
      if (r.kind == DrawKind::TexturedQuad && BoxOf(r).Contains(cx, cy)) card = &r;
    ASSERT_NE(card, nullptr) << name << " stands on no card";
    const TextureImage cardImage = ReadTexture(card->texture);
    ASSERT_GT(cardImage.width, 0) << name;
    const Box cardBox = BoxOf(*card);

    int offCard = 0;
    Pixel firstOff{};
    for (const Pixel& p : ink) {
      bool onFill = true;
      for (int dy = -kEdgeClearance; dy <= kEdgeClearance && onFill; ++dy)
        for (int dx = -kEdgeClearance; dx <= kEdgeClearance && onFill; ++dx) {
          const Pixel q{p.x + dx, p.y + dy};
          if (!cardBox.Contains(q.x + 0.5f, q.y + 0.5f)) {
            onFill = false;
            break;
          }
          const auto [u, v] = TexelOf(*card, cardImage, q);
          const unsigned char* t = Texel(cardImage, u, v);
          const int light = (std::max({t[0], t[1], t[2]}) + std::min({t[0], t[1], t[2]})) / 2;
          onFill = t[3] >= kOpaque && light >= kLightFill;
        }
      if (!onFill && offCard++ == 0) firstOff = p;
    }
    EXPECT_EQ(offCard, 0) << name << ": " << offCard << " of " << ink.size()
                          << " ink pixels lie off its card's fill or near its edge, the first at "
                          << Where(firstOff);

    // Other images: everything but the card and what lies wholly under it.
    for (const DrawRecord& r : records) {
      if (&r == card || r.kind == DrawKind::Text || BoxOf(r).Contains(cardBox)) continue;
      const Box box = BoxOf(r);
      const TextureImage image = r.kind == DrawKind::TexturedQuad ? ReadTexture(r.texture) : TextureImage{};
      int hits = 0;
      Pixel firstHit{};
      for (const Pixel& p : ink) {
        if (!box.Contains(p.x + 0.5f, p.y + 0.5f)) continue;
        bool visible = r.kind == DrawKind::FilledRect;
        if (image.width > 0) {
          const auto [u, v] = TexelOf(r, image, p);
          visible = Texel(image, u, v)[3] >= kVisible;
        }
        if (visible && hits++ == 0) firstHit = p;
      }
      EXPECT_EQ(hits, 0) << name << " touches the image at " << r.x1 << ", " << r.y1 << ", " << r.x2 << ", "
                         << r.y2 << " with " << hits << " pixels, the first at " << Where(firstHit);
    }
    for (size_t other = k + 1; other < texts.size(); ++other) {
      int shared = 0;
      for (const Pixel& p : ink)
        for (const Pixel& q : inks[other]) shared += p.x == q.x && p.y == q.y;
      EXPECT_EQ(shared, 0) << name << " and \"" << QString::fromStdWString(texts[other]->text).toStdString()
                           << "\" share " << shared << " pixels";
    }
  }
}

// The colour bar's value labels are images of their texts, stretched over
// their quads: the quads lie in the window, apart from each other and from
// the bar.
void ExpectColourBarLabelsApart(const std::vector<DrawRecord>& records, const std::string& what) {
  std::vector<Box> labels;
  Box bar{};
  for (const DrawRecord& r : records) {
    if (r.kind != DrawKind::TexturedQuad) continue;
    if (r.texture == colorbarTexture) bar = BoxOf(r);
    if (std::find(labelTextures, labelTextures + labelCount, r.texture) != labelTextures + labelCount)
      labels.push_back(BoxOf(r));
  }
  ASSERT_EQ(labels.size(), static_cast<size_t>(kColorbarLabelCount)) << what;
  const auto overlap = [](const Box& a, const Box& b) {
    return a.left < b.right && b.left < a.right && a.bottom < b.top && b.bottom < a.top;
  };
  const Box window{0, 0, static_cast<float>(iWidth), static_cast<float>(iHeight)};
  for (size_t i = 0; i < labels.size(); ++i) {
    EXPECT_TRUE(window.Contains(labels[i])) << what << ": label " << i;
    EXPECT_FALSE(overlap(labels[i], bar)) << what << ": label " << i << " on the bar";
    for (size_t j = i + 1; j < labels.size(); ++j)
      EXPECT_FALSE(overlap(labels[i], labels[j])) << what << ": labels " << i << " and " << j;
  }
}

// Every cell a scene may set, back to the resting page.
void Reset(int page) {
  currentPage = page;
  guideSubPage = 0;
  guideCheckBox->checked = false;
  remindDialogShown = false;
  deviceFrameWidth = 0;
  comparisonPhase = 0;
  editMode = 0;
  clickPending = false;
  for (const std::string& key : buttonStates.Keys()) WriteButtonState(key, 0);
  for (FlagMap* map : {&guideHover, &indexHover, &editHover, &indexPopupOpen, &editPopupOpen})
    for (const std::string& key : map->Keys()) WriteFlag(*map, key, false);
}

struct Scene {
  const char* name;
  std::function<void()> setUp;
};

class PageTextsFit : public ProgramStateTest {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(gui_harness::Start([] {
      Editor.DoNotRemindMe = false;
      Editor.RemindScan = true;
    }));
    ASSERT_TRUE(StopGuiStateThread());
    InstallPageActions();
    MakeColourBar();
  }

  static void TearDownTestSuite() {
    glDeleteTextures(1, &colorbarTexture);
    glDeleteTextures(labelCount, labelTextures);
    colorbarTexture = 0;
    labelCount = 0;
    comparisonPhase = 0;
  }

  // A colour bar and five value labels of the size a label such as
  // "-0.052318" has (a black line of text height on a clear ground): the
  // quads stretch any label over the same area.
  static void MakeColourBar() {
    const unsigned char bar[] = {255, 0, 0, 255, 0, 0, 255, 255};
    CreateTextureFromPixels(bar, &colorbarTexture, 1, 2);
    constexpr int kLabelWidth = 160, kLabelHeight = 22;
    std::vector<unsigned char> label(kLabelWidth * kLabelHeight * 4, 0);
    for (int y = 4; y < kLabelHeight - 2; ++y)
      for (int x = 0; x < kLabelWidth; ++x) label[(y * kLabelWidth + x) * 4 + 3] = 255;
    for (int i = 0; i < kColorbarLabelCount; ++i)
      CreateTextureFromPixels(label.data(), &labelTextures[i], kLabelWidth, kLabelHeight);
    labelCount = kColorbarLabelCount;
  }

  void SetUp() override { ASSERT_TRUE(platform::MainWindow()->MakeCurrent()); }

  // Runs body at both sizes the window can have (maximised on the display and
  // restored) in both languages, then leaves the index page in English.
  static void ForEachSizeAndLanguage(const std::function<void(int width, int height, int language)>& body) {
    const std::pair<int, int> sizes[] = {{1920, 1080}, {1920, 1000}};
    for (const auto& [width, height] : sizes) {
      ASSERT_TRUE(gui_harness::ResizeClient(width, height));
      ASSERT_TRUE(platform::MainWindow()->MakeCurrent());
      for (const int language : {0, 1}) {
        Editor.LanguageIndex = language;
        ApplyGuiLanguage();
        ASSERT_NO_FATAL_FAILURE(body(width, height, language));
      }
    }
    Reset(1);
    Editor.LanguageIndex = 0;
    ApplyGuiLanguage();
  }

  // The compositor's page drawing and the page buttons' looks, recorded.
  static QImage DrawScene(DrawRecording& recording, const std::string& step) {
    recording.Clear();
    DrawPagesFrame(PageButtonLooks::kDrawn);
    const QImage image = gui_harness::ReadBackBuffer(iWidth, iHeight);
    gui_harness::SaveShot(image, step);
    return image;
  }
};

// A toolbar button hovered, with its popup open (its pushed disc drawn).
std::function<void()> Hovered(const char* image, const char* popup = nullptr, int mode = 0) {
  return [=] {
    Reset(4);
    WriteFlag(editHover, image, true);
    if (popup != nullptr) WriteFlag(editPopupOpen, popup, true);
    editMode = mode;
  };
}

TEST_F(PageTextsFit, EveryTextLiesOnItsCardInBothLanguagesAndBothSizes) {
  const Scene scenes[] = {
      {"guide", [] { Reset(0); }},
      {"guide_page2",
       [] {
         Reset(0);
         guideSubPage = 1;
       }},
      {"guide_page2_checked",
       [] {
         Reset(0);
         guideSubPage = 1;
         guideCheckBox->checked = true;
       }},
      {"index_about",
       [] {
         Reset(1);
         WriteFlag(indexPopupOpen, "About.png", true);
       }},
      {"index_language",
       [] {
         Reset(1);
         WriteFlag(indexPopupOpen, "Language.png", true);
       }},
      {"setup", [] { Reset(2); }},
      {"scanning", [] { Reset(3); }},
      {"remind_dialog",
       [] {
         Reset(3);
         deviceFrameWidth = 1280;
         remindDialogShown = true;
       }},
      {"split_hovered", Hovered("split.png")},
      {"split_pushed", Hovered("split.png", nullptr, kEditModeSplit)},
      {"measure_hovered", Hovered("measure.png")},
      {"measure_pushed", Hovered("measure.png", nullptr, kEditModeMeasure)},
      {"view_hovered", Hovered("view_button.png")},
      {"view_pushed", Hovered("view_button.png", "view_button.png")},
      {"display_pushed", Hovered("display.png", "display.png")},
      {"smooth_hovered", Hovered("smooth.png")},
      {"smooth_pushed", Hovered("smooth.png", "smooth.png")},
      {"colour_bar",
       [] {
         Reset(4);
         comparisonPhase = 6;
       }},
  };
  ForEachSizeAndLanguage([&](int width, int height, int language) {
    for (const Scene& scene : scenes) {
      scene.setUp();
      const std::string step = std::string(scene.name) + (language == 0 ? "_en_" : "_tw_") +
                               std::to_string(width) + "x" + std::to_string(height);
      DrawRecording recording;
      DrawScene(recording, step);
      ExpectTextsFit(recording.Records(), step);
      if (comparisonPhase == 6) ExpectColourBarLabelsApart(recording.Records(), step);
    }
  });
}

// The guide's don't-remind label stands beside its checkbox, on the box's
// line: the middle of its ink within a few pixels of the box's middle, and
// a gap between the ink and the box.
TEST_F(PageTextsFit, GuideLabelStandsBesideItsCheckboxOnItsLine) {
  constexpr int kLineTolerance = 4;
  constexpr int kGap = 4;
  ForEachSizeAndLanguage([&](int, int height, int language) {
    Reset(0);
    guideSubPage = 1;
    const std::string step =
        std::string("guide_label_") + (language == 0 ? "en_" : "tw_") + std::to_string(height);
    DrawRecording recording;
    DrawScene(recording, step);
    const GLuint boxTexture = TextureOf(guideTextures, "checkbox_unchecked.png");
    const DrawRecord* box = nullptr;
    const DrawRecord* label = nullptr;
    for (const DrawRecord& r : recording.Records()) {
      if (r.kind == DrawKind::TexturedQuad && r.texture == boxTexture) box = &r;
      if (r.kind == DrawKind::Text) label = &r;
    }
    ASSERT_NE(box, nullptr) << step;
    ASSERT_NE(label, nullptr) << step;
    const std::vector<Pixel> ink = InkOf(*label);
    ASSERT_FALSE(ink.empty()) << step;
    int minX = ink[0].x, maxX = minX, minY = ink[0].y, maxY = minY;
    for (const Pixel& p : ink) {
      minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    const Box b = BoxOf(*box);
    EXPECT_NEAR((minY + maxY + 1) / 2.0, (b.bottom + b.top) / 2.0, kLineTolerance)
        << step << ": the label's ink spans rows " << minY << " to " << maxY << ", the box " << b.bottom
        << " to " << b.top;
    EXPECT_TRUE(maxX < b.left - kGap || minX >= b.right + kGap)
        << step << ": the label's ink spans columns " << minX << " to " << maxX << ", the box " << b.left
        << " to " << b.right;
  });
}

}  // namespace
