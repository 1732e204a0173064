# SPDX-License-Identifier: GPL-3.0-or-later
"""The real program on a private X server, shared by bench/random-input.py (the soak) and
bench/kill-x-server.py: Xvfb on a free display, openbox with a small configuration of its
own, the X helper of the end-to-end tests (tests/e2e/XHelper.cpp: finding the window, its
state, close requests, pings; from the program's build folder), the program's runs,
the ping and memory monitors, the output folder and what a run's stderr says.

These are measurements, not tests: nothing here fails, it records.
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from dataclasses import dataclass, field
from typing import Optional

# --- Constants. ---

SCREEN_W, SCREEN_H = 1280, 1024  # the Xvfb screen; random points outside the window use all of it
CLIENT_W, CLIENT_H = 502, 447  # the program's client area, for "outside the window"

DISPLAY_NUMBERS = range(60, 100)  # Xvfb displays tried, clear of the usual :0..:59
XVFB_WAIT_MS = 5000  # for a new Xvfb to answer
OPENBOX_WAIT_MS = 20000  # for openbox to take the screen
POLL_S = 0.1  # the step of the TERM grace below
TERM_GRACE_TRIES = 30  # polls after SIGTERM before SIGKILL: 3 s

WINDOW_WAIT_S = 60  # a run without a window this long after its start is a finding
START_ATTEMPTS = 3  # runs in a row without a window before giving up
FOCUS_SETTLE_S = 0.3  # openbox focuses a new window; input waits for that
PING_TIMEOUT_MS = 10000  # a ping reply later than this counts as unanswered
DEFAULT_PING_MS = 2000
DEFAULT_RSS_EVERY_S = 5.0
REQUIRED_TOOLS = ("Xvfb", "openbox", "xdotool")
X_HELPER = os.path.join("tests", "e2e", "x_helper")  # in the program's build folder
# A sanitizer build's helper: its own leaks at exit are not the program's.
X_HELPER_ENV = {"ASAN_OPTIONS": "detect_leaks=0"}

PROGRAM_TITLE = "Bartkringel"  # the program's main window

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

# alt+F4 closes the focused window; no menus, no title-bar buttons, no moving or resizing,
# so that random clicks outside the window land on the bare desktop.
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

# Lines of a run's stderr that are sanitizer findings.
SANITIZER_FINDING = re.compile(r"ERROR: AddressSanitizer|runtime error:|ERROR: LeakSanitizer")

ENCODING = dict(encoding="utf-8", errors="surrogateescape")  # logs may hold any bytes


class Fatal(Exception):
    """Ends the script with a message on stderr and an exit code."""

    def __init__(self, message, code=1):
        super().__init__(message)
        self.code = code


# --- Processes. ---

def _ignore_interrupts():
    """In the child before exec: Ctrl-C goes to the whole process group, but only the
    script should act on it; its cleanup then ends the children in order."""
    signal.signal(signal.SIGINT, signal.SIG_IGN)
    signal.signal(signal.SIGQUIT, signal.SIG_IGN)


def spawn(args, stdout, stderr=subprocess.STDOUT):
    """Starts a background process with stdin from /dev/null."""
    return subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=stdout, stderr=stderr,
                            preexec_fn=_ignore_interrupts)


def exit_status(proc):
    """The exit code as a shell reports it: 128 + the signal for a killed process."""
    code = proc.wait()
    return 128 - code if code < 0 else code


def end_process(proc):
    """SIGTERM, then SIGKILL after 3 s; reaps the process."""
    if proc is None or proc.poll() is not None:
        return
    proc.terminate()
    for _ in range(TERM_GRACE_TRIES):
        if proc.poll() is not None:
            return
        time.sleep(POLL_S)
    proc.kill()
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
    """One line, replaced at once: the ping helper reads the file at any moment."""
    with open(path + ".tmp", "w", **ENCODING) as f:
        f.write(text + "\n")
    os.replace(path + ".tmp", path)


def secs(ms):
    """Milliseconds as seconds with one decimal, for the logs and the reports."""
    return "%.1f" % (ms / 1000)


class Clock:
    """Milliseconds since the start on the wall clock. The ping helper stamps its lines in
    epoch milliseconds; t0 relates them to this clock."""

    def __init__(self):
        self.t0 = time.time_ns() // 1_000_000

    def ms(self):
        return time.time_ns() // 1_000_000 - self.t0


# --- The output folder. ---

class Output:
    """The output folder: logs, each run's stdout and stderr, the report."""

    LOGS = ("report.txt", "actions.log", "events.log", "pings.log", "rss.tsv", "openbox.log", "xvfb.log")

    def __init__(self, folder, clock):
        """Creates the folder and clears what an earlier run left there, so that every
        file in it is of this run."""
        try:
            os.makedirs(folder, exist_ok=True)
        except OSError as e:
            raise Fatal(f"cannot create {folder}: {e.strerror}") from None
        self.folder = os.path.abspath(folder)
        self.clock = clock
        for name in os.listdir(self.folder):
            if name in self.LOGS or re.fullmatch(r"run-[0-9]+\.std(err|out)", name):
                os.remove(self.path(name))

    def path(self, name):
        return os.path.join(self.folder, name)

    def append(self, name, line):
        with open(self.path(name), "a", **ENCODING) as f:
            f.write(line + "\n")

    def event(self, run, text):
        """An events.log line: ms since start, run, what."""
        self.append("events.log", f"{self.clock.ms()} {run} {text}")

    def write_report(self, lines):
        """The report on stdout and in report.txt."""
        text = "".join(line + "\n" for line in lines)
        sys.stdout.write(text)
        sys.stdout.flush()
        with open(self.path("report.txt"), "w", **ENCODING) as f:
            f.write(text)


