// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/NoWindowPlatform.h"

// Windows and the web: the desktop is always there, and no variables lead to it. A Windows
// program always starts on the user's desktop; on the web the page is the desktop, its canvas
// there whenever the program runs. Where no window opens all the same, Qt's own words are
// said (on Windows, Qt 6.4 first shows them in a box). A program started from the Start menu
// has no console, and on the web what the libraries write goes to the browser's console as it
// comes: there is no stderr to read back either.
namespace NoWindow {

void holdStderr() {}

QByteArray releaseStderr()
{
    return {};
}

QString desktopMissing(const QStringList &, const QString &, const QString &, const QString &)
{
    return {};
}

} // namespace NoWindow
