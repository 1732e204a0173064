// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Platform.h"

#include <QGuiApplication>

namespace Platform {

WindowSystem windowSystem()
{
    Q_ASSERT_X(QGuiApplication::instance(), "Platform::windowSystem", "asked before the application exists");
    static const WindowSystem found = windowSystemOf(QGuiApplication::platformName());
    return found;
}

WindowSystem windowSystemOf(const QString &platformName)
{
    if (platformName == QLatin1String("xcb"))
        return WindowSystem::X11;
    if (platformName.startsWith(QLatin1String("wayland")))
        return WindowSystem::Wayland;
    return WindowSystem::Other;
}

} // namespace Platform
