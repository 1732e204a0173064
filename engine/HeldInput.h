#pragma once

#include <QEvent>
#include <QPoint>
#include <QPointF>
#include <QString>

#include <memory>
#include <optional>

// An input event kept as plain values while a handler runs, to be delivered afterwards. Qt's
// own event objects may share point data with their device and change after the fact, so
// the event is built anew when it is delivered.
class HeldInput
{
public:
    static std::optional<HeldInput> capture(const QEvent &event);

    // Qt sends the second press of a double-click twice: as a press marked as made by the
    // double-click, which the window skips, and as the double-click itself.
    static bool isDoubleClickPress(const QEvent &event);

    // A fresh event with the held values, to be sent to the window, which routes it by the
    // state of its controls at that moment.
    std::unique_ptr<QEvent> rebuild() const;

private:
    QEvent::Type m_type = QEvent::None;
    QPointF m_position;
    QPointF m_globalPosition;
    int m_button = 0;
    int m_buttons = 0;
    int m_modifiers = 0;
    int m_key = 0;
    quint32 m_nativeScanCode = 0;
    quint32 m_nativeVirtualKey = 0;
    quint32 m_nativeModifiers = 0;
    QString m_text;
    bool m_autoRepeat = false;
    QPoint m_angleDelta;
    QPoint m_pixelDelta;
    int m_phase = 0;
    bool m_inverted = false;
};
