// SPDX-License-Identifier: GPL-3.0-or-later
// The real clock: its pauses keep the handler's timeline, a free beat keeps the rhythm it
// started with, and a timer that cannot be had is reported, not ignored.

#include "engine/Failure.h"
#include "engine/RealClock.h"
#include "engine/Timer.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <memory>
#include <thread>

using namespace std::chrono_literals;

namespace {

constexpr int Second = 1000;

qint64 ns(std::chrono::nanoseconds time)
{
    return time.count();
}

// A real clock whose time the test sets by hand. Its timers arm real system timers, which
// never come due as the test runs no event loop; what a test reads is the single timer each
// holds and the time it is armed for. Its pauses wait on the hand: each wait is recorded and
// moves the hand on by its time, and by how late the machine wakes.
struct HandClock {
    qint64 nowNs = 0;
    qint64 wakesLateNs = 0;
    QList<int> waits;
    RealClock clock{[this] { return nowNs; },
                    [this](int milliseconds) {
                        waits << milliseconds;
                        nowNs += ns(std::chrono::milliseconds(milliseconds)) + wakesLateNs;
                    }};

    // A countdown's timer, made at the given time.
    std::unique_ptr<Timer> timerAt(qint64 madeNs, Clock::Beat beat)
    {
        nowNs = madeNs;
        return std::unique_ptr<Timer>(clock.createTimer(Second, beat, nullptr));
    }
};

QTimer *systemTimerOf(const Timer &timer)
{
    return timer.findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
}

// What the event loop does as the timer's time comes, without the wait.
void fire(QTimer &timer)
{
    QTimerEvent event(timer.timerId());
    QCoreApplication::sendEvent(&timer, &event);
}

// Off the clock's whole seconds: the rhythm is the timer's, not the clock's.
constexpr std::chrono::nanoseconds Made = 7s + 300ms;

} // namespace

class RealClockTest : public QObject
{
    Q_OBJECT

private slots:
    void pausesEndOnTheirDeadlines_data();
    void pausesEndOnTheirDeadlines();
    void pauseWhoseDeadlineHasPassedReturnsAtOnce_data();
    void pauseWhoseDeadlineHasPassedReturnsAtOnce();
    void startTimelineStartsAnew_data();
    void startTimelineStartsAnew();
    void firstTickComesAnIntervalAfterTheStart_data();
    void firstTickComesAnIntervalAfterTheStart();
    void enabledAgainTicksOnItsBeat_data();
    void enabledAgainTicksOnItsBeat();
    void lateTickKeepsTheRhythm_data();
    void lateTickKeepsTheRhythm();
    void enablingARunningTimerKeepsItsBeat();
    void tickCanPutTheTimerToRest_data();
    void tickCanPutTheTimerToRest();
    void timerThatCannotStartIsAFailure_data();
    void timerThatCannotStartIsAFailure();
};

