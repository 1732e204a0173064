// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The trace's size as the tests expect it. Written down here rather than taken from the
// program, so that a changed size in the program shows up as a failing test.
namespace TraceSize {
inline constexpr int Slots = 33000;         // samples SpurX and SpurY hold each
inline constexpr int ReplayedSlots = 30000; // samples the replay draws at most
} // namespace TraceSize
