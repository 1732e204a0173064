// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProxyStyle>

class QStyleOptionButton;

// The classic Windows style, with its buttons filling their rectangles exactly. Qt's keeps
// room for the default button's dark frame on every button that may become the default, so
// those sit a pixel inside their rectangles, and draws that frame a pixel short on the right
// and at the bottom. Here a button's bevel reaches its edges; the default button's frame
// lies on its edges, around a bevel one pixel smaller. A glyph without a caption is drawn on
// whole device pixels at any screen density.
class ButtonStyle final : public QProxyStyle
{
    Q_OBJECT
public:
    explicit ButtonStyle(QStyle *windows);

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;

private:
    void drawGlyph(const QStyleOptionButton &button, QPainter *painter, const QWidget *widget) const;
};
