/*
 * Maps each pack image's file name to a drawing, then renders and checks images on request. Five
 * Add functions fill one std::map from small local tables. Each row becomes lambdas that capture
 * the row by value, so they outlive the arrays they came from. Recipes() builds the map once, on
 * first use. DrawGuiImage looks a name up, draws it, converts it to ARGB32 and rejects any size
 * that differs from the manifest. Recipes receive the name and language, but several ignore the
 * language.
 */
#include "recipes.h"

#include <functional>
#include <map>
#include <stdexcept>

#include "buttons.h"
#include "canvas.h"
#include "guide_pages.h"
#include "indicators.h"
#include "palette.h"

namespace guiart {
namespace {

using Recipe = std::function<QImage(const std::string& name, Language language)>;
using RecipeTable = std::map<std::string, Recipe>;

const QColor kWhite(255, 255, 255);
// The guide's leave button: its label's glyphs reach 42 pixels below the top
// of the button's quad.
constexpr int kLeavePillHeight = 38;

// An English word and its Traditional Chinese form.
struct Word {
  const char* english;
  const char* chinese;
  // Any language other than kEnglish gets the Chinese text.
  QString In(Language language) const {
    return QString::fromUtf8(language == Language::kEnglish ? english : chinese);
  }
};

void AddDiscButtons(RecipeTable& table) {
  struct Disc {
    const char* resting;
    const char* pushed;
    int size;
    GlyphPainter glyph;
    Word label;
    ButtonLook restingLook, pushedLook;
  };
  // The resting and pressed looks differ only in base colour and in the trailing 1, which the
  // pressed look leaves at its default.
  const ButtonLook danger{kDanger, QColor(Qt::transparent), {kWhite, kWhite}, kWhite, 1};
  const ButtonLook dangerPressed{kDangerDark, QColor(Qt::transparent), {kWhite, kWhite}, kWhite};
  const Disc discs[] = {
      {"Scan.png",
       "Scan_push.png",
       176,
       DrawScanObject,
       {"Scan", "掃描"},
       PrimaryLook(),
       PrimaryPressedLook()},
      {"OfflineScan.png",
       "OfflineScan_push.png",
       176,
       DrawOfflineScan,
       {"Offline Scan", "離線掃描"},
       PrimaryLook(),
       PrimaryPressedLook()},
      {"start.png", "start_push.png", 176, DrawScanObject, {"", ""}, PrimaryLook(), PrimaryPressedLook()},
      {"Language.png", "Language_push.png", 116, DrawGlobe, {"Language", "語言"}, RestingLook(), HoverLook()},
      {"About.png", "About_PUSH.png", 116, DrawInfo, {"About", "關於"}, RestingLook(), HoverLook()},
      {"open.png", "open_push.png", 116, DrawOpenFolder, {"Open", "開啟"}, RestingLook(), PressedLook()},
      {"retry.png", "retry_push.png", 116, DrawRetry, {"Retry", "重試"}, RestingLook(), PressedLook()},
      {"stop.png", "stop_push.png", 116, DrawStopSquare, {"Stop", "停止"}, danger, dangerPressed},
  };
  // Each disc registers two keys, its resting name and its pushed name. Both draw at the same size
  // and glyph, and differ only in look.
  for (const Disc& disc : discs) {
    table[disc.resting] = [disc](const std::string& name, Language language) {
      return DiscButton(name, disc.size, disc.restingLook, disc.glyph, disc.label.In(language));
    };
    table[disc.pushed] = [disc](const std::string& name, Language language) {
      return DiscButton(name, disc.size, disc.pushedLook, disc.glyph, disc.label.In(language));
    };
  }
  // The language choices show their own names, the same in both packs.
  const std::pair<const char*, const char*> endonyms[] = {{"eng_small", "English"},
                                                          {"chinese_small", "繁體中文"}};
  for (const auto& [stem, word] : endonyms) {
    const QString text = QString::fromUtf8(word);
    // For the stem "eng_small" this registers "eng_small_button.png"; the next assignment
    // registers "eng_small_push_button.png".
    table[std::string(stem) + "_button.png"] = [text](const std::string& name, Language) {
      return WordDisc(name, 98, RestingLook(), text);
    };
    table[std::string(stem) + "_push_button.png"] = [text](const std::string& name, Language) {
      return WordDisc(name, 98, PressedLook(), text);
    };
  }
}

void AddToolbar(RecipeTable& table) {
  struct Tool {
    const char* resting;
    int width, height;
    const char* hover;
    int hoverSize;
    const char* pushed;  // may be empty
    int pushedSize;
    const char* disabled;  // may be empty
    GlyphPainter glyph;
  };
  const Tool tools[] = {
      {"back_index_button.png", 36, 34, "back_index_hover_button.png", 56, "", 0, "", DrawHouse},
      {"save.png", 36, 34, "save_hover.png", 56, "save_push.png", 56, "", DrawTrayDown},
      {"split.png", 34, 34, "split_hover.png", 54, "split_push.png", 54, "", DrawBladeCube},
      {"measure.png", 34, 34, "measure_hover.png", 52, "measure_push.png", 52, "", DrawRuler},
      {"view_button.png", 34, 34, "view_hover_button.png", 52, "view_push_button.png", 52, "", DrawEye},
      {"display.png", 40, 26, "display_hover.png", 52, "display_push.png", 52, "", DrawMonitor},
      {"smooth.png", 36, 36, "smooth_hover.png", 52, "smooth_push.png", 52, "", DrawWave},
      {"prev_step.png", 28, 24, "prev_step_hover.png", 48, "prev_step_push.png", 46, "prev_step_disable.png",
       DrawUndo},
      {"next_step.png", 28, 24, "next_step_hover.png", 48, "next_step_push.png", 46, "next_step_disable.png",
       DrawRedo},
  };
  // The resting ink is also used inside the hover disc, so hovering adds only the light disc
  // behind an unchanged glyph.
  const GlyphInk resting{kInk, kAccent};
  const GlyphInk pressed{kWhite, kAccentLight};
  for (const Tool& tool : tools) {
    table[tool.resting] = [tool, resting](const std::string&, Language) {
      return ToolGlyph(tool.width, tool.height, tool.glyph, resting);
    };
    table[tool.hover] = [tool, resting](const std::string&, Language) {
      // The glyph keeps its resting width and height, and ToolDisc puts it on a larger disc. For
      // save_hover.png that is a 36×34 glyph on a 56 px disc.
      return ToolDisc(tool.hoverSize, kAccentLight, ToolGlyph(tool.width, tool.height, tool.glyph, resting));
    };
    // This tests the first character, so an empty name registers no pushed image.
    // back_index_button.png gets only resting and hover images.
    if (*tool.pushed)
      table[tool.pushed] = [tool, pressed](const std::string&, Language) {
        return ToolDisc(tool.pushedSize, kAccent, ToolGlyph(tool.width, tool.height, tool.glyph, pressed));
      };
    // Only the two step tools have a disabled name; they draw the glyph with both inks set to
    // kDisabled and no disc.
    if (*tool.disabled)
      table[tool.disabled] = [tool](const std::string&, Language) {
        return ToolGlyph(tool.width, tool.height, tool.glyph, GlyphInk{kDisabled, kDisabled});
      };
  }
}

void AddPopupButtons(RecipeTable& table) {
  struct View {
    const char* stem;
    CubeFace face;
    Word caption;
  };
  const View views[] = {
      {"default", CubeFace::kNone, {"Default", "預設"}}, {"top", CubeFace::kTop, {"Top", "上視"}},
      {"bot", CubeFace::kBottom, {"Bottom", "下視"}},    {"front", CubeFace::kFront, {"Front", "前視"}},
      {"back", CubeFace::kBack, {"Back", "後視"}},       {"right", CubeFace::kRight, {"Right", "右視"}},
      {"left", CubeFace::kLeft, {"Left", "左視"}},
  };
  for (const View& view : views) {
    // A stem yields "<stem>.png" and "<stem>_push.png", for example "top.png" and "top_push.png".
    // kNone draws the default view with no face singled out.
    table[std::string(view.stem) + ".png"] = [view](const std::string& name, Language language) {
      return CubeButton(name, 46, RestingLook(), view.face, view.caption.In(language));
    };
    table[std::string(view.stem) + "_push.png"] = [view](const std::string& name, Language language) {
      return CubeButton(name, 46, PressedLook(), view.face, view.caption.In(language));
    };
  }
  struct Mode {
    const char* stem;
    GlyphPainter glyph;
    Word caption;
  };
  const Mode modes[] = {{"surface", DrawSphere, {"Surface", "表面"}},
                        {"mesh", DrawMeshGrid, {"Mesh", "網格"}}};
  for (const Mode& mode : modes) {
    // These keys carry a _button part that the cube views lack, for example "surface_button.png".
    table[std::string(mode.stem) + "_button.png"] = [mode](const std::string& name, Language language) {
      return SquareButton(name, 46, RestingLook(), mode.glyph, mode.caption.In(language));
    };
    table[std::string(mode.stem) + "_push_button.png"] = [mode](const std::string& name, Language language) {
      return SquareButton(name, 46, PressedLook(), mode.glyph, mode.caption.In(language));
    };
  }
  table["display_color_button.png"] = [](const std::string& name, Language language) {
    return SquareButton(name, 46, RestingLook(), DrawColourDots, Word{"Color", "色彩"}.In(language));
  };
  // The pressed colour button ignores the language: it has white glyph ink and no caption.
  table["display_color_push_button.png"] = [](const std::string& name, Language) {
    ButtonLook look = PressedLook();
    look.glyph = GlyphInk{kWhite, kWhite};
    return SquareButton(name, 46, look, DrawColourDots, QString());
  };
}

void AddSelectors(RecipeTable& table) {
  struct Size {
    const char* stem;
    int width, pillLeft, ringCentreX;
    double objectScale;
    const char* digits;
    const char* hoverSuffix;
  };
  const Size sizes[] = {
      {"medium_size", 222, 29, 202, 0.5, "", "_hover_button.png"},
      {"large_size", 190, 0, 173, 1.0, "", "_hover_button.png"},
      {"1280_size", 240, 0, 22, -1, "1280 × 720", "_horver_button.png"},
      {"640_size", 240, 0, 22, -1, "640 × 480", "_horver_button.png"},
  };
  for (const Size& size : sizes) {
    // The hover suffix comes from each row because the rows use different suffix strings for that
    // key.
    const std::pair<std::string, SelectorState> states[] = {{"_button.png", SelectorState::kResting},
                                                            {size.hoverSuffix, SelectorState::kHover},
                                                            {"_push_button.png", SelectorState::kPressed}};
    for (const auto& [suffix, state] : states)
      table[size.stem + suffix] = [size, state = state](const std::string& name, Language) {
        return Selector(name, size.width, 42, state, size.pillLeft, size.ringCentreX, size.objectScale,
                        QString::fromUtf8(size.digits));
      };
  }
  // small_size gets only a pressed image, built from literal values instead of a row in sizes.
  table["small_size_push_button.png"] = [](const std::string& name, Language) {
    return Selector(name, 190, 42, SelectorState::kPressed, 0, 171, 0.0, QString());
  };
}

void AddPanels(RecipeTable& table) {
  table["checkbox_checked.png"] = [](const std::string&, Language) { return CheckBox(true); };
  table["checkbox_unchecked.png"] = [](const std::string&, Language) { return CheckBox(false); };
  table["userguide_page1_nextpage.png"] = [](const std::string&, Language) { return PageArrow(true); };
  table["userguide_page2_prevpage.png"] = [](const std::string&, Language) { return PageArrow(false); };
  table["user_guide_page1.png"] = [](const std::string& name, Language language) {
    return GuidePage(name, 1, language);
  };
  table["user_guide_page2.png"] = [](const std::string& name, Language language) {
    return GuidePage(name, 2, language);
  };
  // The guide draws its "don't remind me" label just under the leave
  // button's quad (and 8 pixels into it): the pill leaves that strip clear.
  table["user_guide_next_page_text.png"] = [](const std::string& name, Language language) {
    return PillButton(name, 106, 50, kAccent, Word{"OK", "確定"}.In(language), kLeavePillHeight);
  };
  table["user_guide_next_page_text_push.png"] = [](const std::string& name, Language language) {
    return PillButton(name, 106, 50, kAccentDark, Word{"OK", "確定"}.In(language), kLeavePillHeight);
  };
  // This label is fixed Chinese text in both language packs.
  table["remind_scan_skip_text.png"] = [](const std::string& name, Language) {
    return PillButton(name, 106, 50, kAccent, QStringLiteral("知道了"));
  };
  table["remind_scan_skip_text_push.png"] = [](const std::string& name, Language) {
    return PillButton(name, 106, 50, kAccentDark, QStringLiteral("知道了"));
  };
  table["Language_About_Window.png"] = [](const std::string&, Language) { return Card(484, 210, 0); };
  table["remind_scan.png"] = [](const std::string&, Language) { return Card(660, 240, 4); };
  table["scroll_bar.png"] = [](const std::string&, Language) { return SliderBar(341, 6); };
  table["scroll_button.png"] = [](const std::string&, Language) { return SliderKnob(32); };
  // Builds six keys, near1.png to near3.png and far1.png to far3.png, which pass their frame
  // number to the same 156×144 drawing.
  for (int frame = 1; frame <= 3; ++frame) {
    table["near" + std::to_string(frame) + ".png"] = [frame](const std::string&, Language) {
      return DistanceWarning(true, frame, 156, 144);
    };
    table["far" + std::to_string(frame) + ".png"] = [frame](const std::string&, Language) {
      return DistanceWarning(false, frame, 156, 144);
    };
  }
  table["normal_force.png"] = [](const std::string&, Language) { return InRangeIndicator(156, 144); };
  table["miss_force.png"] = [](const std::string&, Language) { return MissingObjectIndicator(156, 144); };
}

const RecipeTable& Recipes() {
  // A function-local static is built once, on the first call, and that initialisation is
  // thread-safe. Because each Add uses operator[], a key registered twice keeps the last drawing.
  static const RecipeTable table = [] {
    RecipeTable recipes;
    AddDiscButtons(recipes);
    AddToolbar(recipes);
    AddPopupButtons(recipes);
    AddSelectors(recipes);
    AddPanels(recipes);
    return recipes;
  }();
  return table;
}

}  // namespace

QImage DrawGuiImage(const ManifestImage& image, Language language) {
  const auto recipe = Recipes().find(image.name);
  // Lookup is by exact file name, so case matters: "About_PUSH.png" is the key, not
  // "About_push.png".
  if (recipe == Recipes().end()) throw std::runtime_error("no drawing for " + image.name);
  // Converting here gives callers one pixel format, whatever format the recipe returned, such as
  // RGB888 from a background.
  QImage drawn = recipe->second(image.name, language).convertToFormat(QImage::Format_ARGB32);
  // This catches drift between a recipe's hard-coded sizes and the manifest. The message names
  // both sizes, for example "save.png drawn at 36x34, the table says 40x34".
  if (drawn.width() != image.width || drawn.height() != image.height)
    throw std::runtime_error(image.name + " drawn at " + std::to_string(drawn.width()) + "x" +
                             std::to_string(drawn.height()) + ", the table says " +
                             std::to_string(image.width) + "x" + std::to_string(image.height));
  return drawn;
}

}  // namespace guiart
