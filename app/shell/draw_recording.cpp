#include "draw_recording.h"

#include <utility>

namespace {
// Main thread only: set and read by the drawing code and the test using it.
DrawRecording* activeRecording = nullptr;
}  // namespace

DrawRecording::DrawRecording() : previous_(activeRecording) { activeRecording = this; }

DrawRecording::~DrawRecording() { activeRecording = previous_; }

void RecordDrawing(DrawRecord record) {
  if (activeRecording != nullptr) activeRecording->records_.push_back(std::move(record));
}
