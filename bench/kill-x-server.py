#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Kills the X server under the real program in the middle of a visit and reports how the
program ended: its exit code, how long it took to exit, its last stderr lines and any
sanitizer findings. A program whose display goes away should end promptly, not hang or
crash; this shows which it does at a chosen moment. A measurement, not a test.

The visit, in seconds after the window appeared: Hallo at 0.5, "Mal mich!" at 10.6,
strokes on the picture from 11 (drawn from SEED) until a second before "Las mal Sehen!",
which comes 0.4 s after the drawing phase has run out (its length is the build's, from its
tools/print_timings); the X server gets SIGKILL SECONDS after the window appeared, whatever
the visit has reached.
The session is the soak's (bench/xsession.py): Xvfb, openbox, pings and VmRSS samples.

Files in the output folder: report.txt, events.log, pings.log, rss.tsv, run-1.stderr and
run-1.stdout.
"""

import random
import sys
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import timings  # noqa: E402  (bench/timings.py, next to this script)
import xsession as xs  # noqa: E402  (bench/xsession.py, next to this script)

# The visit, in ms after the window appeared.
VISIT_PHASE_MS = 10600  # "Mal mich!"
VISIT_CLICKS = ((500, "Hallo"), (VISIT_PHASE_MS, "Malmich"))
VISIT_TALK_UNTIL_MS = 10400  # the Hallo talk lasts until about here
VISIT_DRAWING_FROM_MS = 11000  # strokes on the picture from here...
VISIT_DRAWING_STOPS_MS = 1000  # ...until this long before "Las mal Sehen!"
VISIT_REPLAY_AFTER_PHASE_MS = 400  # "Las mal Sehen!", this long after the phase has run out
VISIT_BUTTON_Y = 392  # client y well inside the resting step buttons
VISIT_REPLAY_X = 320  # client x of "Las mal Sehen!"
EXIT_WAIT_MS = 60000  # how long the program may take to die after its X server


def parse_arguments(argv):
    return xs.Arguments(
        "bench/kill-x-server.py",
        "Kill the X server under the program mid-visit and report how the program ended.",
        "SECONDS", "when to kill the X server, in seconds after the window appeared; decimals allowed",
        "draws the strokes on the picture", "killx").checked(argv)


class Visit:
    """Plays the visit on the real clock until the kill is due; times count from when the
    window appeared."""

    def __init__(self, session, kill_ms, rng, replay_ms):
        self.clock = session.clock
        self.program = session.program
        self.kill_ms = kill_ms
        self.rng = rng
        self.replay_ms = replay_ms
        self.shown = self.clock.ms()

    def since_shown(self):
        return self.clock.ms() - self.shown

    def wait_until(self, ms):
        """Waits until ms after the window appeared, or the kill, whichever is first; True
        if the kill is not yet due."""
        while self.since_shown() < min(ms, self.kill_ms):
            time.sleep(0.02)
        return self.since_shown() < self.kill_ms

    def click(self, name, client_x):
        w = self.program.window
        xs.quiet(["xdotool", "mousemove", str(w.ox + client_x), str(w.oy + VISIT_BUTTON_Y), "click", "1"])
        self.program.event(f"visit: clicked {name}")

    def stroke(self):
        """Eight short random steps on the picture with the left button down."""
        px, py = xs.point_in(self.rng, self.program.window, "picture")
        xs.quiet(["xdotool", "mousemove", str(px), str(py), "mousedown", "1"])
        for _ in range(8):
            px += self.rng.randint(-20, 20)
            py += self.rng.randint(-20, 20)
            xs.quiet(["xdotool", "mousemove", str(px), str(py)])
            time.sleep(0.03)
            if self.since_shown() >= self.kill_ms:
                break
        xs.quiet(["xdotool", "mouseup", "1"])

    def play(self):
        """Hallo, "Mal mich!", strokes on the picture, "Las mal Sehen!", as far as the kill allows."""
        for ms, name in VISIT_CLICKS:
            if not self.wait_until(ms):
                return
            self.click(name, xs.RECTS[name][0] + 20)  # well inside the resting form
        if not self.wait_until(VISIT_DRAWING_FROM_MS):
            return
        while self.since_shown() < min(self.kill_ms, self.replay_ms - VISIT_DRAWING_STOPS_MS):
            self.stroke()
        if self.wait_until(self.replay_ms):
            self.click("LasmalSehen", VISIT_REPLAY_X)
        self.wait_until(self.kill_ms)


def replay_ms(phase_ms):
    """When "Las mal Sehen!" is clicked: the phase ends at most its length after "Mal mich!"
    (the countdown's first second may be short)."""
    return VISIT_PHASE_MS + phase_ms + VISIT_REPLAY_AFTER_PHASE_MS


def phase(killed_ms, replay_at_ms):
    """What the program was doing at the kill."""
    if killed_ms < VISIT_TALK_UNTIL_MS:
        return "the talk (Hallo)"
    if killed_ms < VISIT_DRAWING_FROM_MS:
        return "between the talk and the drawing phase"
    if killed_ms < replay_at_ms:
        return "the drawing phase"
    return "the replay or later"


def wait_for_exit(program, clock, since):
    """The exit code and ms from since to the exit, or (None, None) if the program still
    runs EXIT_WAIT_MS after since (the session's cleanup then ends it)."""
    while clock.ms() - since < EXIT_WAIT_MS:
        if not program.alive():
            exited = clock.ms() - since
            code = xs.exit_status(program.proc)
            program.proc = None
            return code, exited
        time.sleep(0.01)
    return None, None


def kill_x_server(options):
    """The visit, the kill, the wait for the exit, the report."""
    with xs.Session(options.binary, options.seed, options.out) as session:
        program, clock, x = session.program, session.clock, session.x
        program.start()
        replay_at_ms = replay_ms(timings.of(options.binary)["phase_ms"])
        visit = Visit(session, int(options.length * 1000), random.Random(options.seed), replay_at_ms)
        visit.play()
        killed = visit.since_shown()
        x.xvfb.kill()
        killed_at = clock.ms()
        program.event(f"killed Xvfb at {xs.secs(killed)} s")
        code, exited_ms = wait_for_exit(program, clock, killed_at)
        stderr_path = program.stderr_path()
        lines = [
            "Bartkringel: X server killed mid-visit",
            f"binary          {options.binary} (sanitizer build: {session.sanitized})",
            f"X server        {x.display}, SIGKILL {xs.secs(killed)} s after the window appeared, "
            f"during {phase(killed, replay_at_ms)}",
            f"program         exited with code {code}, {exited_ms} ms after the kill" if exited_ms is not None
            else "program         still running 60 s after the kill; killed by this script",
            f"stderr          {len(xs.read_lines(stderr_path))} lines, {stderr_path}; "
            "the program's own, the last ten:",
        ]
        lines += ["    | " + line for line in xs.own_stderr(stderr_path)[-10:]]
        lines.append(f"sanitizer       {xs.sanitizer_count(stderr_path)} findings")
        lines += ["    " + line for line in xs.sanitizer_digest(stderr_path)[:8]]
        session.output.write_report(lines)
    return 0


def main(argv):
    options = parse_arguments(argv)
    return xs.run_main(lambda: kill_x_server(options))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
