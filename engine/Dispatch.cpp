#include "engine/Dispatch.h"

#include "engine/Clock.h"
#include "engine/Timer.h"

#include <QCoreApplication>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <exception>

Dispatch::Dispatch(QWidget &window, Clock &clock, Reporter report)
    : m_window(window), m_clock(clock), m_report(std::move(report))
{
    QCoreApplication::instance()->installEventFilter(this);
}

void Dispatch::run(const Handler &handler)
{
    if (m_depth++ == 0)
        m_clock.startTimeline();
    guard(handler);
    if (--m_depth > 0)
        return;
    if (m_afterHandler)
        guard(m_afterHandler);
    if ((!m_held.empty() || !m_missed.empty()) && !m_deliveryQueued) {
        m_deliveryQueued = true;
        QMetaObject::invokeMethod(this, &Dispatch::deliverHeld, Qt::QueuedConnection);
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

// A timer whose tick is already held only ticks once: the held tick stands for both.
void Dispatch::tick(Timer *timer, const Handler &handler)
{
    const bool alreadyMissed = std::any_of(m_missed.begin(), m_missed.end(),
                                           [&](const MissedTick &missed) { return missed.timer == timer; });
    if (alreadyMissed)
        return;
    if (holdsInput())
        m_missed.push_back({timer, handler});
    else
        run(handler);
}

// Held input first, then the ticks that came due meanwhile, as the window system orders them.
// A close request that closes the window drops whatever was held behind it: that input was
// meant for a window that is gone, and a sequence started now would keep the program alive.
void Dispatch::deliverHeld()
{
    m_deliveryQueued = false;
    while (!isBusy() && !m_held.empty()) {
        const std::unique_ptr<QEvent> event = m_held.front().rebuild();
        m_held.pop_front();
        QWindow *window = m_window.windowHandle();
        if (!window)
            continue;
        m_delivering = event.get();
        QCoreApplication::sendEvent(window, event.get());
        m_delivering = nullptr;
        if (event->type() == QEvent::Close && !m_window.isVisible()) {
            m_held.clear();
            m_missed.clear();
        }
    }
    while (!isBusy() && m_held.empty() && !m_missed.empty()) {
        const MissedTick missed = m_missed.front();
        m_missed.erase(m_missed.begin());
        if (missed.timer->isEnabled())
            run(missed.handler);
    }
}

// Input still on its way to a window that has closed is dropped, like input held behind the
// close: a sequence it started would keep the program running.
bool Dispatch::eventFilter(QObject *watched, QEvent *event)
{
    if (event == m_delivering || watched != m_window.windowHandle())
        return false;
    const bool closed = !m_window.isVisible();
    if (!closed && !holdsInput())
        return false;
    std::optional<HeldInput> held = HeldInput::capture(*event);
    if (!held || (closed && held->type() == QEvent::Close))
        return false;
    if (!closed)
        m_held.push_back(std::move(*held));
    return true;
}
