// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Picture.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr int DenseScale = 2;
constexpr int PaletteSize = 256;

QSize deviceSize(const QRect &rect, qreal ratio)
{
    return {int(std::ceil(rect.width() * ratio)), int(std::ceil(rect.height() * ratio))};
}

} // namespace

Picture::Picture(Surface &surface, const QRect &rect, Decoder decode)
    : SurfaceItem(surface, rect), m_decode(std::move(decode))
{
}

// At ratio 2 the double-size bitmap is the frame pixel for pixel; at other ratios it is
// resampled smoothly to the device size, so every column and row is evenly weighted.
const QImage &Picture::bitmap(qreal ratio) const
{
    if (ratio == 1) {
        if (m_image.isNull())
            m_image = m_decode(1).convertToFormat(QImage::Format_RGB32);
        return m_image;
    }
    if (ratio == m_deviceRatio)
        return m_device;
    const QImage dense = m_decode(DenseScale);
    const QSize size = deviceSize(rect(), ratio);
    m_device = size == dense.size() ? dense
                                    : dense.convertToFormat(QImage::Format_RGB32)
                                          .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_device.setDevicePixelRatio(ratio);
    m_deviceRatio = ratio;
    return m_device;
}

// A frame of palette indices of the device size is looked up pixel by pixel into the
// surface's rows; a frame in colour is drawn by a painter.
void Picture::draw(QImage &pixels, const QRegion &region) const
{
    const qreal ratio = pixels.devicePixelRatio();
    const QImage &frame = bitmap(ratio);
    const int scale = int(ratio);
    if (frame.format() != QImage::Format_Indexed8 || frame.colorCount() != PaletteSize || scale != ratio ||
        frame.size() != deviceSize(rect(), ratio) || pixels.format() != QImage::Format_RGB32) {
        SurfaceItem::draw(pixels, region);
        return;
    }
    QRgb colours[PaletteSize];
    for (int i = 0; i < PaletteSize; ++i)
        colours[i] = 0xff000000 | frame.color(i);
    const QRect device(rect().topLeft() * scale, frame.size());
    for (const QRect &logical : region) {
        const QRect part = QRect(logical.topLeft() * scale, logical.size() * scale) & device & pixels.rect();
        const int width = part.width();
        for (int y = part.top(); y <= part.bottom(); ++y) {
            const uchar *from = frame.constScanLine(y - device.top()) + (part.left() - device.left());
            QRgb *to = reinterpret_cast<QRgb *>(pixels.scanLine(y)) + part.left();
            for (int x = 0; x < width; ++x)
                to[x] = colours[from[x]];
        }
    }
}

void Picture::paint(QPainter &painter) const
{
    painter.drawImage(rect().topLeft(), bitmap(painter.device()->devicePixelRatio()));
}
