/*
 * Keeps an item's visibility and hands its redraws to the surface, dropping requests while hidden.
 */
#include "ui/SurfaceItem.h"

#include "ui/Surface.h"

SurfaceItem::SurfaceItem(Surface &surface, const QRect &rect) : m_surface(surface), m_rect(rect) {}

void SurfaceItem::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    // A shown item is opaque and covers its whole rectangle, so only hiding may need an erase.
    m_surface.mark(*this, visible ? Surface::Erase::No : m_surface.eraseWhenHidden(*this));
}

void SurfaceItem::repaint()
{
    if (m_visible)
        m_surface.repaintItem(*this);
}

void SurfaceItem::invalidate()
{
    if (m_visible)
        m_surface.mark(*this, Surface::Erase::No);
}
