#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/fonts.h"

// What the 2D drawing functions drew, for tests that check a page without
// reading pixels. Only the main thread draws, so no lock is needed.

enum class DrawKind { TexturedQuad, FilledRect, Text };

struct DrawRecord {
  DrawKind kind = DrawKind::TexturedQuad;
  unsigned texture = 0;  // textured quads
  // Quads: x1, y1, x2, y2 of the QuadRect (origin bottom left). Filled
  // rectangles: the corners p0 and p1. Text: x1, y1 the position (origin top
  // left), x2 = y2 = 0.
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  float depth = 0;
  // The grey level of a quad in all three channels; the colour of a
  // rectangle or a text.
  std::array<unsigned char, 3> colour{};
  std::wstring text;        // as given, without the leading blank the drawing adds
  platform::FontSpec font;  // the font a text was drawn in
  int cursorType = 0;       // the quad's marker: 1 circle, 2 disc, 0 none
  float cursorRadius = 0;
};

// Collects every drawing call made while it exists. At most one exists at a
// time; the newest wins.
class DrawRecording {
 public:
  DrawRecording();
  ~DrawRecording();
  DrawRecording(const DrawRecording&) = delete;
  DrawRecording& operator=(const DrawRecording&) = delete;

  const std::vector<DrawRecord>& Records() const { return records_; }
  void Clear() { records_.clear(); }

 private:
  friend void RecordDrawing(DrawRecord record);
  std::vector<DrawRecord> records_;
  DrawRecording* previous_;
};

// Called by the drawing functions; does nothing unless a recording exists.
void RecordDrawing(DrawRecord record);
