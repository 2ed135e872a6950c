// The two 800 x 600 user-guide cards. Page-local zones that the program
// draws over stay plain: x >= 740, y 270..330 (page arrow) on both, and on
// page 2 (94..222) x (200..300) pure white and x >= 630, y >= 505 plain.
#pragma once

#include <QImage>
#include <string>

#include "labels.h"

namespace guiart {

QImage GuidePage(const std::string& name, int page, Language language);

}  // namespace guiart
