// SPDX-License-Identifier: GPL-3.0-or-later
#include "assets/Bmp.h"

#include <QList>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

namespace Bmp {
namespace {

// Where the file header (14 bytes) and the BITMAPINFOHEADER (40 bytes) keep their fields.
constexpr qsizetype PixelOffsetAt = 10;
constexpr qsizetype WidthAt = 18;
constexpr qsizetype HeightAt = 22;
constexpr qsizetype BitsPerPixelAt = 28;
constexpr qsizetype CompressionAt = 30;
constexpr qsizetype PaletteAt = 54;
constexpr int PaletteSize = 256;
constexpr quint32 Uncompressed = 0; // BI_RGB
constexpr quint32 RunLength8 = 1;   // BI_RLE8

struct Header {
    int width;
    int height; // rows are stored bottom-up
    quint32 compression;
    qsizetype pixelsAt;
    QList<QRgb> palette;
};

quint32 le32(const QByteArray &file, qsizetype at)
{
    return qFromLittleEndian<quint32>(file.constData() + at);
}

std::optional<Header> header(const QByteArray &file)
{
    if (file.size() < PaletteAt + PaletteSize * 4 || !file.startsWith("BM"))
        return std::nullopt;
    Header h{qint32(le32(file, WidthAt)),
             qint32(le32(file, HeightAt)),
             le32(file, CompressionAt),
             qsizetype(le32(file, PixelOffsetAt)),
             {}};
    const quint16 bits = qFromLittleEndian<quint16>(file.constData() + BitsPerPixelAt);
    if (bits != 8 || h.width <= 0 || h.height <= 0 || h.width > 4096 || h.height > 4096 ||
        (h.compression != Uncompressed && h.compression != RunLength8) || h.pixelsAt > file.size() ||
        h.pixelsAt < PaletteAt + PaletteSize * 4)
        return std::nullopt;
    h.palette.reserve(PaletteSize);
    for (int i = 0; i < PaletteSize; ++i) // blue, green, red, unused
        h.palette.append(0xff000000 | (le32(file, PaletteAt + i * 4) & 0xffffff));
    return h;
}

// Calls row(y, indices) for every row the file stores, top row 0. A run-length file may skip
// pixels and rows; those stay index 0.
template <class Row> bool decode(const QByteArray &file, const Header &h, Row row)
{
    const auto *data = reinterpret_cast<const uchar *>(file.constData());
    const qsizetype end = file.size();
    qsizetype at = h.pixelsAt;
    if (h.compression == Uncompressed) {
        const qsizetype stride = (h.width + 3) & ~3;
        if (end - at < stride * h.height)
            return false;
        for (int stored = 0; stored < h.height; ++stored, at += stride)
            row(h.height - 1 - stored, data + at);
        return true;
    }
    std::vector<uchar> indices(std::size_t(h.width), 0);
    int x = 0;
    int stored = 0;
    const auto finishRow = [&] {
        if (stored < h.height)
            row(h.height - 1 - stored, indices.data());
        std::fill(indices.begin(), indices.end(), uchar(0));
        ++stored;
        x = 0;
    };
    while (stored < h.height && end - at >= 2) {
        const int count = data[at];
        const int value = data[at + 1];
        at += 2;
        if (count > 0) { // a run of one index
            const int n = std::clamp(h.width - x, 0, count);
            if (n > 0)
                std::fill_n(indices.data() + x, n, uchar(value));
            x += count;
        } else if (value == 0) { // end of a row
            finishRow();
        } else if (value == 1) { // end of the picture
            break;
        } else if (value == 2) { // move right and up
            if (end - at < 2)
                return false;
            const int right = data[at], up = data[at + 1];
            at += 2;
            const int column = x + right;
            for (int i = 0; i < up; ++i)
                finishRow();
            x = column;
        } else { // value indices as they are, padded to an even count
            if (end - at < value)
                return false;
            const int n = std::clamp(h.width - x, 0, value);
            if (n > 0)
                std::memcpy(indices.data() + x, data + at, std::size_t(n));
            x += value;
            at += (value + 1) & ~1;
        }
    }
    if (stored < h.height && x > 0)
        finishRow();
    return true;
}

} // namespace

// Pixels a run-length file skips keep index 0.
QImage readIndexed(const QByteArray &file)
{
    const std::optional<Header> h = header(file);
    if (!h)
        return {};
    QImage image(h->width, h->height, QImage::Format_Indexed8);
    image.setColorTable(h->palette);
    image.fill(0);
    uchar *bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const bool decoded = decode(file, *h, [&](int y, const uchar *indices) {
        std::memcpy(bits + y * stride, indices, std::size_t(h->width));
    });
    return decoded ? image : QImage();
}

} // namespace Bmp
