#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Seeded random real X input against the real program on a private Xvfb, for as long as
asked, and figures about what the program did meanwhile. A measurement, not a test: it
fails nothing, it reports.

Usage: bench/random-input.py [OPTIONS] BINARY MINUTES [SEED]
  BINARY    the program, e.g. build/bartkringel or build-sanitize/bartkringel
  MINUTES   how long to send input; decimals allowed (0.5)
  SEED      a number; the same seed sends the same actions on the same schedule,
            which only the program's restarts shift (default: from the clock)
Options:
  --out DIR              logs and the report (default /tmp/bartkringel-soak-SEED,
                         with --kill-x-after /tmp/bartkringel-killx-SEED)
  --kill-x-after SECONDS instead of random input (MINUTES is then unused): play a
                         visit (Hallo at 0.5 s, "Mal mich!" at 10.6 s, strokes on the
                         picture until 50 s, "Las mal Sehen!" at 51 s), kill the X
                         server with SIGKILL SECONDS after the window appeared and
                         report how the program ended: exit code, time to exit, its
                         last stderr lines
  --weights C:D:K:X      relative weights of clicks, drags, keys and close requests
                         (default 560:180:230:20; close 0 for one long run
                         whose RSS slope means most)
  --ping-ms MS           interval of _NET_WM_PING probes (default 2000)
  --rss-every SECONDS    interval of VmRSS samples (default 5)
  --rss-warmup SECONDS   RSS slope only from this far into a run (default 300)
  --dry-run              print the actions SEED would send in MINUTES (index, ms, -,
                         what), on a virtual clock, without X or the program

What it does: starts Xvfb on a free display, openbox with a small configuration of its
own (alt+F4 closes the focused window; no menus, no title-bar buttons, no moving or
resizing, so that random clicks outside the window land on the bare desktop), compiles
bench/soak-x.c into the output folder (window state, close requests, pings), starts the
program and sends actions with xdotool: clicks (single, double, right) on every button,
on the picture, the labels, anywhere in and outside the window; left-button drags in
and out of the window; Return, space, Tab, Escape, letters; close requests, either
alt+F4 through openbox or _NET_CLOSE_WINDOW (openbox then sends WM_DELETE_WINDOW).
After each action a pause: mostly 50 ms..2 s, one in eight 10..45 s, so that drawing
phases and sequences run out now and then.

It restarts the program whenever it exits and records each exit code; an exit code
other than 0, or an exit with no close request pending, is a finding. If the window
has gone but the process still runs 30 s after a close request (and 10 s after the
window went), that is "close lost": recorded with the seed and the action indices, the
process killed and restarted. A window that goes without a close request is recorded
and handled the same way, and so is the program's failure box. Meanwhile it pings the
window (a reply later than 10 s counts as unanswered), samples VmRSS and keeps each
run's stderr, whose sanitizer reports it counts; ASAN_OPTIONS and UBSAN_OPTIONS default
to detect_leaks=1:abort_on_error=0 and print_stacktrace=1.

Files in the output folder: report.txt, actions.log (index, ms since start, run, what),
events.log, pings.log, rss.tsv, run-N.stderr and run-N.stdout.

This replaced bench/random-input.sh and keeps its behaviour to the byte where it can:
the same draws in the same order, the same logs, the same report. Where bash had
peculiar arithmetic (a leading 0 means octal, 64-bit wrap-around) that is kept too, so
that every seed still sends what it sent before.
"""

import glob
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass, field
from typing import Optional

# --- Constants. ---

SCREEN_W, SCREEN_H = 1280, 1024  # the Xvfb screen; random points outside the window use all of it
CLIENT_W, CLIENT_H = 502, 447  # the program's client area, for "outside the window"
DRY_RUN_ORIGIN = (389, 298)  # where openbox puts the client on this screen; --dry-run assumes it
DRY_RUN_WINDOW = "1"  # a stand-in window id for --dry-run, so that close requests count

DISPLAY_NUMBERS = range(60, 100)  # Xvfb displays tried, clear of the usual :0..:59
XVFB_WAIT_TRIES = 50  # polls (0.1 s apart) for a new Xvfb to answer
OPENBOX_WAIT_TRIES = 200  # polls (0.1 s apart) for openbox to take the screen
POLL_S = 0.1  # the step of those polls and of the TERM grace below
TERM_GRACE_TRIES = 30  # polls after SIGTERM before SIGKILL: 3 s

WINDOW_WAIT_S = 60  # a run without a window this long after its start is a finding
START_ATTEMPTS = 3  # runs in a row without a window before giving up
FOCUS_SETTLE_S = 0.3  # openbox focuses a new window; actions wait for that
SLICE_MS = 500  # the longest sleep between two looks at the program
BOX_CHECK_EVERY = 5  # looks for the failure box every this many looks at the program
CLOSE_LOST_AFTER_CLOSE_MS = 30000  # "close lost": this long after the last close request...
CLOSE_LOST_AFTER_GONE_MS = 10000  # ...and this long after the window went
VANISHED_AFTER_MS = 30000  # a window gone without a close request, process still alive
FINAL_CLOSE_WAIT_MS = 180000  # the final close may wait for a sequence; not longer than this
PING_TIMEOUT_MS = 10000  # a ping reply later than this counts as unanswered
KILL_X_EXIT_WAIT_MS = 60000  # how long the program may take to die after its X server
DEFAULT_WARMUP_FALLBACK_MS = 60000  # RSS slope from here when no run reached the warm-up
SLOPE_MIN_SAMPLES = 10  # fewer samples past the warm-up: fall back to 60 s
SLOPE_TOO_FEW = 3  # fewer samples than this: no slope at all

PARK_MILLER_MODULUS = 2147483647  # 2^31 - 1, the Park-Miller "minimal standard" generator
PARK_MILLER_MULTIPLIER = 48271
RNG_WARM_UP_DRAWS = 8  # draws thrown away after seeding; the first few vary little with the seed

DEFAULT_WEIGHTS = "560:180:230:20"  # clicks:drags:keys:close requests
DEFAULT_PING_MS = "2000"
DEFAULT_RSS_EVERY = "5"
DEFAULT_RSS_WARMUP = "300"
REQUIRED_TOOLS = ("Xvfb", "openbox", "xdotool", "xdpyinfo", "cc")

PROGRAM_TITLE = "^Bartkringel$"  # the program's main window, for xdotool search
FAILURE_BOX_TITLE = "^von Olvin$"  # the program's failure box

# Where things are, in client pixels (left, top, width, height). Step buttons in their
# raised form, which covers the resting one.
RECTS = {
    "Hallo": (8, 379, 80, 22),
    "Malmich": (96, 379, 80, 22),
    "LasmalSehen": (297, 379, 94, 22),
    "Bewegmich": (401, 379, 94, 22),
    "loudspeaker": (8, 408, 73, 33),
    "picture": (0, 0, 500, 375),
    "Restzeit": (181, 384, 68, 17),
    "countdown": (248, 384, 42, 16),
    "message": (88, 408, 409, 33),
    "window": (0, 0, 502, 447),
}
# Click targets and their weights out of 100; the order is part of the draw.
CLICK_TARGETS = (
    ("Hallo", 12), ("Malmich", 12), ("LasmalSehen", 12), ("Bewegmich", 12),
    ("loudspeaker", 14), ("picture", 12), ("Restzeit", 2), ("countdown", 2),
    ("message", 3), ("window", 7), ("outside", 12),
)
LETTERS = "abcdefghijklmnopqrstuvwxyz"

# The visit of --kill-x-after, in ms after the window appeared.
VISIT_CLICKS = ((500, "Hallo"), (10600, "Malmich"))
VISIT_DRAWING_FROM_MS = 11000  # strokes on the picture from here...
VISIT_DRAWING_UNTIL_MS = 50000  # ...until here
VISIT_REPLAY_MS = 51000  # "Las mal Sehen!"
VISIT_BUTTON_Y = 392  # client y well inside the resting step buttons
VISIT_REPLAY_X = 320  # client x of "Las mal Sehen!"
VISIT_TALK_UNTIL_MS = 10400  # the Hallo talk lasts until about here

OPENBOX_RC = """<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <focus><focusNew>yes</focusNew><followMouse>no</followMouse></focus>
  <placement><policy>Smart</policy><center>yes</center></placement>
  <theme><titleLayout>L</titleLayout></theme>
  <desktops><number>1</number></desktops>
  <keyboard>
    <keybind key="A-F4"><action name="Close"/></keybind>
  </keyboard>
  <mouse>
    <dragThreshold>1</dragThreshold>
    <doubleClickTime>500</doubleClickTime>
    <context name="Frame">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
    </context>
    <context name="Client">
      <mousebind button="Left" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
      <mousebind button="Right" action="Press"><action name="Focus"/><action name="Raise"/></mousebind>
    </context>
  </mouse>
