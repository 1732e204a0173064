// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Surface.h"

#include <QImage>

#include <functional>

// One of the stacked frames Image1 .. Image8: a one-to-one copy of its bitmap at the
// window's origin. The bitmap is decoded the first time it is drawn. On a dense screen the
// frame is drawn from its bitmap at twice the size instead, which is decoded only then.
//
// At ratio 1 the frame is kept in colour (750 KB) and copied as it is drawn. The double frame
// would take 3 MB so; it is kept as decoded instead, a byte of palette index per pixel
// (750 KB), and looked up through its palette straight into the surface as it is drawn.
class Picture final : public SurfaceItem
{
public:
    // Decodes the bitmap at scale 1 or 2.
    using Decoder = std::function<QImage(int scale)>;

    Picture(Surface &surface, const QRect &rect, Decoder decode);

    void draw(QImage &pixels, const QRegion &region) const override;
    void paint(QPainter &painter) const override;

private:
    // The frame for this device pixel ratio: the bitmap itself at 1, the double bitmap at 2,
    // and the double bitmap fitted to the device size at other ratios.
    const QImage &bitmap(qreal ratio) const;

    Decoder m_decode;
    mutable QImage m_image;  // the bitmap at scale 1, in colour
    mutable QImage m_device; // the frame for m_deviceRatio, above 1
    mutable qreal m_deviceRatio = 0;
};
