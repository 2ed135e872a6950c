/*
 * Draws each button image of the GUI art set onto a fresh transparent canvas from NewCanvas: round
 * and word discs, rounded-square popup buttons, pills, toolbar glyph layers and their discs,
 * checkboxes, page arrows, cards, slider parts and selectors. A ButtonLook carries one state's
 * colours, and disc and square buttons use it in a fixed order: base shape first, then the glyph
 * through a GlyphPainter into a computed box, then the text through DrawLabel. Text on a disc gets
 * a box cut to the disc's chord so it stays inside the rim. No function keeps state between calls;
 * each returns a new image.
 */
#include "buttons.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "canvas.h"
#include "labels.h"
#include "palette.h"

namespace guiart {
namespace {

// One label size per button class, in pixels.
constexpr int kPrimaryLabelPx = 20;    // 176-px discs
constexpr int kSecondaryLabelPx = 15;  // 116-px discs
constexpr int kWordDiscLabelPx = 15;   // 98-px language discs
constexpr int kSquareCaptionPx = 10;   // 46-px popup buttons
constexpr int kPillLabelPx = 18;       // 106 x 50 confirm pills
constexpr int kSelectorDigitsPx = 16;  // resolution selectors

// Label and glyph colour for the accent-filled looks, and the text colour of every pill.
const QColor kWhite(255, 255, 255);

// Returns the same painter so the call can sit inside an argument list, as DiscButton does when
// handing the painter to the glyph.
QPainter& Smooth(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing);
  return painter;
}

// The centre comes from the width alone, so the image is taken to be square. With size 116 and
// inset 1 the centre is 58 and the radius 57. The border ring is drawn 1 px further in with a 2 px
// pen, so it covers radii r-2 to r and stays inside the filled edge. A look with a transparent
// border draws no ring.
void FillDisc(QImage& image, const ButtonLook& look) {
  QPainter painter(&image);
  Smooth(painter);
  const double centre = image.width() / 2.0;
  const double r = centre - look.inset;
  painter.setPen(Qt::NoPen);
  painter.setBrush(look.fill);
  painter.drawEllipse(QPointF(centre, centre), r, r);
  if (look.border.alpha() > 0) {
    painter.setPen(QPen(look.border, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QPointF(centre, centre), r - 1, r - 1);
  }
}

// Width of the disc's chord over the rows of `box`, so a label box on a disc
// excludes the rim.
QRectF ChordBox(double radius, double centreY, double height, double inset) {
  // centreY - radius is the band's offset from the disc centre, and half the height is added so dy
  // reaches the band row farthest from the centre, where the chord is shortest. For radius 58,
  // centreY 90, height 23 and inset 3: dy = 43.5 and sqrt(3364 - 1892.25) is about 38.4, so half
  // is about 35.4. std::max stops the root's argument going negative when the band reaches past
  // the rim. The x origin radius - half takes the disc's centre x to equal its radius.
  const double dy = std::abs(centreY - radius) + height / 2;
  const double half = std::sqrt(std::max(0.0, radius * radius - dy * dy)) - inset;
  return QRectF(radius - half, centreY - height / 2, 2 * half, height);
}

}  // namespace

// Fields in order: fill, border, glyph ink {stroke, accent}, label, inset. The hover and pressed
// looks leave inset at 0, so they are drawn 1 px larger than the resting look.
ButtonLook RestingLook() { return {kCard, kLine, {kInk, kAccent}, kInk, 1}; }
ButtonLook HoverLook() { return {kAccentLight, kAccentLight, {kAccentDark, kAccent}, kAccentDark}; }
ButtonLook PressedLook() { return {kAccent, kAccent, {kWhite, kAccentLight}, kWhite}; }
// A transparent border makes FillDisc skip the ring, so the disc is fill only.
ButtonLook PrimaryLook() { return {kAccent, QColor(Qt::transparent), {kWhite, kAccentLight}, kWhite, 1}; }
ButtonLook PrimaryPressedLook() {
  return {kAccentDark, QColor(Qt::transparent), {kWhite, kAccentLight}, kWhite};
}

QImage DiscButton(const std::string& name, int size, const ButtonLook& look, GlyphPainter glyph,
                  const QString& label) {
  QImage image = NewCanvas(size, size);
  FillDisc(image, look);
  // Disc size picks the class: the 176-px primary discs get 20-px labels and the 116-px discs get
  // 15-px labels.
  const bool primary = size > 150;
  const int labelPx = primary ? kPrimaryLabelPx : kSecondaryLabelPx;
  // Glyph and label stacked as one group on the centre; the label line is
  // one em high whatever the script, so the glyph sits still across languages.
  const int glyphSide = label.isEmpty() ? size * 4 / 10 : size * 34 / 100;
  // Traced at size 116 with a label: glyphSide = 39, gap = 7, groupHeight = 39 + 7 + 15 = 61 and
  // top = 27. The glyph box starts at x = 38 (integer halving of 77). The label centre is 27 + 39
  // + 7 + 7.5 = 80.5, and ChordBox then gives a band about 88 px wide.
  const int gap = size / 16;
  const int groupHeight = label.isEmpty() ? glyphSide : glyphSide + gap + labelPx;
  const int top = (size - groupHeight) / 2;
  QPainter painter(&image);
  glyph(Smooth(painter), QRectF((size - glyphSide) / 2, top, glyphSide, glyphSide), look.glyph);
  if (!label.isEmpty()) {
    const double labelCentre = top + glyphSide + gap + labelPx / 2.0;
    // The band is 8 px taller than the label size, with a 3-px inset from the chord.
    DrawLabel(painter, name, label, ChordBox(size / 2.0, labelCentre, labelPx + 8, 3), labelPx, look.label);
  }
  return image;
}

QImage WordDisc(const std::string& name, int size, const ButtonLook& look, const QString& word) {
  QImage image = NewCanvas(size, size);
  FillDisc(image, look);
  QPainter painter(&image);
  // The band sits on the disc centre, so dy is half the band height. At size 98: dy = 12.5 and
  // sqrt(2401 - 156.25) is about 47.4, so after the 4-px inset the word box is about 87 px wide.
  DrawLabel(painter, name, word, ChordBox(size / 2.0, size / 2.0, kWordDiscLabelPx + 10, 4), kWordDiscLabelPx,
            look.label);
  return image;
}

namespace {

QImage SquareBase(int size, const ButtonLook& look) {
  QImage image = NewCanvas(size, size);
  QPainter painter(&image);
  Smooth(painter);
  painter.setPen(look.border.alpha() > 0 ? QPen(look.border, 1) : Qt::NoPen);
  painter.setBrush(look.fill);
  // The 0.5 puts the 1-px outline on pixel centres so it stays sharp. At size 46 with a resting
  // inset of 1, edge is 1.5 and the rectangle runs from 1.5 to 44.5. The 9-px corner radius does
  // not scale with size.
  const double edge = 0.5 + look.inset;
  painter.drawRoundedRect(QRectF(edge, edge, size - 2 * edge, size - 2 * edge), 9, 9);
  return image;
}

// Glyph box and caption box of the square popup buttons.
QRectF SquareGlyphBox(int size, bool captioned) {
  // At size 46 with a caption: side 23 and top about 3.7, so the glyph ends near y 26.7, above the
  // 17-px caption band that starts at y 29. Without a caption: side about 25.8, centred
  // vertically.
  const double side = captioned ? size * 0.5 : size * 0.56;
  const double top = captioned ? size * 0.08 : (size - side) / 2;
  return QRectF((size - side) / 2, top, side, side);
}

void DrawCaption(QImage& image, const std::string& name, const QString& caption, const QColor& colour) {
  // An empty caption paints nothing, which lets callers pass it unchecked.
  if (caption.isEmpty()) return;
  QPainter painter(&image);
  const int size = image.width();
  // Tall enough for descenders below the centred capitals.
  const double height = kSquareCaptionPx + 7;
  // The caption box spans the full width and sits at the bottom of the image.
  DrawLabel(painter, name, caption, QRectF(0, size - height, size, height), kSquareCaptionPx, colour);
}

}  // namespace

QImage SquareButton(const std::string& name, int size, const ButtonLook& look, GlyphPainter glyph,
                    const QString& caption) {
  QImage image = SquareBase(size, look);
  {
    QPainter painter(&image);
    glyph(painter, SquareGlyphBox(size, !caption.isEmpty()), look.glyph);
  }
  DrawCaption(image, name, caption, look.label);
  return image;
}

QImage CubeButton(const std::string& name, int size, const ButtonLook& look, CubeFace face,
                  const QString& caption) {
  // Same layout as SquareButton, with the cube pictogram and one highlighted face in place of a
  // glyph painter.
  QImage image = SquareBase(size, look);
  {
    QPainter painter(&image);
    DrawCube(painter, SquareGlyphBox(size, !caption.isEmpty()), look.glyph, face);
  }
  DrawCaption(image, name, caption, look.label);
  return image;
}

QImage PillButton(const std::string& name, int width, int height, const QColor& fill, const QString& label,
                  int pillHeight) {
  // pillHeight 0 falls back to the full image height. Radius pill/2 turns both ends into
  // semicircles, and rows below the pill stay transparent.
  const double pill = pillHeight > 0 ? pillHeight : height;
  QImage image = NewCanvas(width, height);
  QPainter painter(&image);
  Smooth(painter);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawRoundedRect(QRectF(0, 0, width, pill), pill / 2.0, pill / 2.0);
  // The text box is inset by a quarter of the pill height on each side to keep it off the round
  // ends. For a 106 x 50 pill that is x 12.5 and width 81.
  DrawLabel(painter, name, label, QRectF(pill / 4.0, 0, width - pill / 2.0, pill), kPillLabelPx, kWhite);
  return image;
}

QImage ToolGlyph(int width, int height, GlyphPainter glyph, const GlyphInk& ink) {
  // The margin is 4 px when the smaller side is at least 30 and 2 px otherwise, so a 24 x 24 glyph
  // is drawn in a 20 x 20 box before CentredGlyphLayer shifts it to centre its ink.
  const double margin = std::min(width, height) >= 30 ? 4 : 2;
  return CentredGlyphLayer(width, height, QRectF(margin, margin, width - 2 * margin, height - 2 * margin),
                           glyph, ink);
}

QImage ToolDisc(int size, const QColor& disc, const QImage& glyphLayer) {
  QImage image = NewCanvas(size, size);
  {
    QPainter painter(&image);
    Smooth(painter);
    painter.setPen(Qt::NoPen);
    painter.setBrush(disc);
    painter.drawEllipse(QRectF(0, 0, size, size));
  }
  // The glyph layer is placed by integer centring, so it lands at the same pixel offset in the
  // resting image and in this disc only when size minus layer size is even.
  DrawCentred(image, glyphLayer);
  return image;
}

QImage CheckBox(bool checked) {
  QImage image = NewCanvas(34, 34);
  QPainter painter(&image);
  Smooth(painter);
  // A 24-px box with a 5-px margin on every side of the 34-px image.
  const QRectF box(5, 5, 24, 24);
  if (checked) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(kAccent);
    painter.drawRoundedRect(box, 5, 5);
    DrawTick(painter, box.adjusted(2, 2, -2, -2), GlyphInk{kWhite, kWhite});
  } else {
    painter.setPen(QPen(kLine, 2));
    painter.setBrush(kCard);
    // Shrunk by 1 so the 2-px pen's outer edge lies on the 24-px box, matching the checked form's
    // outline.
    painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 4, 4);
  }
  return image;
}

