// SPDX-License-Identifier: GPL-3.0-or-later
#include "drawing/Trace.h"

#include <algorithm>

void Trace::sample()
{
    if (Zaehler >= TraceSlots)
        return;
    SpurX[Zaehler] = LetztX;
    SpurY[Zaehler] = LetztY;
    ++Zaehler;
}

int Trace::replayCount() const
{
    // Even after a full phase of 33000 samples this gives 30000, so the replay's look at slot i +
    // 1 stays within the buffers.
    return std::min(Zaehler, ReplaySlots);
}
