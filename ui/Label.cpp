#include "ui/Label.h"

#include <QPainter>

Label::Label(Surface &surface, const QRect &rect, const Style &style, const QString &caption)
    : SurfaceItem(surface, rect), m_style(style), m_caption(caption)
{
}

void Label::setCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    invalidate();
}

void Label::paint(QPainter &painter) const
{
    painter.save();
    painter.setClipRect(rect(), Qt::IntersectClip);
    painter.fillRect(rect(), QColor(m_style.background));
    painter.setFont(m_style.font);
    painter.setPen(QColor(m_style.text));
    painter.drawText(rect(), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                     m_caption);
    painter.restore();
}
