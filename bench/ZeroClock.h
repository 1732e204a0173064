// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/Clock.h"
#include "engine/Timer.h"

// A timer that never ticks.
class SilentTimer final : public Timer
{
    Q_OBJECT
public:
    SilentTimer(int interval, QObject *parent) : Timer(parent), m_interval(interval) {}
    void setEnabled(bool on) override { m_enabled = on; }
    bool isEnabled() const override { return m_enabled; }
    int interval() const override { return m_interval; }

private:
    int m_interval;
    bool m_enabled = true;
};

// A clock on which no time passes: pauses return at once and timers never tick, so a
// benchmark measures only the painting between pauses.
class ZeroClock final : public Clock
{
public:
    void startTimeline() override {}
    void pause(int) override {}
    Timer *createTimer(int intervalMilliseconds, Beat, QObject *parent) override
    {
        return new SilentTimer(intervalMilliseconds, parent);
    }
};
