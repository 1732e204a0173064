#pragma once

#include <cstdint>

// A trace sample whose x is PenUp was taken while the left button was up.
inline constexpr std::int32_t PenUp = 0;

// The replay reads at most this many samples of the latest phase.
inline constexpr int ReplaySlots = 30000;

inline bool isPenUp(std::int32_t x)
{
    return x == PenUp;
}