</openbox_config>
"""

# Lines of a run's stderr that are sanitizer findings (grep -c of these, as before).
SANITIZER_FINDING = re.compile(r"ERROR: AddressSanitizer|runtime error:|ERROR: LeakSanitizer")

HERE = os.path.dirname(os.path.abspath(__file__))
ENCODING = dict(encoding="utf-8", errors="surrogateescape")  # logs may hold any bytes


class Fatal(Exception):
    """Ends the script with a message on stderr and an exit code."""

    def __init__(self, message, code=1):
        super().__init__(message)
        self.code = code


# --- Numbers as bash and awk read them. The old script did its arithmetic in bash and
# awk; these keep the same results, down to the odd cases. ---

def c_rem(a, b):
    """a % b as C and bash compute it: the sign follows a."""
    r = abs(a) % abs(b)
    return -r if a < 0 else r


def bash_int(text):
    """The value bash arithmetic gives a string of digits: a leading 0 means octal, and
    it wraps around at 64 bits. Raises ValueError where bash fails ("08")."""
    base = 8 if len(text) > 1 and text[0] == "0" else 10
    value = 0
    for ch in text:
        digit = ord(ch) - ord("0")
        if digit >= base:
            raise ValueError(f"{text}: value too great for base (error token is \"{text}\")")
        value = (value * base + digit) & 0xFFFFFFFFFFFFFFFF
    return value - (1 << 64) if value >= 1 << 63 else value


def awk_num(text):
    """The number awk makes of a string: its longest numeric prefix, else 0."""
    m = re.match(r"[ \t\n]*([+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?)", text)
    return float(m.group(1)) if m else 0.0


def awk_fields(line):
    """A line split into fields as awk does by default."""
    return line.strip(" \t\n").split() if line.strip(" \t\n") else []


def awk_records(path):
    """The lines of a file as awk and grep see them: a last line without a newline
    counts too. A missing file has none."""
    try:
        with open(path, **ENCODING) as f:
            text = f.read()
    except OSError:
        return []
    lines = text.split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    return lines


def newline_count(path):
    """wc -l: the number of newlines in a file."""
    try:
        with open(path, "rb") as f:
            return f.read().count(b"\n")
    except OSError:
        return 0


def secs(ms):
    """Milliseconds as seconds with one decimal, for the logs and the report."""
    return "%.1f" % (ms / 1000)


def sleep_seconds(text):
    """The interval GNU sleep makes of an argument (a number, optionally s, m, h or d);
    None if sleep would refuse it."""
    m = re.fullmatch(r"([0-9]*\.?[0-9]+|[0-9]+\.)([smhd]?)", text)
    if not m:
        return None
    return float(m.group(1)) * {"": 1, "s": 1, "m": 60, "h": 3600, "d": 86400}[m.group(2)]


# --- Arguments. ---

@dataclass
class Options:
    """The command line, checked."""

    binary: str
    minutes: str
    seed: str
    seed_value: int  # the seed as bash arithmetic reads it
    duration_ms: int
    out: str
    kill_x_after: str  # empty: the soak
    dry_run: bool
    weights: tuple  # (click, drag, key, close) as bash arithmetic reads them
    click_weight_decimal: int  # the click weight as `[ -lt ]` reads it: decimal, unlike the others
    ping_ms: str
    rss_every: str
    rss_warmup: str


def usage():
    """The usage lines of the docstring on stderr; exit code 2."""
    doc = __doc__
    text = doc[doc.index("Usage:"):doc.index("What it does:")]
    sys.stderr.write(text)
    sys.exit(2)


def fail(message, code=2):
    """A message on stderr and an exit code."""
    raise Fatal(message, code)


def parse_arguments(argv):
    """Options first, then BINARY MINUTES [SEED]; checked in the order of the old script,
    so that the same mistakes give the same messages and exit codes."""
    values = {"--out": "", "--kill-x-after": "", "--weights": DEFAULT_WEIGHTS,
              "--ping-ms": DEFAULT_PING_MS, "--rss-every": DEFAULT_RSS_EVERY,
              "--rss-warmup": DEFAULT_RSS_WARMUP}
    dry_run = False
    args = list(argv)
    while args:
        arg = args[0]
        if arg in values:
            if len(args) < 2:
                fail(f"{arg} wants a value", 1)  # bash: "$2: unbound variable", status 1
            values[arg] = args[1]
            del args[:2]
        elif arg == "--dry-run":
            dry_run = True
            del args[0]
        elif arg in ("-h", "--help"):
            usage()
        elif arg.startswith("--"):
            sys.stderr.write(f"unknown option {arg}\n")
            usage()
        else:
            break
    if not 2 <= len(args) <= 3:
        usage()
    given_binary, minutes = args[0], args[1]
    binary = os.path.realpath(given_binary) if given_binary else ""
    seed = args[2] if len(args) == 3 and args[2] else str(int(time.time()) % 100000)
    if not os.access(binary, os.X_OK):
        fail(f"not an executable: {given_binary}")
    if not re.fullmatch(r"[0-9]+", seed):
        fail("SEED must be a number")
    if not re.fullmatch(r"[0-9]*\.?[0-9]+", minutes):
        fail("MINUTES must be a number")
    weights_text = values["--weights"]
    if not re.fullmatch(r"[0-9]+:[0-9]+:[0-9]+:[0-9]+", weights_text):
        fail("--weights wants C:D:K:X")
    parts = weights_text.split(":")
    try:
        weights = tuple(bash_int(p) for p in parts)
    except ValueError as e:
        fail(str(e), 1)
    if sum(weights) <= 0:
        fail("--weights are all zero")
    for tool in REQUIRED_TOOLS:
        if shutil.which(tool) is None:
            fail(f"missing {tool}: run scripts/setup", 1)
    try:
        seed_value = bash_int(seed)
    except ValueError as e:
        fail(str(e), 1)
    out = values["--out"] or (
        f"/tmp/bartkringel-killx-{seed}" if values["--kill-x-after"] else f"/tmp/bartkringel-soak-{seed}")
    return Options(
        binary=binary, minutes=minutes, seed=seed, seed_value=seed_value,
        duration_ms=int(float(minutes) * 60000), out=out,
        kill_x_after=values["--kill-x-after"], dry_run=dry_run, weights=weights,
        click_weight_decimal=int(parts[0]), ping_ms=values["--ping-ms"],
        rss_every=values["--rss-every"], rss_warmup=values["--rss-warmup"])


# --- Clock and random numbers. Nothing random is drawn anywhere but the actions (and
# the strokes of the kill-X visit), so the same seed gives the same actions whatever the
# program does. ---

def epoch_ms():
    """Milliseconds since the epoch, truncated, as the old script took them."""
    return time.time_ns() // 1_000_000


class Clock:
    """Milliseconds since the start on the wall clock: the ping helper stamps its lines
    in epoch milliseconds and the report relates them to this clock through t0."""

    def __init__(self):
        self.t0 = epoch_ms()
        self.now = 0

    def tick(self):
        """Reads the clock into self.now."""
        self.now = epoch_ms() - self.t0
        return self.now


class VirtualClock:
    """The clock of --dry-run: it moves only when told to."""

    def __init__(self):
        self.t0 = 0
        self.now = 0

    def tick(self):
        """Does not move: only waiting for the next action does."""
        return self.now


class ParkMiller:
    """rng = rng * 48271 % (2^31 - 1); each draw takes one step."""

    def __init__(self, seed_value):
        self.state = c_rem(seed_value, PARK_MILLER_MODULUS - 1) + 1
        for _ in range(RNG_WARM_UP_DRAWS):
            self.below(2)

    def below(self, n):
        """The next draw modulo n: 0 <= r < n (negative only for seeds beyond 2^63,
        where bash wrapped around)."""
        self.state = c_rem(self.state * PARK_MILLER_MULTIPLIER, PARK_MILLER_MODULUS)
        return c_rem(self.state, n)


# --- Processes. ---

def _as_background_job():
    """In the child before exec: bash leaves SIGINT and SIGQUIT ignored in background
    jobs, so Ctrl-C reaches the script, whose cleanup then ends them in order."""
    signal.signal(signal.SIGINT, signal.SIG_IGN)
    signal.signal(signal.SIGQUIT, signal.SIG_IGN)


def spawn(args, stdout, stderr):
    """Starts a background process (stdin from /dev/null, as bash does for `&`)."""
    return subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=stdout, stderr=stderr,
                            preexec_fn=_as_background_job)


def exit_status(proc):
    """The exit code as the shell reports it: 128 + the signal for a killed process."""
    code = proc.wait()
    return 128 - code if code < 0 else code


def end_process(proc):
    """SIGTERM, then SIGKILL after 3 s; reaps the process."""
    if proc is None:
        return
    if proc.poll() is not None:
        return
    try:
        proc.terminate()
    except ProcessLookupError:
        pass
    for _ in range(TERM_GRACE_TRIES):
        if proc.poll() is not None:
            break
        time.sleep(POLL_S)
    if proc.poll() is None:
        proc.kill()
    proc.wait()


def end_process_term_only(proc):
    """SIGTERM and reap: for an Xvfb that did not get its display."""
    if proc.poll() is None:
        proc.terminate()
    proc.wait()


def quiet(args, **kwargs):
    """Runs a command with its stderr discarded; its exit status."""
    return subprocess.run(args, stderr=subprocess.DEVNULL, **kwargs).returncode


def output_of(args):
    """A command's stdout (stderr discarded), or "" if it cannot run."""
    try:
        return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              **ENCODING).stdout
    except OSError:
        return ""


