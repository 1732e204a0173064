// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/WindowGone.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QWidget>
#include <QWindow>

#include <cstring>

namespace {

// The X protocol's DestroyNotify event: its code, and where it names the destroyed window
// (xcb_destroy_notify_event_t), written out so that building needs no X headers.
constexpr quint8 DestroyNotify = 17;
constexpr quint8 SentByClient = 0x80;
constexpr std::size_t DestroyedWindowOffset = 8;

} // namespace

WindowGone::WindowGone(QWidget &window) : QObject(&window), m_window(window), m_id(quint32(window.winId()))
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

WindowGone::~WindowGone()
{
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool WindowGone::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *bytes = static_cast<const quint8 *>(message);
    if ((bytes[0] & ~SentByClient) != DestroyNotify)
        return false;
    quint32 destroyed = 0;
    std::memcpy(&destroyed, bytes + DestroyedWindowOffset, sizeof destroyed);
    if (destroyed == m_id)
        QCoreApplication::postEvent(m_window.windowHandle(), new QCloseEvent);
    return false;
}
