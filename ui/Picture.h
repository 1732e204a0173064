#pragma once

#include "ui/Surface.h"

#include <QImage>

#include <functional>

// One of the stacked frames Image1 .. Image8: a one-to-one copy of its bitmap at the
// window's origin. The bitmap is decoded the first time it is drawn.
class Picture final : public SurfaceItem
{
public:
    using Decoder = std::function<QImage()>;

    Picture(Surface &surface, const QRect &rect, Decoder decode);

    const QImage &image() const;
    void paint(QPainter &painter) const override;

private:
    Decoder m_decode;
    mutable QImage m_image;
};
