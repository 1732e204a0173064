#include "ui/Picture.h"

#include <QPainter>

Picture::Picture(Surface &surface, const QRect &rect, Decoder decode)
    : SurfaceItem(surface, rect), m_decode(std::move(decode))
{
}

const QImage &Picture::image() const
{
    if (m_image.isNull())
        m_image = m_decode().convertToFormat(QImage::Format_RGB32);
    return m_image;
}

void Picture::paint(QPainter &painter) const
{
    painter.drawImage(rect().topLeft(), image());
}
