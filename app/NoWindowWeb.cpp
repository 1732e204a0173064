// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/NoWindowPlatform.h"

// On the web the page is the desktop: its canvas is there whenever the program runs, and no
// variables lead to it. Should Qt still find no window to open, its own words are said; what
// the libraries write goes to the browser's console as it comes.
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