# --- The X server, the window manager and the helper. ---

class XSession:
    """Xvfb on a free display, openbox, and the X helper beside the program."""

    def __init__(self, output, state_dir, runtime_dir, helper):
        self.output = output
        self.state_dir = state_dir
        self.runtime_dir = runtime_dir
        self.display = ""
        self.xvfb = None
        self.openbox = None
        self.helper = helper

    def _helper(self, args):
        """The helper's command line and environment, for subprocess."""
        return [self.helper] + args, dict(os.environ, **X_HELPER_ENV)

    def helper_output(self, args):
        """The helper's stdout (stderr discarded)."""
        command, env = self._helper(args)
        return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env,
                              **ENCODING).stdout

    def spawn_helper(self, args, stdout, stderr):
        command, env = self._helper(args)
        return subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=stdout, stderr=stderr, env=env,
                                preexec_fn=_ignore_interrupts)

    def become(self, args, log):
        """A server the helper becomes (xvfb, openbox), its output into log: the process, and
        the line the helper prints once the server is ready ("" if it never was)."""
        proc = self.spawn_helper(args, subprocess.PIPE, log)
        with proc.stdout:
            ready = proc.stdout.readline().decode().strip()
        return proc, ready

    def start_x(self):
        """Xvfb on the first free display of :60..:99; sets DISPLAY for all that follows."""
        for _ in DISPLAY_NUMBERS:  # a run started at the same moment may win a display
            # -noreset: when its last client leaves, a resetting server refuses the next
            # one for a moment, and the window manager might be that one.
            with open(self.output.path("xvfb.log"), "w") as log:
                self.xvfb, ready = self.become(
                    ["xvfb", str(XVFB_WAIT_MS), str(DISPLAY_NUMBERS[0]), str(DISPLAY_NUMBERS[-1]),
                     "-screen", "0", f"{SCREEN_W}x{SCREEN_H}x24", "-nolisten", "tcp", "-noreset"], log)
            if ready:
                self.display = ready
                break
            end_process(self.xvfb)
            self.xvfb = None
        if not self.display:
            raise Fatal("could not start Xvfb on any display :60..:99")
        os.environ.update(DISPLAY=self.display, XDG_RUNTIME_DIR=self.runtime_dir, QT_QPA_PLATFORM="xcb")

    def start_window_manager(self):
        """openbox with OPENBOX_RC; waits until it has taken the screen."""
        rc = os.path.join(self.state_dir, "rc.xml")
        with open(rc, "w", **ENCODING) as f:
            f.write(OPENBOX_RC)
        with open(self.output.path("openbox.log"), "a") as log:
            self.openbox, ready = self.become(
                ["openbox", str(OPENBOX_WAIT_MS), "--sm-disable", "--config-file", rc], log)
        if ready:
            return
        raise Fatal(f"openbox did not start; see {self.output.path('openbox.log')}")

    def openbox_ended(self):
        """True if openbox has ended by itself."""
        return self.openbox is not None and self.openbox.poll() is not None

    def window_state(self, win):
        """(state, x, y): viewable, iconic, withdrawn or gone, and the client's top-left
        corner on the root; ("", 0, 0) if the helper said nothing."""
        words = self.helper_output(["state", win]).split()
        if len(words) != 3:
            return "", 0, 0
        return words[0], int(words[1]), int(words[2])

    def close_window(self, win):
        """_NET_CLOSE_WINDOW through openbox, which then sends WM_DELETE_WINDOW."""
        self.helper_output(["wm-close", win])

    def stop(self):
        end_process(self.openbox)
        self.openbox = None
        end_process(self.xvfb)
        self.xvfb = None


