// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QImage;

// The loudspeaker glyphs drawn from their shapes, for screens where the 25 by 25 pixel art
// would have to be stretched: size by size device pixels covering the art's 25 by 25, in the
// art's colours only, every edge on whole device pixels (no blended pixel). Transparent where
// the art's transparent colour lies, so the button face shows through: around the plain
// loudspeaker, and along the crossed-out one's lines.
QImage drawLoudspeaker(bool crossedOut, int size);
