// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/RealClock.h"

#include "engine/Failure.h"
#include "engine/Timer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace {

constexpr qint64 NsPerMs = 1'000'000;

// Rounded up: a timer armed for it never fires before its time.
int wholeMillisecondsIn(qint64 ns)
{
    return int((std::max<qint64>(ns, 0) + NsPerMs - 1) / NsPerMs);
}

// The first beat after the reading of a rhythm that started at rhythmStartNs: a beat that
// falls on the reading has passed.
qint64 beatAfter(qint64 rhythmStartNs, qint64 intervalNs, qint64 nowNs)
{
    return rhythmStartNs + ((nowNs - rhythmStartNs) / intervalNs + 1) * intervalNs;
}

RealClock::Reading monotonicClock()
{
    QElapsedTimer elapsed;
    elapsed.start();
    return [elapsed] { return elapsed.nsecsElapsed(); };
}

// The window keeps answering while it waits; a precise timer ends the wait on its time.
void waitInAnEventLoop(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Starts timer for the given time, or reports that no timer could be had.
void startOrFail(QTimer &timer, int milliseconds)
{
    timer.start(milliseconds);
    // A timer that could not be had still reports itself active; only its id tells. Seen
    // with Qt 6.4.2, whose QTimer counts the id 0 of a failed start as active.
    if (timer.timerId() <= 0)
        throw Failure(QStringLiteral("Nicht genügend Timer verfügbar"));
}

// Ticks an interval after it is enabled and every interval after that.
class RestartingTimer final : public Timer
{
    Q_OBJECT
public:
    RestartingTimer(int intervalMilliseconds, QObject *parent) : Timer(parent)
    {
        m_timer->setTimerType(Qt::PreciseTimer);
        m_timer->setInterval(intervalMilliseconds);
        connect(m_timer, &QTimer::timeout, this, &Timer::timeout);
        setEnabled(true);
    }

    void setEnabled(bool on) override
    {
        if (!on)
            m_timer->stop();
        else if (!m_timer->isActive())
            startOrFail(*m_timer, m_timer->interval());
    }

    bool isEnabled() const override { return m_timer->isActive(); }
    int interval() const override { return m_timer->interval(); }

private:
    QTimer *const m_timer = new QTimer(this);
};

// Ticks on the beats of a rhythm that starts as the timer is made. Each tick arms a single
// shot for the rhythm's next beat, so a disabled timer holds no system timer and a late tick
// does not shift the rhythm.
class BeatTimer final : public Timer
{
    Q_OBJECT
public:
    BeatTimer(int intervalMilliseconds, RealClock::Reading now, QObject *parent)
        : Timer(parent), m_intervalMs(intervalMilliseconds), m_intervalNs(intervalMilliseconds * NsPerMs),
          m_now(std::move(now)), m_rhythmStartNs(m_now())
    {
        m_shot->setTimerType(Qt::PreciseTimer);
        m_shot->setSingleShot(true);
        connect(m_shot, &QTimer::timeout, this, &BeatTimer::beat);
        setEnabled(true);
    }

    void setEnabled(bool on) override
    {
        if (!on) {
            m_shot->stop();
            return;
        }
        if (m_shot->isActive())
            return;
        const qint64 nowNs = m_now();
        m_nextBeatNs = beatAfter(m_rhythmStartNs, m_intervalNs, nowNs);
        startOrFail(*m_shot, wholeMillisecondsIn(m_nextBeatNs - nowNs));
    }

    bool isEnabled() const override { return m_shot->isActive(); }
    int interval() const override { return m_intervalMs; }

private:
    // The beat after the one that has come, even if the clock reads a hair before it; after
    // a tick more than an interval late, the next beat to come: a missed beat is not made up.
    // Armed again before the tick is told, so the timer stays enabled through it and a tick
    // that disables it leaves it at rest. The shot gave up its system timer as it fired, so
    // starting it again takes the one just freed.
    void beat()
    {
        const qint64 nowNs = m_now();
        m_nextBeatNs = std::max(m_nextBeatNs + m_intervalNs, beatAfter(m_rhythmStartNs, m_intervalNs, nowNs));
        m_shot->start(wholeMillisecondsIn(m_nextBeatNs - nowNs));
        emit timeout();
    }

    const int m_intervalMs;
    const qint64 m_intervalNs;
    const RealClock::Reading m_now;
    const qint64 m_rhythmStartNs;
    QTimer *const m_shot = new QTimer(this);
    qint64 m_nextBeatNs = 0;
};

} // namespace

RealClock::RealClock() : RealClock(monotonicClock(), waitInAnEventLoop) {}

RealClock::RealClock(Reading nanoseconds, Wait wait) : m_now(std::move(nanoseconds)), m_wait(std::move(wait))
{
}

void RealClock::startTimeline()
{
    m_deadlineNs = m_now();
}

void RealClock::pause(int milliseconds)
{
    m_deadlineNs += milliseconds * NsPerMs;
    const qint64 remainingNs = m_deadlineNs - m_now();
    if (remainingNs > 0)
        m_wait(wholeMillisecondsIn(remainingNs));
}

Timer *RealClock::createTimer(int intervalMilliseconds, Beat beat, QObject *parent)
{
    if (beat == Beat::Free)
        return new BeatTimer(intervalMilliseconds, m_now, parent);
    return new RestartingTimer(intervalMilliseconds, parent);
}

#include "RealClock.moc"
