#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Seeded random real X input against the real program on a private Xvfb, for as long as
asked, and figures about what the program did meanwhile. A measurement, not a test: it
fails nothing, it reports. (bench/kill-x-server.py kills the X server under it instead.)

It starts Xvfb, openbox and the X helper (see bench/xsession.py), starts the
program and sends actions with xdotool: clicks (single, double, right) on every button,
on the picture, the labels, anywhere in and outside the window; left-button drags in and
out of the window; Return, space, Tab, Escape, letters; close requests, either alt+F4
through openbox or _NET_CLOSE_WINDOW (openbox then sends WM_DELETE_WINDOW). After each
action a pause: mostly 50 ms..2 s, one in eight from 10 s to 5 s longer than a drawing phase
(the build's, from its tools/print_timings), so that drawing phases and sequences run out
now and then. The same seed draws the same actions and pauses (Python's random.Random);
only the program's restarts shift the schedule.

It restarts the program whenever it exits and records each exit code; an exit code other
than 0, or an exit with no close request pending, is a finding. If the window has gone but
the process still runs 30 s after a close request (and 10 s after the window went), that
is "close lost": recorded with the seed and the action indices, the process killed and
restarted. A window that goes without a close request is recorded and handled the same
way, and so is the program's failure box. Meanwhile it pings the window (a reply later
than 10 s counts as unanswered), samples VmRSS and keeps each run's stderr, whose
sanitizer reports it counts; ASAN_OPTIONS and UBSAN_OPTIONS default to
detect_leaks=1:abort_on_error=0 and print_stacktrace=1.

Files in the output folder: report.txt, actions.log (index, ms since start, run, what),
events.log (ms, run, what), pings.log, rss.tsv, run-N.stderr and run-N.stdout.
"""

import argparse
import glob
import os
import random
import statistics
import sys
import time
from collections import Counter

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import timings  # noqa: E402  (bench/timings.py, next to this script)
import xsession as xs  # noqa: E402  (bench/xsession.py, next to this script)

SLICE_MS = 500  # the longest sleep between two looks at the program
BOX_CHECK_EVERY = 5  # looks for the failure box every this many looks at the program
CLOSE_LOST_AFTER_CLOSE_MS = 30000  # "close lost": this long after the last close request...
CLOSE_LOST_AFTER_GONE_MS = 10000  # ...and this long after the window went
VANISHED_AFTER_MS = 30000  # a window gone without a close request, process still alive
FINAL_CLOSE_WAIT_MS = 180000  # the final close may wait for a sequence; not longer than this
WARMUP_FALLBACK_MS = 60000  # RSS slope from here when no run reached the warm-up
SLOPE_MIN_SAMPLES = 10  # fewer samples past the warm-up: fall back to 60 s
SLOPE_TOO_FEW = 3  # fewer samples than this: no slope at all
LONG_PAUSE_FROM_MS = 10000  # one pause in eight is long: from this...
LONG_PAUSE_PAST_PHASE_MS = 5000  # ...to this much longer than a drawing phase

FAILURE_BOX_TITLE = "^von Olvin$"  # the program's failure box
DRY_RUN_ORIGIN = (389, 298)  # where openbox puts the client on this screen; --dry-run assumes it
DRY_RUN_WINDOW = "1"  # a stand-in window id for --dry-run, so that close requests count

ACTION_KINDS = ("click", "drag", "key", "close")  # in the order of --weights
CLICK_TARGETS = {  # and their weights out of 100
    "Hallo": 12, "Malmich": 12, "LasmalSehen": 12, "Bewegmich": 12, "loudspeaker": 14,
    "picture": 12, "Restzeit": 2, "countdown": 2, "message": 3, "window": 7, "outside": 12,
}
CLICKS = {"single": 12, "double": 5, "right": 3}
KEYS = {"Return": 6, "space": 5, "Tab": 4, "Escape": 2, "letter": 3}
LETTERS = "abcdefghijklmnopqrstuvwxyz"


# --- Arguments. ---

def weights(text):
    """C:D:K:X, four whole numbers, not all zero."""
    try:
        values = tuple(int(part) for part in text.split(":"))
    except ValueError:
        values = ()
    if len(values) != 4 or min(values) < 0:
        raise argparse.ArgumentTypeError("wants C:D:K:X, four whole numbers")
    if sum(values) == 0:
        raise argparse.ArgumentTypeError("wants at least one weight above 0")
    return values


def parse_arguments(argv):
    p = xs.Arguments(
        "bench/random-input.py", "Seeded random real input to the program on a private Xvfb, and a report.",
        "MINUTES", "how long to send input; decimals allowed (0.5)",
        "the same seed sends the same actions on the same schedule, which only the program's restarts shift",
        "soak")
    p.add_argument("--weights", metavar="C:D:K:X", type=weights, default=(560, 180, 230, 20),
                   help="relative weights of clicks, drags, keys and close requests (default 560:180:230:20; "
                        "close 0 for one long run whose RSS slope means most)")
    p.add_argument("--ping-ms", metavar="MS", type=int, default=xs.DEFAULT_PING_MS,
                   help="interval of _NET_WM_PING probes (default %(default)s)")
    p.add_argument("--rss-every", metavar="SECONDS", type=float, default=xs.DEFAULT_RSS_EVERY_S,
                   help="interval of VmRSS samples (default 5)")
    p.add_argument("--rss-warmup", metavar="SECONDS", type=float, default=300,
                   help="RSS slope only from this far into a run (default 300)")
    p.add_argument("--dry-run", action="store_true",
                   help="print the actions SEED would send in MINUTES (index, ms, -, what), on a virtual "
                        "clock, without X or the program")
    options = p.checked(argv)
    if options.ping_ms <= 0 or options.rss_every <= 0:
        p.error("--ping-ms and --rss-every want a positive interval")
    options.minutes = options.length
    options.duration_ms = int(options.minutes * 60000)
    phase_ms = timings.of(options.binary)["phase_ms"]
    options.long_pause_ms = (LONG_PAUSE_FROM_MS, phase_ms + LONG_PAUSE_PAST_PHASE_MS)
    return options


# --- Watching the program: exits, restarts, lost closes. ---

class Schedule:
    """The actions sent so far and when the next one is due (ms since start)."""

    def __init__(self):
        self.index = 0
        self.due = 0


class WatchedProgram(xs.ProgramRuns):
    """Restarts the program whenever it exits and records what went wrong: exit codes,
    exits without a close request, close requests that left the process running without
    its window, windows that vanished, failure boxes."""

    def __init__(self, session):
        super().__init__(session)
        self.schedule = Schedule()
        self.ending = False  # the soak is over: no more restarts
        self.exit_codes = []
        self.close_to_exit = []  # ms from the first pending close request to the exit
        self.restarts = self.close_lost = self.vanished = self.iconified = self.failure_boxes = 0
        self.seen_boxes = set()
        self.checks = 0

    def actions_sent(self):
        return self.schedule.index

    def start(self):
        """Starts a run; the schedule waits for its window."""
        waited = super().start()
        self.schedule.due += waited
        return waited

    def restart_unless_ending(self):
        if not self.ending:
            self.restarts += 1
            self.start()

    def on_exit(self):
        """The process has ended by itself: record how."""
        code = xs.exit_status(self.proc)
        index, w = self.schedule.index, self.window
        pending = " ".join(f"{i}@{ms}" for i, ms in w.close_pending)
        self.event(f"exit code={code} pid={self.proc.pid} last_action={index} pending_closes={pending or 'none'}")
        self.exit_codes.append(code)
        if code != 0:
            self.finding(f"run {self.run}: exit code {code} after action {index} (seed {self.seed}); "
                         f"stderr {self.stderr_path()}")
        if w.close_pending:
            self.close_to_exit.append(self.clock.ms() - w.close_pending[0][1])
        else:
            self.finding(f"run {self.run}: exited (code {code}) with no close request pending, "
                         f"after action {index} (seed {self.seed})")
        self.forget()
        self.restart_unless_ending()

    def check_boxes(self):
        """The program's failure box ("von Olvin") is a finding of its own."""
        for box in xs.output_of(["xdotool", "search", "--onlyvisible", "--name", FAILURE_BOX_TITLE]).split():
            if box not in self.seen_boxes:
                self.seen_boxes.add(box)
                self.failure_boxes += 1
                self.finding(f"run {self.run}: failure box shown, after action {self.schedule.index} "
                             f"(seed {self.seed})")
                self.event(f"failure-box window={box} after_action={self.schedule.index}")

    def check(self):
        """One look at the program: exited, failure box, openbox, and its window's state."""
        if self.proc is None:
            return
        if not self.alive():
            self.on_exit()
            return
        self.checks += 1
        if self.checks % BOX_CHECK_EVERY == 0:
            self.check_boxes()
        if self.x.openbox_ended():  # figures without a window manager mean little
            self.finding(f"openbox ended by itself after action {self.schedule.index} (seed {self.seed}), "
                         f"started again; see {self.output.path('openbox.log')}")
            self.event("openbox ended; starting it again")
            self.x.start_window_manager()
        state, x, y = self.x.window_state(self.window.win)
        w = self.window
        if state == "viewable":
            w.ox, w.oy = x, y
            if w.gone_since is not None:
                self.event("window back")
            w.gone_since = None
        elif state == "iconic":
            self.iconified += 1
            self.event("iconic; activating")
            xs.quiet(["xdotool", "windowactivate", w.win])
        else:
            self.window_missing(state)

    def window_missing(self, state):
        """The window is withdrawn or gone while the process lives: after a while that is
        "close lost" (a close request pending) or "vanished" (none), and the run is killed."""
        w, now = self.window, self.clock.ms()
        if w.gone_since is None:
            w.gone_since, w.last_gone_index = now, self.schedule.index
            self.event(f"window {state}, process alive, after action {w.last_gone_index}")
        if w.close_pending:
            last_close_ms = w.close_pending[-1][1]
            if now - last_close_ms < CLOSE_LOST_AFTER_CLOSE_MS or now - w.gone_since < CLOSE_LOST_AFTER_GONE_MS:
                return
            self.close_lost += 1
            closes = [str(i) for i, _ in w.close_pending]
            self.finding(f"run {self.run}: close lost: window {state}, process alive "
                         f"{xs.secs(now - last_close_ms)} s after the close request; seed {self.seed}, "
                         f"close request(s) at action {', '.join(closes)}, "
                         f"window went after action {w.last_gone_index}")
            self.event(f"close-lost closes={','.join(closes)} gone_after={w.last_gone_index}; killing")
        elif now - w.gone_since >= VANISHED_AFTER_MS:
            self.vanished += 1
            self.finding(f"run {self.run}: window {state} without a close request, process alive 30 s later; "
                         f"seed {self.seed}, window went after action {w.last_gone_index}")
            self.event(f"window-vanished gone_after={w.last_gone_index}; killing")
        else:
            return
        self.kill()
        self.restart_unless_ending()

    def pause(self, ms):
        """Sleeps ms milliseconds in slices, watching the program."""
        while ms > 0:
            piece = min(ms, SLICE_MS)
            time.sleep(piece / 1000)
            ms -= piece
            self.check()


# --- The actions and their draws. ---

class Actions:
    """Random actions on a schedule: each action, then a random pause; schedule.due is when
    the next one is, so the time taken to send one does not add up. `io` sends, logs and
    waits (for real, or for --dry-run on a virtual clock). Every draw comes from rng, and
    nothing else draws from it, so the same seed gives the same actions whatever the
    program does."""

    def __init__(self, options, rng, clock, schedule, window, io):
        self.rng = rng
        self.clock = clock
        self.schedule = schedule
        self.window = window
        self.io = io
        self.weights = options.weights
        self.long_pause_ms = options.long_pause_ms
        self.counts = Counter()  # for the report

    def pick(self, weighted):
        """A key of a dict of weights, drawn by its weight."""
        return self.rng.choices(list(weighted), weights=list(weighted.values()))[0]

    def point_outside(self):
        """A random point of the screen outside the client area."""
        w = self.window
        while True:
            px, py = self.rng.randrange(xs.SCREEN_W), self.rng.randrange(xs.SCREEN_H)
            if not (w.ox <= px < w.ox + xs.CLIENT_W and w.oy <= py < w.oy + xs.CLIENT_H):
                return px, py

    def point_anywhere(self):
        """For drags: the picture, the window or outside, 2:1:1."""
        where = self.pick({"picture": 2, "window": 1, "outside": 1})
        return self.point_outside() if where == "outside" else xs.point_in(self.rng, self.window, where)

    def log(self, text):
        self.io.log(self.schedule.index, self.clock.ms(), text)

    def close_requested(self):
        """A close request counts only when the window was there to receive it."""
        if self.window.gone_since is None and self.window.win:
            self.window.close_pending.append((self.schedule.index, self.clock.ms()))

    def act(self):
        """One random action, then a random pause until the next is due."""
        self.schedule.index += 1
        kind = self.rng.choices(ACTION_KINDS, weights=self.weights)[0]
        busy = {"click": self._click, "drag": self._drag, "key": self._key, "close": self._close}[kind]()
        if self.rng.randrange(8) == 0:
            pause = self.rng.randint(*self.long_pause_ms)
            self.counts["pause long"] += 1
        else:
            pause = self.rng.randint(50, 2000)
            self.counts["pause short"] += 1
        self.schedule.due += busy + pause
        self.io.wait_for_due()

    def _click(self):
        """A single, double or right click on a weighted target; its busy time."""
        target = self.pick(CLICK_TARGETS)
        px, py = self.point_outside() if target == "outside" else xs.point_in(self.rng, self.window, target)
        how = self.pick(CLICKS)
        args, busy = {"single": (["click", "1"], 0),
                      "double": (["click", "--repeat", "2", "--delay", "80", "1"], 80),
                      "right": (["click", "3"], 0)}[how]
        self.counts[f"click {how}"] += 1
        self.counts[f"on {target}"] += 1
        if target == "loudspeaker" and how == "double":
            self.counts["double click on the loudspeaker"] += 1
        self.log(f"click {how} {target} {px},{py}")
        self.io.send(["mousemove", str(px), str(py)] + args)
        return busy

    def _drag(self):
        """A left-button drag of 3..12 steps, near steps mostly, jumps now and then; its
        busy time (the sleeps between steps)."""
        px, py = self.point_anywhere()
        args = ["mousemove", str(px), str(py), "mousedown", "1"]
        path = [f"{px},{py}"]
        busy = 0
        for _ in range(self.rng.randint(3, 12)):
            if self.rng.randrange(100) < 15:
                px, py = self.point_anywhere()
            else:
                px = min(max(px + self.rng.randint(-80, 80), 0), xs.SCREEN_W - 1)
                py = min(max(py + self.rng.randint(-80, 80), 0), xs.SCREEN_H - 1)
            step = self.rng.randint(20, 150)
            busy += step
            args += ["sleep", "%.3f" % (step / 1000), "mousemove", str(px), str(py)]
            path.append(f"{px},{py}")
        args += ["mouseup", "1"]
        self.counts["drag"] += 1
        self.log("drag " + " ".join(path))
        self.io.send(args)
        return busy

    def _key(self):
        """Return, space, Tab, Escape or a letter."""
        key = self.pick(KEYS)
        self.counts[f"key {key}"] += 1
        if key == "letter":
            key = self.rng.choice(LETTERS)
        self.log(f"key {key}")
        self.io.send(["key", key])
        return 0

    def _close(self):
        """A close request: alt+F4 through openbox or _NET_CLOSE_WINDOW."""
        how = self.rng.choice(("alt+F4", "_NET_CLOSE_WINDOW"))
        self.counts[f"close {how}"] += 1
        self.log(f"close {how}")
        self.close_requested()
        if how == "alt+F4":
            self.io.send(["key", "alt+F4"])
        elif self.window.win:
            self.io.send_close()
        return 0


class LiveIO:
    """Sends with xdotool, logs to actions.log and waits on the real clock, watching the
    program meanwhile."""

    def __init__(self, options, session):
        self.duration_ms = options.duration_ms
        self.session = session
        self.program = session.program

    def send(self, args):
        xs.quiet(["xdotool"] + args)

    def send_close(self):
        self.session.x.close_window(self.program.window.win)

    def log(self, index, now, text):
        self.session.output.append("actions.log", f"{index} {now} {self.program.run} {text}")

    def wait_for_due(self):
        """Sleeps until the next action is due (or the soak ends), watching the program."""
        while True:
            left = min(self.program.schedule.due, self.duration_ms) - self.session.clock.ms()
            if left <= 0:
                return
            time.sleep(min(left, SLICE_MS) / 1000)
            self.program.check()


class VirtualClock:
    """The clock of --dry-run: it moves only to the next action."""

    def __init__(self):
        self.now = 0

    def ms(self):
        return self.now


class DryRunIO:
    """--dry-run: nothing sent, the actions on stdout, time moved straight to the next action."""

    def __init__(self, options, clock, schedule):
        self.duration_ms = options.duration_ms
        self.clock = clock
        self.schedule = schedule

    def send(self, args):
        pass

    def send_close(self):
        pass

    def log(self, index, now, text):
        sys.stdout.write(f"{index} {now} - {text}\n")

    def wait_for_due(self):
        self.clock.now = min(self.schedule.due, self.duration_ms)


def dry_run(options):
    """The actions SEED would send in MINUTES, on a virtual clock, to stdout."""
    clock, schedule = VirtualClock(), Schedule()
    window = xs.Window(win=DRY_RUN_WINDOW, ox=DRY_RUN_ORIGIN[0], oy=DRY_RUN_ORIGIN[1])
    actions = Actions(options, random.Random(options.seed), clock, schedule, window,
                      DryRunIO(options, clock, schedule))
    while clock.now < options.duration_ms:
        actions.act()
    return 0


# --- The report. ---

def kinds(counts, prefix):
    """The counts whose names start with prefix, as "name n, name n"."""
    line = ", ".join(f"{k[len(prefix):]} {n}" for k, n in sorted(counts.items()) if k.startswith(prefix))
    return line or "none"


def sum_of(counts, prefix):
    return sum(n for k, n in counts.items() if k.startswith(prefix))


def histogram(values):
    """Values and how often each came, "0 x3, 1 x1"."""
    return ", ".join(f"{v} x{n}" for v, n in sorted(Counter(values).items())) or "none"


def close_to_exit_line(values):
    """How long exits took after a close request."""
    if not values:
        return "none"
    return ("%d exits after a close request: median %.1f s, slowest %.1f s (a sequence holds the close)"
            % (len(values), statistics.median_low(values) / 1000, max(values) / 1000))


def ping_line(path, t0, shown):
    """Pings sent, answered, unanswered and to a gone window; median and slowest reply,
    and when the slowest came (which run, how long after its window appeared)."""
    pings = [line.split() for line in xs.read_lines(path)]
    oks = [(float(p[3]), float(p[0]) - t0) for p in pings if len(p) == 4 and p[2] == "ok"]
    lost = [float(p[0]) - t0 for p in pings if len(p) == 3 and p[2] == "lost"]
    gone = sum(1 for p in pings if len(p) == 3 and p[2] == "gone")
    text = "%d sent, %d answered, %d unanswered within %d s by a viewable window" % (
        len(pings), len(oks), len(lost), xs.PING_TIMEOUT_MS // 1000)
    if lost:
        text += " (first at %.1f s)" % (lost[0] / 1000)
    text += ", %d to a window that went" % gone
    if not oks:
        return text
    slowest, t = max(oks)
    run, begun = 0, 0
    for ms, r in shown:
        if ms <= t:
            run, begun = r, ms
    return text + "; median %.2f ms, slowest %.2f ms at %.1f s (run %d, %.1f s after its window appeared)" % (
        statistics.median(reply for reply, _ in oks), slowest, t / 1000, run, (t - begun) / 1000)


def rss_line(samples, warmup_ms):
    """First, last and largest VmRSS, and its slope: least squares within each run (each
    run its own baseline), pooled over the samples at least the warm-up into their run;
    without enough of those, from 60 s on."""
    if not samples:
        return "no samples"
    top = max(samples, key=lambda s: s[2])
    text = "first %d, last %d, max %d (run %d) kB; " % (samples[0][2], samples[-1][2], top[2], top[1])
    warm = warmup_ms
    used = [s for s in samples if s[3] >= warm]
    if len(used) < SLOPE_MIN_SAMPLES:
        warm = WARMUP_FALLBACK_MS
        used = [s for s in samples if s[3] >= warm]
    if len(used) < SLOPE_TOO_FEW:
        return text + "slope: too few samples"
    by_run = {}
    for _, run, rss, into in used:
        by_run.setdefault(run, []).append((into / 60000, rss))
    sxx = sxy = span = 0.0
    for points in by_run.values():
        mx = statistics.fmean(x for x, _ in points)
        my = statistics.fmean(y for _, y in points)
        sxx += sum((x - mx) ** 2 for x, _ in points)
        sxy += sum((x - mx) * (y - my) for x, y in points)
        span += points[-1][0] - points[0][0]
    fallback = "" if warm == warmup_ms else \
        "; no run reached the warm-up, so from 60 s: start-up growth more than a trend"
    return text + "slope %+.1f kB/min (%d samples at least %d s into %d run(s), %.1f min in all%s)" % (
        sxy / sxx if sxx else 0, len(used), warm / 1000, len(by_run), span, fallback)


def rss_by_minute(samples):
    """VmRSS at the end of each minute; * where the run changed in that minute."""
    last = {}
    for t, run, rss, _ in samples:
        last[t // 60000] = (rss, run)
    parts, previous_run = [], 1
    for minute in sorted(last):
        rss, run = last[minute]
        parts.append("%d:%d%s" % (minute, rss, "*" if run != previous_run else ""))
        previous_run = run
    return " ".join(parts)


def soak_report(options, session, counts, soak_ms, final_close):
    """report.txt of a soak."""
    program, output = session.program, session.output
    san_total, san_lines, other_lines = 0, [], 0
    for path in sorted(glob.glob(os.path.join(glob.escape(output.folder), "run-*.stderr"))):
        n = xs.sanitizer_count(path)
        san_total += n
        if n:
            san_lines.append(os.path.basename(path) + ":")
        san_lines += ["  " + line for line in xs.sanitizer_digest(path)[:8]]
        other_lines += len(xs.read_lines(path)) - n
    samples = session.monitors.samples
    lines = [
        f"Bartkringel random input, seed {options.seed}",
        f"binary          {options.binary} (sanitizer build: {session.sanitized})",
        "time            %.1f min of input (asked %g), display %s"
        % (soak_ms / 60000, options.minutes, session.x.display),
        f"actions         {program.schedule.index}: clicks {sum_of(counts, 'click ')}, "
        f"drags {sum_of(counts, 'drag')}, keys {sum_of(counts, 'key ')}, close requests {sum_of(counts, 'close ')}"
        + (" + 1 final" if final_close else ""),
        f"  clicks        {kinds(counts, 'click ')}",
        f"  targets       {kinds(counts, 'on ')}",
        f"  keys          {kinds(counts, 'key ')}",
        f"  closes        {kinds(counts, 'close ')}",
        f"  pauses        {kinds(counts, 'pause ')}; double clicks on the loudspeaker "
        f"{counts['double click on the loudspeaker']}",
        f"runs            {program.run} ({program.restarts} restarts, {program.kills} killed by this script)",
        f"exit codes      {histogram(program.exit_codes)}",
        f"close to exit   {close_to_exit_line(program.close_to_exit)}",
        f"close lost      {program.close_lost}; window gone without a close request: {program.vanished}; "
        f"no window at start: {program.no_window}",
        f"failure boxes   {program.failure_boxes}; iconified and restored: {program.iconified}",
        f"sanitizer       {san_total} findings; other stderr lines: {other_lines}; logs {output.folder}/run-*.stderr",
    ]
    lines += ["    " + line for line in san_lines]
    if session.sanitized != "no":
        lines.append("                (an ASan build's RSS grows by design: freed memory waits in quarantine)")
    lines += [
        f"pings           {ping_line(output.path('pings.log'), session.clock.t0, program.shown)}",
        f"RSS             {rss_line(samples, options.rss_warmup * 1000)}",
        f"RSS by minute   {rss_by_minute(samples)}  (minute:kB at its end; * a restart in that minute)",
        f"findings        {len(program.findings)}",
    ]
    lines += ["  - " + line for line in program.findings]
    lines.append(f"files           {output.folder}")
    output.write_report(lines)


# --- The soak. ---

def final_close(session, actions):
    """One last close request, then the wait for the exit (a sequence may hold it); True if
    the program was there to receive it."""
    program, clock = session.program, session.clock
    program.ending = True
    program.check()  # an exit just before is recorded, not restarted
    if not program.alive():
        return False
    program.schedule.index += 1
    actions.log("close _NET_CLOSE_WINDOW (final)")
    actions.close_requested()
    sent = clock.ms()
    if program.window.win:
        session.x.close_window(program.window.win)
    while program.alive() and clock.ms() - sent < FINAL_CLOSE_WAIT_MS:
        program.pause(SLICE_MS)
    if program.alive():
        program.finding(f"run {program.run}: still running 180 s after the final close request "
                        f"(action {program.schedule.index}, seed {program.seed})")
        program.event("no exit 180 s after the final close; killing")
        program.kill()
    program.check()  # an exit in the last slice is recorded too
    return True


def soak(options):
    """Random actions for MINUTES, a final close request, the report."""
    with xs.Session(options.binary, options.seed, options.out, WatchedProgram,
                    options.ping_ms, options.rss_every) as session:
        program, clock = session.program, session.clock
        actions = Actions(options, random.Random(options.seed), clock, program.schedule, program.window,
                          LiveIO(options, session))
        program.start()
        w = program.window
        xs.quiet(["xdotool", "mousemove", str(w.ox + 250), str(w.oy + 200)])
        program.schedule.due = clock.ms()
        while clock.ms() < options.duration_ms:
            actions.act()
        soak_ms = clock.ms()
        closed = final_close(session, actions)
        session.monitors.stop()
        soak_report(options, session, actions.counts, soak_ms, closed)
    return 0


def main(argv):
    options = parse_arguments(argv)
    return xs.run_main(lambda: dry_run(options) if options.dry_run else soak(options))


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
