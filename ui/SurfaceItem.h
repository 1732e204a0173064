#pragma once

#include <QRect>

class QPainter;
class Surface;

// A picture or label: it has no window of its own and is drawn on the window surface,
// stacked in creation order. Every item is opaque over its whole rectangle.
class SurfaceItem
{
public:
    SurfaceItem(Surface &surface, const QRect &rect);
    virtual ~SurfaceItem() = default;
    SurfaceItem(const SurfaceItem &) = delete;
    SurfaceItem &operator=(const SurfaceItem &) = delete;

    QRect rect() const { return m_rect; }
    bool isVisible() const { return m_visible; }

    // Showing or hiding draws nothing yet: the rectangle is only marked for the repaint
    // that follows the running handler.
    void setVisible(bool visible);
    void show() { setVisible(true); }
    void hide() { setVisible(false); }

    // Draws the item now, with every visible item above it that overlaps, and shows it.
    void repaint();

    virtual void paint(QPainter &painter) const = 0;

protected:
    void invalidate();

private:
    Surface &m_surface;
    QRect m_rect;
    bool m_visible = true;
};
