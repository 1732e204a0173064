// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessible>
#include <QRect>
#include <QWidget>

namespace Accessibility {

// A child of the window that has no widget, so the window is its parent: what is drawn on the
// window's surface, or a part the window's tree has only for screen readers. It has no
// children and its texts cannot be set.
class WidgetlessAccessible : public QAccessibleInterface
{
public:
    explicit WidgetlessAccessible(QWidget &window) : m_window(window) {}

    virtual bool shown() const = 0;
    // Where it lies, in the window's client pixels; none of its own: no room, at the corner.
    virtual QRect area() const { return {}; }

    bool isValid() const override { return true; }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_window.windowHandle(); }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(&m_window); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override { return {m_window.mapToGlobal(area().topLeft()), area().size()}; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !shown();
        return state;
    }

private:
    QWidget &m_window;
};

} // namespace Accessibility
