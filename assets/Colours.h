// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRgb>

// The colours of the window and its artwork, each with one home: the 16 of the classic
// Windows palette, in which every control and glyph is drawn, and what the window uses them for.
namespace Colours {
inline constexpr QRgb Black = qRgb(0, 0, 0);
inline constexpr QRgb Maroon = qRgb(128, 0, 0);
inline constexpr QRgb Green = qRgb(0, 128, 0);
inline constexpr QRgb Olive = qRgb(128, 128, 0);
inline constexpr QRgb Navy = qRgb(0, 0, 128);
inline constexpr QRgb Purple = qRgb(128, 0, 128);
inline constexpr QRgb Teal = qRgb(0, 128, 128);
inline constexpr QRgb Silver = qRgb(192, 192, 192); // button faces and the greeting card
inline constexpr QRgb Grey = qRgb(128, 128, 128);
inline constexpr QRgb Red = qRgb(255, 0, 0);
inline constexpr QRgb Lime = qRgb(0, 255, 0);
inline constexpr QRgb Yellow = qRgb(255, 255, 0);
inline constexpr QRgb Blue = qRgb(0, 0, 255);
inline constexpr QRgb Fuchsia = qRgb(255, 0, 255);
inline constexpr QRgb Aqua = qRgb(0, 255, 255);
inline constexpr QRgb White = qRgb(255, 255, 255);

inline constexpr QRgb WindowGrey = Grey; // the bare window surface
inline constexpr QRgb DarkGrey = Grey;   // button shadows and greyed-out captions
} // namespace Colours
