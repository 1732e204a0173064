// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/HeldInput.h"

#include <QObject>

#include <deque>
#include <functional>
#include <vector>

class Clock;
class Timer;
class QWidget;

// Runs the window's handlers one at a time. A handler that plays a sequence waits in a
// nested event loop, so the window keeps answering the window system (pings, exposes), yet
// nothing else of the program runs meanwhile: clicks, pointer moves, keys, wheel turns and
// close requests for the window are held and delivered in their order once the handler has
// returned, routed by the state it left; a timer that came due meanwhile fires once
// afterwards. A close request ends that: it takes effect when the running handler returns,
// and the input held before it is dropped. A failure inside a handler is reported and the
// program goes on.
//
// The logging category "bartkringel.dispatch" (off by default; QT_LOGGING_RULES=
// "bartkringel.dispatch.debug=true") tells, for each close request, held event and tick,
// when it came and whether it was held, delivered or dropped.
//
// A nested wait was chosen over coroutines or a step player because it lets a handler read
// as the plain list of frame steps and pauses that it is. README.md in this folder tells the
// life of a click and the chain of reasons behind this design.
class Dispatch : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void()>;
    using Reporter = std::function<void(const QString &message)>;

    Dispatch(QWidget &window, Clock &clock, Reporter report);

    // Runs a click, pointer or creation handler.
    void run(const Handler &handler);

    // Runs a timer's handler on its tick, or holds the tick while another handler runs.
    void connectTimer(Timer *timer, Handler handler);

    // Runs code that may fail outside the hold, such as painting.
    void guard(const Handler &handler);

    bool isBusy() const { return m_depth > 0; }

    // Called as the outermost handler begins.
    void setBeforeHandler(Handler beforeHandler) { m_beforeHandler = std::move(beforeHandler); }

    // Called once the outermost handler has returned, before held input is delivered.
    void setAfterHandler(Handler afterHandler) { m_afterHandler = std::move(afterHandler); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct MissedTick {
        Timer *timer;
        Handler handler;
    };

    bool holdsInput() const { return isBusy() || !m_held.empty(); }
    void tick(Timer *timer, const Handler &handler);
    bool holdClose(HeldInput close);
    void dropHeld(const char *reason);
    void deliverHeld();

    QWidget &m_window;
    Clock &m_clock;
    Reporter m_report;
    Handler m_beforeHandler;
    Handler m_afterHandler;
    int m_depth = 0;
    std::deque<HeldInput> m_held;
    std::vector<MissedTick> m_missed;
    const QEvent *m_delivering = nullptr;
    bool m_deliveryQueued = false;
    bool m_closeHeld = false; // a close request waits for the running handler
};
