// SPDX-License-Identifier: GPL-3.0-or-later
// Held input, field by field: every kind of event the dispatch holds comes back from its
// held values exactly as it went in.

#include "engine/HeldInput.h"
#include "engine/MarkedMouseEvent.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTest>
#include <QWheelEvent>

#include <functional>

namespace {

using Maker = std::function<std::unique_ptr<QEvent>()>;

// A pen, so that a lost device shows: the held event must not fall back to the mouse. It
// lives as long as the test object, inside the application's life.
const QPointingDevice *Pen = nullptr;

// Not 0, the timestamp an event has until one is set, so a rebuilt event that lost its own shows.
constexpr quint64 Timestamp = 123456;
const Qt::KeyboardModifiers Modifiers = Qt::ShiftModifier | Qt::ControlModifier;

// The three positions differ and have fractions and negative parts, so a swapped or rounded one
// shows: (12.5, -3.25) in the widget is (13.5, -2.25) in the scene and (812.5, 396.75) on the
// screen.
std::unique_ptr<QEvent> mouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
                              bool createdDoubleClick = false)
{
    auto event = std::make_unique<MarkedMouseEvent>(type, QPointF(12.5, -3.25), QPointF(13.5, -2.25),
                                                    QPointF(812.5, 396.75), button, buttons, Modifiers,
                                                    Qt::MouseEventSynthesizedBySystem, Pen);
    if (createdDoubleClick)
        event->markCreatedDoubleClick();
    event->setTimestamp(Timestamp);
    return event;
}

// Native codes, text, auto-repeat and count all differ from QKeyEvent's defaults (0, 0, 0, empty,
// false, 1), so a field missing from the held values cannot pass by matching its default.
std::unique_ptr<QEvent> key(QEvent::Type type)
{
    auto event = std::make_unique<QKeyEvent>(type, Qt::Key_A, Modifiers | Qt::AltModifier, 38, 97, 5,
                                             QStringLiteral("A"), true, 2);
    event->setTimestamp(Timestamp);
    return event;
}

// The pixel and angle deltas differ, so that one taken for the other shows; true for inverted and
// a synthesized source show when either field is forgotten.
std::unique_ptr<QEvent> wheel()
{
    auto event = std::make_unique<QWheelEvent>(QPointF(40, 50), QPointF(640, 450), QPoint(3, -4),
                                               QPoint(0, -120), Qt::RightButton, Modifiers, Qt::ScrollUpdate,
                                               true, Qt::MouseEventSynthesizedByApplication, Pen);
    event->setTimestamp(Timestamp);
    return event;
}

// Every field of the event that a handler or Qt's routing may read.
QVariantMap fields(const QEvent &event)
{
    // Each cast adds the fields of one class the event belongs to: a wheel event gets the input
    // and wheel groups, a close event, which is no QInputEvent, only its type. Mouse and wheel
    // share keys such as "position", but no event is both.
    QVariantMap map{{"type", int(event.type())}};
    if (const auto *input = dynamic_cast<const QInputEvent *>(&event)) {
        // As a number the device compares by address: the rebuilt event must name the very same
        // device object.
        map["device"] = quintptr(input->device());
        map["timestamp"] = input->timestamp();
        // Read through QInputEvent, whose modifiers() is not virtual, this is the stored value.
        // QKeyEvent's own modifiers() would give none for a Shift press that carries
        // ShiftModifier.
        map["modifiers"] = input->modifiers().toInt();
    }
    if (const auto *mouse = dynamic_cast<const QMouseEvent *>(&event)) {
        map["position"] = mouse->position();
        map["scenePosition"] = mouse->scenePosition();
        map["globalPosition"] = mouse->globalPosition();
        map["button"] = int(mouse->button());
        map["buttons"] = mouse->buttons().toInt();
        map["source"] = int(mouse->source());
        map["flags"] = mouse->flags().toInt();
    }
    if (const auto *key = dynamic_cast<const QKeyEvent *>(&event)) {
        map["key"] = key->key();
        map["nativeScanCode"] = key->nativeScanCode();
        map["nativeVirtualKey"] = key->nativeVirtualKey();
        map["nativeModifiers"] = key->nativeModifiers();
        map["text"] = key->text();
        map["autoRepeat"] = key->isAutoRepeat();
        map["count"] = key->count();
    }
    if (const auto *wheel = dynamic_cast<const QWheelEvent *>(&event)) {
        map["position"] = wheel->position();
        map["globalPosition"] = wheel->globalPosition();
        map["pixelDelta"] = wheel->pixelDelta();
        map["angleDelta"] = wheel->angleDelta();
        map["buttons"] = wheel->buttons().toInt();
        map["phase"] = int(wheel->phase());
        map["inverted"] = wheel->inverted();
        map["source"] = int(wheel->source());
    }
    return map;
}

} // namespace

