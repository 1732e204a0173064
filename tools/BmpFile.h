// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Quantise.h"

#include <cstdint>
#include <vector>

namespace Santa {

enum class Compression { None, RunLength };

// A Windows BMP (BITMAPINFOHEADER, 8 bits per pixel, rows bottom-up) of indices, which hold
// width x height palette indices top row first; width is a multiple of 4. Its resolution is
// 96 dots per inch for frames at scale 1, twice that at scale 2.
std::vector<std::uint8_t> encodeBmp(const std::vector<std::uint8_t> &indices, int width, int height,
                                    const Palette &palette, Compression compression);

} // namespace Santa
