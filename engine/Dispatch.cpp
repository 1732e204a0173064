// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Dispatch.h"

#include "engine/Clock.h"
#include "engine/Timer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMetaEnum>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <exception>

namespace {

Q_LOGGING_CATEGORY(lcDispatch, "bartkringel.dispatch", QtInfoMsg)

// Seconds since the window was made, for the story the logging category tells.
double now()
{
    static QElapsedTimer sinceStart = [] {
        QElapsedTimer timer;
        timer.start();
        return timer;
    }();
    return double(sinceStart.elapsed()) / 1000.0;
}

const char *name(QEvent::Type type)
{
    return QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
}

} // namespace

Dispatch::Dispatch(QWidget &window, Clock &clock, Reporter report)
    : m_window(window), m_clock(clock), m_report(std::move(report))
{
    now(); // the story's clock starts with the window
    QCoreApplication::instance()->installEventFilter(this);
}

void Dispatch::run(const Handler &handler)
{
    if (m_depth++ == 0) {
        m_clock.startTimeline();
        if (m_beforeHandler)
            guard(m_beforeHandler);
    }
    guard(handler);
    if (--m_depth > 0)
        return;
    if (m_afterHandler)
        guard(m_afterHandler);
    if (!m_held.empty() || !m_missed.empty()) {
        qCDebug(lcDispatch, "%.3f s: handler returned; %zu events held, %zu ticks missed", now(),
                m_held.size(), m_missed.size());
        if (!m_deliveryQueued) {
            m_deliveryQueued = true;
            QMetaObject::invokeMethod(this, &Dispatch::deliverHeld, Qt::QueuedConnection);
        }
    }
}

void Dispatch::guard(const Handler &handler)
{
    try {
        handler();
    } catch (const std::exception &failure) {
        m_report(QString::fromStdString(failure.what()));
    } catch (...) {
        m_report(QStringLiteral("Unbekannter Fehler"));
    }
}

void Dispatch::connectTimer(Timer *timer, Handler handler)
{
    connect(timer, &Timer::timeout, this, [this, timer, handler] { tick(timer, handler); });
}

// A timer whose tick is already held only ticks once: the held tick stands for both. Behind a
// close request no tick is held: it would be dropped with the close.
void Dispatch::tick(Timer *timer, const Handler &handler)
{
    const bool alreadyMissed = std::any_of(m_missed.begin(), m_missed.end(),
                                           [&](const MissedTick &missed) { return missed.timer == timer; });
    if (alreadyMissed || m_closeHeld)
        return;
    if (holdsInput()) {
        qCDebug(lcDispatch, "%.3f s: tick of the %d ms timer missed", now(), timer->interval());
        m_missed.push_back({timer, handler});
    } else {
        run(handler);
    }
}

// The person's last word was the close: what they did before it and is still waiting is
// dropped, so the close takes effect as soon as the running handler returns. With nothing
// running it goes through at once.
bool Dispatch::holdClose(HeldInput close)
{
    dropHeld("a close request came after it");
    if (!isBusy()) {
        qCDebug(lcDispatch, "%.3f s: close request passed to the window", now());
        return false;
    }
    qCDebug(lcDispatch, "%.3f s: close request held until the handler returns", now());
    m_held.push_back(std::move(close));
    m_closeHeld = true;
    return true;
}

void Dispatch::dropHeld(const char *reason)
{
    if (!m_held.empty() || !m_missed.empty())
        qCDebug(lcDispatch, "%.3f s: dropped %zu held events and %zu missed ticks: %s", now(), m_held.size(),
                m_missed.size(), reason);
    m_held.clear();
    m_missed.clear();
}

// Held input first, then the ticks that came due meanwhile, as the window system orders them.
// A held close request is held alone (see holdClose), and what comes while it is delivered is
// dropped: nothing is left to start a sequence once the window has gone.
void Dispatch::deliverHeld()
{
    m_deliveryQueued = false;
    while (!isBusy() && !m_held.empty()) {
        const std::unique_ptr<QEvent> event = m_held.front().rebuild();
        m_held.pop_front();
        QWindow *window = m_window.windowHandle();
        if (!window)
            continue;
        qCDebug(lcDispatch, "%.3f s: delivering held %s", now(), name(event->type()));
        m_delivering = event.get();
        QCoreApplication::sendEvent(window, event.get());
        m_delivering = nullptr;
        if (event->type() != QEvent::Close)
            continue;
        m_closeHeld = false;
        // The window refuses no close today; the log would say so if one were refused.
        qCDebug(lcDispatch, "%.3f s: the close request %s", now(),
                m_window.isVisible() ? "was refused" : "closed the window");
    }
    while (!isBusy() && m_held.empty() && !m_missed.empty()) {
        const MissedTick missed = m_missed.front();
        m_missed.erase(m_missed.begin());
        const bool enabled = missed.timer->isEnabled();
        qCDebug(lcDispatch, "%.3f s: missed tick of the %d ms timer %s", now(), missed.timer->interval(),
                enabled ? "fires" : "dropped: the timer has stopped");
        if (enabled)
            run(missed.handler);
    }
}

// Input still on its way to a window that has closed is dropped, like input behind a close
// request: a sequence it started would keep the program running.
bool Dispatch::eventFilter(QObject *watched, QEvent *event)
{
    if (event == m_delivering || watched != m_window.windowHandle())
        return false;
    std::optional<HeldInput> held = HeldInput::capture(*event);
    if (!held)
        return false;
    const bool isClose = held->type() == QEvent::Close;
    if (!m_window.isVisible()) {
        if (!isClose)
            qCDebug(lcDispatch, "%.3f s: dropped %s: the window has closed", now(), name(event->type()));
        return !isClose;
    }
    if (isClose)
        return holdClose(std::move(*held));
    if (m_closeHeld) {
        qCDebug(lcDispatch, "%.3f s: dropped %s behind a close request", now(), name(event->type()));
        return true;
    }
    if (!holdsInput())
        return false;
    qCDebug(lcDispatch, "%.3f s: held %s (%zu waiting)", now(), name(event->type()), m_held.size() + 1);
    m_held.push_back(std::move(*held));
    return true;
}
