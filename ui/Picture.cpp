#include "ui/Picture.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr int DenseScale = 2;

} // namespace

Picture::Picture(Surface &surface, const QRect &rect, Decoder decode)
    : SurfaceItem(surface, rect), m_decode(std::move(decode))
{
}

const QImage &Picture::image() const
{
    if (m_image.isNull())
        m_image = m_decode(1).convertToFormat(QImage::Format_RGB32);
    return m_image;
}

// At ratio 2 the double-size bitmap is the frame pixel for pixel; at other ratios it is
// resampled smoothly to the device size, so every column and row is evenly weighted.
const QImage &Picture::deviceImage(qreal ratio) const
{
    if (ratio == m_deviceRatio)
        return m_device;
    const QImage dense = m_decode(DenseScale).convertToFormat(QImage::Format_RGB32);
    const QSize size(int(std::ceil(rect().width() * ratio)), int(std::ceil(rect().height() * ratio)));
    m_device =
        size == dense.size() ? dense : dense.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_device.setDevicePixelRatio(ratio);
    m_deviceRatio = ratio;
    return m_device;
}

void Picture::paint(QPainter &painter) const
{
    const qreal ratio = painter.device()->devicePixelRatio();
    if (ratio == 1) {
        painter.drawImage(rect().topLeft(), image());
        return;
    }
    painter.drawImage(rect().topLeft(), deviceImage(ratio));
}
