// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

// The length of Santa's talks as the tests expect them, counted in pauses: one pause per
// frame shown. Written down here rather than taken from the program, so that a changed
// count in the program shows up as a failing test.
namespace Sequences {
inline constexpr int TalkCycles = 7;
inline constexpr int PausesPerTalkCycle = 7; // six mouth frames and the rest frame
inline constexpr std::size_t PlainTalkPauses = TalkCycles * PausesPerTalkCycle;
inline constexpr int SubtitledTalkPauses = 185; // one per subtitle frame
} // namespace Sequences
