#pragma once

#include "Quantise.h"

#include <cstdint>
#include <vector>

namespace Santa {

enum class Compression { None, RunLength };

// A Windows BMP (BITMAPINFOHEADER, 8 bits per pixel, rows bottom-up) of indices, which hold
// FrameWidth x FrameHeight palette indices top row first.
std::vector<std::uint8_t> encodeBmp(const std::vector<std::uint8_t> &indices, const Palette &palette,
                                    Compression compression);

} // namespace Santa
