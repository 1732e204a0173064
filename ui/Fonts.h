#pragma once

#include <QFont>

// The window's two typefaces, built into the program so that text renders alike on every
// machine: Liberation Sans stands in for "MS Sans Serif", URW's Z003 for "Lucida Handwriting".
namespace Fonts {
// Makes the sans-serif faces known; the handwriting face follows on its first use.
void load();

QFont sansSerif(int pixelSize);
QFont handwriting(int pixelSize);
} // namespace Fonts