# --- The program's runs. ---

@dataclass
class Window:
    """What is known of the program's window: its id, where its client area is, since when
    it is gone, and the close requests not yet obeyed."""

    win: str = ""
    ox: int = 0
    oy: int = 0
    gone_since: Optional[int] = None  # ms; None while the window is there
    last_gone_index: int = 0  # the action after which the window went
    close_pending: list = field(default_factory=list)  # (action index, ms)


def point_in(rng, window, name):
    """A random point of a named rectangle, on the root."""
    x, y, w, h = RECTS[name]
    return window.ox + x + rng.randrange(w), window.oy + y + rng.randrange(h)


class ProgramRuns:
    """Starts the program and waits for its window, one run after another; each run has
    its own run-N.stdout and run-N.stderr."""

    def __init__(self, session):
        self.binary = session.binary
        self.seed = session.seed
        self.output = session.output
        self.clock = session.clock
        self.x = session.x
        self.window_file = os.path.join(session.state_dir, "window")  # read by the ping helper
        self.window = Window()
        self.proc = None
        self.run = 0
        self.current = None  # (run, pid, ms when it started), for the memory sampler
        self.shown = []  # (ms, run): when each window appeared, for the slowest ping
        self.findings = []
        self.kills = self.no_window = 0
        atomic_write(self.window_file, "0")

    def actions_sent(self):
        """How far the input has got, for the logs; a plain run sends none."""
        return 0

    def event(self, text):
        self.output.event(self.run, text)

    def finding(self, text):
        self.findings.append(text)

    def start(self):
        """Starts the program and waits for its window, up to three runs in a row; how
        long that took, in ms."""
        began = self.clock.ms()
        for _ in range(START_ATTEMPTS):
            self.run += 1
            with open(self.output.path(f"run-{self.run}.stdout"), "w") as out, \
                    open(self.output.path(f"run-{self.run}.stderr"), "w") as err:
                self.proc = spawn([self.binary], out, err)
            pid = self.proc.pid
            self.current = (self.run, pid, self.clock.ms())
            found = self.x.helper_output(["find", PROGRAM_TITLE, str(WINDOW_WAIT_S * 1000), str(pid)])
            w = self.window
            w.win, w.gone_since, w.close_pending = found.split("\n")[0], None, []
            if w.win:
                atomic_write(self.window_file, w.win)
                _, w.ox, w.oy = self.x.window_state(w.win)
                self.shown.append((self.clock.ms(), self.run))
                self.event(f"start pid={pid} window={w.win} origin={w.ox},{w.oy} after_action={self.actions_sent()}")
                time.sleep(FOCUS_SETTLE_S)
                return self.clock.ms() - began
            self.no_window += 1
            self.finding(f"run {self.run}: no window within {WINDOW_WAIT_S} s of start "
                         f"(seed {self.seed}, after action {self.actions_sent()})")
            self.event(f"no-window pid={pid}")
            self.kill()
        raise Fatal("the program showed no window three times in a row; giving up")

    def alive(self):
        return self.proc is not None and self.proc.poll() is None

    def forget(self):
        """No run, no window: the ping helper skips, the sampler waits."""
        self.proc = self.current = None
        self.window.win = ""
        atomic_write(self.window_file, "0")

    def kill(self):
        """Ends the current run (SIGTERM, then SIGKILL)."""
        end_process(self.proc)
        self.kills += 1
        self.forget()

    def stderr_path(self, run=None):
        return self.output.path(f"run-{run or self.run}.stderr")


