// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QPen>
#include <QRegion>

#include <memory>
#include <vector>

class QPainter;
class QWidget;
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

    // Draws the part of the item inside region, in logical pixels, into the surface's image:
    // by default with a painter clipped to the region.
    virtual void draw(QImage &pixels, const QRegion &region) const;
    virtual void paint(QPainter &painter) const = 0;

protected:
    void invalidate();

private:
    Surface &m_surface;
    QRect m_rect;
    bool m_visible = true;
};

// The window surface: an offscreen image of the client area that the window copies to the
// screen. Pictures and labels are drawn into it by the window's painting rules, and hand
// painting goes straight onto it, so the screen always shows exactly what the surface holds.
// The image has the screen's device pixel ratio; everything else here is in logical pixels.
class Surface
{
public:
    enum class Erase { No, Yes };

    // The ratio is the screen widget's to begin with.
    Surface(QWidget &screen, QSize size, QRgb background);

    // Items stack in the order they are added, bottom first; the surface owns them.
    template <class Item, class... Args> Item *add(const QRect &rect, Args &&...args)
    {
        auto item = std::make_unique<Item>(*this, rect, std::forward<Args>(args)...);
        Item *added = item.get();
        m_stack.push_back(std::move(item));
        return added;
    }

    const QImage &pixels() const { return m_pixels; }
    qreal devicePixelRatio() const { return m_pixels.devicePixelRatio(); }

    // On a screen of another density the image is made anew at its ratio and everything is
    // drawn again, as by a form repaint, and brought to the screen at the next paint.
    void setDevicePixelRatio(qreal ratio);

    // Painting rules: a form repaint now, and the repaint of what was marked once the running
    // handler has returned.
    void repaintAll();
    void paintMarked();
    QRegion marked() const { return m_marked; }

    // Hand painting with the surface's pen, whose position carries over between calls.
    void setPenWidth(int width);
    void moveTo(const QPoint &point) { m_penPosition = point; }
    void lineTo(const QPoint &point);
    QPoint penPosition() const { return m_penPosition; }

private:
    // Items show, hide and repaint themselves through these, as QGraphicsItem does with its
    // scene: they are the items' business, not the window's.
    friend class SurfaceItem;
    void mark(const SurfaceItem &item, Erase erase);
    Erase eraseWhenHidden(const SurfaceItem &item) const;
    void repaintItem(const SurfaceItem &item);

    void drawItems(const QRegion &region, std::size_t bottom, Erase uncovered);
    void showNow(const QRegion &region);
    std::size_t indexOf(const SurfaceItem &item) const;

    QRect whole() const { return QRect(QPoint(), m_size); }

    QWidget &m_screen;
    QSize m_size;
    QRgb m_background;
    QImage m_pixels;
    std::vector<std::unique_ptr<SurfaceItem>> m_stack;
    QRegion m_marked;
    QRegion m_erase;
    QPen m_pen;
    QPoint m_penPosition;
};
