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

// The glyph as a button's icon, pixel art at every screen density (see pixelArtIcon).
QIcon glyphIcon(int number);

// The program's and the window's icon, 32 by 32, pixel art at every screen density.
QIcon icon();

// An icon of pixel art that is only ever enlarged by whole factors, pixel for pixel: at a
// device pixel ratio between whole numbers it takes the largest whole factor that fits the
// space it is given and is centred in it, so no pixel is smeared or doubled unevenly. It
// offers the art's size times each whole factor up to the densest screen's ratio.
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