# --- Background: pings and memory. ---

class Monitors:
    """In the background for the whole session: the ping helper sends _NET_WM_PING to the
    current window, as a window manager does, into pings.log; a thread samples the current
    run's VmRSS into rss.tsv (ms since start, run, pid, VmRSS kB, ms since the run started)."""

    def __init__(self, session, ping_ms, rss_every_s):
        self.output = session.output
        self.clock = session.clock
        self.x = session.x
        self.program = session.program
        self.ping_ms = ping_ms
        self.rss_every_s = rss_every_s
        self.samples = []  # (ms since start, run, VmRSS kB, ms into the run)
        self.pinger = None
        self.sampler = None
        self._stop = threading.Event()

    def start(self):
        with open(self.output.path("pings.log"), "w") as log:
            self.pinger = self.x.spawn_helper(["ping", self.program.window_file, str(self.ping_ms),
                                               str(PING_TIMEOUT_MS)], log, subprocess.DEVNULL)
        self.sampler = threading.Thread(target=self._sample_until_stopped, daemon=True)
        self.sampler.start()

    def _sample_until_stopped(self):
        with open(self.output.path("rss.tsv"), "a", **ENCODING) as tsv:
            while True:
                sample = self._sample()
                if sample:
                    t, run, pid, rss, into = sample
                    self.samples.append((t, run, rss, into))
                    tsv.write(f"{t} {run} {pid} {rss} {into}\n")
                    tsv.flush()
                if self._stop.wait(self.rss_every_s):
                    return

    def _sample(self):
        current = self.program.current
        if current is None:
            return None
        run, pid, run_start = current
        try:
            with open(f"/proc/{pid}/status", **ENCODING) as status:
                for entry in status:
                    if entry.startswith("VmRSS:"):
                        t = self.clock.ms()
                        return t, run, pid, int(entry.split()[1]), t - run_start
        except (OSError, ValueError, IndexError):
            pass
        return None

    def stop(self):
        end_process(self.pinger)
        self.pinger = None
        self._stop.set()
        if self.sampler is not None:
            self.sampler.join()
            self.sampler = None


# --- What a run's stderr says. ---

def read_lines(path):
    """The lines of a log; none if it is missing."""
    try:
        with open(path, **ENCODING) as f:
            return f.read().splitlines()
    except OSError:
        return []


def own_stderr(path):
    """What the program said before any sanitizer report at its end."""
    lines = []
    for line in read_lines(path):
        if re.search(r"^=+$|^==[0-9]+==", line):
            break
        lines.append(line)
    return lines


def sanitizer_count(path):
    """How many lines of a run's stderr are sanitizer findings."""
    return sum(1 for line in read_lines(path) if SANITIZER_FINDING.search(line))


def sanitizer_digest(path):
    """The headline of each sanitizer report, and where each leak was allocated (the
    first frame outside the sanitizer)."""
    digest, leak = [], ""
    for line in read_lines(path):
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


def sanitizer_build(binary):
    """"yes" if the program links a sanitizer runtime."""
    return "yes" if re.search(r"libasan|libubsan", output_of(["ldd", binary])) else "no"


# --- The command line both scripts share. ---

