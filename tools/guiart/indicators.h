// The distance and tracking indicators drawn over the camera preview:
// transparent images whose strokes carry a dark halo.
#pragma once

#include <QImage>

namespace guiart {

// Frame 1..3 of the too-near (chevrons inward, red) or too-far (outward,
// amber) animation.
QImage DistanceWarning(bool near, int frame, int width, int height);
QImage InRangeIndicator(int width, int height);
QImage MissingObjectIndicator(int width, int height);

}  // namespace guiart