QImage PageArrow(bool next) {
  QImage image = NewCanvas(34, 38);
  QPainter painter(&image);
  Smooth(painter);
  painter.setPen(QPen(kLine, 1.5));
  painter.setBrush(kCard);
  // With the 1.5 pen, the outline spans x 1 to 33 and y 1 to 37, inside the 34 x 38 image. The
  // chevron box at (5, 7) is centred: 5 px is left on each side and 7 px above and below.
  painter.drawRoundedRect(QRectF(1.75, 1.75, 30.5, 34.5), 8, 8);
  const QRectF box(5, 7, 24, 24);
  (next ? DrawChevronRight : DrawChevronLeft)(painter, box, GlyphInk{kAccent, kAccent});
  return image;
}

QImage Card(int width, int height, int shadow) {
  QImage image = NewCanvas(width, height);
  QPainter painter(&image);
  Smooth(painter);
  // The card is inset by shadow at the sides and bottom but only shadow/2 at the top, so the
  // shadow shows mostly below it.
  const QRectF card(shadow, shadow / 2.0, width - 2 * shadow, height - 2 * shadow);
  painter.setPen(Qt::NoPen);
  // Layers go from largest to smallest, each adding alpha 10, so the shade builds up toward the
  // card. With shadow 8 the card top is at 4, and the i = 8 layer spans x 0 to width and y 0 to
  // height, filling the image exactly. The corner radius 14 + i keeps every layer concentric with
  // the card's 14-px corners.
  for (int i = shadow; i > 0; --i) {
    painter.setBrush(QColor(0x1E, 0x27, 0x33, 10));
    painter.drawRoundedRect(card.adjusted(-i, -i + shadow / 2.0, i, i + shadow / 2.0), 14 + i, 14 + i);
  }
  painter.setPen(QPen(kLine, 1));
  painter.setBrush(kCard);
  // Shrunk by half a pixel so the 1-px outline falls on pixel centres.
  painter.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
  return image;
}

