// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Announcer.h"

#include "ui/AccessibilityWidgetless.h"

#include <QAccessible>
#include <QWidget>

namespace {

// The bar and its notification have no widget and no room of their own: they stand at the
// window's corner.
using Accessibility::WidgetlessAccessible;

class StatusBarAccessible final : public WidgetlessAccessible
{
public:
    using WidgetlessAccessible::WidgetlessAccessible;

    void setNotification(QAccessibleInterface *notification) { m_notification = notification; }

    bool shown() const override { return true; }
    QAccessible::Role role() const override { return QAccessible::StatusBar; }
    QString text(QAccessible::Text) const override { return {}; }
    QAccessibleInterface *child(int index) const override { return index == 0 ? m_notification : nullptr; }
    int childCount() const override { return m_notification ? 1 : 0; }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && child == m_notification ? 0 : -1;
    }

private:
    QAccessibleInterface *m_notification = nullptr;
};

class NotificationAccessible final : public WidgetlessAccessible
{
public:
    NotificationAccessible(QWidget &window, QAccessibleInterface *bar)
        : WidgetlessAccessible(window), m_bar(bar)
    {
    }

    // Until the first announcement it is hidden and says nothing.
    void announce(const QString &text)
    {
        m_text = text;
        QAccessibleEvent renamed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&renamed);
        QAccessibleEvent showing(this, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&showing);
    }

    bool shown() const override { return !m_text.isEmpty(); }
    QAccessibleInterface *parent() const override { return m_bar; }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QString text(QAccessible::Text t) const override { return t == QAccessible::Name ? m_text : QString(); }

private:
    QAccessibleInterface *m_bar;
    QString m_text;
};

class StatusBarAnnouncer final : public Announcer
{
public:
    // Qt's register owns the bar and its notification from here; they are deleted through
    // their ids.
    explicit StatusBarAnnouncer(QWidget &window)
        : m_bar(new StatusBarAccessible(window)), m_barId(QAccessible::registerAccessibleInterface(m_bar)),
          m_notification(new NotificationAccessible(window, m_bar)),
          m_notificationId(QAccessible::registerAccessibleInterface(m_notification))
    {
        m_bar->setNotification(m_notification);
    }

    ~StatusBarAnnouncer() override
    {
        for (QAccessible::Id id : {m_barId, m_notificationId})
            QAccessible::deleteAccessibleInterface(id);
    }

    StatusBarAnnouncer(const StatusBarAnnouncer &) = delete;
    StatusBarAnnouncer &operator=(const StatusBarAnnouncer &) = delete;

    QAccessibleInterface *lastChild() const override { return m_bar; }

    void announce(const QString &text) override { m_notification->announce(text); }

private:
    StatusBarAccessible *m_bar;
    QAccessible::Id m_barId;
    NotificationAccessible *m_notification;
    QAccessible::Id m_notificationId;
};

} // namespace

std::unique_ptr<Announcer> Announcer::create(QWidget &window)
{
    return std::make_unique<StatusBarAnnouncer>(window);
}

bool Announcer::listening()
{
    return QAccessible::isActive();
}
