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
inline constexpr QRgb mint = 0xff00c7be;
inline constexpr QRgb teal = 0xff30b0c7;
inline constexpr QRgb indigo = 0xff5856d6;
inline constexpr QRgb pink = 0xffff2d55;
inline constexpr QRgb cyan = 0xff32ade6;
inline constexpr QRgb brown = 0xffa2845e;

} // namespace SystemColors

} // namespace Pallesk
