// The button classes of the GUI. Each function draws one image of a class;
// recipes.cpp says which image is which.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <string>

#include "glyphs.h"

namespace guiart {

// Fill, outline and content colours of one button state.
struct ButtonLook {
  QColor fill;
  QColor border;  // transparent for none
  GlyphInk glyph;
  QColor label;
  // Resting shapes are 1 px smaller than their hover and pressed forms, so a
  // form drawn over the resting one hides its anti-aliased rim completely.
  double inset = 0;
};

// States of the light, secondary buttons and of the toolbar glyphs.
ButtonLook RestingLook();
ButtonLook HoverLook();    // accent-light disc, accent glyph
ButtonLook PressedLook();  // accent disc, white glyph
ButtonLook PrimaryLook();  // accent disc
ButtonLook PrimaryPressedLook();

// A round button filling its size x size image: glyph over an optional label
// (empty label: glyph alone, larger, at the centre).
QImage DiscButton(const std::string& name, int size, const ButtonLook& look, GlyphPainter glyph,
                  const QString& label);

// A round button holding only a word (the language endonyms).
QImage WordDisc(const std::string& name, int size, const ButtonLook& look, const QString& word);

// A rounded-square popup button: glyph above an optional caption.
QImage SquareButton(const std::string& name, int size, const ButtonLook& look, GlyphPainter glyph,
                    const QString& caption);
QImage CubeButton(const std::string& name, int size, const ButtonLook& look, CubeFace face,
                  const QString& caption);

// A pill with a word (confirm buttons) at the top of a width x height
// image, pillHeight tall (the image's height when 0): the rest stays clear
// for a label the page draws under the button.
QImage PillButton(const std::string& name, int width, int height, const QColor& fill, const QString& label,
                  int pillHeight = 0);

// Toolbar glyph at rest (transparent around it), and the hover and pressed
// discs that show the same glyph at the same pixel size.
QImage ToolGlyph(int width, int height, GlyphPainter glyph, const GlyphInk& ink);
QImage ToolDisc(int size, const QColor& disc, const QImage& glyphLayer);

// Checkboxes, the guide's page arrows, cards and the slider.
QImage CheckBox(bool checked);
QImage PageArrow(bool next);
QImage Card(int width, int height, int shadow);
QImage SliderBar(int width, int height);
QImage SliderKnob(int size);

// Object-size and resolution selectors.
enum class SelectorState { kResting, kHover, kPressed };
// `pillLeft`: x where the visible pill starts; `ringCentreX`: centre of the
// selector ring; `objectScale` < 0 draws no pictogram; `digits` may be empty.
QImage Selector(const std::string& name, int width, int height, SelectorState state, int pillLeft,
                int ringCentreX, double objectScale, const QString& digits);

}  // namespace guiart
