// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/HeldInput.h"

#include "engine/MarkedMouseEvent.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QWheelEvent>

namespace {

// The cast gives null both for a device that has gone, which clears the QPointer, and for one that
// is no pointing device; the primary pointing device then stands in, so that a held mouse or wheel
// event can still be rebuilt.
const QPointingDevice *pointingDevice(const QInputDevice *device)
{
    const auto *pointing = qobject_cast<const QPointingDevice *>(device);
    return pointing ? pointing : QPointingDevice::primaryPointingDevice();
}

} // namespace

// The event's type decides which subclass it is cast to and which fields are copied; fields that
// the kind lacks keep their defaults. A new kind needs a case here and one in rebuild(), whose
// default makes a close request.
std::optional<HeldInput> HeldInput::capture(const QEvent &event)
{
    HeldInput held;
    held.m_type = event.type();
    // Read through QInputEvent: QKeyEvent::modifiers() flips the modifier of a Shift, Control,
    // Alt or Meta key itself, and the rebuilt event would then carry the flipped state.
    if (event.isInputEvent()) {
        const auto &input = static_cast<const QInputEvent &>(event);
        held.m_device = input.device();
        held.m_timestamp = input.timestamp();
        held.m_modifiers = input.modifiers().toInt();
    }
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        const auto &mouse = static_cast<const QMouseEvent &>(event);
        held.m_position = mouse.position();
        held.m_scenePosition = mouse.scenePosition();
        held.m_globalPosition = mouse.globalPosition();
        held.m_button = mouse.button();
        held.m_buttons = mouse.buttons().toInt();
        held.m_source = mouse.source();
        // The constructor called in rebuild() has no parameter for this flag, so it is kept apart
        // and set again afterwards.
        held.m_createdDoubleClick = mouse.flags().testFlag(Qt::MouseEventCreatedDoubleClick);
        return held;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto &key = static_cast<const QKeyEvent &>(event);
        held.m_key = key.key();
        held.m_nativeScanCode = key.nativeScanCode();
        held.m_nativeVirtualKey = key.nativeVirtualKey();
        held.m_nativeModifiers = key.nativeModifiers();
        held.m_text = key.text();
        held.m_autoRepeat = key.isAutoRepeat();
        held.m_count = key.count();
        return held;
    }
    case QEvent::Wheel: {
        const auto &wheel = static_cast<const QWheelEvent &>(event);
        // No scene position is kept for a wheel turn: the QWheelEvent constructor takes only the
        // local and the global one.
        held.m_position = wheel.position();
        held.m_globalPosition = wheel.globalPosition();
        held.m_buttons = wheel.buttons().toInt();
        held.m_angleDelta = wheel.angleDelta();
        held.m_pixelDelta = wheel.pixelDelta();
        held.m_phase = wheel.phase();
        held.m_inverted = wheel.inverted();
        held.m_source = wheel.source();
        return held;
    }
    case QEvent::Close:
        // A close request carries nothing beyond its type.
        return held;
    default:
        // The dispatch's event filter lets such an event through, so exposes, for example, still
        // reach the window while a handler waits.
        return std::nullopt;
    }
}

// Each call builds a new event that the caller owns; the dispatch keeps it alive until sendEvent()
// has returned.
std::unique_ptr<QEvent> HeldInput::rebuild() const
{
    const auto modifiers = Qt::KeyboardModifiers::fromInt(m_modifiers);
    const auto buttons = Qt::MouseButtons::fromInt(m_buttons);
    const auto source = Qt::MouseEventSource(m_source);
    switch (m_type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        auto mouse = std::make_unique<MarkedMouseEvent>(m_type, m_position, m_scenePosition, m_globalPosition,
                                                        Qt::MouseButton(m_button), buttons, modifiers, source,
                                                        pointingDevice(m_device));
        if (m_createdDoubleClick)
            mouse->markCreatedDoubleClick();
        // The event keeps the time of the original input, not that of its delivery, which may come
        // seconds later.
        mouse->setTimestamp(m_timestamp);
        return mouse;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // If the keyboard has gone since the capture, the primary one takes its place.
        auto key = std::make_unique<QKeyEvent>(m_type, m_key, modifiers, m_nativeScanCode, m_nativeVirtualKey,
                                               m_nativeModifiers, m_text, m_autoRepeat, quint16(m_count),
                                               m_device ? m_device.get() : QInputDevice::primaryKeyboard());
        key->setTimestamp(m_timestamp);
        return key;
    }
    case QEvent::Wheel: {
        auto wheel = std::make_unique<QWheelEvent>(m_position, m_globalPosition, m_pixelDelta, m_angleDelta,
                                                   buttons, modifiers, Qt::ScrollPhase(m_phase), m_inverted,
                                                   source, pointingDevice(m_device));
        wheel->setTimestamp(m_timestamp);
        return wheel;
    }
    default:
        // Of the types that capture() accepts, only Close gets here.
        return std::make_unique<QCloseEvent>();
    }
}
