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
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(intervalMilliseconds);
        connect(&m_timer, &QTimer::timeout, this, &Timer::timeout);
        setEnabled(true);
    }

    void setEnabled(bool on) override
    {
        if (!on)
            m_timer.stop();
        else if (!m_timer.isActive())
            startOrFail(m_timer, m_timer.interval());
    }

    bool isEnabled() const override { return m_timer.isActive(); }
    int interval() const override { return m_timer.interval(); }

private:
    QTimer m_timer;
};

// Ticks on the beats of a rhythm that started with it. Each tick arms a single shot for the
// next beat, counted from the start, so a disabled timer holds no system timer and a late
// tick does not shift the rhythm.
class BeatTimer final : public Timer
{
    Q_OBJECT
public:
    BeatTimer(int intervalMilliseconds, QObject *parent)
        : Timer(parent), m_intervalMs(intervalMilliseconds), m_intervalNs(intervalMilliseconds * NsPerMs)
    {
        m_sinceStart.start();
        m_shot.setTimerType(Qt::PreciseTimer);
        m_shot.setSingleShot(true);
        connect(&m_shot, &QTimer::timeout, this, &BeatTimer::beat);
        setEnabled(true);
    }

    void setEnabled(bool on) override
    {
        if (!on) {
            m_shot.stop();
            return;
        }
        if (m_shot.isActive())
            return;
        m_nextBeatNs = beatAfter(m_sinceStart.nsecsElapsed());
        startOrFail(m_shot, waitMs());
    }

    bool isEnabled() const override { return m_shot.isActive(); }
    int interval() const override { return m_intervalMs; }

private:
    qint64 beatAfter(qint64 ns) const { return (ns / m_intervalNs + 1) * m_intervalNs; }

    // Rounded up: the shot never fires before its beat.
    int waitMs() const
    {
        const qint64 waitNs = std::max<qint64>(m_nextBeatNs - m_sinceStart.nsecsElapsed(), 0);
        return int((waitNs + NsPerMs - 1) / NsPerMs);
    }

    // Armed again before the tick is told, so the timer stays enabled through it. The shot
    // gave up its system timer as it fired, so starting it again takes the one just freed.
    void beat()
    {
        m_nextBeatNs = std::max(m_nextBeatNs + m_intervalNs, beatAfter(m_sinceStart.nsecsElapsed()));
        m_shot.start(waitMs());
        emit timeout();
    }

    const int m_intervalMs;
    const qint64 m_intervalNs;
    QElapsedTimer m_sinceStart;
    QTimer m_shot;
    qint64 m_nextBeatNs = 0;
};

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

Timer *RealClock::createTimer(int intervalMilliseconds, Beat beat, QObject *parent)
{
    if (beat == Beat::Free)
        return new BeatTimer(intervalMilliseconds, parent);
    return new RestartingTimer(intervalMilliseconds, parent);
}

#include "RealClock.moc"
