// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/OneSize.h"

#include <QEvent>
#include <QWidget>
#include <QWindow>

OneSize::OneSize(QWidget &window, QSize size, Placement placement)
    : QObject(&window), m_window(window), m_size(size)
{
    QWindow *handle = window.windowHandle();
    if (placement == Placement::WindowSystem) {
        connect(
            handle, &QWindow::windowStateChanged, this,
            [handle](Qt::WindowState state) {
                if (state == Qt::WindowMaximized)
                    handle->setWindowStates(handle->windowStates() & ~Qt::WindowMaximized);
            },
            Qt::QueuedConnection);
        return;
    }
    // Directly: the size must be free before the compositor's answer is applied, and that
    // answer may already be waiting when control returns to the event loop.
    connect(handle, &QWindow::windowStateChanged, this, &OneSize::stateRequested);
    window.installEventFilter(this);
}

void OneSize::stateRequested(Qt::WindowState state)
{
    if (state != Qt::WindowMaximized || m_phase != Phase::Kept)
        return;
    m_phase = Phase::Following;
    m_window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

bool OneSize::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != &m_window)
        return false;
    // The maximised frame is painted, and committed once the paint is over, before the
    // request to unmaximise: a compositor answers that only from a maximised state it has
    // seen.
    if (m_phase == Phase::Following && event->type() == QEvent::Paint && m_window.isMaximized())
        QMetaObject::invokeMethod(this, &OneSize::unmaximise, Qt::QueuedConnection);
    // The compositor's answer to it brings the window back to its size.
    if (m_phase == Phase::Returning && event->type() == QEvent::Resize) {
        m_phase = Phase::Kept;
        m_window.setFixedSize(m_size);
    }
    return false;
}

void OneSize::unmaximise()
{
    if (m_phase != Phase::Following)
        return;
    m_phase = Phase::Returning;
    m_window.showNormal();
}