def atomic_write(path, text):
    """One line, replaced at once: the helpers read these files at any moment."""
    with open(path + ".tmp", "w", **ENCODING) as f:
        f.write(text + "\n")
    os.replace(path + ".tmp", path)


def logical_path(path):
    """An absolute path as `cd DIR && pwd` gives it: '..' taken away by name, symbolic
    links kept."""
    base = os.environ.get("PWD", "")
    try:
        if not (os.path.isabs(base) and os.path.samefile(base, ".")):
            base = os.getcwd()
    except OSError:
        base = os.getcwd()
    return os.path.normpath(os.path.join(base, path))


# --- The output folder and its logs. ---

class Output:
    """The output folder: the log files and the events log."""

    def __init__(self, folder, clock):
        self.folder = folder
        self.clock = clock

    def prepare(self):
        """Creates the folder and clears what an earlier run left there."""
        try:
            os.makedirs(self.folder, exist_ok=True)
        except OSError as e:
            raise Fatal(f"mkdir: cannot create directory '{self.folder}': {e.strerror}") from None
        self.folder = logical_path(self.folder)
        names = ["report.txt", "actions.log", "events.log", "pings.log", "rss.tsv",
                 "openbox.log", "xvfb.log"]
        old_runs = glob.glob(os.path.join(glob.escape(self.folder), "run-*.stderr")) + \
            glob.glob(os.path.join(glob.escape(self.folder), "run-*.stdout"))
        for path in [self.path(n) for n in names] + old_runs:
            try:
                os.remove(path)
            except FileNotFoundError:
                pass

    def path(self, name):
        """A file of the output folder."""
        return os.path.join(self.folder, name)

    def append(self, name, line):
        """One line appended to a log."""
        with open(self.path(name), "a", **ENCODING) as f:
            f.write(line + "\n")

    def event(self, run, text):
        """An events.log line: ms since start, run, what."""
        self.clock.tick()
        self.append("events.log", f"{self.clock.now} {run} {text}")


# --- The X server, the window manager and the helper. ---

class XSession:
    """Xvfb on a free display, openbox, and bench/soak-x.c compiled (window state, close
    requests, pings)."""

    def __init__(self, output, state_dir, runtime_dir):
        self.output = output
        self.state_dir = state_dir
        self.runtime_dir = runtime_dir
        self.display = ""
        self.xvfb = None
        self.openbox = None
        self.helper = ""

    def start_x(self):
        """Xvfb on the first free display of :60..:99; sets DISPLAY for all that follows."""
        for n in DISPLAY_NUMBERS:
            if os.path.exists(f"/tmp/.X{n}-lock") or os.path.exists(f"/tmp/.X11-unix/X{n}"):
                continue
            env = dict(os.environ, DISPLAY=f":{n}")
            # -noreset: when its last client leaves, a resetting server refuses the next
            # one for a moment, and the window manager might be that one.
            with open(self.output.path("xvfb.log"), "w") as log:
                self.xvfb = spawn(["Xvfb", f":{n}", "-screen", "0", f"{SCREEN_W}x{SCREEN_H}x24",
                                   "-nolisten", "tcp", "-noreset"], log, subprocess.STDOUT)
            for _ in range(XVFB_WAIT_TRIES):
                if self._answers(env) or self.xvfb.poll() is not None:
                    break
                time.sleep(POLL_S)
            # Ours only if the lock names our server: a run started at the same moment may have won.
            if self._answers(env) and self._lock_owner(n) == str(self.xvfb.pid):
                self.display = f":{n}"
                break
            end_process_term_only(self.xvfb)
            self.xvfb = None
        if not self.display:
            raise Fatal("could not start Xvfb on any display :60..:99")
        os.environ.update(DISPLAY=self.display, XDG_RUNTIME_DIR=self.runtime_dir,
                          QT_QPA_PLATFORM="xcb")

    @staticmethod
    def _answers(env):
        """True if the X server of env's DISPLAY accepts a client."""
        return quiet(["xdpyinfo"], env=env, stdout=subprocess.DEVNULL) == 0

    @staticmethod
    def _lock_owner(n):
        """The process id in display n's lock file, as text."""
        try:
            with open(f"/tmp/.X{n}-lock", **ENCODING) as f:
                return f.read().replace(" ", "").rstrip("\n")
        except OSError:
            return ""

    def start_window_manager(self):
        """openbox with our configuration; waits until it has taken the screen."""
        rc = os.path.join(self.state_dir, "rc.xml")
        with open(rc, "w", **ENCODING) as f:
            f.write(OPENBOX_RC)
        with open(self.output.path("openbox.log"), "a") as log:
            self.openbox = spawn(["openbox", "--sm-disable", "--config-file", rc], log, subprocess.STDOUT)
        for _ in range(OPENBOX_WAIT_TRIES):
            if "window id" in output_of(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]):
                return
            if self.openbox.poll() is not None:
                break
            time.sleep(POLL_S)
        raise Fatal(f"openbox did not start; see {self.output.path('openbox.log')}")

    def openbox_ended(self):
        """True if openbox has ended by itself (and is reaped)."""
        return self.openbox is not None and self.openbox.poll() is not None

    def build_helper(self):
        """Compiles bench/soak-x.c into the output folder."""
        self.helper = self.output.path("soak-x")
        if subprocess.run(["cc", "-O2", "-o", self.helper, os.path.join(HERE, "soak-x.c"),
                           "-lX11"]).returncode != 0:
            raise Fatal("cannot compile bench/soak-x.c (libx11-dev?)")

    def window_state(self, win):
        """(state, x, y) as text: viewable, iconic, withdrawn or gone, and the client's
        top-left corner on the root; empty strings if the helper said nothing."""
        words = output_of([self.helper, "state", win]).split("\n")[0].split()
        words += [""] * (3 - len(words))
        return words[0], words[1], words[2]

    def close_window(self, win):
        """_NET_CLOSE_WINDOW through openbox, which then sends WM_DELETE_WINDOW."""
        subprocess.run([self.helper, "close", win])

    def stop(self):
        """Ends openbox and Xvfb."""
        end_process(self.openbox)
        self.openbox = None
        end_process(self.xvfb)
        self.xvfb = None


