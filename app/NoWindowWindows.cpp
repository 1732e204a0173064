// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/NoWindowPlatform.h"

// A Windows program always starts on the user's desktop, and has no variables that lead to
// one: where no window opens, Qt's own words are said (Qt 6.4 first shows them in a box). A
// program started from the Start menu has no console, so no stderr to read back either.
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
