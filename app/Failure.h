// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The failure box's text: the message followed by a period, even after one already there.
QString failureText(const QString &message);

// Shows the one failure box of the program: critical icon, caption "von Olvin", OK.
void showFailure(const QString &message);
