#pragma once

#include "ui/Surface.h"

#include <QColor>
#include <QFont>
#include <QString>

// A label: its background colour over its whole rectangle and its caption on one line from
// the top edge, centred and cut off at the edges.
class Label final : public SurfaceItem
{
public:
    struct Style {
        QRgb background;
        QRgb text;
        QFont font;
    };

    Label(Surface &surface, const QRect &rect, const Style &style, const QString &caption);

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);

    void paint(QPainter &painter) const override;

private:
    Style m_style;
    QString m_caption;
};