def coordinate(text):
    """A coordinate from the helper as bash arithmetic reads it: empty is 0."""
    try:
        return int(text) if text else 0
    except ValueError:
        return 0


# --- The program's runs and exits. ---

@dataclass
class Window:
    """What is known of the program's window: its id, where its client area is, since when
    it is gone, and the close requests not yet obeyed."""

    win: str = ""
    ox: int = 0
    oy: int = 0
    gone_since: Optional[int] = None  # ms; None while the window is there
    last_gone_index: str = ""  # the action after which the window went
    close_pending: list = field(default_factory=list)  # (action index, ms)

    def pending_text(self):
        """The pending close requests as index@ms."""
        return " ".join(f"{i}@{ms}" for i, ms in self.close_pending)


@dataclass
class Schedule:
    """The actions sent so far and when the next one is due (ms since start)."""

    index: int = 0
    due: int = 0


class Program:
    """Runs the program, watches it and restarts it whenever it exits; counts and records
    what went wrong."""

    def __init__(self, options, output, clock, xsession, schedule):
        self.options = options
        self.output = output
        self.clock = clock
        self.x = xsession
        self.schedule = schedule
        self.window = Window()
        self.proc = None
        self.run = 0
        self.ending = False  # the soak is over: no more restarts
        self.exit_codes = []
        self.close_to_exit = []  # ms from the first pending close request to the exit
        self.findings = []
        self.restarts = self.kills = self.close_lost = self.vanished = 0
        self.iconified = self.failure_boxes = self.no_window = 0
        self.seen_boxes = set()
        self.checks = 0
        self.state_file = os.path.join(xsession.state_dir, "run")
        self.window_file = os.path.join(xsession.state_dir, "window")

    def event(self, text):
        """An events.log line for the current run."""
        self.output.event(self.run, text)

    def finding(self, text):
        """A finding for the report."""
        self.findings.append(text)

    @property
    def seed(self):
        """The seed as given, for the findings."""
        return self.options.seed

    # Starting and ending.

    def start(self):
        """Starts the program and waits for its window; up to three runs in a row. The
        schedule waits for the window."""
        began = self.clock.tick()
        for _ in range(START_ATTEMPTS):
            self.run += 1
            run_start = self.clock.tick()
            with open(self.output.path(f"run-{self.run}.stdout"), "w") as out, \
                    open(self.output.path(f"run-{self.run}.stderr"), "w") as err:
                self.proc = spawn([self.options.binary], out, err)
            pid = self.proc.pid
            atomic_write(self.state_file, f"{self.run} {pid} {run_start}")
            found = output_of(["timeout", str(WINDOW_WAIT_S), "xdotool", "search", "--sync", "--all",
                               "--onlyvisible", "--pid", str(pid), "--name", PROGRAM_TITLE])
            win = found.split("\n")[0]
            self.window.win = win
            self.window.gone_since = None
            self.window.close_pending = []
            if win:
                atomic_write(self.window_file, win)
                _, x, y = self.x.window_state(win)
                self.window.ox, self.window.oy = coordinate(x), coordinate(y)
                self.event(f"start pid={pid} window={win} origin={x},{y} after_action={self.schedule.index}")
                time.sleep(FOCUS_SETTLE_S)  # openbox focuses the new window
                self.clock.tick()
                self.schedule.due += self.clock.now - began
                return
            self.no_window += 1
            self.finding(f"run {self.run}: no window within {WINDOW_WAIT_S} s of start "
                         f"(seed {self.seed}, after action {self.schedule.index})")
            self.event(f"no-window pid={pid}")
            end_process(self.proc)
            self.proc = None
            self.kills += 1
        raise Fatal("the program showed no window three times in a row; giving up")

    def alive(self):
        """The program's process exists and has not exited."""
        return self.proc is not None and self.proc.poll() is None

    def _forget_window(self):
        """No run, no window: the pinger skips."""
        self.proc = None
        self.window.win = ""
        atomic_write(self.window_file, "0")

    def _restart_unless_ending(self):
        if not self.ending:
            self.restarts += 1
            self.start()

    def on_exit(self):
        """The process has ended by itself: record how, and start it again unless the soak
        is over."""
        code = exit_status(self.proc)
        index = self.schedule.index
        self.event(f"exit code={code} pid={self.proc.pid} last_action={index} "
                   f"pending_closes={self.window.pending_text() or 'none'}")
        self.exit_codes.append(code)
        if code != 0:
            self.finding(f"run {self.run}: exit code {code} after action {index} (seed {self.seed}); "
                         f"stderr {self.output.path(f'run-{self.run}.stderr')}")
        if self.window.close_pending:
            # From the first close request still pending.
            self.close_to_exit.append(self.clock.now - self.window.close_pending[0][1])
        else:
            self.finding(f"run {self.run}: exited (code {code}) with no close request pending, "
                         f"after action {index} (seed {self.seed})")
        self._forget_window()
        self._restart_unless_ending()

    def kill_windowless(self):
        """The process runs without its window: kill it, and start it again unless the
        soak is over."""
        end_process(self.proc)
        self.kills += 1
        self._forget_window()
        self._restart_unless_ending()

    def kill(self):
        """Ends the process for good (the soak is over)."""
        end_process(self.proc)
        self.kills += 1
        self.proc = None

    # Watching.

    def check_boxes(self):
        """The program's failure box ("von Olvin") is a finding of its own."""
        for box in output_of(["xdotool", "search", "--onlyvisible", "--name", FAILURE_BOX_TITLE]).split():
            if box in self.seen_boxes:
                continue
            self.seen_boxes.add(box)
            self.failure_boxes += 1
            self.finding(f"run {self.run}: failure box shown, after action {self.schedule.index} (seed {self.seed})")
            self.event(f"failure-box window={box} after_action={self.schedule.index}")

    def check(self):
        """One look at the program: exited, failure box, openbox, and its window's state
        (gone windows become "close lost" or "vanished" after a while)."""
        if self.proc is None:
            return
        if not self.alive():
            self.on_exit()
            return
        self.checks += 1
        if self.checks % BOX_CHECK_EVERY == 0:
            self.check_boxes()
        index = self.schedule.index
        if self.x.openbox_ended():  # figures without a window manager mean little
            self.finding(f"openbox ended by itself after action {index} (seed {self.seed}), started again; "
                         f"see {self.output.path('openbox.log')}")
            self.event("openbox ended; starting it again")
            self.x.start_window_manager()
        st, x, y = self.x.window_state(self.window.win)
        self.clock.tick()
        w = self.window
        if st == "viewable":
            w.ox, w.oy = coordinate(x), coordinate(y)
            if w.gone_since is not None:
                self.event("window back")
            w.gone_since = None
        elif st == "iconic":
            self.iconified += 1
            self.event("iconic; activating")
            quiet(["xdotool", "windowactivate", w.win])
        else:
            self._window_missing(st)

    def _window_missing(self, st):
        """The window is withdrawn or gone while the process lives."""
        w = self.window
        index = self.schedule.index
        if w.gone_since is None:
            w.gone_since, w.last_gone_index = self.clock.now, str(index)
            self.event(f"window {st}, process alive, after action {index}")
        now = self.clock.now
        if w.close_pending:
            last_close_ms = w.close_pending[-1][1]
            if now - last_close_ms >= CLOSE_LOST_AFTER_CLOSE_MS and now - w.gone_since >= CLOSE_LOST_AFTER_GONE_MS:
                self.close_lost += 1
                closes = [str(i) for i, _ in w.close_pending]
                self.finding(f"run {self.run}: close lost: window {st}, process alive "
                             f"{secs(now - last_close_ms)} s after the close request; seed {self.seed}, "
                             f"close request(s) at action {', '.join(closes)}, "
                             f"window went after action {w.last_gone_index}")
                self.event(f"close-lost closes={','.join(closes)} gone_after={w.last_gone_index}; killing")
                self.kill_windowless()
        elif now - w.gone_since >= VANISHED_AFTER_MS:
            self.vanished += 1
            self.finding(f"run {self.run}: window {st} without a close request, process alive 30 s later; "
                         f"seed {self.seed}, window went after action {w.last_gone_index}")
            self.event(f"window-vanished gone_after={w.last_gone_index}; killing")
            self.kill_windowless()

    def pause(self, ms):
        """Sleeps ms milliseconds in slices, watching the program."""
        left = ms
        while left > 0:
            piece = min(left, SLICE_MS)
            time.sleep(piece / 1000)
            left -= piece
            self.check()


