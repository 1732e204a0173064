// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Runs the program: application, main window, event loop. Returns 0 once the window has
// closed, or at once where a running Santa took this start over. Where no window can open,
// the program says why and exits with 1 before this returns (app/NoWindow.h).
int runBartkringel(int &argc, char **argv);
