// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QEvent>
#include <QInputDevice>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

// An input event kept as plain values while a handler runs, to be delivered afterwards. Qt's
// own event objects may share point data with their device and change after the fact, so
// the event is built anew when it is delivered, with every field it had.
class HeldInput
{
public:
    // The values of a press, release, double-click, move, wheel turn, key or close request;
    // nothing for any other event.
    static std::optional<HeldInput> capture(const QEvent &event);

    // A fresh event with the held values, to be sent to the window, which routes it by the
    // state of its controls at that moment.
    std::unique_ptr<QEvent> rebuild() const;

    QEvent::Type type() const { return m_type; }

private:
    QEvent::Type m_type = QEvent::None;
    QPointer<const QInputDevice> m_device; // the device may go away meanwhile
    quint64 m_timestamp = 0;
    QPointF m_position;
    QPointF m_scenePosition;
    QPointF m_globalPosition;
    int m_button = 0;
    int m_buttons = 0;
    int m_modifiers = 0;
    int m_source = 0;
    bool m_createdDoubleClick = false; // a press that Qt follows with a double-click
    int m_key = 0;
    quint32 m_nativeScanCode = 0;
    quint32 m_nativeVirtualKey = 0;
    quint32 m_nativeModifiers = 0;
    QString m_text;
    bool m_autoRepeat = false;
    int m_count = 1;
    QPoint m_angleDelta;
    QPoint m_pixelDelta;
    int m_phase = 0;
    bool m_inverted = false;
};
