// The real clock's failure: a timer that cannot be had is reported, not ignored.

#include "engine/Failure.h"
#include "engine/RealClock.h"
#include "engine/Timer.h"

#include <QTest>

#include <thread>

class RealClockTest : public QObject
{
    Q_OBJECT

private slots:
    void timerThatCannotStartIsAFailure();
};

// Timers need an event loop; a thread without one cannot have them.
void RealClockTest::timerThatCannotStartIsAFailure()
{
    QString message;
    std::thread([&] {
        try {
            RealClock clock;
            delete clock.createTimer(10, nullptr);
        } catch (const Failure &failure) {
            message = QString::fromStdString(failure.what());
        }
    }).join();
    QCOMPARE(message, QStringLiteral("Nicht genügend Timer verfügbar"));
}

QTEST_MAIN(RealClockTest)
#include "tst_realclock.moc"
