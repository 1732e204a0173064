// SPDX-License-Identifier: GPL-3.0-or-later
// Prints the drawing phase's timings and the trace's size as the program has them
// (drawing/Timings.h), one key=value line each, so that the benchmarks and scripts in bench/
// take them from the build rather than keep copies.

#include "drawing/Timings.h"

#include <cstdio>

int main()
{
    std::printf("phase_s=%d\n", PhaseSeconds);
    std::printf("phase_ms=%d\n", PhaseSeconds * CountdownIntervalMs);
    std::printf("countdown_ms=%d\n", CountdownIntervalMs);
    std::printf("sampler_ms=%d\n", SamplerIntervalMs);
    std::printf("replay_step_ms=%d\n", ReplayStepMs);
    std::printf("samples_per_phase=%d\n", SamplesPerPhase);
    std::printf("trace_slots=%d\n", TraceSlots);
    std::printf("replay_slots=%d\n", ReplaySlots);
    return 0;
}
