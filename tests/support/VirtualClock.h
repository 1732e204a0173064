// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/Clock.h"

#include <QtGlobal>

#include <functional>
#include <vector>

// Time for the tests: nothing waits for real. Every pause is recorded and moves the virtual
// time on, and the timers tick at their beats on the virtual time as advance() moves it.
class VirtualClock final : public Clock
{
public:
    void startTimeline() override {}
    void pause(int milliseconds) override;
    Timer *createTimer(int intervalMilliseconds, Beat beat, QObject *parent) override;

    // Moves the time on, firing every timer tick that comes due on the way.
    void advance(int milliseconds);

    // Called at the start of every pause, while the sequence's frame is on screen.
    void setOnPause(std::function<void(int milliseconds)> onPause) { m_onPause = std::move(onPause); }

    const std::vector<int> &pauses() const { return m_pauses; }
    qint64 now() const { return m_now; }

private:
    class VirtualTimer;

    std::vector<VirtualTimer *> m_timers;
    std::vector<int> m_pauses;
    std::function<void(int)> m_onPause;
    qint64 m_now = 0;
};
