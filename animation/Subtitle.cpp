// SPDX-License-Identifier: GPL-3.0-or-later
#include "animation/Subtitle.h"

#include <algorithm>

QString subtitle(const QString &text, int frame)
{
    const int first = std::max(frame, 1);
    return text.mid(first - 1, SubtitleWidth);
}