class Arguments(argparse.ArgumentParser):
    """BINARY, a length of time (MINUTES, SECONDS), [SEED] and --out, the command line both
    scripts share; each adds its own options."""

    def __init__(self, prog, description, length, length_help, seed_help, out_name):
        super().__init__(prog=prog, description=description)
        self.length, self.out_name = length, out_name
        self.add_argument("binary", metavar="BINARY",
                          help="the program, e.g. build/bartkringel or build-sanitize/bartkringel")
        self.add_argument("length", metavar=length, type=float, help=length_help)
        self.add_argument("seed", metavar="SEED", type=int, nargs="?", default=int(time.time()) % 100000,
                          help=seed_help + " (default: from the clock)")
        self.add_argument("--out", metavar="DIR",
                          help=f"logs and the report (default /tmp/bartkringel-{out_name}-SEED)")

    def checked(self, argv):
        """The arguments, with the length not below 0, BINARY an executable (as an absolute
        path; a --dry-run runs none) and --out filled in."""
        options = self.parse_args(argv)
        if options.length < 0:
            self.error(f"{self.length} must not be negative")
        if not getattr(options, "dry_run", False):
            if not os.access(options.binary, os.X_OK):
                self.error(f"not an executable: {options.binary}")
            options.binary = os.path.realpath(options.binary)
        options.out = options.out or f"/tmp/bartkringel-{self.out_name}-{options.seed}"
        return options


# --- A whole session, and the scripts' entry. ---

class Session:
    """Everything a live run starts (Xvfb, openbox, the helper, the program, the monitors),
    so that it all ends, in order, however the run ends. Use it in a with statement."""

    def __init__(self, binary, seed, out, program_class=ProgramRuns,
                 ping_ms=DEFAULT_PING_MS, rss_every_s=DEFAULT_RSS_EVERY_S):
        for tool in REQUIRED_TOOLS:
            if shutil.which(tool) is None:
                raise Fatal(f"missing {tool}: run scripts/setup")
        helper = os.path.join(os.path.dirname(binary), X_HELPER)
        if not os.access(helper, os.X_OK):
            raise Fatal(f"missing {helper}: build {os.path.dirname(binary)} with its tests")
        self.binary, self.seed = binary, seed
        self.sanitized = sanitizer_build(binary)
        self.clock = Clock()
        self.state_dir = tempfile.mkdtemp(prefix="bartkringel-bench-")
        self.runtime_dir = tempfile.mkdtemp(prefix="bartkringel-runtime-")  # mkdtemp: mode 0700
        self.program = self.monitors = None
        self.x = None
        try:
            self.output = Output(out, self.clock)
            self.x = XSession(self.output, self.state_dir, self.runtime_dir, helper)
            self.x.start_x()
            self.x.start_window_manager()
            self.program = program_class(self)
            self.monitors = Monitors(self, ping_ms, rss_every_s)
            self.monitors.start()
        except BaseException:
            self.cleanup()
            raise

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.cleanup()
        return False

    def cleanup(self):
        """Ends the program, the monitors, openbox and Xvfb; removes the temporary folders."""
        if self.program is not None:
            end_process(self.program.proc)
            self.program.proc = None
        if self.monitors is not None:
            self.monitors.stop()
        if self.x is not None:
            self.x.stop()
        shutil.rmtree(self.state_dir, ignore_errors=True)
        shutil.rmtree(self.runtime_dir, ignore_errors=True)


def _interrupted(signum, frame):
    raise SystemExit(130)


def run_main(body):
    """Runs body() with the environment the measurements want and returns its exit code;
    a Fatal ends it with its message and code, Ctrl-C and SIGTERM with 130, each after the
    cleanup of the sessions body opened."""
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)  # `| head` ends the script quietly
    sys.stdout.reconfigure(errors="surrogateescape")
    os.environ["LC_ALL"] = "C"  # the same locale for the program and the tools on every machine
    # Sanitizer builds: report leaks at exit, keep going after a report, show where.
    os.environ["ASAN_OPTIONS"] = os.environ.get("ASAN_OPTIONS") or "detect_leaks=1:abort_on_error=0"
    os.environ["UBSAN_OPTIONS"] = os.environ.get("UBSAN_OPTIONS") or "print_stacktrace=1"
    signal.signal(signal.SIGINT, _interrupted)
    signal.signal(signal.SIGTERM, _interrupted)
    try:
        return body()
    except Fatal as e:
        sys.stderr.write(f"{e}\n")
        return e.code
