// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "drawing/Timings.h"

#include <array>
#include <cstdint>

// A trace sample whose x is PenUp was taken while the left button was up. Column 0 doubles
// as that mark, as it always has: a sample taken there reads as pen-up, and the replay
// starts a new stroke after it.
inline constexpr std::int32_t PenUp = 0;

inline bool isPenUp(std::int32_t x)
{
    return x == PenUp;
}

// The recording of a drawing phase. The pointer handler captures where the pointer is (or
// that the pen is up) into LetztX and LetztY; every SamplerIntervalMs the sampler stores that
// into the next slot; the replay draws the slots the latest phase wrote. The buffers keep
// what they hold across phases: a new phase only starts counting from slot 0 again.
struct Trace {
    std::int32_t LetztX = 0;
    std::int32_t LetztY = 0;
    std::int32_t Zaehler = 0; // the slot the next sample goes to
    std::array<std::int32_t, TraceSlots> SpurX{};
    std::array<std::int32_t, TraceSlots> SpurY{};

    void penUp()
    {
        LetztX = PenUp;
        LetztY = PenUp;
    }
    void penAt(std::int32_t x, std::int32_t y)
    {
        LetztX = x;
        LetztY = y;
    }

    // Stores the captured position in slot Zaehler and moves on. Once every slot is written,
    // further samples store nothing.
    void sample();

    // How many slots, from 0, the replay draws: the latest phase's, at most ReplaySlots.
    int replayCount() const;
};