# --- Background: pings and RSS. ---

class Monitors:
    """The ping helper (_NET_WM_PING to the current window) and the VmRSS sampler, both
    in the background for the whole soak."""

    def __init__(self, options, output, clock, xsession, program):
        self.options = options
        self.output = output
        self.clock = clock
        self.x = xsession
        self.program = program
        self.pinger = None
        self.sampler_pid = None

    def start(self):
        """Starts both; the pinger reads the window id from a file, the sampler the run."""
        atomic_write(self.program.window_file, "0")
        with open(self.output.path("pings.log"), "w") as log:
            self.pinger = spawn([self.x.helper, "ping", self.program.window_file, self.options.ping_ms,
                                 str(PING_TIMEOUT_MS)], log, subprocess.DEVNULL)
        sys.stdout.flush()
        sys.stderr.flush()
        pid = os.fork()  # a process of its own, as before: it samples while we sleep
        if pid == 0:
            try:
                signal.signal(signal.SIGINT, signal.SIG_IGN)
                signal.signal(signal.SIGTERM, signal.SIG_DFL)
                self._sample_forever()
            finally:
                os._exit(0)
        self.sampler_pid = pid

    def _sample_forever(self):
        """In the sampler process: one rss.tsv line every --rss-every seconds:
        ms since start, run, pid, VmRSS kB, ms since the run started."""
        interval = sleep_seconds(self.options.rss_every)
        if interval is None:
            # bash's `sleep` refused it and the loop spun; better no samples than that.
            sys.stderr.write(f"sleep: invalid time interval '{self.options.rss_every}'\n")
            return
        with open(self.output.path("rss.tsv"), "a", **ENCODING) as tsv:
            while True:
                line = self._sample()
                if line:
                    tsv.write(line + "\n")
                    tsv.flush()
                time.sleep(interval)

    def _sample(self):
        """The current run's VmRSS as an rss.tsv line, or None."""
        try:
            with open(self.program.state_file, **ENCODING) as f:
                run, pid, run_start = f.readline().split(None, 2)
            with open(f"/proc/{pid}/status", **ENCODING) as status:
                for entry in status:
                    words = entry.split()
                    if words and words[0] == "VmRSS:":
                        t = epoch_ms() - self.clock.t0
                        return f"{t} {run} {pid} {words[1]} {t - int(run_start)}"
        except (OSError, ValueError, IndexError):
            pass
        return None

    def stop(self):
        """Ends both."""
        end_process(self.pinger)
        self.pinger = None
        if self.sampler_pid is not None:
            end_pid(self.sampler_pid)
            self.sampler_pid = None


def end_pid(pid):
    """end_process for a forked child: SIGTERM, SIGKILL after 3 s, reaped."""
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    for _ in range(TERM_GRACE_TRIES):
        if os.waitpid(pid, os.WNOHANG)[0] != 0:
            return
        time.sleep(POLL_S)
    try:
        os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    os.waitpid(pid, 0)


# --- The actions and their choice. ---

class Points:
    """Random points on the screen, relative to where the window is now."""

    def __init__(self, rng, window):
        self.rng = rng
        self.window = window

    def point_in(self, name):
        """A random point of a named rectangle, on the root."""
        x, y, w, h = RECTS[name]
        px = self.window.ox + x + self.rng.below(w)
        py = self.window.oy + y + self.rng.below(h)
        return px, py

    def point_outside(self):
        """A random point of the screen outside the client area."""
        ox, oy = self.window.ox, self.window.oy
        while True:
            px = self.rng.below(SCREEN_W)
            py = self.rng.below(SCREEN_H)
            if px < ox or px >= ox + CLIENT_W or py < oy or py >= oy + CLIENT_H:
                return px, py

    def point_anywhere(self):
        """For drags: the picture, the window or outside, 2:1:1."""
        r = self.rng.below(4)
        if r in (0, 1):
            return self.point_in("picture")
        if r == 2:
            return self.point_in("window")
        return self.point_outside()


