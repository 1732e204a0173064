// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// Ends the launcher's startup sequence with this id (its busy cursor or its "starting…" entry),
// as the XDG startup notification protocol has it: a "remove:" message on the root window.
// Qt sends it for the id this process was started with when its first window is shown; this
// is for the ids of the starts that hand over to the running window. Does nothing where the
// program does not run on X11.
void endStartupSequence(const QByteArray &id);
