#include "engine/HeldInput.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QWheelEvent>

namespace {

// Qt's constructors cannot mark a press as the one that made a double-click; its event
// classes leave that to subclasses. The window needs the mark: it lets the press set the
// button under the pointer as the receiver of the double-click and the release, without
// pressing it twice.
class RebuiltMouseEvent final : public QMouseEvent
{
public:
    using QMouseEvent::QMouseEvent;
    void markCreatedDoubleClick() { m_doubleClick = true; }
};

const QPointingDevice *pointingDevice(const QInputDevice *device)
{
    const auto *pointing = qobject_cast<const QPointingDevice *>(device);
    return pointing ? pointing : QPointingDevice::primaryPointingDevice();
}

} // namespace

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
        held.m_device = mouse.device();
        held.m_timestamp = mouse.timestamp();
        held.m_position = mouse.position();
        held.m_scenePosition = mouse.scenePosition();
        held.m_globalPosition = mouse.globalPosition();
        held.m_button = mouse.button();
        held.m_buttons = mouse.buttons().toInt();
        held.m_modifiers = mouse.modifiers().toInt();
        held.m_source = mouse.source();
        held.m_createdDoubleClick = mouse.flags().testFlag(Qt::MouseEventCreatedDoubleClick);
        return held;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto &key = static_cast<const QKeyEvent &>(event);
        held.m_device = key.device();
        held.m_timestamp = key.timestamp();
        held.m_key = key.key();
        held.m_modifiers = key.modifiers().toInt();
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
        held.m_device = wheel.device();
        held.m_timestamp = wheel.timestamp();
        held.m_position = wheel.position();
        held.m_globalPosition = wheel.globalPosition();
        held.m_buttons = wheel.buttons().toInt();
        held.m_modifiers = wheel.modifiers().toInt();
        held.m_angleDelta = wheel.angleDelta();
        held.m_pixelDelta = wheel.pixelDelta();
        held.m_phase = wheel.phase();
        held.m_inverted = wheel.inverted();
        held.m_source = wheel.source();
        return held;
    }
    case QEvent::Close:
        return held;
    default:
        return std::nullopt;
    }
}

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
        auto mouse = std::make_unique<RebuiltMouseEvent>(m_type, m_position, m_scenePosition,
                                                         m_globalPosition, Qt::MouseButton(m_button), buttons,
                                                         modifiers, source, pointingDevice(m_device));
        if (m_createdDoubleClick)
            mouse->markCreatedDoubleClick();
        mouse->setTimestamp(m_timestamp);
        return mouse;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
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
        return std::make_unique<QCloseEvent>();
    }
}
