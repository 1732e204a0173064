// SPDX-License-Identifier: GPL-3.0-or-later
#include "PngFile.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace Santa {
namespace {

constexpr std::array<std::uint8_t, 8> Signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::uint8_t BitDepth = 8;
constexpr std::uint8_t ColourTypeRgba = 6;
constexpr std::uint8_t NoFilter = 0;
// zlib's header for deflate with a 32 KiB window and no preset dictionary, a multiple of 31 as
// the format asks.
constexpr std::array<std::uint8_t, 2> ZlibHeader{0x78, 0x01};
constexpr std::size_t MaxStoredBlock = 65535;
constexpr std::uint32_t AdlerModulus = 65521;

void put32(std::vector<std::uint8_t> &out, std::uint32_t v) // big-endian, as PNG and zlib want
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(std::uint8_t(v >> shift));
}

std::uint32_t crc32(const std::uint8_t *data, std::size_t size)
{
    std::uint32_t crc = 0xffffffff;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320 & (0u - (crc & 1)));
    }
    return ~crc;
}

std::uint32_t adler32(const std::vector<std::uint8_t> &data)
{
    std::uint32_t a = 1, b = 0;
    for (const std::uint8_t byte : data) {
        a = (a + byte) % AdlerModulus;
        b = (b + a) % AdlerModulus;
    }
    return b << 16 | a;
}

// A chunk: length, type, data, and the CRC of type and data.
void putChunk(std::vector<std::uint8_t> &out, std::string_view type, const std::vector<std::uint8_t> &data)
{
    put32(out, std::uint32_t(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    put32(out, crc32(out.data() + start, out.size() - start));
}

// data as a zlib stream of stored deflate blocks: a header byte (the last block's marked),
// the length and its complement, both little-endian, then the bytes as they are.
std::vector<std::uint8_t> zlibStored(const std::vector<std::uint8_t> &data)
{
    std::vector<std::uint8_t> out(ZlibHeader.begin(), ZlibHeader.end());
    std::size_t offset = 0;
    do {
        const std::size_t n = std::min(MaxStoredBlock, data.size() - offset);
        const bool last = offset + n == data.size();
        out.push_back(last ? 1 : 0);
        out.push_back(std::uint8_t(n));
        out.push_back(std::uint8_t(n >> 8));
        out.push_back(std::uint8_t(~n));
        out.push_back(std::uint8_t(~n >> 8));
        out.insert(out.end(), data.begin() + std::ptrdiff_t(offset),
                   data.begin() + std::ptrdiff_t(offset + n));
        offset += n;
    } while (offset < data.size());
    put32(out, adler32(data));
    return out;
}

} // namespace

std::vector<std::uint8_t> encodePng(const std::vector<std::uint8_t> &rgba, int width, int height)
{
    std::vector<std::uint8_t> header;
    put32(header, std::uint32_t(width));
    put32(header, std::uint32_t(height));
    header.insert(header.end(), {BitDepth, ColourTypeRgba, 0, 0, 0}); // deflate, no filters, not interlaced

    // Each row is its filter type and its pixels.
    const std::size_t rowBytes = std::size_t(width) * 4;
    std::vector<std::uint8_t> rows;
    for (int y = 0; y < height; ++y) {
        rows.push_back(NoFilter);
        const auto row = rgba.begin() + std::ptrdiff_t(y * rowBytes);
        rows.insert(rows.end(), row, row + std::ptrdiff_t(rowBytes));
    }

    std::vector<std::uint8_t> out(Signature.begin(), Signature.end());
    putChunk(out, "IHDR", header);
    putChunk(out, "IDAT", zlibStored(rows));
    putChunk(out, "IEND", {});
    return out;
}

} // namespace Santa
