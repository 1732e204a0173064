#include "engine/HeldInput.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

std::optional<HeldInput> HeldInput::capture(const QEvent &event)
{
    HeldInput held;
    held.m_type = event.type();
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        const auto &mouse = static_cast<const QMouseEvent &>(event);
        held.m_position = mouse.position();
        held.m_globalPosition = mouse.globalPosition();
        held.m_button = mouse.button();
        held.m_buttons = mouse.buttons().toInt();
        held.m_modifiers = mouse.modifiers().toInt();
        return held;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto &key = static_cast<const QKeyEvent &>(event);
        held.m_key = key.key();
        held.m_modifiers = key.modifiers().toInt();
        held.m_nativeScanCode = key.nativeScanCode();
        held.m_nativeVirtualKey = key.nativeVirtualKey();
        held.m_nativeModifiers = key.nativeModifiers();
        held.m_text = key.text();
        held.m_autoRepeat = key.isAutoRepeat();
        return held;
    }
    case QEvent::Wheel: {
        const auto &wheel = static_cast<const QWheelEvent &>(event);
        held.m_position = wheel.position();
        held.m_globalPosition = wheel.globalPosition();
        held.m_buttons = wheel.buttons().toInt();
        held.m_modifiers = wheel.modifiers().toInt();
        held.m_angleDelta = wheel.angleDelta();
        held.m_pixelDelta = wheel.pixelDelta();
        held.m_phase = wheel.phase();
        held.m_inverted = wheel.inverted();
        return held;
    }
    case QEvent::Close:
        return held;
    default:
        return std::nullopt;
    }
}

bool HeldInput::isDoubleClickPress(const QEvent &event)
{
    return event.type() == QEvent::MouseButtonPress &&
           static_cast<const QMouseEvent &>(event).flags().testFlag(Qt::MouseEventCreatedDoubleClick);
}

std::unique_ptr<QEvent> HeldInput::rebuild() const
{
    const auto modifiers = Qt::KeyboardModifiers::fromInt(m_modifiers);
    const auto buttons = Qt::MouseButtons::fromInt(m_buttons);
    switch (m_type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        return std::make_unique<QMouseEvent>(m_type, m_position, m_position, m_globalPosition,
                                             Qt::MouseButton(m_button), buttons, modifiers);
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return std::make_unique<QKeyEvent>(m_type, m_key, modifiers, m_nativeScanCode, m_nativeVirtualKey,
                                           m_nativeModifiers, m_text, m_autoRepeat);
    case QEvent::Wheel:
        return std::make_unique<QWheelEvent>(m_position, m_globalPosition, m_pixelDelta, m_angleDelta,
                                             buttons, modifiers, Qt::ScrollPhase(m_phase), m_inverted);
    default:
        return std::make_unique<QCloseEvent>();
    }
}
