// SPDX-License-Identifier: GPL-3.0-or-later
#include "assets/Loudspeaker.h"

#include "assets/Colours.h"

#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <numbers>

namespace {

using Colours::Black, Colours::Navy, Colours::Olive, Colours::Silver, Colours::Yellow;

// The art's geometry, in its pixels: x to the right and y down from its top-left corner.
constexpr qreal ArtSize = 25;
// The wedge of the body: its tip takes the left edge's middle row; its edges slope 0.64 up
// and down from there into the cone.
const QPolygonF Body{{{0, 12}, {10, 5.6}, {10, 19.4}, {0, 13}}};
// The cone: navy rim, olive ring, yellow inside and the black centre, one centre for all.
const QRectF Rim(8, 1, 17, 23);
const QRectF Ring(10, 3, 13, 19);
const QRectF Inside(11, 5, 11, 15);
const QRectF Centre(14, 10, 5, 5);
// The cross: each line is one art pixel wide across, edged by one more on each side, the
// edging in the transparent colour. One line runs from the top-left corner, the other a
// pixel further right, as in the art.
// A band along the diagonal line through from at the given angle, reaching alongRow art
// pixels to either side of the line along each row.
void band(QPainter &painter, QPointF from, qreal degrees, qreal alongRow, const QColor &colour)
{
    painter.save();
    painter.translate(from);
    painter.rotate(degrees);
    const qreal across = alongRow / std::numbers::sqrt2;
    painter.fillRect(QRectF(-ArtSize, -across, 3 * ArtSize, 2 * across), colour);
    painter.restore();
}

} // namespace

QImage drawLoudspeaker(bool crossedOut, int size)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.scale(size / ArtSize, size / ArtSize);
    painter.setPen(Qt::NoPen);
    if (crossedOut)
        painter.fillRect(QRectF(0, 0, ArtSize, ArtSize), QColor(Silver));
    painter.setBrush(QColor(Navy));
    painter.drawPolygon(Body);
    painter.drawEllipse(Rim);
    painter.setBrush(QColor(Olive));
    painter.drawEllipse(Ring);
    painter.setBrush(QColor(Yellow));
    painter.drawEllipse(Inside);
    painter.setBrush(QColor(Black));
    painter.drawEllipse(Centre);
    if (crossedOut) {
        const QPointF down(0, 0), up(ArtSize + 1, 0);
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        band(painter, down, 45, 1.5, Qt::transparent);
        band(painter, up, 135, 1.5, Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        band(painter, down, 45, 0.5, QColor(Black));
        band(painter, up, 135, 0.5, QColor(Black));
    }
    return image;
}
