// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Announcer.h"

#include <QAccessible>
#include <QWidget>

namespace {

// A child of the window with no widget and no room of its own, at the window's corner.
class Unplaced : public QAccessibleInterface
{
public:
    explicit Unplaced(QWidget &window) : m_window(window) {}

    virtual bool shown() const = 0;

    bool isValid() const override { return true; }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_window.windowHandle(); }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(&m_window); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override { return {m_window.mapToGlobal(QPoint()), QSize(0, 0)}; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !shown();
        return state;
    }

private:
    QWidget &m_window;
};

class StatusBarAccessible final : public Unplaced
{
public:
    using Unplaced::Unplaced;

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

class NotificationAccessible final : public Unplaced
{
public:
    NotificationAccessible(QWidget &window, QAccessibleInterface *bar) : Unplaced(window), m_bar(bar) {}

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
