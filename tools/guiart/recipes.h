// Which drawing makes which pack image.
#pragma once

#include <QImage>

#include "labels.h"
#include "manifest.h"

namespace guiart {

// Draws `image` in `language` (straight-alpha ARGB32 of the manifest's
// size). Throws std::runtime_error for a name without a recipe or a drawing
// of the wrong size.
QImage DrawGuiImage(const ManifestImage& image, Language language);

}  // namespace guiart
