#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What Orca, a real screen reader, says through a whole visit.

Run inside a D-Bus session on an X display (see tests/e2e/CMakeLists.txt):
    orca_check.py PROGRAM
Starts the accessibility bus, Orca in German and the program; Orca speaks through
speech-dispatcher with its dummy output and no sound device, and what it speaks is read back
from speech-dispatcher's log ("Incoming text"). Plays a whole visit with real clicks: the
subtitled talk, a drawing phase run out, the replay with the card and the wobble. Then checks
that Santa's words, the card, the countdown and each step offered were each spoken once, in
their order, and no subtitle piece. Prints every line Orca said. Exits non-zero on the first
fact that does not hold.
"""

import os
import re
import subprocess
import sys
import tempfile

from atspi_check import BUS_LAUNCHER, GREETING, SUBTITLED_TALK_SECONDS, TEASING, check, click, failures, pump, start, \
    stop, wait_for_bus

import pyatspi  # noqa: E402

# The card as one line: its spaces and line breaks only lay it out.
CARD = "Ich wünsche Euch ein schönes Weihnachtsfest und einen guten Rutsch ins neue Jahr Olvin Tannreuth"
COUNTDOWN = ["Restzeit: 40", "Restzeit: 30", "Restzeit: 20", "Restzeit: 10", "5", "4", "3", "2", "1"]
# What Orca says after a focused button's caption: the German name of its role, "Druckknopf"
# (push button) up to libatspi 2.54, "Knopf" (button) from 2.56 on.
BUTTON = r" (Druck)?[Kk]nopf"
PHASE_SECONDS = 40
REPLAY_AND_CARD_SECONDS = 6
WOBBLE_SECONDS = 8
ORCA_READY_SECONDS = 30

SPEECHD_CONF = """LogLevel 5
LogDir "{log}"
AudioOutputMethod "libao"
AddModule "dummy" "sd_dummy" ""
DefaultModule dummy
"""


class Speech:
    """What Orca has said: the "Incoming text" lines of speech-dispatcher's log, markup taken out."""

    def __init__(self, log_dir):
        self.log = os.path.join(log_dir, "speech-dispatcher.log")

    def raw(self):
        try:
            with open(self.log, encoding="utf-8", errors="replace") as log:
                return log.read()
        except FileNotFoundError:
            return ""

    def lines(self):
        spoken = re.findall(r"Incoming text: \|(.*?)\|\n", self.raw(), re.S)
        return [" ".join(re.sub(r"<[^>]*>", "", line).split()) for line in spoken]

    def phrases(self):
        """Each line as said, without the full stop Orca adds at the end."""
        return [line[:-1] if line.endswith(".") else line for line in self.lines()]

    def wait_for(self, phrase, seconds):
        return pump(seconds, until=lambda: phrase in self.phrases())

    def wait_for_match(self, pattern, seconds):
        return pump(seconds, until=lambda: any(re.fullmatch(pattern, line) for line in self.phrases()))


def orca_environment(root):
    """A home of its own: no sound device (libao's null driver), speech-dispatcher's dummy
    output with its log, and a German locale for Orca's messages and voice."""
    home = os.path.join(root, "home")
    config = os.path.join(root, "config")
    log_dir = os.path.join(root, "log")
    runtime = os.path.join(root, "runtime")
    for folder in (home, os.path.join(config, "speech-dispatcher"), log_dir, runtime):
        os.makedirs(folder, exist_ok=True)
    os.chmod(runtime, 0o700)
    with open(os.path.join(home, ".libao"), "w") as libao:
        libao.write("default_driver=null\n")
    with open(os.path.join(config, "speech-dispatcher", "speechd.conf"), "w") as conf:
        conf.write(SPEECHD_CONF.format(log=log_dir))
    # LC_CTYPE too: where no locale is set, Python sets it to C.UTF-8 for what it starts (PEP 538),
    # which Orca would take for its voice's language, en_US.
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=config, XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_RUNTIME_DIR=runtime, LANG="de_DE.UTF-8", LANGUAGE="", LC_ALL="", LC_CTYPE="")
    return env, log_dir