void RealClockTest::pausesEndOnTheirDeadlines_data()
{
    QTest::addColumn<QList<int>>("pausesMs");
    QTest::addColumn<qint64>("workNs"); // painting before each pause
    QTest::addColumn<qint64>("wakesLateNs");
    const QList<int> tenOf100{100, 100, 100, 100, 100, 100, 100, 100, 100, 100};
    QTest::newRow("no work") << tenOf100 << qint64(0) << qint64(0);
    QTest::newRow("30 ms of work before each") << tenOf100 << ns(30ms) << qint64(0);
    QTest::newRow("work between two milliseconds") << tenOf100 << ns(30'400us) << qint64(0);
    QTest::newRow("waking late") << tenOf100 << ns(30ms) << ns(700us);
    QTest::newRow("pauses of different lengths")
        << QList<int>{40, 250, 100, 1000, 60} << ns(25ms) << qint64(0);
    QTest::newRow("work as long as the pauses") << QList<int>{100, 100, 100} << ns(100ms) << qint64(0);
}

// A picture sequence paints, pauses, paints again: each pause ends on its deadline on the
// handler's timeline, so the painting between pauses does not lengthen the sequence and a
// late wake does not carry over to the next pause. Pauses counted from "now" would make ten
// 100 ms pauses with 30 ms of painting before each last 1.3 s instead of 1 s.
void RealClockTest::pausesEndOnTheirDeadlines()
{
    QFETCH(QList<int>, pausesMs);
    QFETCH(qint64, workNs);
    QFETCH(qint64, wakesLateNs);
    HandClock hand;
    hand.wakesLateNs = wakesLateNs;
    hand.nowNs = ns(Made);
    hand.clock.startTimeline();
    qint64 deadlineNs = ns(Made);
    for (const int pauseMs : pausesMs) {
        hand.nowNs += workNs;
        hand.clock.pause(pauseMs);
        deadlineNs += ns(std::chrono::milliseconds(pauseMs));
        // A wait is armed in whole milliseconds, rounded up, so that it never ends early.
        QCOMPARE_GE(hand.nowNs, deadlineNs);
        QCOMPARE_LT(hand.nowNs, deadlineNs + ns(1ms) + wakesLateNs);
    }
}

void RealClockTest::pauseWhoseDeadlineHasPassedReturnsAtOnce_data()
{
    QTest::addColumn<qint64>("workNs"); // painting before the first pause
    QTest::addColumn<QList<int>>("waitsMs");
    // Three pauses of 100 ms: those whose deadlines the painting reached wait not at all,
    // the next ends on its deadline.
    QTest::newRow("work to the deadline") << ns(100ms) << QList<int>{100, 100};
    QTest::newRow("work past the deadline") << ns(130ms) << QList<int>{70, 100};
    QTest::newRow("work past two deadlines") << ns(250ms) << QList<int>{50};
    QTest::newRow("work past all deadlines") << ns(400ms) << QList<int>{};
}

void RealClockTest::pauseWhoseDeadlineHasPassedReturnsAtOnce()
{
    QFETCH(qint64, workNs);
    QFETCH(QList<int>, waitsMs);
    HandClock hand;
    hand.nowNs = ns(Made);
    hand.clock.startTimeline();
    hand.nowNs += workNs;
    for (int i = 0; i < 3; ++i)
        hand.clock.pause(100);
    QCOMPARE(hand.waits, waitsMs);
}

void RealClockTest::startTimelineStartsAnew_data()
{
    QTest::addColumn<qint64>("restNs"); // between the two sequences
    QTest::newRow("right after the last pause") << qint64(0);
    QTest::newRow("after a rest") << ns(5s);
    QTest::newRow("between two milliseconds") << ns(2s + 600us);
}

// Each handler starts its timeline: a sequence after a rest, or after one that ran late,
// pauses as long as one on its own.
void RealClockTest::startTimelineStartsAnew()
{
    QFETCH(qint64, restNs);
    HandClock hand;
    hand.nowNs = ns(Made);
    hand.clock.startTimeline();
    hand.nowNs += ns(250ms);
    hand.clock.pause(100); // ran late by 150 ms
    hand.nowNs += restNs;
    hand.clock.startTimeline();
    hand.nowNs += ns(30ms);
    hand.clock.pause(100);
    hand.clock.pause(100);
    QCOMPARE(hand.waits, (QList<int>{70, 100}));
}

void RealClockTest::firstTickComesAnIntervalAfterTheStart_data()
{
    QTest::addColumn<Clock::Beat>("beat");
    QTest::newRow("free") << Clock::Beat::Free;
    QTest::newRow("from enabling") << Clock::Beat::FromEnabling;
}

// Made 7.3 s into the clock's time, the timer ticks first at 8.3 s: its rhythm starts with it.
void RealClockTest::firstTickComesAnIntervalAfterTheStart()
{
    QFETCH(Clock::Beat, beat);
    HandClock hand;
    const auto timer = hand.timerAt(ns(Made), beat);
    QVERIFY(timer->isEnabled());
    QTimer *system = systemTimerOf(*timer);
    QVERIFY(system && system->isActive());
    QCOMPARE(system->interval(), Second);
}

void RealClockTest::enabledAgainTicksOnItsBeat_data()
{
    QTest::addColumn<Clock::Beat>("beat");
    QTest::addColumn<qint64>("enabledNs"); // since the timer was made
    QTest::addColumn<int>("firstTickMs");
    QTest::newRow("a quarter into a second") << Clock::Beat::Free << ns(3s + 250ms) << 750;
    QTest::newRow("half into a second") << Clock::Beat::Free << ns(3s + 500ms) << 500;
    QTest::newRow("three quarters into a second") << Clock::Beat::Free << ns(3s + 750ms) << 250;
    QTest::newRow("on a beat") << Clock::Beat::Free << ns(3s) << 1000;
    QTest::newRow("between two milliseconds") << Clock::Beat::Free << ns(3s + 250'400us) << 750;
    QTest::newRow("a minute at rest") << Clock::Beat::Free << ns(63s + 300ms) << 700;
    QTest::newRow("from enabling") << Clock::Beat::FromEnabling << ns(3s + 250ms) << 1000;
}

// The countdown rests between drawing phases; "Mal mich!" enables it again, and the phase's
// first second lasts until the next beat of the rhythm, up to a second.
void RealClockTest::enabledAgainTicksOnItsBeat()
{
    QFETCH(Clock::Beat, beat);
    QFETCH(qint64, enabledNs);
    QFETCH(int, firstTickMs);
    HandClock hand;
    const auto timer = hand.timerAt(ns(Made), beat);
    QTimer *system = systemTimerOf(*timer);
    QVERIFY(system);
    hand.nowNs = ns(Made + 1100ms);
    timer->setEnabled(false);
    QVERIFY(!timer->isEnabled());
    QVERIFY2(!system->isActive(), "a resting timer holds a system timer");
    hand.nowNs = ns(Made) + enabledNs;
    timer->setEnabled(true);
    QVERIFY(timer->isEnabled());
    QVERIFY(system->isActive());
    QCOMPARE(system->interval(), firstTickMs);
}

void RealClockTest::lateTickKeepsTheRhythm_data()
{
    QTest::addColumn<qint64>("firedNs"); // since the timer was made; its tick is due at 1 s
    QTest::addColumn<int>("nextTickMs");
    QTest::newRow("on time") << ns(1s) << 1000;
    QTest::newRow("300 ms late") << ns(1s + 300ms) << 700;
    QTest::newRow("a whole interval late") << ns(2s) << 1000;
    // The beat at 2 s has passed: the late tick stands for it, as a held tick does.
    QTest::newRow("more than an interval late") << ns(2s + 400ms) << 600;
    // The clock the shot waited on may differ from the reading by a hair; the beat has come.
    QTest::newRow("a hair early") << ns(1s - 500us) << 1001;
}

void RealClockTest::lateTickKeepsTheRhythm()
{
    QFETCH(qint64, firedNs);
    QFETCH(int, nextTickMs);
    HandClock hand;
    const auto timer = hand.timerAt(ns(Made), Clock::Beat::Free);
    QTimer *system = systemTimerOf(*timer);
    QVERIFY(system);
    QSignalSpy ticks(timer.get(), &Timer::timeout);
    hand.nowNs = ns(Made) + firedNs;
    fire(*system);
    QCOMPARE(ticks.count(), 1);
    QVERIFY(timer->isEnabled());
    QVERIFY(system->isActive());
    QCOMPARE(system->interval(), nextTickMs);
}

// Every handler enables the countdown before it runs, the sampler's ticks among them: enabling
// a running timer leaves its beat where it was, or a phase would never count down.
void RealClockTest::enablingARunningTimerKeepsItsBeat()
{
    HandClock hand;
    const auto timer = hand.timerAt(ns(Made), Clock::Beat::Free);
    QTimer *system = systemTimerOf(*timer);
    QVERIFY(system);
    for (const auto since : {250ms, 500ms, 750ms}) {
        hand.nowNs = ns(Made + since);
        timer->setEnabled(true);
        QVERIFY(timer->isEnabled());
    }
    QSignalSpy ticks(timer.get(), &Timer::timeout);
    hand.nowNs = ns(Made + 1s);
    fire(*system);
    QCOMPARE(ticks.count(), 1);
    QCOMPARE(system->interval(), Second);
}

void RealClockTest::tickCanPutTheTimerToRest_data()
{
    QTest::addColumn<Clock::Beat>("beat");
    QTest::newRow("free") << Clock::Beat::Free;
    QTest::newRow("from enabling") << Clock::Beat::FromEnabling;
}

// The countdown's tick puts it to rest when it finds no phase. Throughout its tick the timer
// is enabled, so that the handlers' enabling of the countdown changes nothing then.
void RealClockTest::tickCanPutTheTimerToRest()
{
    QFETCH(Clock::Beat, beat);
    HandClock hand;
    const auto timer = hand.timerAt(ns(Made), beat);
    QTimer *system = systemTimerOf(*timer);
    QVERIFY(system);
    bool enabledInItsTick = false;
    connect(timer.get(), &Timer::timeout, this, [&] {
        enabledInItsTick = timer->isEnabled();
        timer->setEnabled(false);
    });
    hand.nowNs = ns(Made + 1s);
    fire(*system);
    QVERIFY(enabledInItsTick);
    QVERIFY(!timer->isEnabled());
    QVERIFY(!system->isActive());
}

void RealClockTest::timerThatCannotStartIsAFailure_data()
{
    QTest::addColumn<Clock::Beat>("beat");
    QTest::newRow("from enabling") << Clock::Beat::FromEnabling;
    QTest::newRow("free") << Clock::Beat::Free;
}

// Timers need an event loop; a thread without one cannot have them.
void RealClockTest::timerThatCannotStartIsAFailure()
{
    QFETCH(Clock::Beat, beat);
    QString message;
    std::thread([&] {
        try {
            RealClock clock;
            delete clock.createTimer(10, beat, nullptr);
        } catch (const Failure &failure) {
            message = QString::fromStdString(failure.what());
        }
    }).join();
    QCOMPARE(message, QStringLiteral("Nicht genügend Timer verfügbar"));
}

QTEST_MAIN(RealClockTest)
#include "tst_realclock.moc"
