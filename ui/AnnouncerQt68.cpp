// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Announcer.h"

#include <QAccessible>
#include <QAccessibleAnnouncementEvent>
#include <QWidget>

namespace {

// The window announces: nothing is added to its tree.
class EventAnnouncer final : public Announcer
{
public:
    explicit EventAnnouncer(QWidget &window) : m_window(window) {}

    QAccessibleInterface *lastChild() const override { return nullptr; }

    void announce(const QString &text) override
    {
        QAccessibleAnnouncementEvent announced(QAccessible::queryAccessibleInterface(&m_window), text);
        QAccessible::updateAccessibility(&announced);
    }

private:
    QWidget &m_window;
};

} // namespace

std::unique_ptr<Announcer> Announcer::create(QWidget &window)
{
    return std::make_unique<EventAnnouncer>(window);
}

bool Announcer::listening()
{
    return QAccessible::isActive();
}
