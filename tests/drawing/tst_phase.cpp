// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing phase on the virtual clock: the sampler, the countdown, live painting.

#include "assets/Colours.h"
#include "engine/Timer.h"
#include "support/FormFixture.h"
#include "support/PhaseTimings.h"
#include "support/TraceSize.h"
#include "ui/Label.h"
#include "ui/Layout.h"

#include <QPushButton>
#include <QTest>
#include <QWindow>

namespace {

using Sample = std::pair<int, int>;

QList<Sample> samples(const Trace &trace, int from, int count)
{
    QList<Sample> taken;
    for (int i = from; i < from + count; ++i)
        taken << Sample{trace.SpurX[i], trace.SpurY[i]};
    return taken;
}

enum class Gesture {
    Hover,
    HoldStill,
    DragOut,
    DragToXZero,
    PressOnGreyThenOverPicture,
    Release,
    RightClickWhileHeld
};

void perform(FormFixture &f, Gesture gesture)
{
    switch (gesture) {
    case Gesture::Hover:
        f.moveTo({100, 100});
        break;
    case Gesture::HoldStill:
        f.hold({{100, 100}, {100, 100}});
        break;
    case Gesture::DragOut:
        f.hold({{10, 10}, {5, 5}, {-20, -5}});
        break;
    case Gesture::DragToXZero:
        f.hold({{5, 50}, {0, 50}});
        break;
    case Gesture::PressOnGreyThenOverPicture:
        f.drag({{500, 200}, {300, 200}, {80, 200}});
        break;
    case Gesture::Release: // and no move after it
        f.drag({{100, 100}, {120, 100}});
        break;
    case Gesture::RightClickWhileHeld:
        f.hold({{100, 100}, {120, 100}});
        f.clickAt({120, 100}, Qt::RightButton, Qt::LeftButton);
        break;
    }
}

// Where the screen after one event is not the dot and only the dot: inside the dot a pixel
// that is not black, outside it a pixel that changed; empty when the dot reached it whole.
QString strayFromDot(const QImage &before, const QImage &shown, const QRect &dot)
{
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb colour = shown.pixel(x, y);
            const bool inside = dot.contains(x, y);
            if (inside ? colour != Colours::Black : colour != before.pixel(x, y))
                return QStringLiteral("(%1, %2) is #%3 %4 the dot")
                    .arg(x)
                    .arg(y)
                    .arg(colour & RGB_MASK, 6, 16, QLatin1Char('0'))
                    .arg(inside ? QStringLiteral("inside") : QStringLiteral("outside"));
        }
    return {};
}

// Above the raised buttons: there the window shows nothing but the surface.
const QRect AboveTheButtons(QPoint(), QSize(Layout::Client.width(), Layout::RaisedTop));

using PhaseTimings::CountdownMs;
using PhaseTimings::SamplerMs;
using PhaseTimings::Seconds;

// The talk before a phase lasts 9.8 s: the countdown's first beat after it comes this much later.
constexpr int TalkToBeatMs = 200;

// The countdown's caption for so many seconds left.
QString caption(int seconds)
{
    return QString::number(seconds);
}

} // namespace

class PhaseTest : public QObject
{
    Q_OBJECT

private slots:
    void sampler_data();
    void sampler();
    void samplerRestsOutsideAPhase();
    void samplerNeverStoresPastTheLastSlot();
    void countdownStartsAtTheNextBeat();
    void countdownRestsBetweenPhases_data();
    void countdownRestsBetweenPhases();
    void countdownHandsOverAtZero();
    void secondPhaseShowsZeroUntilItsFirstTick();
    void restartWipesStrokesAndStartsAtSlotZero();
    void livePaintingIsADotPerEvent();
    void liveDotReachesTheScreenWhole_data();
    void liveDotReachesTheScreenWhole();
};

void PhaseTest::sampler_data()
{
    QTest::addColumn<Gesture>("gesture");
    QTest::addColumn<Sample>("stored");
    QTest::addColumn<QPoint>("dot");
    QTest::addColumn<bool>("painted");
    QTest::newRow("no button: pen up") << Gesture::Hover << Sample{0, 0} << QPoint(100, 100) << false;
    QTest::newRow("button held at rest: the same point every tick")
        << Gesture::HoldStill << Sample{100, 100} << QPoint(100, 100) << true;
    QTest::newRow("dragged out of the picture: negative")
        << Gesture::DragOut << Sample{-20, -5} << QPoint(5, 5) << true;
    QTest::newRow("x 0 is stored and reads as pen up")
        << Gesture::DragToXZero << Sample{0, 50} << QPoint(1, 50) << true;
    QTest::newRow("press on the grey: nothing reaches the picture")
        << Gesture::PressOnGreyThenOverPicture << Sample{0, 0} << QPoint(80, 200) << false;
    QTest::newRow("released without a move after it: pen up")
        << Gesture::Release << Sample{0, 0} << QPoint(120, 100) << true;
    QTest::newRow("a right click while the left is held: still down")
        << Gesture::RightClickWhileHeld << Sample{120, 100} << QPoint(120, 100) << true;
}

