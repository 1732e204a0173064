// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QImage>

#include <span>
#include <string_view>

// Santa's built-in pictures. Each call decodes anew; callers keep what they need.
namespace Artwork {

constexpr int FrameCount = 8;
constexpr int GlyphSize = 25;
constexpr int IconSize = 32;

// Frame Image<number>, number 1 .. 8, at scale 1 (500 by 375 pixels) or, for dense screens,
// scale 2 (1000 by 750, drawn anew at that size, of device pixel ratio 2); 8 bits per pixel
// with a palette.
QImage frame(int number, int scale = 1);

// The glyph of BitBtn<number>, number 1 or 2: 25 by 25 pixels; pixels of the glyph's
// transparent colour are transparent, so the button face shows through.
QImage glyph(int number);

// The glyph as a button's icon: the art itself at its size, and above it drawn anew from its
// shapes at the size asked for, sharp at any screen density (see drawLoudspeaker).
QIcon glyphIcon(int number);

// The program's and the window's icon, 32 by 32, pixel art at every screen density.
QIcon icon();

// An icon of pixel art: the art itself at its size; above it the art enlarged as pixel art
// (see enlargePixelArt), sharp and in its own colours at any size; below it smoothly reduced.
// Asked for a size that is not square, it is centred on transparency. It offers the art's size
// times each whole factor up to the densest screen's ratio.
QIcon pixelArtIcon(const QImage &art);

// The glyph as drawn, before its transparent colour is taken out: 16 Windows colours.
QImage glyphTable(int number);

// The icon's picture with its mask applied (ARGB32).
QImage iconImage();

// A square picture drawn as a table of letters, one row of pixels a line, in the 16 Windows
// colours (k black, m maroon, g green, o olive, n navy, p purple, t teal, s silver, e grey,
// r red, l lime, y yellow, b blue, f fuchsia, a aqua, w white; a blank is transparent), with
// those 17 entries as its colour table. Null if a row has the wrong length or an unknown letter.
QImage pixelArt(std::span<const std::string_view> rows);

} // namespace Artwork
