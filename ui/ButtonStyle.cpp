#include "ui/ButtonStyle.h"

#include <QPainter>
#include <QStyleOptionButton>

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
    QProxyStyle::drawControl(element, option, painter, widget);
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
