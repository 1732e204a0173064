// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>

// The program's own pictures, 8-bit BMP files with a 256-colour palette, uncompressed or
// run-length coded (BI_RLE8), read straight from memory in one pass. Qt's BMP reader takes
// them a byte at a time through a device.
namespace Bmp {
// Indexed8, with the file's palette. Null if the file is not such a BMP.
QImage readIndexed(const QByteArray &file);
} // namespace Bmp
