// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up time and peak memory of a windowed program: the time from fork to the map of
// its top-level window, then its peak resident set size about a second later. The CPU time
// the program had used when its window was mapped, and the CPU time it used in all (it
// idles after start-up) are printed too: unlike the wall time, they hardly change when
// other work shares the machine.
//
// Usage: startup_probe PROGRAM [ARGS...]   (on the display named by DISPLAY)
// Prints: startup_ms=<ms> vmhwm_kb=<kB> cpu_ms=<ms> cpu_to_map_ms=<ms>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto MapTimeout = std::chrono::seconds(20);
constexpr auto SettleTime = std::chrono::seconds(1);

constexpr long NoPid = -1;

// A window can be gone by the time it is asked about: Wine maps and at once destroys small
// override-redirect windows while a program starts. Xlib's own handler would end the probe
// on that BadWindow, and leave the program running with the probe's output open.
int ignoreXError(Display *, XErrorEvent *)
{
    return 0;
}

// The pid a window's owner declares, NoPid if it declares none, or nothing if the window
// is gone.
std::optional<long> windowPid(Display *display, Window window)
{
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) != Success)
        return std::nullopt;
    long pid = NoPid;
    if (data && format == 32 && count == 1)
        pid = *reinterpret_cast<long *>(data);
    if (data)
        XFree(data);
    return pid;
}

// Waits for the first map of a top-level window that belongs to the child: one that
// declares the child's pid, or declares none and is not an override-redirect popup.
bool waitForMap(Display *display, pid_t child, Clock::time_point deadline)
{
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    while (Clock::now() < deadline) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != MapNotify || event.xmap.event != DefaultRootWindow(display))
                continue;
            const std::optional<long> pid = windowPid(display, event.xmap.window);
            if (pid && (*pid == child || (*pid == NoPid && !event.xmap.override_redirect)))
                return true;
        }
        poll(&fd, 1, 50);
    }
    return false;
}

// CPU time of all the process's threads so far, from the scheduler's own nanosecond count.
double cpuMsSoFar(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    double ns = 0;
    if (DIR *dir = opendir(tasks.c_str())) {
        while (const dirent *entry = readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            std::ifstream schedstat(tasks + "/" + entry->d_name + "/schedstat");
            double onCpuNs = 0;
            if (schedstat >> onCpuNs)
                ns += onCpuNs;
        }
        closedir(dir);
    }
    return ns / 1e6;
}

long peakRssKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "cannot open display\n");
        return 2;
    }
    XSetErrorHandler(ignoreXError);
    // Selected before the fork, so that no map can slip through.
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execv(argv[1], argv + 1);
        _exit(127);
    }
    const bool mapped = waitForMap(display, child, start + MapTimeout);
    const double startupMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    const double cpuToMapMs = cpuMsSoFar(child);

    std::this_thread::sleep_for(SettleTime);
    const long rssKb = peakRssKb(child);
    kill(child, SIGTERM);
    rusage usage{};
    wait4(child, nullptr, 0, &usage);
    const double cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    XCloseDisplay(display);

    if (!mapped) {
        std::fprintf(stderr, "%s mapped no window\n", argv[1]);
        return 1;
    }
    std::printf("startup_ms=%.1f vmhwm_kb=%ld cpu_ms=%.1f cpu_to_map_ms=%.1f\n", startupMs, rssKb, cpuMs,
                cpuToMapMs);
    return 0;
}
