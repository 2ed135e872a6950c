#pragma once

#include <iomanip>
#include <locale>
#include <sstream>
#include <string>

namespace ulvo {

// v as printf's "%f" writes it in the "C" locale, whatever locale the
// application has set (a GUI toolkit may switch printf to decimal commas).
inline std::string FixedText(double v) {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << std::fixed << std::setprecision(6) << v;
  return text.str();
}

}  // namespace ulvo