void PhaseTest::sampler()
{
    QFETCH(Gesture, gesture);
    QFETCH(Sample, stored);
    QFETCH(QPoint, dot);
    QFETCH(bool, painted);
    FormFixture f;
    f.startPhase();
    perform(f, gesture);
    f.clock.advance(5 * SamplerMs);
    QCOMPARE(f.trace.Zaehler, 5);
    QCOMPARE(samples(f.trace, 0, 5), QList<Sample>(5, stored));
    QCOMPARE(f.screen().pixel(dot) == Colours::Black, painted);
}

void PhaseTest::samplerRestsOutsideAPhase()
{
    FormFixture f;
    f.clock.advance(5000);
    QVERIFY(!f.form->Timer2->isEnabled());
    QCOMPARE(f.trace.Zaehler, 0);
    f.startPhase();
    QVERIFY(f.form->Timer2->isEnabled());
    f.finishPhase();
    QVERIFY(!f.form->Timer2->isEnabled());
    const int stored = f.trace.Zaehler;
    // From the click to the phase's last beat (39.2 s for 40 s): that beat ends the phase
    // before the sampler's tick due at the same moment.
    QCOMPARE(stored, ((Seconds - 1) * CountdownMs + TalkToBeatMs) / SamplerMs - 1);
    f.clock.advance(5000);
    QCOMPARE(f.trace.Zaehler, stored);
}

void PhaseTest::samplerNeverStoresPastTheLastSlot()
{
    FormFixture f;
    f.startPhase();
    QCOMPARE(int(f.trace.SpurX.size()), TraceSize::Slots);
    f.trace.Zaehler = TraceSize::Slots - 1;
    f.hold({{10, 10}, {30, 40}});
    f.clock.advance(100);
    QCOMPARE(f.trace.Zaehler, TraceSize::Slots);
    QCOMPARE(f.trace.SpurX[TraceSize::Slots - 1], 30);
    QCOMPARE(f.trace.SpurY[TraceSize::Slots - 1], 40);
}

void PhaseTest::countdownStartsAtTheNextBeat()
{
    FormFixture f;
    f.talk(); // 9.8 s: the countdown's beat stays on whole seconds
    f.settle();
    f.click(f.form->Malmal);
    QCOMPARE(f.form->Restzeit, Seconds);
    QCOMPARE(f.form->Label6->caption(), caption(Seconds));
    f.clock.advance(TalkToBeatMs - 1);
    QCOMPARE(f.form->Label6->caption(), caption(Seconds));
    f.clock.advance(1);
    QCOMPARE(f.form->Label6->caption(), caption(Seconds - 1));
}

void PhaseTest::countdownRestsBetweenPhases_data()
{
    QTest::addColumn<int>("restSeconds");
    QTest::addColumn<int>("clickPastBeatMs");
    QTest::addColumn<int>("firstSecondMs");
    QTest::newRow("just after a beat") << 0 << 1 << CountdownMs - 1;
    QTest::newRow("on a beat") << 0 << 0 << CountdownMs;
    QTest::newRow("just before a beat") << 0 << CountdownMs - 1 << 1;
    QTest::newRow("after a minute at rest") << 60 << 300 << CountdownMs - 300;
}

// Outside a phase the countdown's timer rests, so that nothing wakes the program at rest; a
// phase takes up the rhythm of the start again, however long the rest before it was.
void PhaseTest::countdownRestsBetweenPhases()
{
    QFETCH(int, restSeconds);
    QFETCH(int, clickPastBeatMs);
    QFETCH(int, firstSecondMs);
    FormFixture f;
    f.clock.advance(CountdownMs); // the first beat finds no phase
    QVERIFY(!f.form->Timer1->isEnabled());
    f.startPhase();
    QVERIFY(f.form->Timer1->isEnabled());
    f.finishPhase();
    QVERIFY(!f.form->Timer1->isEnabled());
    f.click(f.form->BitBtn2); // a talk raises "Mal mich!" again
    f.settle();
    QVERIFY(!f.form->Timer1->isEnabled());
    // The virtual time started with the window, and so did the countdown's rhythm.
    const int pastBeat = int(f.clock.now() % CountdownMs);
    f.clock.advance(restSeconds * 1000 + (clickPastBeatMs - pastBeat + CountdownMs) % CountdownMs);
    QVERIFY(!f.form->Timer1->isEnabled());
    f.click(f.form->Malmal);
    QVERIFY(f.form->Timer1->isEnabled());
    f.clock.advance(firstSecondMs - 1);
    QCOMPARE(f.form->Restzeit, Seconds);
    f.clock.advance(1);
    QCOMPARE(f.form->Restzeit, Seconds - 1);
    f.clock.advance(CountdownMs);
    QCOMPARE(f.form->Restzeit, Seconds - 2);
}

