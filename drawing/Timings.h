// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The drawing phase's timings and the trace's size, each set here and nowhere else: the
// code, the countdown's caption at start and tools/print_timings (which the benchmarks read
// them from) all follow these.

// "Mal mich!" gives the child this long to trace the picture.
inline constexpr int PhaseSeconds = 40;

// The countdown's beat, one second of the phase each.
inline constexpr int CountdownIntervalMs = 1000;

// The sampler stores where the pointer is this often during a phase.
inline constexpr int SamplerIntervalMs = 10;

// The replay waits this long after each sample it draws.
inline constexpr int ReplayStepMs = 30;

// The samples a whole phase stores at most.
inline constexpr int SamplesPerPhase = PhaseSeconds * CountdownIntervalMs / SamplerIntervalMs;

// The trace buffers SpurX and SpurY hold this many samples each: the program's size since
// its first version.
inline constexpr int TraceSlots = 33000;

// The replay draws at most this many samples of the latest phase; a pen-up sample among them
// looks one slot further ahead, for where the next stroke starts.
inline constexpr int ReplaySlots = 30000;
static_assert(ReplaySlots < TraceSlots);
// A phase's trace is replayed whole, with room to spare.
static_assert(SamplesPerPhase <= ReplaySlots);