QImage SliderBar(int width, int height) {
  QImage image = NewCanvas(width, height);
  QPainter painter(&image);
  Smooth(painter);
  painter.setPen(Qt::NoPen);
  // A radius of half the height makes both ends semicircles.
  const double r = height / 2.0;
  // One colour along its length: the program draws the bar as it is under
  // a moving knob, so a coloured part would read as a fill left behind.
  painter.setBrush(kLine);
  painter.drawRoundedRect(QRectF(0, 0, width, height), r, r);
  return image;
}

QImage SliderKnob(int size) {
  QImage image = NewCanvas(size, size);
  QPainter painter(&image);
  Smooth(painter);
  painter.setPen(Qt::NoPen);
  const QPointF centre(size / 2.0, size / 2.0);
  // Three faint discs with radii size/2, size/2 - 1 and size/2 - 2, each moved 1 px down, stack
  // into a soft drop shadow under the knob.
  for (int i = 3; i > 0; --i) {
    painter.setBrush(QColor(0x1E, 0x27, 0x33, 22));
    painter.drawEllipse(centre + QPointF(0, 1), size / 2.0 - 3 + i, size / 2.0 - 3 + i);
  }
  painter.setPen(QPen(kAccent, 2.5));
  painter.setBrush(kCard);
  // The face is 4 px inside the image edge, leaving room for the shadow rings around it.
  painter.drawEllipse(centre, size / 2.0 - 4, size / 2.0 - 4);
  return image;
}

