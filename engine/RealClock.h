// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/Clock.h"

#include <QtGlobal>

#include <functional>

// Real time: pauses wait in a nested event loop on a precise timer, timers are precise
// QTimers. A pause ends on its deadline on the handler's timeline, not a full pause after
// whatever painting came before it.
class RealClock final : public Clock
{
public:
    // The clock's reading in nanoseconds; it never goes back.
    using Reading = std::function<qint64()>;
    // Waits the given time, answering the window system meanwhile.
    using Wait = std::function<void(int milliseconds)>;

    // Reads the system's monotonic clock and waits in a nested event loop.
    RealClock();
    // Reads the given clock and waits with the given wait: a test sets the time by hand,
    // reads where the timers are armed and records how long each pause waits.
    RealClock(Reading nanoseconds, Wait wait);

    void startTimeline() override;
    void pause(int milliseconds) override;
    Timer *createTimer(int intervalMilliseconds, Beat beat, QObject *parent) override;

private:
    Reading m_now;
    Wait m_wait;
    qint64 m_deadlineNs = 0;
};
