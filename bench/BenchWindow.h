// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class Clock;
class TForm1;

// Runs measure on the program's window, set up as the program does it and shown on the X
// display (xcb unless QT_QPA_PLATFORM says otherwise; on Windows, the platform the program
// asks for). Returns measure's exit code, or 1 if the window never appears.
int withShownWindow(int &argc, char **argv, Clock &clock, const std::function<int(TForm1 &)> &measure);
