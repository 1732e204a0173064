// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRgb>

// The window's colours, each with one home.
namespace Colours {
inline constexpr QRgb WindowGrey = qRgb(128, 128, 128); // the bare window surface
inline constexpr QRgb Green = qRgb(0, 128, 0);
inline constexpr QRgb Yellow = qRgb(255, 255, 0);
inline constexpr QRgb Black = qRgb(0, 0, 0);
inline constexpr QRgb Lime = qRgb(0, 255, 0);
inline constexpr QRgb Silver = qRgb(192, 192, 192); // button faces and the greeting card
inline constexpr QRgb White = qRgb(255, 255, 255);
inline constexpr QRgb DarkGrey = WindowGrey; // button shadows and greyed-out captions
} // namespace Colours
