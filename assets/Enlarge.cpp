// SPDX-License-Identifier: GPL-3.0-or-later
#include "assets/Enlarge.h"

#include <QImage>

#include <algorithm>

namespace {

// The pixel at (x, y), or the nearest one on the edge.
QRgb at(const QImage &image, int x, int y)
{
    return image.pixel(std::clamp(x, 0, image.width() - 1), std::clamp(y, 0, image.height() - 1));
}

QImage scale2x(const QImage &art)
{
    QImage out(art.size() * 2, QImage::Format_ARGB32);
    for (int y = 0; y < art.height(); ++y)
        for (int x = 0; x < art.width(); ++x) {
            const QRgb e = at(art, x, y);
            const QRgb b = at(art, x, y - 1), d = at(art, x - 1, y), f = at(art, x + 1, y),
                       h = at(art, x, y + 1);
            const bool slope = b != h && d != f;
            out.setPixel(2 * x, 2 * y, slope && d == b ? d : e);
            out.setPixel(2 * x + 1, 2 * y, slope && b == f ? f : e);
            out.setPixel(2 * x, 2 * y + 1, slope && d == h ? d : e);
            out.setPixel(2 * x + 1, 2 * y + 1, slope && h == f ? f : e);
        }
    return out;
}

QImage scale3x(const QImage &art)
{
    QImage out(art.size() * 3, QImage::Format_ARGB32);
    for (int y = 0; y < art.height(); ++y)
        for (int x = 0; x < art.width(); ++x) {
            const QRgb a = at(art, x - 1, y - 1), b = at(art, x, y - 1), c = at(art, x + 1, y - 1);
            const QRgb d = at(art, x - 1, y), e = at(art, x, y), f = at(art, x + 1, y);
            const QRgb g = at(art, x - 1, y + 1), h = at(art, x, y + 1), i = at(art, x + 1, y + 1);
            QRgb block[9] = {e, e, e, e, e, e, e, e, e};
            if (b != h && d != f) {
                block[0] = d == b ? d : e;
                block[1] = (d == b && e != c) || (b == f && e != a) ? b : e;
                block[2] = b == f ? f : e;
                block[3] = (d == b && e != g) || (d == h && e != a) ? d : e;
                block[5] = (b == f && e != i) || (h == f && e != c) ? f : e;
                block[6] = d == h ? d : e;
                block[7] = (d == h && e != i) || (h == f && e != g) ? h : e;
                block[8] = h == f ? f : e;
            }
            for (int k = 0; k < 9; ++k)
                out.setPixel(3 * x + k % 3, 3 * y + k / 3, block[k]);
        }
    return out;
}

// Each pixel of the result takes the colour under its centre.
QImage sampled(const QImage &image, const QSize &size)
{
    QImage out(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            out.setPixel(x, y,
                         image.pixel((2 * x + 1) * image.width() / (2 * size.width()),
                                     (2 * y + 1) * image.height() / (2 * size.height())));
    return out;
}

} // namespace

QImage enlargePixelArt(const QImage &art, const QSize &size)
{
    QImage enlarged = art.convertToFormat(QImage::Format_ARGB32);
    while (enlarged.width() < size.width() || enlarged.height() < size.height()) {
        // Three times where that reaches the size exactly or twice falls short of it.
        const int width = enlarged.width();
        const bool thrice =
            size.width() % (3 * width) == 0 || (2 * width < size.width() && size.width() <= 3 * width);
        enlarged = thrice ? scale3x(enlarged) : scale2x(enlarged);
    }
    return enlarged.size() == size ? enlarged : sampled(enlarged, size);
}
