// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/WarmUp.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

WarmUp::WarmUp(QWidget &window, Job job) : QObject(&window), m_job(std::move(job))
{
    window.installEventFilter(this);
}

// Queued behind the paint, so that the picture reaches the screen first.
bool WarmUp::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        watched->removeEventFilter(this);
        QTimer::singleShot(0, this, [this] { m_job(); });
    }
    return false;
}
