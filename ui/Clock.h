#pragma once

#include <QObject>

// A ticking timer of the window (the countdown and the sampler). It ticks while enabled;
// enabling an enabled timer changes nothing, so its beat keeps running free.
class Timer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void setEnabled(bool on) = 0;
    virtual bool isEnabled() const = 0;
    virtual int interval() const = 0;

signals:
    void timeout();
};

// Where the window's time comes from: the pauses of its picture sequences and its timers.
// The program runs on real time; the tests run on a virtual clock that records every pause.
class Clock
{
public:
    virtual ~Clock() = default;

    // A handler begins: the pauses it makes are measured from here, so that the time spent
    // painting between pauses does not add up over a long sequence.
    virtual void startTimeline() = 0;

    // Waits for the given time while the event loop keeps answering the window system.
    virtual void pause(int milliseconds) = 0;

    // A timer owned by parent, enabled from the start.
    virtual Timer *createTimer(int intervalMilliseconds, QObject *parent) = 0;
};
