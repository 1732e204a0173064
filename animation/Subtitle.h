// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The subtitled talk runs the greeting through the message line as a window of at most
// SubtitleWidth characters, moving one character per frame.
inline constexpr int SubtitleWidth = 40;
inline constexpr int SubtitleFrames = 185;

// The subtitle of frame i: the text from character max(i, 1), counting from 1, at most
// SubtitleWidth characters long.
QString subtitle(const QString &text, int frame);
