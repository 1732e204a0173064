// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The drawing phase's timings as the tests expect them. Written down here rather than taken
// from the program (drawing/Timings.h), so that a changed timing in the program shows up as
// a failing test; once this table follows it, the tests that count beats and samples follow.
namespace PhaseTimings {
inline constexpr int Seconds = 40;       // a phase's length, and the countdown's caption at start
inline constexpr int CountdownMs = 1000; // the countdown's beat: one second of the phase
inline constexpr int SamplerMs = 10;     // the sampler's interval
inline constexpr int ReplayStepMs = 30;  // the replay's pause after each drawn sample
inline constexpr int SamplesPerPhase = Seconds * CountdownMs / SamplerMs; // a whole phase's
} // namespace PhaseTimings
