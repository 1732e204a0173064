#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""What a screen reader gets from the real program over AT-SPI.

Run inside a D-Bus session on an X display (see tests/e2e/CMakeLists.txt):
    atspi_check.py PROGRAM
Starts the accessibility bus, then the program, prints the program's accessible tree
(role, name, text, states), checks it, then plays the subtitled talk and the first seconds of
a drawing phase with real clicks (xdotool) and checks which text changes a screen reader is
told. Exits non-zero on the first fact that does not hold.
"""

import os
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

import pyatspi  # noqa: E402

GREETING = (
    "Hallo liebe Freunde, ich will mal sehen wie gut Ihr zeichnen könnt. Klickt auf den "
    "'Mal mich!' Knopf und die Uhr startet. Malen mit linker gedrücker Maustaste. Danach "
    "könnt Ihr die Zeichnung ohne Vorlage ansehen. Viel Spaß"
)
TEASING = "Übe nochmal, Du hast die Linen nicht getroffen!"
SUBTITLED_TALK_SECONDS = 18.5
BUS_LAUNCHER = os.environ.get("ATSPI_BUS_LAUNCHER", "/usr/libexec/at-spi-bus-launcher")
SHOWN_STATES = ("showing", "visible", "enabled", "focusable", "focused", "active", "read-only")

failures = []


def check(fact, holds):
    print(("ok   " if holds else "FAIL ") + fact, flush=True)
    if not holds:
        failures.append(fact)


def pump(seconds, until=lambda: False):
    """Lets AT-SPI events in for up to seconds, or until the condition holds."""
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline and not until():
        while context.pending():
            context.iteration(False)
        time.sleep(0.02)
    return until()


def wait_for_bus(seconds):
    """Until the accessibility bus has its name on the session bus."""
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        owned = session.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  "NameHasOwner", GLib.Variant("(s)", ("org.a11y.Bus",)), None,
                                  Gio.DBusCallFlags.NONE, -1, None)
        if owned.unpack()[0]:
            return True
        time.sleep(0.05)
    return False


def text_of(node):
    try:
        text = node.queryText()
    except NotImplementedError:
        return None
    return text.getText(0, -1)


def states_of(node):
    states = node.getState()
    return [pyatspi.stateToString(s) for s in states.getStates() if pyatspi.stateToString(s) in SHOWN_STATES]


def describe(node):
    text = text_of(node)
    shown = "" if text is None else " text=%r" % text
    return "%s %r%s [%s]" % (node.getRoleName(), node.name, shown, " ".join(states_of(node)))


def print_tree(node, depth=0):
    print("  " * depth + describe(node), flush=True)
    for child in node:
        if child is not None:
            print_tree(child, depth + 1)


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def find_frame():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is None:
            continue
        for frame in app:
            if frame is not None and frame.name == "Bartkringel":
                return frame
    return None


def centre(node):
    extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return extents.x + extents.width // 2, extents.y + extents.height // 2


def click(node):
    x, y = centre(node)
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True)


def check_tree(frame):
    check("the window is a frame named Bartkringel", frame.getRole() == pyatspi.ROLE_FRAME)
    children = [child for child in frame]
    # Roles by value: their names differ between versions of libatspi ("push button" is
    # "button" from 2.56 on).
    roles = [child.getRole() for child in children]
    images = [child for child in children if child.getRole() == pyatspi.ROLE_IMAGE]
    check("one image, Santa's picture, named Weihnachtsmann, showing",
          len(images) == 1 and images[0].name == "Weihnachtsmann" and showing(images[0]))
    labels = [child for child in children if child.getRole() == pyatspi.ROLE_LABEL]
    check("three labels", len(labels) == 3)
    if len(labels) == 3:
        restzeit, countdown, message = labels
        check("\"Restzeit:\" is a label with its text", restzeit.name == "Restzeit:" and
              text_of(restzeit) == "Restzeit:" and showing(restzeit))
        check("the countdown is a label with its value 40", countdown.name == "40" and text_of(countdown) == "40")
        check("\"Restzeit:\" labels the countdown",
              any(r.getRelationType() == pyatspi.RELATION_LABEL_FOR and r.getTarget(0) == countdown
                  for r in restzeit.getRelationSet()))
        check("the message line is an empty label", text_of(message) == "" and showing(message))
    # Up to Qt 6.7 an empty status bar comes after all, whose notification says what is
    # announced.
    shown = roles[:-1] if roles[-1] == pyatspi.ROLE_STATUS_BAR else roles
    check("Santa comes first, the message line last",
          shown[0] == pyatspi.ROLE_IMAGE and shown[-1] == pyatspi.ROLE_LABEL)
    cards = [child for child in children if child.getRole() == pyatspi.ROLE_TEXT]
    check("the hidden card is there, not showing, saying nothing",
          len(cards) == 1 and not showing(cards[0]) and cards[0].name == "" and text_of(cards[0]) == "")
    buttons = {child.name: child for child in children if child.getRole() == pyatspi.ROLE_PUSH_BUTTON}
    for name in ("Hallo", "Mal mich!", "Las mal Sehen!", "Beweg mich!", "ohne Lautsprecher"):
        check("button %r is showing" % name, name in buttons and showing(buttons[name]))
    check("the hidden loudspeaker is not named and not showing",
          "mit Lautsprecher" not in buttons and "" in buttons and not showing(buttons[""]))
    silent = [describe(child) for child in children if not showing(child) and (child.name or text_of(child))]
    check("nothing hidden says anything", not silent)
    return buttons, labels


class Heard:
    """The text and name changes of the labels, as a screen reader hears them."""

    def __init__(self, labels):
        self.labels = labels
        self.events = []
        pyatspi.Registry.registerEventListener(self.hear, "object:text-changed:insert",
                                               "object:text-changed:delete",
                                               "object:property-change:accessible-name")

    def hear(self, event):
        if event.source in self.labels:
            which = ("Restzeit", "countdown", "message")[self.labels.index(event.source)]
            detail = event.any_data if event.type.startswith("object:text-changed") else event.source.name
            self.events.append((which, event.type, detail))
            print("heard %s %s %r" % (which, event.type, detail), flush=True)

    def inserted(self, which):
        return [e[2] for e in self.events if e[0] == which and e[1] == "object:text-changed:insert"]


# Without a runtime folder the program's Qt makes one in the temporary folder and leaves it
# there: the program gets one of the check's, gone when the check ends.
RUNTIME = tempfile.TemporaryDirectory(prefix="bartkringel-a11y-")


def start(program):
    """Starts the program with Qt's AT-SPI bridge on; returns it and its window once that is on
    the accessibility bus (None if it does not come)."""
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    env.setdefault("XDG_RUNTIME_DIR", RUNTIME.name)
    app = subprocess.Popen([program], env=env)
    frame = None
    deadline = time.monotonic() + 20
    while frame is None and time.monotonic() < deadline:
        time.sleep(0.2)
        frame = find_frame()
    check("the program's window is on the accessibility bus", frame is not None)
    return app, frame


def stop(*processes):
    for process in processes:
        if process:
            process.terminate()
            process.wait(10)


def main():
    program = sys.argv[1]
    bus = subprocess.Popen([BUS_LAUNCHER, "--launch-immediately"])
    app = None
    try:
        check("the accessibility bus is up", wait_for_bus(10))
        app, frame = start(program)
        if frame is None:
            return 1
        pump(1)
        print_tree(frame)
        buttons, labels = check_tree(frame)
        if failures or len(labels) != 3:
            return 1

        heard = Heard(labels)
        pump(0.5)
        click(buttons["ohne Lautsprecher"])
        pump(SUBTITLED_TALK_SECONDS + 10, until=lambda: len(heard.inserted("message")) >= 1 and any(
            e[0] == "message" and e[1] == "object:text-changed:delete" and e[2] == GREETING for e in heard.events))
        check("the subtitled talk tells the greeting once, whole",
              heard.inserted("message") == [GREETING])
        check("the greeting is cleared when the talk ends", text_of(labels[2]) == "")
        buttons = {child.name: child for child in frame if child.getRole() == pyatspi.ROLE_PUSH_BUTTON}
        check("the loudspeaker is named now", "mit Lautsprecher" in buttons and "ohne Lautsprecher" not in buttons)

        click(buttons["Mal mich!"])
        pump(5, until=lambda: heard.inserted("countdown")[:2] == ["39", "38"])
        check("the countdown tells each second", heard.inserted("countdown")[:2] == ["39", "38"])
        check("the countdown's text follows", text_of(labels[1]) in ("38", "37", "36"))
        return 1 if failures else 0
    finally:
        stop(app, bus)


if __name__ == "__main__":
    sys.exit(main())