def draw(frame):
    """A short stroke over Santa's picture with the left button held."""
    extents = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    x, y = extents.x + 200, extents.y + 200
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "mousedown", "1", "mousemove", str(x + 50),
                    str(y + 20), "mousemove", str(x + 60), str(y + 60), "mouseup", "1"], check=True)


def buttons_of(frame):
    return {child.name: child for child in frame if child.getRole() == pyatspi.ROLE_PUSH_BUTTON}


def visit(frame, speech):
    """The whole visit, each step started as soon as the one before has been offered."""
    click(buttons_of(frame)["ohne Lautsprecher"])
    speech.wait_for("Mal mich!", SUBTITLED_TALK_SECONDS + 10)
    click(buttons_of(frame)["Mal mich!"])
    pump(1)
    draw(frame)
    speech.wait_for("Las mal Sehen!", PHASE_SECONDS + 10)
    click(buttons_of(frame)["Las mal Sehen!"])
    speech.wait_for("Beweg mich!", REPLAY_AND_CARD_SECONDS + 20)
    click(buttons_of(frame)["Beweg mich!"])
    speech.wait_for(TEASING, 5)
    pump(WOBBLE_SECONDS + 5, until=lambda: speech.phrases()[-1:] == ["Mal mich!"])


def check_speech(speech):
    said = speech.phrases()
    check("Orca speaks German", "SET self LANGUAGE de" in speech.raw() and
          any(re.fullmatch(".*" + BUTTON, line) for line in said))
    for what, phrase in (("the greeting", GREETING), ("the teasing", TEASING), ("the card", CARD)):
        check("%s is spoken once, whole" % what, said.count(phrase) == 1)
    pieces = [line for line in said if line != GREETING and any(
        line[i:i + 20] in GREETING for i in range(max(0, len(line) - 19)) if len(line) >= 20)]
    check("no piece of the subtitles is spoken", not pieces)
    countdown = [line for line in said if line.startswith("Restzeit") or re.fullmatch(r"\d+", line)]
    check("the countdown is spoken at 40, 30, 20 and 10 seconds and each of the last five",
          countdown == COUNTDOWN)
    # A step offered is its caption alone; Orca names a focused button with its role.
    offered = [line for line in said if line in ("Hallo", "Mal mich!", "Las mal Sehen!", "Beweg mich!")]
    check("each step offered is spoken as it is offered",
          offered == ["Mal mich!", "Las mal Sehen!", "Beweg mich!", "Mal mich!"])
    order = [said.index(phrase) if phrase in said else -1
             for phrase in (GREETING, "Restzeit: 40", CARD, TEASING)]
    check("in the visit's order", -1 not in order and order == sorted(order))


def main():
    # Orca's home, speech-dispatcher's log and sockets: all gone with the folder.
    with tempfile.TemporaryDirectory(prefix="bartkringel-orca-") as root:
        return visit_with_orca(sys.argv[1], root)


def visit_with_orca(program, root):
    env, log_dir = orca_environment(root)
    speech = Speech(log_dir)
    # Orca follows the active window, which takes a window manager.
    wm = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    bus = subprocess.Popen([BUS_LAUNCHER, "--launch-immediately"])
    orca = app = None
    # Started here rather than by Orca, so that it ends with the test.
    speechd = subprocess.Popen(["speech-dispatcher", "--run-single", "--timeout", "0"], env=env)
    try:
        check("the accessibility bus is up", wait_for_bus(10))
        orca = subprocess.Popen(["orca", "--debug-file=" + os.path.join(root, "orca-debug.txt")], env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        check("Orca is up", pump(ORCA_READY_SECONDS, until=lambda: len(speech.lines()) > 0))
        app, frame = start(program)
        if failures:
            return 1
        check("Orca names the focused step", speech.wait_for_match("Hallo" + BUTTON, 10))
        visit(frame, speech)
        print("Orca said:", flush=True)
        for line in speech.lines():
            print("  " + line, flush=True)
        check_speech(speech)
        return 1 if failures else 0
    finally:
        stop(app, orca, speechd, wm, bus)


if __name__ == "__main__":
    sys.exit(main())
