#pragma once

// The QS10's vendor stream properties: the colour stream's intrinsics, each a
// double in pixels. The plug-in reads them; the virtual device answers them.
namespace qs10 {

constexpr int kPropertyFx = 200;
constexpr int kPropertyFy = 201;
constexpr int kPropertyCx = 202;
constexpr int kPropertyCy = 203;

}  // namespace qs10
