# SPDX-License-Identifier: GPL-3.0-or-later
"""The drawing phase's timings as the build has them, read from its tools/print_timings, so
that the scripts here keep no copies of them."""

import os
import subprocess


def tool(binary):
    """tools/print_timings of the build that BINARY (build/bartkringel) belongs to."""
    return os.path.join(os.path.dirname(os.path.abspath(binary)), "tools", "print_timings")


def of(binary):
    """The timings as a dict of ints, keyed as print_timings prints them: phase_s, phase_ms,
    countdown_ms, sampler_ms, replay_step_ms, samples_per_phase, trace_slots, replay_slots."""
    path = tool(binary)
    if not os.access(path, os.X_OK):
        raise SystemExit(f"missing {path}: build the build {binary} belongs to first")
    out = subprocess.run([path], check=True, capture_output=True, text=True).stdout
    return {key: int(value) for key, value in (line.split("=", 1) for line in out.split())}
