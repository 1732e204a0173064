#pragma once

#include "ui/Surface.h"

#include <QImage>

#include <functional>

// One of the stacked frames Image1 .. Image8: a one-to-one copy of its bitmap at the
// window's origin. The bitmap is decoded the first time it is drawn. On a dense screen the
// frame is drawn from its bitmap at twice the size instead, which is decoded only then.
class Picture final : public SurfaceItem
{
public:
    // Decodes the bitmap at scale 1 or 2.
    using Decoder = std::function<QImage(int scale)>;

    Picture(Surface &surface, const QRect &rect, Decoder decode);

    const QImage &image() const;
    void paint(QPainter &painter) const override;

private:
    // The frame in device pixels for a device pixel ratio above 1.
    const QImage &deviceImage(qreal ratio) const;

    Decoder m_decode;
    mutable QImage m_image;
    mutable QImage m_device; // the bitmap at scale 2 fitted to this ratio
    mutable qreal m_deviceRatio = 0;
};
