// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/VirtualClock.h"

#include "engine/Timer.h"

#include <algorithm>
#include <limits>

class VirtualClock::VirtualTimer final : public Timer
{
    Q_OBJECT
public:
    VirtualTimer(VirtualClock &clock, int interval, Beat beat, QObject *parent)
        : Timer(parent), m_clock(clock), m_interval(interval), m_beat(beat), m_start(clock.m_now)
    {
        setEnabled(true);
    }

    // A free beat comes due at the first beat of its rhythm after now: one due now has
    // passed, as advance() fires what comes due on its way before it returns.
    void setEnabled(bool on) override
    {
        if (on && !m_enabled)
            due = m_beat == Beat::Free ? m_start + ((m_clock.m_now - m_start) / m_interval + 1) * m_interval
                                       : m_clock.m_now + m_interval;
        m_enabled = on;
    }
    bool isEnabled() const override { return m_enabled; }
    int interval() const override { return m_interval; }

    void fire()
    {
        // Moved on before the signal, so a slot that restarts the timer has the last word on due.
        due += m_interval;
        emit timeout();
    }

    qint64 due = 0;

private:
    VirtualClock &m_clock;
    int m_interval;
    Beat m_beat;
    qint64 m_start; // where a free beat's rhythm starts
    bool m_enabled = false;
};

void VirtualClock::pause(int milliseconds)
{
    m_pauses.push_back(milliseconds);
    if (m_onPause)
        m_onPause(milliseconds);
    advance(milliseconds);
}

Timer *VirtualClock::createTimer(int intervalMilliseconds, Beat beat, QObject *parent)
{
    auto *timer = new VirtualTimer(*this, intervalMilliseconds, beat, parent);
    m_timers.push_back(timer);
    QObject::connect(timer, &QObject::destroyed, [this, timer] { std::erase(m_timers, timer); });
    return timer;
}

void VirtualClock::advance(int milliseconds)
{
    const qint64 end = m_now + milliseconds;
    // Looks for the earliest due timer anew after each tick, since a slot may add, stop or delete
    // timers. From 0 with one 300 ms timer, advance(1000) ticks at 300, 600 and 900 and ends at
    // 1000.
    for (;;) {
        VirtualTimer *next = nullptr;
        for (VirtualTimer *timer : m_timers)
            if (timer->isEnabled() && timer->due <= end && (!next || timer->due < next->due))
                next = timer;
        if (!next)
            break;
        m_now = next->due;
        next->fire();
    }
    m_now = end;
}

#include "VirtualClock.moc"