class Actions:
    """Random actions on a schedule: each action, then a random pause; `due` is when the
    next one is, so the time taken to send one does not add up. `io` sends, logs and
    waits (for real, or for --dry-run on a virtual clock)."""

    def __init__(self, options, rng, clock, schedule, window, io):
        self.rng = rng
        self.clock = clock
        self.schedule = schedule
        self.window = window
        self.io = io
        self.points = Points(rng, window)
        self.click, self.drag, self.key, self.close = options.weights
        self.click_decimal = options.click_weight_decimal
        self.total = self.click + self.drag + self.key + self.close
        self.counts = {}

    def counted(self, name):
        """One more of a kind, for the report."""
        self.counts[name] = self.counts.get(name, 0) + 1

    # One action.

    def log(self, text):
        """The action in actions.log (or on stdout for --dry-run)."""
        self.clock.tick()
        self.io.log(self.schedule.index, self.clock.now, text)

    def close_requested(self):
        """A close request counts only when the window was there to receive it."""
        if self.window.gone_since is None and self.window.win:
            self.window.close_pending.append((self.schedule.index, self.clock.now))

    def act(self):
        """One random action, then a random pause until the next is due."""
        self.schedule.index += 1
        r = self.rng.below(self.total)
        if r < self.click_decimal:
            busy = self._click()
        elif r < self.click + self.drag:
            busy = self._drag()
        elif r < self.click + self.drag + self.key:
            busy = self._key()
        else:
            busy = self._close()
        if self.rng.below(8) == 0:
            pause = 10000 + self.rng.below(35001)
            self.counted("pause long")
        else:
            pause = 50 + self.rng.below(1951)
            self.counted("pause short")
        self.schedule.due += busy + pause
        self.io.wait_for_due()

    def _click(self):
        """A single, double or right click on a weighted target; its busy time."""
        r = self.rng.below(100)
        i, n = 0, CLICK_TARGETS[0][1]
        while r >= n:
            i += 1
            n += CLICK_TARGETS[i][1]
        target = CLICK_TARGETS[i][0]
        px, py = self.points.point_outside() if target == "outside" else self.points.point_in(target)
        r = self.rng.below(20)
        busy = 0
        if r < 12:
            how, args = "single", ["click", "1"]
        elif r < 17:
            how, args, busy = "double", ["click", "--repeat", "2", "--delay", "80", "1"], 80
        else:
            how, args = "right", ["click", "3"]
        self.counted(f"click {how}")
        self.counted(f"on {target}")
        if target == "loudspeaker" and how == "double":
            self.counted("double click on the loudspeaker")
        self.log(f"click {how} {target} {px},{py}")
        self.io.send(["mousemove", str(px), str(py)] + args)
        return busy

    def _drag(self):
        """A left-button drag of 3..12 steps, near steps mostly, jumps now and then; its
        busy time (the sleeps between steps)."""
        px, py = self.points.point_anywhere()
        args = ["mousemove", str(px), str(py), "mousedown", "1"]
        path = f"{px},{py}"
        busy = 0
        for _ in range(3 + self.rng.below(10)):
            if self.rng.below(100) < 15:
                px, py = self.points.point_anywhere()
            else:
                px += self.rng.below(161) - 80
                py += self.rng.below(161) - 80
                px = min(max(px, 0), SCREEN_W - 1)
                py = min(max(py, 0), SCREEN_H - 1)
            step = 20 + self.rng.below(131)
            busy += step
            args += ["sleep", "0.%03d" % step, "mousemove", str(px), str(py)]
            path += f" {px},{py}"
        args += ["mouseup", "1"]
        self.counted("drag")
        self.log(f"drag {path}")
        self.io.send(args)
        return busy

    def _key(self):
        """Return, space, Tab, Escape or a letter."""
        r = self.rng.below(20)
        if r < 6:
            kind = "Return"
        elif r < 11:
            kind = "space"
        elif r < 15:
            kind = "Tab"
        elif r < 17:
            kind = "Escape"
        else:
            kind = LETTERS[self.rng.below(26)]
        self.counted("key letter" if len(kind) == 1 else f"key {kind}")
        self.log(f"key {kind}")
        self.io.send(["key", kind])
        return 0

    def _close(self):
        """A close request: alt+F4 through openbox or _NET_CLOSE_WINDOW."""
        if self.rng.below(2) == 0:
            self.counted("close alt+F4")
            self.log("close alt+F4")
            self.close_requested()
            self.io.send(["key", "alt+F4"])
        else:
            self.counted("close _NET_CLOSE_WINDOW")
            self.log("close _NET_CLOSE_WINDOW")
            self.close_requested()
            if self.window.win:
                self.io.send_close()
        return 0


class LiveIO:
    """Sends with xdotool, logs to actions.log and waits on the real clock, watching the
    program meanwhile."""

    def __init__(self, options, output, clock, schedule, program, xsession):
        self.options = options
        self.output = output
        self.clock = clock
        self.schedule = schedule
        self.program = program
        self.x = xsession

    def send(self, args):
        quiet(["xdotool"] + args)

    def send_close(self):
        self.x.close_window(self.program.window.win)

    def log(self, index, now, text):
        self.output.append("actions.log", f"{index} {now} {self.program.run} {text}")

    def wait_for_due(self):
        """Sleeps until the next action is due (or the soak ends), watching the program."""
        while True:
            self.clock.tick()
            left = min(self.schedule.due, self.options.duration_ms) - self.clock.now
            if left <= 0:
                return
            time.sleep(min(left, SLICE_MS) / 1000)
            self.program.check()


class DryRunIO:
    """--dry-run: nothing sent, the actions on stdout, time moved straight to the next
    action."""

    def __init__(self, options, clock, schedule):
        self.options = options
        self.clock = clock
        self.schedule = schedule

    def send(self, args):
        pass

    def send_close(self):
        pass

    def log(self, index, now, text):
        sys.stdout.write(f"{index} {now} - {text}\n")

    def wait_for_due(self):
        self.clock.now = min(self.schedule.due, self.options.duration_ms)


def dry_run(options):
    """The actions SEED would send in MINUTES, on a virtual clock, to stdout."""
    clock = VirtualClock()
    schedule = Schedule()
    window = Window(win=DRY_RUN_WINDOW, ox=DRY_RUN_ORIGIN[0], oy=DRY_RUN_ORIGIN[1])
    actions = Actions(options, ParkMiller(options.seed_value), clock, schedule, window,
                      DryRunIO(options, clock, schedule))
    while clock.now < options.duration_ms:
        actions.act()
    return 0


# --- The kill-X run. ---

class KillXRun:
    """A scripted visit, then SIGKILL to the X server at a chosen moment, and how the
    program ended."""

    def __init__(self, options, output, clock, xsession, program, rng):
        self.options = options
        self.output = output
        self.clock = clock
        self.x = xsession
        self.program = program
        self.rng = rng
        self.kill_ms = int(awk_num(options.kill_x_after) * 1000)
        self.shown = 0  # when the window appeared; the visit's times count from here

    def since_shown(self):
        return self.clock.now - self.shown

    def at(self, ms):
        """Waits until ms after the window appeared."""
        self.clock.tick()
        while self.since_shown() < ms:
            time.sleep(0.02)
            self.clock.tick()

    def before_kill(self):
        """True while the kill is not yet due."""
        self.clock.tick()
        return self.since_shown() < self.kill_ms

    def click(self, px, py):
        quiet(["xdotool", "mousemove", str(px), str(py), "click", "1"])

    def visit(self):
        """Hallo, "Mal mich!", strokes on the picture, "Las mal Sehen!", each only while
        the kill is not yet due."""
        w = self.program.window
        for ms, name in VISIT_CLICKS:
            if not self.before_kill():
                break
            self.at(min(ms, self.kill_ms))
            if not self.before_kill():
                break
            self.click(w.ox + RECTS[name][0] + 20, w.oy + VISIT_BUTTON_Y)  # well inside the resting form
            self.program.event(f"visit: clicked {name}")
        if self.before_kill():
            self.at(min(VISIT_DRAWING_FROM_MS, self.kill_ms))
        points = Points(self.rng, w)
        while self.before_kill() and self.since_shown() < VISIT_DRAWING_UNTIL_MS:
            px, py = points.point_in("picture")
            quiet(["xdotool", "mousemove", str(px), str(py), "mousedown", "1"])
            for _ in range(8):
                px += self.rng.below(41) - 20
                py += self.rng.below(41) - 20
                quiet(["xdotool", "mousemove", str(px), str(py)])
                time.sleep(0.03)
                if not self.before_kill():
                    break
            quiet(["xdotool", "mouseup", "1"])
        if self.before_kill():
            self.at(min(VISIT_REPLAY_MS, self.kill_ms))
            if self.before_kill():
                self.click(w.ox + VISIT_REPLAY_X, w.oy + VISIT_BUTTON_Y)
                self.program.event("visit: clicked LasmalSehen")

    @staticmethod
    def phase(killed):
        """What the program was doing at the kill."""
        if killed < VISIT_TALK_UNTIL_MS:
            return "the talk (Hallo)"
        if killed < VISIT_DRAWING_FROM_MS:
            return "between the talk and the drawing phase"
        if killed < VISIT_REPLAY_MS:
            return "the drawing phase"
        return "the replay or later"

    def run(self, sanitized):
        """The visit, the kill, the wait for the exit, the report."""
        self.program.start()
        self.shown = self.clock.tick()
        self.visit()
        self.at(self.kill_ms)
        self.clock.tick()
        killed = self.since_shown()
        self.x.xvfb.kill()
        kill_at = self.clock.tick()
        self.program.event(f"killed Xvfb at {secs(killed)} s")
        code, exited_ms = None, None
        while self.clock.now - kill_at < KILL_X_EXIT_WAIT_MS:
            if not self.program.alive():
                code = exit_status(self.program.proc)
                self.clock.tick()
                exited_ms = self.clock.now - kill_at
                self.program.proc = None
                break
            time.sleep(0.01)
            self.clock.tick()
        self.x.xvfb.wait()
        self.x.xvfb = None
        stderr_path = self.output.path(f"run-{self.program.run}.stderr")
        lines = [
            "Bartkringel: X server killed mid-visit",
            f"binary          {self.options.binary} (sanitizer build: {sanitized})",
            f"X server        {self.x.display}, SIGKILL {secs(killed)} s after the window appeared, "
            f"during {self.phase(killed)}",
        ]
        if exited_ms is not None:
            lines.append(f"program         exited with code {code}, {exited_ms} ms after the kill")
        else:
            lines.append("program         still running 60 s after the kill; killed by this script")
        lines.append(f"stderr          {newline_count(stderr_path)} lines, {stderr_path}; "
                     "the program's own, the last ten:")
        lines += ["    | " + line for line in own_stderr(stderr_path)[-10:]]
        lines.append(f"sanitizer       {sanitizer_count(stderr_path)} findings")
        lines += ["    " + line for line in sanitizer_digest(stderr_path)[:8]]
        write_report(self.output, lines)