void PhaseTest::countdownHandsOverAtZero()
{
    FormFixture f;
    f.startPhase();
    f.clock.advance((Seconds - 1) * CountdownMs);
    QCOMPARE(f.form->Label6->caption(), QStringLiteral("1"));
    QVERIFY(f.form->Malphase);
    f.clock.advance(CountdownMs);
    QCOMPARE(f.form->Label6->caption(), QStringLiteral("0"));
    QVERIFY(!f.form->Malphase);
    QVERIFY(!f.form->Malmal->isEnabled());
    QVERIFY(f.form->Lassehen->isEnabled());
    f.clock.advance(3000);
    QCOMPARE(f.form->Label6->caption(), QStringLiteral("0"));
}

void PhaseTest::secondPhaseShowsZeroUntilItsFirstTick()
{
    FormFixture f;
    f.startPhase();
    f.finishPhase();
    f.click(f.form->BitBtn2); // a talk raises "Mal mich!" again
    f.settle();
    f.click(f.form->Malmal);
    QCOMPARE(f.form->Restzeit, Seconds);
    QCOMPARE(f.form->Label6->caption(), QStringLiteral("0"));
    f.clock.advance(CountdownMs);
    QCOMPARE(f.form->Label6->caption(), caption(Seconds - 1));
}

void PhaseTest::restartWipesStrokesAndStartsAtSlotZero()
{
    FormFixture f;
    f.startPhase();
    f.hold({{40, 100}, {80, 150}});
    f.clock.advance(5 * CountdownMs);
    QCOMPARE(f.screen().pixel(80, 150), Colours::Black);
    QCOMPARE(f.form->Restzeit, Seconds - 5);
    f.click(f.form->Malmal);
    QCOMPARE(f.screen().pixel(80, 150), qRgb(0, 131, 0));
    QCOMPARE(f.form->Restzeit, Seconds);
    QCOMPARE(f.trace.Zaehler, 0);
    QCOMPARE(f.trace.SpurX[100], 80); // the old samples stay until overwritten
}

void PhaseTest::livePaintingIsADotPerEvent()
{
    FormFixture f;
    f.startPhase();
    f.drag({{40, 100}, {60, 100}});
    const QImage screen = f.screen();
    QCOMPARE(screen.pixel(61, 101), Colours::Black);
    QCOMPARE(screen.pixel(50, 100), qRgb(0, 131, 0)); // dots, not a line
    QCOMPARE(screen.pixel(40, 100), qRgb(0, 131, 0)); // the press itself paints nothing
}

void PhaseTest::liveDotReachesTheScreenWhole_data()
{
    QTest::addColumn<QList<QPoint>>("path"); // the press, then the moves with the button held
    QTest::newRow("the first move after the press") << QList<QPoint>{{100, 100}, {120, 100}};
    QTest::newRow("moves far apart: a dot at each, nothing between")
        << QList<QPoint>{{40, 100}, {60, 100}, {90, 140}, {90, 300}};
    QTest::newRow("moves a pixel apart: the dots overlap")
        << QList<QPoint>{{200, 200}, {201, 200}, {201, 201}, {200, 199}};
    QTest::newRow("on the picture's right edge: the dot spills onto the grey")
        << QList<QPoint>{{480, 100}, {499, 100}, {499, 374}};
    QTest::newRow("into the window's corner: what of the dot lies in the window")
        << QList<QPoint>{{20, 20}, {1, 1}, {0, 0}};
}

// Each pointer event's dot is brought to the screen by the event itself, all of it, before
// the next event is handled: the window system gets the pen's width, not a thinner mark.
void PhaseTest::liveDotReachesTheScreenWhole()
{
    QFETCH(QList<QPoint>, path);
    FormFixture f;
    f.startPhase();
    f.settle();
    QWindow *window = f.form->windowHandle();
    QImage before = f.onScreen();
    sendMouse(window, QEvent::MouseButtonPress, path.first(), Qt::LeftButton, Qt::LeftButton);
    QCOMPARE(f.onScreen(), before); // the press paints nothing
    for (const QPoint &point : path.mid(1)) {
        sendMouse(window, QEvent::MouseMove, point, Qt::NoButton, Qt::LeftButton);
        const QImage shown = f.onScreen();
        const QRect dot = penFootprint(point, point) & shown.rect();
        const QString stray = strayFromDot(before, shown, dot);
        QVERIFY2(stray.isEmpty(),
                 qPrintable(QStringLiteral("dot at (%1, %2): %3").arg(point.x()).arg(point.y()).arg(stray)));
        // Above the buttons, which are windows of their own, the screen holds what the surface does.
        QCOMPARE(shown.copy(AboveTheButtons), f.form->surface().pixels().copy(AboveTheButtons));
        before = shown;
    }
}

QTEST_MAIN(PhaseTest)
#include "tst_phase.moc"
