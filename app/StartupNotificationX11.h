// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>

// Ends the launcher's startup sequence with this id (its busy cursor or its "starting…" entry),
// as the XDG startup notification protocol has it: a "remove:" message on the root window.
// Qt sends it for the id this process was started with when its first window is shown; this
// is for the ids of the starts that hand over to the running window. Does nothing where the
// program does not run on X11.
void endStartupSequence(const QByteArray &id);

// The "remove:" message for this id as it travels: pieces of 20 bytes, the first one sent as
// _NET_STARTUP_INFO_BEGIN and the rest as _NET_STARTUP_INFO, up to and with the message's
// closing NUL, and NULs after it.
QList<QByteArray> removeMessagePieces(const QByteArray &id);
