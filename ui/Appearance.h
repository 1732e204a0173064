// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's look, independent of the desktop: classic button style, the window's
// colours and the built-in fonts. Call once after the application object exists.
void applyAppearance();
