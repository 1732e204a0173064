// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QObject;
class Timer;

// Where the window's time comes from: the pauses of its picture sequences and its timers.
// The program runs on real time (RealClock); the tests run on a virtual clock that records
// every pause.
class Clock
{
public:
    virtual ~Clock() = default;

    // A handler begins: the pauses it makes are measured from here, so that the time spent
    // painting between pauses does not add up over a long sequence.
    virtual void startTimeline() = 0;

    // Waits for the given time while the event loop keeps answering the window system.
    virtual void pause(int milliseconds) = 0;

    // Where the ticks of an enabled timer fall.
    enum class Beat {
        // The first an interval after the timer is enabled, then one every interval.
        FromEnabling,
        // On the beats of a rhythm that started with the timer and runs on while it is
        // disabled: enabled again, it ticks at that rhythm's next beat. Disabled, it wakes
        // nobody.
        Free,
    };

    // A timer owned by parent, enabled from the start.
    virtual Timer *createTimer(int intervalMilliseconds, Beat beat, QObject *parent) = 0;
};