# --- The report. ---

def own_stderr(path):
    """What the program said before any sanitizer report at its end."""
    lines = []
    for line in awk_records(path):
        if re.search(r"^=+$|^==[0-9]+==", line):
            break
        lines.append(line)
    return lines


def sanitizer_count(path):
    """How many lines of a run's stderr are sanitizer findings."""
    return sum(1 for line in awk_records(path) if SANITIZER_FINDING.search(line))


def sanitizer_digest(path):
    """The headline of each sanitizer report, and where each leak was allocated (the
    first frame outside the sanitizer)."""
    digest, leak = [], ""
    for line in awk_records(path):
        if re.search(r"ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|^SUMMARY: ", line):
            digest.append(re.sub(r"^==[0-9]+==", "", line, count=1))
        elif re.search(r"^(Direct|Indirect) leak of", line):
            leak = line
        elif leak and re.search(r"^ *#[0-9]+ ", line):
            if re.search(r"libasan|libubsan|liblsan|sanitizer_common|asan_malloc|interceptor", line):
                continue
            frame = re.sub(r"^ *#[0-9]+ 0x[0-9a-f]+ +", "", line, count=1)
            digest.append("  " + re.sub(r" allocated from:$", "", leak, count=1) + " at " + frame)
            leak = ""
    return digest


def write_report(output, lines):
    """The report on stdout and in report.txt."""
    text = "".join(line + "\n" for line in lines)
    sys.stdout.write(text)
    sys.stdout.flush()
    with open(output.path("report.txt"), "w", **ENCODING) as f:
        f.write(text)


def kinds(counts, prefix):
    """The counts whose names start with prefix, as "name n, name n"."""
    line = ", ".join(f"{k[len(prefix):]} {counts[k]}" for k in sorted(counts) if k.startswith(prefix))
    return line or "none"


def sum_of(counts, prefix):
    """The sum of the counts whose names start with prefix."""
    return sum(v for k, v in counts.items() if k.startswith(prefix))


def histogram(values):
    """Values and how often each came, "0 x3, 1 x1"; none if none."""
    tally = {}
    for v in values:
        tally[v] = tally.get(v, 0) + 1
    return ", ".join(f"{v} x{n}" for v, n in sorted(tally.items())) or "none"


