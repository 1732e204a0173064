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

    // Reads the system's monotonic clock.
    RealClock();
    // Reads the given clock: a test sets it by hand and reads where the timers are armed.
    explicit RealClock(Reading nanoseconds);

    void startTimeline() override;
    void pause(int milliseconds) override;
    Timer *createTimer(int intervalMilliseconds, Beat beat, QObject *parent) override;

private:
    Reading m_now;
    qint64 m_deadlineNs = 0;
};
