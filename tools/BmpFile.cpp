// SPDX-License-Identifier: GPL-3.0-or-later
#include "BmpFile.h"

#include <algorithm>
#include <iterator>

namespace Santa {
namespace {

constexpr std::uint32_t FileHeaderSize = 14;
constexpr std::uint32_t InfoHeaderSize = 40;
constexpr std::uint32_t PaletteSize = 256 * 4;
constexpr std::uint32_t BiRgb = 0;
constexpr std::uint32_t BiRle8 = 1;
constexpr std::int32_t PixelsPerMetre = 3780; // 96 dots per inch
constexpr int MaxRun = 255;
// Literal stretches shorter than this cost more in absolute mode than as single runs.
constexpr int MinLiteral = 3;

void put16(std::vector<std::uint8_t> &out, std::uint32_t v)
{
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}

void put32(std::vector<std::uint8_t> &out, std::uint32_t v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

int runAt(const std::uint8_t *row, int width, int x)
{
    int n = 1;
    while (x + n < width && n < MaxRun && row[x + n] == row[x])
        ++n;
    return n;
}

// BI_RLE8: (count, index) runs, (0, n, n indices, pad to even) literal stretches, (0, 0) at
// the end of each row and (0, 1) at the end of the picture.
void encodeRow(const std::uint8_t *row, int width, bool last, std::vector<std::uint8_t> &out)
{
    int x = 0;
    while (x < width) {
        const int run = runAt(row, width, x);
        if (run >= MinLiteral) {
            out.push_back(std::uint8_t(run));
            out.push_back(row[x]);
            x += run;
            continue;
        }
        int end = x;
        while (end < width && end - x < MaxRun && runAt(row, width, end) < MinLiteral)
            ++end;
        const int n = end - x;
        if (n < MinLiteral) {
            for (; x < end; ++x) {
                out.push_back(1);
                out.push_back(row[x]);
            }
            continue;
        }
        out.push_back(0);
        out.push_back(std::uint8_t(n));
        out.insert(out.end(), row + x, row + end);
        if (n % 2)
            out.push_back(0);
        x = end;
    }
    out.push_back(0);
    out.push_back(last ? 1 : 0);
}

} // namespace

std::vector<std::uint8_t> encodeBmp(const std::vector<std::uint8_t> &indices, int width, int height,
                                    const Palette &palette, Compression compression)
{
    std::vector<std::uint8_t> pixels;
    for (int y = height - 1; y >= 0; --y) {
        const std::uint8_t *row = indices.data() + std::size_t(y) * width;
        if (compression == Compression::RunLength)
            encodeRow(row, width, y == 0, pixels);
        else
            pixels.insert(pixels.end(), row, row + width);
    }
    const std::int32_t resolution = PixelsPerMetre * (width / FrameWidth);

    const std::uint32_t offset = FileHeaderSize + InfoHeaderSize + PaletteSize;
    std::vector<std::uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    put32(out, offset + std::uint32_t(pixels.size()));
    put32(out, 0);
    put32(out, offset);

    put32(out, InfoHeaderSize);
    put32(out, std::uint32_t(width));
    put32(out, std::uint32_t(height)); // positive: rows stored bottom-up
    put16(out, 1);
    put16(out, 8);
    put32(out, compression == Compression::RunLength ? BiRle8 : BiRgb);
    put32(out, std::uint32_t(pixels.size()));
    put32(out, std::uint32_t(resolution));
    put32(out, std::uint32_t(resolution));
    put32(out, 256);
    put32(out, 0);

    for (const Rgb &c : palette) {
        out.push_back(c.b);
        out.push_back(c.g);
        out.push_back(c.r);
        out.push_back(0);
    }
    // Not out.insert: GCC 14 at -O2 with _GLIBCXX_ASSERTIONS warns of an overflow there that
    // cannot happen (-Wstringop-overflow).
    std::copy(pixels.begin(), pixels.end(), std::back_inserter(out));
    return out;
}

} // namespace Santa