def close_to_exit_line(values):
    """How long exits took after a close request."""
    if not values:
        return "none"
    v = sorted(values)
    return ("%d exits after a close request: median %.1f s, slowest %.1f s (a sequence holds the close)"
            % (len(v), v[(len(v) + 1) // 2 - 1] / 1000, v[-1] / 1000))


def ping_line(output, t0):
    """Pings sent, answered, unanswered and to a gone window; median and slowest reply,
    and when the slowest came."""
    records = awk_records(output.path("pings.log"))
    fields = [awk_fields(line) for line in records]

    def third(f):
        return f[2] if len(f) > 2 else ""

    def sort_key(pair):
        """sort -g -k4: by the reply time, ties by the whole line."""
        line, f = pair
        value = awk_num(f[3]) if len(f) > 3 and re.match(r"[ \t]*[+-]?(\d|\.\d)", f[3]) else None
        return (value is not None, value or 0.0, line.encode("utf-8", "surrogateescape"))

    oks = sorted(((line, f) for line, f in zip(records, fields) if third(f) == "ok"), key=sort_key)
    others = [f for f in fields if third(f) != "ok"]
    replies = [awk_num(f[3]) if len(f) > 3 else 0.0 for _, f in oks]
    lost = [f for f in others if third(f) == "lost"]
    gone = sum(1 for f in others if third(f) == "gone")
    text = "%d sent, %d answered, %d unanswered within 10 s by a viewable window" % (
        len(records), len(oks), len(lost))
    if lost:
        text += " (first at %.1f s)" % ((awk_num(lost[0][0]) - t0) / 1000)
    text += ", %d to a window that went" % gone
    if not oks:
        return text
    n = len(replies)
    median = replies[(n + 1) // 2 - 1] if n % 2 else (replies[n // 2 - 1] + replies[n // 2]) / 2
    t = awk_num(oks[-1][1][0]) - t0
    run, begun = 0, 0.0
    for f in (awk_fields(line) for line in awk_records(output.path("events.log"))):
        if len(f) > 2 and f[2] == "start" and int(awk_num(f[0])) <= t:
            run, begun = int(awk_num(f[1])), int(awk_num(f[0]))
    text += "; median %.2f ms, slowest %.2f ms at %.1f s (run %d, %.1f s after its window appeared)" % (
        median, replies[-1], t / 1000, run, (t - begun) / 1000)
    return text


def rss_samples(output):
    """rss.tsv as (ms since start, run, VmRSS kB, ms into the run)."""
    samples = []
    for line in awk_records(output.path("rss.tsv")):
        f = awk_fields(line) + [""] * 5
        samples.append((awk_num(f[0]), f[1], awk_num(f[3]), awk_num(f[4])))
    return samples


def rss_line(output, rss_warmup):
    """First, last and largest VmRSS, and its slope: least squares within each run (each
    run its own baseline), pooled over the samples at least the warm-up into their run;
    without enough of those, from 60 s on."""
    try:
        warm = bash_int(rss_warmup) * 1000 if re.fullmatch(r"[0-9]+", rss_warmup) else None
    except ValueError:
        warm = None
    if warm is None:
        sys.stderr.write(f"--rss-warmup {rss_warmup}: not a number of seconds\n")
        return ""
    samples = rss_samples(output)
    if not samples:
        return "no samples"
    top, top_run = 0.0, ""
    for _, run, rss, _ in samples:
        if rss > top:
            top, top_run = rss, run
    text = "first %d, last %d, max %d (run %d) kB; " % (samples[0][2], samples[-1][2], top, awk_num(top_run))
    w = warm
    used = [s for s in samples if s[3] >= w]
    if len(used) < SLOPE_MIN_SAMPLES:
        w = DEFAULT_WARMUP_FALLBACK_MS
        used = [s for s in samples if s[3] >= w]
    if len(used) < SLOPE_TOO_FEW:
        return text + "slope: too few samples"
    n, sx, sy, first_x, last_x = {}, {}, {}, {}, {}
    for _, run, rss, into in used:
        x = into / 60000
        n[run] = n.get(run, 0) + 1
        sx[run] = sx.get(run, 0.0) + x
        sy[run] = sy.get(run, 0.0) + rss
        first_x.setdefault(run, x)
        last_x[run] = x
    sxx = sxy = 0.0
    for _, run, rss, into in used:
        dx = into / 60000 - sx[run] / n[run]
        sxx += dx * dx
        sxy += dx * (rss - sy[run] / n[run])
    span = 0.0
    for run in n:
        span += last_x[run] - first_x[run]
    fallback = "" if w == warm else "; no run reached the warm-up, so from 60 s: start-up growth more than a trend"
    return text + "slope %+.1f kB/min (%d samples at least %d s into %d run(s), %.1f min in all%s)" % (
        sxy / sxx if sxx else 0, len(used), w / 1000, len(n), span, fallback)


def rss_by_minute(output):
    """VmRSS at the end of each minute; * where the run changed in that minute."""
    last = {}
    for t, run, rss, _ in rss_samples(output):
        last[int(t / 60000)] = (rss, run)
    parts, previous_run = [], 1.0
    for minute in range(0, max(last, default=0) + 1):
        if minute in last:
            rss, run = last[minute]
            parts.append("%s%d:%d%s" % (" " if minute else "", minute, rss,
                                        "*" if awk_num(run) != previous_run else ""))
            previous_run = awk_num(run)
    return "".join(parts)


def soak_report(options, output, clock, program, counts, index, soak_ms, final_close, sanitized, display):
    """report.txt of a soak."""
    san_total, san_lines, other_lines = 0, [], 0
    for path in sorted(glob.glob(os.path.join(glob.escape(output.folder), "run-*.stderr"))):
        n = sanitizer_count(path)
        san_total += n
        if n:
            san_lines.append(os.path.basename(path) + ":")
        san_lines += ["  " + line for line in sanitizer_digest(path)[:8]]
        other_lines += newline_count(path) - n
    lines = [
        f"Bartkringel random input, seed {options.seed}",
        f"binary          {options.binary} (sanitizer build: {sanitized})",
        "time            %.1f min of input (asked %s), display %s" % (soak_ms / 60000, options.minutes, display),
        f"actions         {index}: clicks {sum_of(counts, 'click ')}, drags {sum_of(counts, 'drag')}, "
        f"keys {sum_of(counts, 'key ')}, close requests {sum_of(counts, 'close ')}"
        + (" + 1 final" if final_close is not None else ""),
        f"  clicks        {kinds(counts, 'click ')}",
        f"  targets       {kinds(counts, 'on ')}",
        f"  keys          {kinds(counts, 'key ')}",
        f"  closes        {kinds(counts, 'close ')}",
        f"  pauses        {kinds(counts, 'pause ')}; double clicks on the loudspeaker "
        f"{counts.get('double click on the loudspeaker', 0)}",
        f"runs            {program.run} ({program.restarts} restarts, {program.kills} killed by this script)",
        f"exit codes      {histogram(program.exit_codes)}",
        f"close to exit   {close_to_exit_line(program.close_to_exit)}",
        f"close lost      {program.close_lost}; window gone without a close request: {program.vanished}; "
        f"no window at start: {program.no_window}",
        f"failure boxes   {program.failure_boxes}; iconified and restored: {program.iconified}",
        f"sanitizer       {san_total} findings; other stderr lines: {other_lines}; logs {output.folder}/run-*.stderr",
    ]
    lines += ["    " + line for line in san_lines]
    if sanitized != "no":
        lines.append("                (an ASan build's RSS grows by design: freed memory waits in quarantine)")
    lines += [
        f"pings           {ping_line(output, clock.t0)}",
        f"RSS             {rss_line(output, options.rss_warmup)}",
        f"RSS by minute   {rss_by_minute(output)}  (minute:kB at its end; * a restart in that minute)",
        f"findings        {len(program.findings)}",
    ]
    lines += ["  - " + line for line in program.findings]
    lines.append(f"files           {output.folder}")
    write_report(output, lines)


# --- What runs. ---

def sanitizer_build(binary):
    """"yes" if the program links a sanitizer runtime."""
    return "yes" if re.search(r"libasan|libubsan", output_of(["ldd", binary])) else "no"


class Session:
    """Everything a live run starts, so that it all ends, in order, however the run ends."""

    def __init__(self, options):
        self.options = options
        self.clock = Clock()
        self.rng = ParkMiller(options.seed_value)
        self.state_dir = tempfile.mkdtemp()
        self.runtime_dir = tempfile.mkdtemp()
        os.chmod(self.runtime_dir, 0o700)
        self.output = Output(options.out, self.clock)
        self.x = XSession(self.output, self.state_dir, self.runtime_dir)
        self.schedule = Schedule()
        self.program = Program(options, self.output, self.clock, self.x, self.schedule)
        self.monitors = Monitors(options, self.output, self.clock, self.x, self.program)

    def cleanup(self):
        """Ends the program, the monitors, openbox and Xvfb; removes the temporary folders."""
        end_process(self.program.proc)
        self.program.proc = None
        self.monitors.stop()
        self.x.stop()
        shutil.rmtree(self.state_dir, ignore_errors=True)
        shutil.rmtree(self.runtime_dir, ignore_errors=True)

    def run(self):
        """Sets up X and the monitors, then the kill-X run or the soak."""
        sanitized = sanitizer_build(self.options.binary)
        self.output.prepare()
        self.x.start_x()
        self.x.start_window_manager()
        self.x.build_helper()
        self.monitors.start()
        if self.options.kill_x_after:
            KillXRun(self.options, self.output, self.clock, self.x, self.program, self.rng).run(sanitized)
            return 0
        self.soak(sanitized)
        return 0

    def soak(self, sanitized):
        """Random actions for MINUTES, a final close request, the report."""
        program, clock, schedule = self.program, self.clock, self.schedule
        io = LiveIO(self.options, self.output, clock, schedule, program, self.x)
        actions = Actions(self.options, self.rng, clock, schedule, program.window, io)
        program.start()
        w = program.window
        quiet(["xdotool", "mousemove", str(w.ox + 250), str(w.oy + 200)])
        schedule.due = clock.tick()
        while clock.tick() < self.options.duration_ms:
            actions.act()
        soak_ms = clock.now

        # The end: one last close request, then wait for the exit (a sequence may hold it).
        program.ending = True
        final_close = None
        if program.alive():
            schedule.index += 1
            actions.log("close _NET_CLOSE_WINDOW (final)")
            actions.close_requested()
            final_close = clock.now
            if w.win:
                self.x.close_window(w.win)
            while program.alive() and clock.tick() - final_close < FINAL_CLOSE_WAIT_MS:
                program.pause(SLICE_MS)
            if program.alive():
                program.finding(f"run {program.run}: still running 180 s after the final close request "
                                f"(action {schedule.index}, seed {self.options.seed})")
                program.event("no exit 180 s after the final close; killing")
                program.kill()
        self.monitors.stop()
        soak_report(self.options, self.output, clock, program, actions.counts, schedule.index,
                    soak_ms, final_close, sanitized, self.x.display)


def interrupted(signum, frame):
    """Ctrl-C or SIGTERM: exit 130, cleaning up on the way out."""
    raise SystemExit(130)


def main(argv):
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)  # `| head` ends us quietly, as it did the shell
    sys.stdout.reconfigure(errors="surrogateescape")
    os.environ["LC_ALL"] = "C"
    # Sanitizer builds: report leaks at exit, keep going after a report, show where.
    os.environ["ASAN_OPTIONS"] = os.environ.get("ASAN_OPTIONS") or "detect_leaks=1:abort_on_error=0"
    os.environ["UBSAN_OPTIONS"] = os.environ.get("UBSAN_OPTIONS") or "print_stacktrace=1"
    signal.signal(signal.SIGINT, interrupted)
    signal.signal(signal.SIGTERM, interrupted)
    try:
        options = parse_arguments(argv)
        if options.dry_run:
            return dry_run(options)
    except Fatal as e:
        sys.stderr.write(f"{e}\n")
        return e.code
    session = Session(options)
    try:
        return session.run()
    except Fatal as e:
        sys.stderr.write(f"{e}\n")  # before the cleanup, which may take seconds
        return e.code
    finally:
        session.cleanup()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
