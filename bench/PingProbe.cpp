// SPDX-License-Identifier: GPL-3.0-or-later
// Round-trip time of window-manager pings: sends _NET_WM_PING to a window the way a window
// manager does and times the reply that the client reflects to the root window. Also
// samples a pixel of the picture at every ping, so that the run shows whether the window
// was animating (a talk running) while it answered.
//
// Usage: ping_probe WINDOW COUNT INTERVAL_MS   (on the display named by DISPLAY)
// Prints: pings=<n> lost=<n> median_ms=<ms> max_ms=<ms> frames_seen=<distinct pixels>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto ReplyTimeout = std::chrono::seconds(2);
// Inside Santa's mouth, where the talk's frames differ.
constexpr int SampleX = 295;
constexpr int SampleY = 240;

void sendPing(Display *display, Window window, long id)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "_NET_WM_PING", False));
    event.xclient.data.l[1] = id; // the "timestamp": echoed back, tells the replies apart
    event.xclient.data.l[2] = long(window);
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

// Waits for the reply to ping id; returns false on timeout.
bool waitForReply(Display *display, long id, Clock::time_point deadline)
{
    const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    while (Clock::now() < deadline) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ClientMessage && Atom(event.xclient.data.l[0]) == ping &&
                event.xclient.data.l[1] == id)
                return true;
        }
        poll(&fd, 1, 1);
    }
    return false;
}

unsigned long samplePixel(Display *display, Window window)
{
    XImage *image = XGetImage(display, window, SampleX, SampleY, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return 0;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return pixel;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s WINDOW COUNT INTERVAL_MS\n", argv[0]);
        return 2;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    const int count = std::atoi(argv[2]);
    const auto interval = std::chrono::milliseconds(std::atoi(argv[3]));
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot open display\n");
        return 2;
    }
    // The client reflects the ping to the root with notify and redirect masks; Qt's reply
    // reaches only clients that select StructureNotify there. Both notify masks catch any
    // client's reply without selecting redirection, which would make this probe a window
    // manager.
    XSelectInput(display, DefaultRootWindow(display), StructureNotifyMask | SubstructureNotifyMask);
    XSync(display, False);

    std::vector<double> latenciesMs;
    std::set<unsigned long> pixels;
    Clock::time_point next = Clock::now();
    for (long id = 1; id <= count; ++id) {
        std::this_thread::sleep_until(next);
        next += interval;
        pixels.insert(samplePixel(display, window));
        const Clock::time_point sent = Clock::now();
        sendPing(display, window, id);
        if (waitForReply(display, id, sent + ReplyTimeout))
            latenciesMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
    }
    XCloseDisplay(display);

    std::sort(latenciesMs.begin(), latenciesMs.end());
    const double median = latenciesMs.empty() ? -1 : latenciesMs[latenciesMs.size() / 2];
    const double max = latenciesMs.empty() ? -1 : latenciesMs.back();
    std::printf("pings=%d lost=%d median_ms=%.2f max_ms=%.2f frames_seen=%zu\n", count,
                count - int(latenciesMs.size()), median, max, pixels.size());
    return 0;
}
