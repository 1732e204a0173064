// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QImage;
class QSize;

// Pixel art enlarged to any size with none of its edges blurred or blocky and no colour that
// is not its own: enlarged twice or three times by the Scale2x and Scale3x rules (a corner
// of a pixel takes its neighbours' colour where they meet diagonally, so staircases become
// slopes), as often as needed to reach the size, then sampled down to it pixel by pixel.
QImage enlargePixelArt(const QImage &art, const QSize &size);
