// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The platform's part of the no-window guard (app/NoWindow.cpp), which CMake picks:
// NoWindowX11Wayland.cpp, or NoWindowDesktopAlways.cpp on Windows and the web.
namespace NoWindow {

// From now on, what is written to the stderr file descriptor is held, where the platform has
// a stderr to read back.
void holdStderr();

// Back to the real stderr, and what was written to it meanwhile.
QByteArray releaseStderr();

// Why the desktop could not show the window, after "cannot open the window: ", from what
// Qt said, what the libraries wrote to stderr and the two variables that lead to a desktop
// on X11 and Wayland; empty where the platform's words cannot tell.
QString desktopMissing(const QStringList &qtMessages, const QString &librariesSaid, const QString &display,
                       const QString &waylandDisplay);

// What the first message that matches pattern captured, or nothing.
QString captured(const QStringList &messages, const QRegularExpression &pattern);

} // namespace NoWindow