Q_DECLARE_METATYPE(Maker)

class HeldInputTest : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls initTestCase() before the first test, so Pen is set before a maker uses it.
    void initTestCase() { Pen = &m_pen; }
    void rebuiltAsItWasCaptured_data();
    void rebuiltAsItWasCaptured();
    void otherEventsAreNotHeld();

private:
    QPointingDevice m_pen{QStringLiteral("test pen"),
                          42,
                          QInputDevice::DeviceType::Stylus,
                          QPointingDevice::PointerType::Pen,
                          QInputDevice::Capability::Position,
                          1,
                          3};
};

void HeldInputTest::rebuiltAsItWasCaptured_data()
{
    // A row holds a function, not an event, because column values must be copyable and a
    // unique_ptr is not. The event is made when the row runs.
    QTest::addColumn<Maker>("make");
    QTest::newRow("press") << Maker(
        [] { return mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton); });
    QTest::newRow("release") << Maker([] { return mouse(QEvent::MouseButtonRelease, Qt::LeftButton, {}); });
    QTest::newRow("press that makes a double-click")
        << Maker([] { return mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, true); });
    QTest::newRow("double-click") << Maker(
        [] { return mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton); });
    QTest::newRow("move with buttons held")
        << Maker([] { return mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton | Qt::MiddleButton); });
    QTest::newRow("wheel") << Maker(wheel);
    QTest::newRow("key press") << Maker([] { return key(QEvent::KeyPress); });
    QTest::newRow("key release") << Maker([] { return key(QEvent::KeyRelease); });
    // QKeyEvent::modifiers() reports a modifier key's own modifier flipped; the held event
    // must keep it as it came.
    QTest::newRow("Shift press") << Maker([] {
        auto event = std::make_unique<QKeyEvent>(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
        event->setTimestamp(Timestamp);
        return event;
    });
    QTest::newRow("close") << Maker([] { return std::make_unique<QCloseEvent>(); });
}

void HeldInputTest::rebuiltAsItWasCaptured()
{
    QFETCH(Maker, make);
    const std::unique_ptr<QEvent> original = make();
    // Read first: a new event for the same device overwrites the points of the old one.
    const QVariantMap expected = fields(*original);
    // The optional is empty for an event that is not held, so it must be checked before it is
    // used.
    const std::optional<HeldInput> held = HeldInput::capture(*original);
    QVERIFY(held);
    const std::unique_ptr<QEvent> rebuilt = held->rebuild();
    // Maps are equal only with the same keys and values, so an event rebuilt as another class
    // fails too: a wheel event come back as a mouse event would lack "angleDelta".
    QCOMPARE(fields(*rebuilt), expected);
}

// Exposure, update requests and focus changes are not the person's input; capture() must answer
// each with an empty optional.
void HeldInputTest::otherEventsAreNotHeld()
{
    QVERIFY(!HeldInput::capture(QEvent(QEvent::Expose)));
    QVERIFY(!HeldInput::capture(QEvent(QEvent::UpdateRequest)));
    QVERIFY(!HeldInput::capture(QFocusEvent(QEvent::FocusIn)));
}

QTEST_MAIN(HeldInputTest)
#include "tst_heldinput.moc"
