// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

namespace Santa {

// A PNG of 8-bit RGBA pixels (width x height x 4 bytes, top row first, not premultiplied).
// The data is stored, not compressed: the generator needs no zlib, and the build packs the
// installed copies small with Qt.
std::vector<std::uint8_t> encodePng(const std::vector<std::uint8_t> &rgba, int width, int height);

} // namespace Santa
