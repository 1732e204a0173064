// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Surface.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

QImage surfaceImage(QSize size, qreal ratio)
{
    QImage image(int(std::ceil(size.width() * ratio)), int(std::ceil(size.height() * ratio)),
                 QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    return image;
}

} // namespace

SurfaceItem::SurfaceItem(Surface &surface, const QRect &rect) : m_surface(surface), m_rect(rect) {}

void SurfaceItem::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    m_surface.mark(*this, visible ? Surface::Erase::No : m_surface.eraseWhenHidden(*this));
}

void SurfaceItem::repaint()
{
    if (m_visible)
        m_surface.repaintItem(*this);
}

void SurfaceItem::draw(QImage &pixels, const QRegion &region) const
{
    QPainter painter(&pixels);
    painter.setClipRegion(region);
    paint(painter);
}

void SurfaceItem::invalidate()
{
    if (m_visible)
        m_surface.mark(*this, Surface::Erase::No);
}

Surface::Surface(QWidget &screen, QSize size, QRgb background)
    : m_screen(screen), m_size(size), m_background(background),
      m_pixels(surfaceImage(size, screen.devicePixelRatioF())),
      m_pen(Qt::black, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)
{
    m_pixels.fill(m_background);
}

void Surface::setDevicePixelRatio(qreal ratio)
{
    if (ratio == devicePixelRatio())
        return;
    m_pixels = surfaceImage(m_size, ratio);
    m_marked = QRegion();
    m_erase = QRegion();
    drawItems(whole(), 0, Erase::Yes);
    m_screen.update();
}

void Surface::mark(const SurfaceItem &item, Erase erase)
{
    m_marked += item.rect();
    if (erase == Erase::Yes)
        m_erase += item.rect();
}

// Only an item with nothing beneath it that covers it asks for the background to be filled
// in when it goes: the bottom picture and the labels.
Surface::Erase Surface::eraseWhenHidden(const SurfaceItem &item) const
{
    const auto below = m_stack.begin() + std::ptrdiff_t(indexOf(item));
    const bool covered = std::any_of(m_stack.begin(), below,
                                     [&](const auto &other) { return other->rect().contains(item.rect()); });
    return covered ? Erase::No : Erase::Yes;
}

void Surface::repaintItem(const SurfaceItem &item)
{
    drawItems(item.rect(), indexOf(item), Erase::No);
    showNow(item.rect());
}

void Surface::repaintAll()
{
    m_marked = QRegion();
    m_erase = QRegion();
    drawItems(whole(), 0, Erase::Yes);
    showNow(whole());
}

// The repaint after a handler has returned: what was marked is drawn in its final state.
void Surface::paintMarked()
{
    if (m_marked.isEmpty())
        return;
    const QRegion region = m_marked;
    {
        QPainter painter(&m_pixels);
        for (const QRect &rect : m_erase)
            painter.fillRect(rect, QColor(m_background));
    }
    m_marked = QRegion();
    m_erase = QRegion();
    drawItems(region, 0, Erase::No);
    m_screen.update(region);
}

void Surface::setPenWidth(int width)
{
    m_pen.setWidth(width);
}

// A line of no length still leaves a dot as wide as the pen; at 3 pixels the round dot is
// the full 3 by 3 square, as the pen's round cap would draw it. Lines are drawn through
// pixel centres so that they lie centred on their points.
void Surface::lineTo(const QPoint &point)
{
    const QPoint from = m_penPosition;
    m_penPosition = point;
    const int width = m_pen.width();
    QPainter painter(&m_pixels);
    if (from == point) {
        painter.fillRect(QRect(point.x() - width / 2, point.y() - width / 2, width, width), m_pen.color());
    } else {
        const QPointF centre(0.5, 0.5);
        painter.setPen(m_pen);
        painter.drawLine(QPointF(from) + centre, QPointF(point) + centre);
    }
    painter.end();
    showNow(QRect(from, point).normalized().adjusted(-width, -width, width, width));
}

// Draws the visible items from index bottom upwards into region. Only the part of each
// item that no visible item above covers is drawn, so pictures hidden behind the top one
// are never decoded. Uncovered parts are filled with the background when asked.
void Surface::drawItems(const QRegion &region, std::size_t bottom, Erase uncovered)
{
    QRegion remaining = region;
    for (std::size_t i = m_stack.size(); i-- > bottom && !remaining.isEmpty();) {
        const SurfaceItem &item = *m_stack[i];
        if (!item.isVisible())
            continue;
        const QRegion part = remaining.intersected(item.rect());
        if (part.isEmpty())
            continue;
        item.draw(m_pixels, part);
        remaining -= item.rect();
    }
    if (uncovered == Erase::Yes && !remaining.isEmpty()) {
        QPainter painter(&m_pixels);
        painter.setClipRegion(remaining);
        painter.fillRect(whole(), QColor(m_background));
    }
}

void Surface::showNow(const QRegion &region)
{
    m_screen.repaint(region);
}

std::size_t Surface::indexOf(const SurfaceItem &item) const
{
    const auto found =
        std::find_if(m_stack.begin(), m_stack.end(), [&](const auto &entry) { return entry.get() == &item; });
    return std::size_t(found - m_stack.begin());
}
