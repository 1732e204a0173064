#pragma once

#include <cstdint>

// The trace buffers SpurX and SpurY hold this many samples each.
inline constexpr int TraceSlots = 33000;

// A trace sample whose x is PenUp was taken while the left button was up.
inline constexpr std::int32_t PenUp = 0;

// The replay draws at most this many samples of the latest phase; a pen-up sample among them
// looks one slot further ahead, for where the next stroke starts.
inline constexpr int ReplaySlots = 30000;
static_assert(ReplaySlots < TraceSlots);

inline bool isPenUp(std::int32_t x)
{
    return x == PenUp;
}
