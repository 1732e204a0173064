// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SingleInstance.h"

#include <QWidget>

void SingleInstance::setWindow(QWidget *window)
{
    m_window = window;
}

bool SingleInstance::bringsForward() const
{
    if (!m_window)
        return false;
    if (m_window->isVisible() && m_window->isActiveWindow() && !m_window->isMinimized())
        return false;
    return !m_broughtForward.isValid() || m_broughtForward.hasExpired(CalmMs);
}

void SingleInstance::bringToFront()
{
    if (!bringsForward())
        return;
    m_broughtForward.start();
    m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}
