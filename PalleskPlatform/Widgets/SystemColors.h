#pragma once

#include <QColor>

namespace Pallesk {

// The one table of the system's named colours, shared by tags, badges and status symbols.
namespace SystemColors {

inline constexpr QRgb gray = 0xff8e8e93;
inline constexpr QRgb green = 0xff34c759;
inline constexpr QRgb purple = 0xffaf52de;
inline constexpr QRgb blue = 0xff007aff;
inline constexpr QRgb yellow = 0xffffcc00;
inline constexpr QRgb red = 0xffff3b30;
inline constexpr QRgb orange = 0xffff9500;

} // namespace SystemColors

} // namespace Pallesk
