// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/AccessibilityFocus.h"

#include <QAccessible>
#include <QWidget>

namespace {

// The handler that was installed before, if any: what is let through goes on there.
QAccessible::UpdateHandler passedOn = nullptr;

void passOnTrueFocus(QAccessibleEvent *event)
{
    if (event->type() == QAccessible::Focus) {
        const auto *widget = qobject_cast<const QWidget *>(event->object());
        if (widget && !widget->isWindow() && !widget->hasFocus())
            return;
    }
    if (passedOn) {
        passedOn(event);
        return;
    }
    // Qt's own delivery runs while no handler is installed.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(passOnTrueFocus);
}

} // namespace

void Accessibility::passOnTrueFocusOnly()
{
    passedOn = QAccessible::installUpdateHandler(passOnTrueFocus);
}
