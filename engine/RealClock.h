// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/Clock.h"

#include <QElapsedTimer>

// Real time: pauses wait in a nested event loop on a precise timer, timers are precise
// QTimers. A pause ends on its deadline on the handler's timeline, not a full pause after
// whatever painting came before it.
class RealClock final : public Clock
{
public:
    RealClock();

    void startTimeline() override;
    void pause(int milliseconds) override;
    Timer *createTimer(int intervalMilliseconds, Beat beat, QObject *parent) override;

private:
    QElapsedTimer m_elapsed;
    qint64 m_deadlineNs = 0;
};
