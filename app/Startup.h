// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Runs the program: application, main window, event loop. Returns 0 on every path.
int runBartkringel(int &argc, char **argv);
