// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Held while the application object connects to the desktop. Where no window can open at all
// (no display, one that does not answer or refuses, a platform plugin that does not exist), Qt
// ends with a fatal message that advises reinstalling and aborts. Instead the program says in
// one line what is missing and exits with status 1. Qt's messages meanwhile are held back, and
// so is what the libraries write to stderr themselves (libxcb writes there the words an X
// server refuses a connection with); both are passed on as usual once the connection stands.
class NoWindowGuard
{
public:
    // beforeGivingUp undoes what the start has done so far that would outlive it, such as a
    // file it wrote: where no window can open, the program ends at once, without unwinding.
    explicit NoWindowGuard(std::function<void()> beforeGivingUp = {});
    ~NoWindowGuard();
    NoWindowGuard(const NoWindowGuard &) = delete;
    NoWindowGuard &operator=(const NoWindowGuard &) = delete;
};

// The line said when no window can open, from what Qt said while it tried, what the libraries
// wrote to stderr meanwhile, and the two variables that lead to a desktop on X11 and Wayland
// (not looked at on Windows, where Qt 6.4 first shows its own words in a box, as a program
// started from the Start menu has no console, nor on the web, where the page is the desktop).
QString noWindowReason(const QStringList &qtMessages, const QString &librariesSaid, const QString &display,
                       const QString &waylandDisplay);
