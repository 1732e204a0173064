// SPDX-License-Identifier: GPL-3.0-or-later
/* The X requests bench/random-input.py and bench/kill-x-server.py need beyond xdotool.
 * Plain Xlib; bench/xsession.py compiles it with `cc -O2 soak-x.c -lX11` into the output
 * folder.
 *
 *   soak-x state WINDOW
 *       prints "<state> <x> <y>": state is viewable, iconic, withdrawn (unmapped and not
 *       iconic) or gone (no such window); x y is the client's top-left corner on the root.
 *   soak-x close WINDOW
 *       asks the window manager to close the window (_NET_CLOSE_WINDOW to the root, as a
 *       pager or wmctrl -ic does); the window manager sends WM_DELETE_WINDOW.
 *   soak-x ping WINDOW_FILE INTERVAL_MS TIMEOUT_MS
 *       runs until the X server goes: every INTERVAL_MS reads a window id from WINDOW_FILE
 *       (none or 0: skip), sends it _NET_WM_PING as a window manager does and waits up to
 *       TIMEOUT_MS for the reply the client reflects to the root. One line per ping:
 *       "<epoch ms> <window> ok <ms>" | "<epoch ms> <window> lost" | "<epoch ms> <window> gone"
 *       (gone: the window stopped being viewable before it answered).
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static int ignoreErrors(Display *display, XErrorEvent *error)
{
    (void)display;
    (void)error;
    return 0; /* the window may vanish at any moment; that is no reason to stop */
}

static double nowMs(clockid_t clock)
{
    struct timespec t;
    clock_gettime(clock, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

/* 0 gone, 1 viewable, 2 iconic, 3 withdrawn. */
static int windowState(Display *display, Window window, int *x, int *y)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return 0;
    Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, x, y, &child);
    if (attributes.map_state == IsViewable)
        return 1;
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = NULL;
    int state = 3;
    if (XGetWindowProperty(display, window, wmState, 0, 2, False, wmState, &type, &format, &count, &after,
                           &data) == Success &&
        data && count >= 1 && format == 32 && ((long *)data)[0] == IconicState)
        state = 2;
    if (data)
        XFree(data);
    return state;
}

static void sendPing(Display *display, Window window, long id)
{
    XEvent event;
    memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long)XInternAtom(display, "_NET_WM_PING", False);
    event.xclient.data.l[1] = id; /* the "timestamp": echoed back, tells the replies apart */
    event.xclient.data.l[2] = (long)window;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

/* 1 the reply came, 0 none before the deadline, -1 the window stopped being viewable
 * meanwhile (checked every 100 ms: a restarted program may get the same window id). */
static int waitForReply(Display *display, Window window, long id, double deadline)
{
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    struct pollfd fd = {ConnectionNumber(display), POLLIN, 0};
    double nextCheck = nowMs(CLOCK_MONOTONIC) + 100;
    while (nowMs(CLOCK_MONOTONIC) < deadline) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ClientMessage && (Atom)event.xclient.data.l[0] == ping &&
                event.xclient.data.l[1] == id)
                return 1;
        }
        if (nowMs(CLOCK_MONOTONIC) >= nextCheck) {
            int x, y;
            if (windowState(display, window, &x, &y) != 1)
                return -1;
            nextCheck += 100;
        }
        poll(&fd, 1, 1);
    }
    return 0;
}

static Window readWindow(const char *path)
{
    FILE *file = fopen(path, "r");
    if (!file)
        return 0;
    unsigned long window = 0;
    if (fscanf(file, "%lu", &window) != 1)
        window = 0;
    fclose(file);
    return (Window)window;
}

static int pingLoop(Display *display, const char *windowFile, int intervalMs, int timeoutMs)
{
    /* A client reflects the ping to the root with both notify masks; selecting either
     * notify mask there catches the reply without becoming a window manager. */
    XSelectInput(display, DefaultRootWindow(display), StructureNotifyMask | SubstructureNotifyMask);
    setvbuf(stdout, NULL, _IOLBF, 0);
    double next = nowMs(CLOCK_MONOTONIC);
    for (long id = 1;; ++id) {
        next += intervalMs;
        const Window window = readWindow(windowFile);
        if (window) {
            const double sent = nowMs(CLOCK_MONOTONIC);
            const double stamp = nowMs(CLOCK_REALTIME);
            sendPing(display, window, id);
            const int reply = waitForReply(display, window, id, sent + timeoutMs);
            if (reply == 1)
                printf("%.0f %lu ok %.2f\n", stamp, window, nowMs(CLOCK_MONOTONIC) - sent);
            else
                printf("%.0f %lu %s\n", stamp, window, reply == 0 ? "lost" : "gone");
        }
        const double wait = next - nowMs(CLOCK_MONOTONIC);
        if (wait > 0)
            usleep((useconds_t)(wait * 1000));
        else
            next = nowMs(CLOCK_MONOTONIC);
        while (XPending(display)) { /* the root's notify events; also notices a dead server */
            XEvent event;
            XNextEvent(display, &event);
        }
    }
    return 0;
}

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: %s state|close WINDOW | ping WINDOW_FILE INTERVAL_MS TIMEOUT_MS\n", argv[0]);
        return 2;
    }
    Display *display = XOpenDisplay(NULL);
    if (!display) {
        fprintf(stderr, "cannot open display\n");
        return 2;
    }
    XSetErrorHandler(ignoreErrors);
    const Window window = (Window)strtoul(argv[2], NULL, 0);
    if (strcmp(argv[1], "state") == 0) {
        static const char *names[] = {"gone", "viewable", "iconic", "withdrawn"};
        int x = 0, y = 0;
        const int state = windowState(display, window, &x, &y);
        printf("%s %d %d\n", names[state], x, y);
    } else if (strcmp(argv[1], "close") == 0) {
        XEvent event;
        memset(&event, 0, sizeof event);
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = CurrentTime;
        event.xclient.data.l[1] = 2; /* source: a pager, as wmctrl says */
        XSendEvent(display, DefaultRootWindow(display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XSync(display, False);
    } else if (strcmp(argv[1], "ping") == 0 && argc == 5) {
        return pingLoop(display, argv[2], atoi(argv[3]), atoi(argv[4]));
    } else {
        fprintf(stderr, "unknown command %s\n", argv[1]);
        return 2;
    }
    XCloseDisplay(display);
    return 0;
}
