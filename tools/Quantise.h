// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SantaScene.h"

#include <array>
#include <cstdint>
#include <vector>

// Turns rendered frames into 8-bit pictures: a 256-colour palette on the 32-level grid
// (index 0 the backdrop green) and an index per pixel.
namespace Santa {

struct Rgb {
    std::uint8_t r, g, b;
    bool operator==(const Rgb &) const = default;
};

using Palette = std::array<Rgb, 256>;

// The channel value of grid level v, v in 0..31.
constexpr std::uint8_t gridLevel(int v)
{
    return std::uint8_t(v * 255 / 31);
}

// A palette for the covered pixels of the given regions of the given pictures.
Palette choosePalette(const std::vector<const Picture *> &pictures, const std::vector<Rect> &regions);

// Quantises region of picture into indices (one per pixel of picture), leaving the rest of
// indices as it is. Error diffusion stays within the region; uncovered pixels get index 0.
void quantise(const Picture &picture, const Palette &palette, Rect region,
              std::vector<std::uint8_t> &indices);

} // namespace Santa
