// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/RealClock.h"

#include "engine/Failure.h"
#include "engine/Timer.h"

#include <QEventLoop>
#include <QTimer>

namespace {

class RealTimer final : public Timer
{
    Q_OBJECT
public:
    RealTimer(int intervalMilliseconds, QObject *parent) : Timer(parent)
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(intervalMilliseconds);
        connect(&m_timer, &QTimer::timeout, this, &Timer::timeout);
        setEnabled(true);
    }

    void setEnabled(bool on) override
    {
        if (!on) {
            m_timer.stop();
            return;
        }
        if (m_timer.isActive())
            return;
        m_timer.start();
        // A timer that could not be had still reports itself active; only its id tells. Seen
        // with Qt 6.4.2, whose QTimer counts the id 0 of a failed start as active.
        if (m_timer.timerId() <= 0)
            throw Failure(QStringLiteral("Nicht genügend Timer verfügbar"));
    }

    bool isEnabled() const override { return m_timer.isActive(); }
    int interval() const override { return m_timer.interval(); }

private:
    QTimer m_timer;
};

constexpr qint64 NsPerMs = 1'000'000;

} // namespace

RealClock::RealClock()
{
    m_elapsed.start();
}

void RealClock::startTimeline()
{
    m_deadlineNs = m_elapsed.nsecsElapsed();
}

void RealClock::pause(int milliseconds)
{
    m_deadlineNs += milliseconds * NsPerMs;
    const qint64 remainingNs = m_deadlineNs - m_elapsed.nsecsElapsed();
    if (remainingNs <= 0)
        return;
    QEventLoop loop;
    const int remainingMs = int((remainingNs + NsPerMs - 1) / NsPerMs);
    QTimer::singleShot(remainingMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

Timer *RealClock::createTimer(int intervalMilliseconds, QObject *parent)
{
    return new RealTimer(intervalMilliseconds, parent);
}

#include "RealClock.moc"
