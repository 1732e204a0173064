// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ButtonStyle.h"

#include <QIcon>
#include <QPainter>
#include <QStyleOptionButton>

#include <cmath>

ButtonStyle::ButtonStyle(QStyle *windows) : QProxyStyle(windows) {}

void ButtonStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                              const QWidget *widget) const
{
    const auto *button = qstyleoption_cast<const QStyleOptionButton *>(option);
    if (element == CE_PushButtonBevel && button && !(button->features & QStyleOptionButton::DefaultButton)) {
        QStyleOptionButton filling = *button;
        filling.features &= ~QStyleOptionButton::AutoDefaultButton;
        QProxyStyle::drawControl(element, &filling, painter, widget);
        return;
    }
    if (element == CE_PushButtonLabel && button && button->text.isEmpty() && !button->icon.isNull()) {
        drawGlyph(*button, painter, widget);
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

// Qt's label sizes the glyph in whole logical pixels and so stretches it by a fraction at
// ratios such as 1.5, blending its pixels. Here the glyph is drawn as the icon renders it for
// the device, centred on whole device pixels, and shifted as a pressed button's label is.
void ButtonStyle::drawGlyph(const QStyleOptionButton &button, QPainter *painter, const QWidget *widget) const
{
    QRectF area = button.rect;
    if (button.state & (State_On | State_Sunken))
        area.translate(proxy()->pixelMetric(PM_ButtonShiftHorizontal, &button, widget),
                       proxy()->pixelMetric(PM_ButtonShiftVertical, &button, widget));
    const qreal ratio = painter->device()->devicePixelRatio();
    const QIcon::Mode mode = button.state & State_Enabled ? QIcon::Normal : QIcon::Disabled;
    const QPixmap glyph = button.icon.pixmap(button.iconSize, ratio, mode);
    const QSizeF size = QSizeF(glyph.size()) / ratio;
    const auto onDevicePixel = [ratio](qreal logical) { return std::floor(logical * ratio) / ratio; };
    const QPointF topLeft(onDevicePixel(area.center().x() - size.width() / 2),
                          onDevicePixel(area.center().y() - size.height() / 2));
    painter->drawPixmap(topLeft, glyph);
}

void ButtonStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                const QWidget *widget) const
{
    if (element != PE_FrameDefaultButton) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const QRect &r = option->rect;
    const QColor frame = option->palette.shadow().color();
    painter->fillRect(QRect(r.left(), r.top(), r.width(), 1), frame);
    painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), frame);
    painter->fillRect(QRect(r.left(), r.top(), 1, r.height()), frame);
    painter->fillRect(QRect(r.right(), r.top(), 1, r.height()), frame);
}
