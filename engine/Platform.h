// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Which window system the program shows its window on: the one place that tells them apart,
// asked once the application object has connected (its platform is known from then on).
//
// What each platform needs of the program, and where:
// - X11: the program places its window centred and activates it itself (ui/Unit1.cpp);
//   another program can destroy the window outright, which then closes it (ui/WindowGone);
//   a start that hands over passes on its startup id and ends its launcher's startup
//   sequence (app/SingleInstanceDBus.cpp, app/StartupNotificationX11).
// - Wayland: the compositor alone places and activates windows (ui/Unit1.cpp); a start that
//   hands over passes on its activation token instead (app/SingleInstanceDBus.cpp); Qt's
//   plugin can hang as the application ends, so the program ends without it (app/Startup.cpp).
// - Windows and the web are told apart when the program is built, by the files CMake picks
//   (app/CMakeLists.txt, ui/CMakeLists.txt, assets/CMakeLists.txt): Windows finds a running
//   start by a mutex (app/SingleInstanceWindows.cpp), and neither has a display to name when
//   no window opens (app/NoWindowDesktopAlways.cpp); on the web every page is its own Santa
//   (app/SingleInstanceWeb.cpp), the window is the page's canvas (ui/WebPage), screen readers
//   are told through the page (ui/AnnouncerWeb.cpp), and the resources are left uncompressed.
//   Three #ifdefs remain: app/Startup.cpp shows the window on the page's canvas on the web,
//   and in ui/Fonts.cpp Windows draws the faces with FreeType while the web, without
//   fontconfig, asks for slight hinting itself. Asked here, both are Other.
namespace Platform {

enum class WindowSystem { X11, Wayland, Other };

// The window system of the application object, found once; the application must exist.
WindowSystem windowSystem();

// The window system Qt's platform plugin of this name shows windows on: "xcb" is X11, and
// every "wayland" plugin ("wayland", "wayland-egl", ...) Wayland.
WindowSystem windowSystemOf(const QString &platformName);

inline bool isX11()
{
    return windowSystem() == WindowSystem::X11;
}

inline bool isWayland()
{
    return windowSystem() == WindowSystem::Wayland;
}

} // namespace Platform
