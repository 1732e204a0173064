// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>

#include <memory>

class QTemporaryFile;

// The window's two typefaces, built into the program so that text renders alike on every
// machine: Liberation Sans stands in for "MS Sans Serif", URW's Z003 for "Lucida Handwriting".
namespace Fonts {
// Gives fontconfig the program's own configuration instead of the system's and the user's:
// no font folders to scan (the program draws only the faces it carries) and fixed rendering
// settings, so that the window looks the same whatever the desktop's font settings. Called
// before the application object exists; the file returned may go once load() has run. On
// Windows, which has no fontconfig, it asks Qt for its FreeType engine instead.
std::unique_ptr<QTemporaryFile> usePrivateConfiguration();

// Makes the sans-serif faces known; the handwriting face follows on its first use.
void load();

QFont sansSerif(int pixelSize);
QFont handwriting(int pixelSize);
} // namespace Fonts
