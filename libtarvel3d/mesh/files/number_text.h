#pragma once

#include <cstdint>

// Number text of the mesh file formats. Files are exchanged between machines,
// so every number is written and read the same way whatever the process
// locale says (a decimal point, never a comma).
namespace meshio {

// Room a caller leaves for one formatted number: the widest fixed-point
// float (39 integer digits, a sign, a point and up to 9 decimals) fits.
constexpr int kNumberTextBytes = 64;

// Writes v as printf's "%.<decimals>f" does in the "C" locale; returns the
// end of the text. out must have kNumberTextBytes of room.
char* FormatFixed(char* out, double v, int decimals);

// Writes the shortest text that reads back to exactly v; returns the end.
char* FormatShortest(char* out, float v);

// Writes a decimal integer; returns the end.
char* FormatInteger(char* out, int64_t v);

// Reads one number that fills [begin, end) completely (an optional sign,
// decimals, an exponent, "inf" or "nan"). Tiny values that underflow become 0
// or denormal; false for anything else, including values beyond the float
// range.
bool ParseFloat(const char* begin, const char* end, float* out);
bool ParseDouble(const char* begin, const char* end, double* out);

// atoi over [begin, end): an optional sign and the digits that follow, the
// rest ignored; 0 without digits. Values beyond the int range saturate.
int64_t AtoiPrefix(const char* begin, const char* end);

}  // namespace meshio
