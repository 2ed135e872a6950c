#pragma once

// The program's string resources by id.
#include <string>

// The text of string resource id, cut to maxChars characters; empty for an
// unknown id. 200 the window title, 205 "Notice", 302 the fill-hole notice.
std::string LoadStringResource(int id, std::size_t maxChars = 255);
