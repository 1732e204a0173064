// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

// A ticking timer of the window (the countdown and the sampler). It ticks while enabled, on
// the beats its Clock::Beat sets; enabling an enabled timer changes nothing. Made by a Clock:
// real QTimers in the program, virtual ones in the tests.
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
