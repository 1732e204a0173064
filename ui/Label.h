// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/Surface.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <functional>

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

    // The caption shows a part of a longer text that runs through the label a piece at a
    // time, as the subtitles do.
    void setCaptionPart(const QString &part, const QString &whole);

    // What the label says as a whole, for screen readers: its caption, or the whole text its
    // caption shows a part of. The listener hears every change of it, once per whole text.
    QString spokenText() const { return m_spoken; }
    // Set by Accessibility::expose, which tells screen readers of each change (and announces
    // the message line's).
    using SpokenListener = std::function<void(const QString &before)>;
    void setSpokenListener(SpokenListener listener) { m_spokenListener = std::move(listener); }

    void paint(QPainter &painter) const override;

private:
    void showCaption(const QString &caption);
    void say(const QString &spoken);

    Style m_style;
    QString m_caption;
    QString m_spoken;
    SpokenListener m_spokenListener;
};
