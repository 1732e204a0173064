// SPDX-License-Identifier: GPL-3.0-or-later
// The real clock: its pauses keep the handler's timeline, and a timer that cannot be had is
// reported, not ignored.

#include "engine/Failure.h"
#include "engine/RealClock.h"
#include "engine/Timer.h"

#include <QElapsedTimer>
#include <QTest>

#include <chrono>
#include <thread>

class RealClockTest : public QObject
{
    Q_OBJECT

private slots:
    void workBetweenPausesDoesNotLengthenTheSequence();
    void timerThatCannotStartIsAFailure_data();
    void timerThatCannotStartIsAFailure();
};

// Ten 100 ms pauses with 30 ms of painting before each take 1 s on the handler's timeline;
// pauses counted from "now" would drift to 1.3 s. Loose enough for a loaded machine.
void RealClockTest::workBetweenPausesDoesNotLengthenTheSequence()
{
    RealClock clock;
    QElapsedTimer elapsed;
    elapsed.start();
    clock.startTimeline();
    for (int i = 0; i < 10; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        clock.pause(100);
    }
    const qint64 ms = elapsed.elapsed();
    qInfo("ten pauses of 100 ms with 30 ms of work each: %lld ms", ms);
    QVERIFY2(ms >= 1000, "a pause was cut short");
    QVERIFY2(ms < 1250, "the pauses drifted by the work between them");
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
