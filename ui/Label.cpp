// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Label.h"

#include <QPainter>

#include <utility>

Label::Label(Surface &surface, const QRect &rect, const Style &style, const QString &caption)
    : SurfaceItem(surface, rect), m_style(style), m_caption(caption), m_spoken(caption)
{
}

void Label::setCaption(const QString &caption)
{
    showCaption(caption);
    say(caption);
}

void Label::setCaptionPart(const QString &part, const QString &whole)
{
    showCaption(part);
    say(whole);
}

void Label::showCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    invalidate();
}

void Label::say(const QString &spoken)
{
    if (spoken == m_spoken)
        return;
    const QString before = std::exchange(m_spoken, spoken);
    if (m_spokenListener)
        m_spokenListener(before);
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
