// SPDX-License-Identifier: GPL-3.0-or-later
// Tracing with a finger or a pen works exactly like tracing with the left button held: Qt
// turns the touch and tablet events the window leaves alone into mouse events, and the
// window must see the same strokes, store the same samples and lift the pen the same way.

#include "support/FormFixture.h"
#include "support/PhaseTimings.h"
#include "support/Sequences.h"

#include <QPointingDevice>
#include <QPushButton>
#include <QTest>
#include <qpa/qwindowsysteminterface.h>
#include <qpa/qwindowsysteminterface_p.h>

#include <memory>

namespace {

enum class Tool { Mouse, Finger, Pen };

// One tool touching down, moving and lifting, through the path the window system takes.
class Stylus
{
public:
    Stylus(FormFixture &f, Tool tool) : m_f(f), m_tool(tool) {}

    void down(const QPoint &point) { send(point, Qt::LeftButton, QEventPoint::State::Pressed); }
    void move(const QPoint &point) { send(point, Qt::LeftButton, QEventPoint::State::Updated); }
    void up(const QPoint &point) { send(point, Qt::NoButton, QEventPoint::State::Released); }

private:
    void send(const QPoint &point, Qt::MouseButtons buttons, QEventPoint::State state)
    {
        QWindow *window = m_f.form->windowHandle();
        const QPointF global = window->mapToGlobal(QPointF(point));
        switch (m_tool) {
        case Tool::Mouse:
            if (state == QEventPoint::State::Pressed)
                m_f.hold({point});
            else if (state == QEventPoint::State::Updated)
                sendMouse(window, QEvent::MouseMove, point, Qt::NoButton, Qt::LeftButton);
            else
                m_f.release(point);
            break;
        case Tool::Finger: {
            // Committed without running the event loop, which would let held input through.
            QTest::QTouchEventSequence touch = QTest::touchEvent(window, touchScreen(), false);
            if (state == QEventPoint::State::Pressed)
                touch.press(0, point, window);
            else if (state == QEventPoint::State::Updated)
                touch.move(0, point, window);
            else
                touch.release(0, point, window);
            touch.commit(false);
            break;
        }
        case Tool::Pen:
            QWindowSystemInterface::handleTabletEvent(window, pen(), QPointF(point), global, buttons,
                                                      buttons ? 0.5 : 0.0, 0, 0, 0.0, 0.0, 0);
            break;
        }
    }

    static QPointingDevice *touchScreen()
    {
        static QPointingDevice *const device = QTest::createTouchDevice();
        return device;
    }

    static const QPointingDevice *pen()
    {
        static const auto device = [] {
            auto *stylus = new QPointingDevice(
                QStringLiteral("pen"), 2, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
                QInputDevice::Capability::Position | QInputDevice::Capability::Pressure, 1, 3);
            QWindowSystemInterface::registerInputDevice(stylus);
            return stylus;
        }();
        return device;
    }

    FormFixture &m_f;
    Tool m_tool;
};

// What a tracing leaves: the samples, the capture after it and the picture on screen.
struct Tracing {
    QList<std::pair<int, int>> samples;
    int zaehler = 0;
    std::pair<int, int> last;
    QImage screen;
};

// Two strokes, the second leaving the window, the sampler ticking between the points.
Tracing trace(Tool tool)
{
    FormFixture f;
    f.startPhase();
    Stylus stylus(f, tool);
    stylus.down({100, 100});
    f.clock.advance(PhaseTimings::SamplerMs);
    stylus.move({120, 110});
    f.clock.advance(PhaseTimings::SamplerMs);
    stylus.move({140, 130});
    f.clock.advance(PhaseTimings::SamplerMs);
    stylus.up({140, 130});
    f.clock.advance(2 * PhaseTimings::SamplerMs);
    stylus.down({200, 200});
    stylus.move({230, 200});
    f.clock.advance(PhaseTimings::SamplerMs);
    stylus.move({230, 240});
    f.clock.advance(PhaseTimings::SamplerMs);
    stylus.move({530, 240}); // out of the window, still tracing
    f.clock.advance(PhaseTimings::SamplerMs);
    stylus.up({530, 240});
    f.clock.advance(PhaseTimings::SamplerMs);

    Tracing done;
    done.zaehler = f.trace.Zaehler;
    for (int i = 0; i < f.trace.Zaehler; ++i)
        done.samples << std::pair{f.trace.SpurX[i], f.trace.SpurY[i]};
    done.last = {f.trace.LetztX, f.trace.LetztY};
    done.screen = f.screen();
    return done;
}

} // namespace

class TouchTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void tracesLikeTheMouse_data();
    void tracesLikeTheMouse();
    void tapsPressButtons_data();
    void tapsPressButtons();
};

void TouchTest::initTestCase()
{
    // Touch and tablet events arrive as the window system hands them over, delivered at once.
    QWindowSystemInterface::setSynchronousWindowSystemEvents(true);
    // As on X11 with XInput 2 and on Wayland, the platform sends no pointer events of its own
    // for a pen: Qt makes them of the tablet events the window leaves alone.
    QWindowSystemInterfacePrivate::TabletEvent::setPlatformSynthesizesMouse(false);
}

void TouchTest::tracesLikeTheMouse_data()
{
    QTest::addColumn<Tool>("tool");
    QTest::newRow("finger") << Tool::Finger;
    QTest::newRow("pen") << Tool::Pen;
}

void TouchTest::tracesLikeTheMouse()
{
    QFETCH(Tool, tool);
    const Tracing mouse = trace(Tool::Mouse);
    QVERIFY(mouse.samples.contains(std::pair{120, 110}));
    QVERIFY(mouse.samples.contains(std::pair{230, 200}));
    QVERIFY(mouse.samples.contains(std::pair{530, 240}));
    QCOMPARE(mouse.last, (std::pair{0, 0}));
    QCOMPARE(mouse.screen.pixel(230, 240), qRgb(0, 0, 0));

    const Tracing traced = trace(tool);
    QCOMPARE(traced.zaehler, mouse.zaehler);
    QCOMPARE(traced.samples, mouse.samples);
    QCOMPARE(traced.last, mouse.last);
    QCOMPARE(traced.screen, mouse.screen);
}

void TouchTest::tapsPressButtons_data()
{
    tracesLikeTheMouse_data();
}

// A tap on "Hallo" plays the talk; a tap on "Mal mich!" during the talk, while that button
// is still disabled, is held and starts the phase once the talk has enabled it.
void TouchTest::tapsPressButtons()
{
    QFETCH(Tool, tool);
    FormFixture f;
    Stylus stylus(f, tool);
    const auto tap = [&](QPushButton *button) {
        stylus.down(button->geometry().center());
        stylus.up(button->geometry().center());
    };
    f.clock.setOnPause([&](int) {
        if (f.clock.pauses().size() == 3)
            tap(f.form->Malmal);
    });
    tap(f.form->Hallo);
    QCOMPARE(f.clock.pauses().size(), Sequences::PlainTalkPauses);
    QVERIFY(!f.form->Malphase);
    f.settle();
    QVERIFY(f.form->Malphase);
}

QTEST_MAIN(TouchTest)
#include "tst_touch.moc"