QImage Selector(const std::string& name, int width, int height, SelectorState state, int pillLeft,
                int ringCentreX, double objectScale, const QString& digits) {
  QImage image = NewCanvas(width, height);
  QPainter painter(&image);
  Smooth(painter);
  const bool pressed = state == SelectorState::kPressed;
  // The pill runs from pillLeft to the right edge, and its rounding uses the pill's own height.
  const double inset = state == SelectorState::kResting ? 2 : 1;  // see ButtonLook::inset
  const QRectF pill(pillLeft + inset, inset, width - pillLeft - 2 * inset, height - 2 * inset);
  painter.setPen(QPen(pressed ? kAccent : kLine, pressed ? 2 : 1.5));
  painter.setBrush(state == SelectorState::kHover ? kAccentLight : kCard);
  painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
  const QPointF ring(ringCentreX, height / 2.0);
  painter.setPen(QPen(pressed ? kAccent : kMuted, 2));
  painter.setBrush(kCard);
  // The ring has radius 14, and the 8-px solid dot inside it appears only in the pressed state.
  painter.drawEllipse(ring, 14, 14);
  if (pressed) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(kAccent);
    painter.drawEllipse(ring, 8, 8);
  }
  if (objectScale >= 0) {
    const double side = height - 8;
    // The pictogram box is square, 8 px shorter than the image, and starts 16 px into the pill.
    DrawSizedObject(painter, QRectF(pillLeft + 16, 4, side, side), GlyphInk{kInk, kAccent}, objectScale);
  }
  if (!digits.isEmpty()) {
    // Digits start 22 px right of the ring centre, clear of its 14-px radius and pen, and stop
    // half the height before the right edge, away from the pill's round end.
    const double left = ringCentreX + 22;
    DrawLabel(painter, name, digits, QRectF(left, 0, width - left - height / 2.0, height), kSelectorDigitsPx,
              kInk, Qt::AlignLeft);
  }
  return image;
}

}  // namespace guiart
