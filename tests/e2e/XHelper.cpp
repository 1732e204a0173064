// SPDX-License-Identifier: GPL-3.0-or-later
// XDisplay on the command line, for the benchmark scripts (bench/run-benchmarks.sh,
// bench/xsession.py): they start Xvfb and openbox, find windows, close and ping them with the
// code the end-to-end tests use.
//
// Usage (on the display named by DISPLAY unless told):
//   x_helper xvfb WAIT_MS FIRST LAST [XVFB_ARGS...]
//       becomes Xvfb on the first display of FIRST..LAST with neither a lock nor a socket,
//       so that the caller's child is the server; prints ":N" once the server answers there
//       and its lock names it (one started at the same moment may have won the display), or
//       nothing if it ended first or WAIT_MS passed. The server's own output goes to stderr.
//   x_helper openbox WAIT_MS [OPENBOX_ARGS...]
//       becomes openbox in the same way; prints "ready" once it has taken the screen.
//   x_helper find TITLE TIMEOUT_MS [PID]
//       prints the id of the viewable top-level window of that title (of that process).
//   x_helper state WINDOW
//       prints "<state> <x> <y>": viewable, iconic, withdrawn or gone, and the client's
//       top-left corner on the root.
//   x_helper close WINDOW | wm-close WINDOW
//       WM_DELETE_WINDOW as the close box sends it | _NET_CLOSE_WINDOW to the window manager.
//   x_helper ping WINDOW_FILE INTERVAL_MS TIMEOUT_MS
//       until the X server goes: every INTERVAL_MS pings the window whose id WINDOW_FILE holds
//       (none or 0: skip). One line per ping: "<epoch ms> <window> ok <ms>" | "... lost" |
//       "... gone" (the window stopped being viewable before it answered).
//   x_helper ping-probe WINDOW COUNT INTERVAL_MS
//       COUNT pings, and a pixel of the picture at each, to show whether it was animating.
//       Prints: pings=<n> lost=<n> median_ms=<ms> max_ms=<ms> frames_seen=<distinct pixels>
//   x_helper checksum TITLE [TIMEOUT_MS]
//       the window's pixels on the screen as one number (FNV-1a over the RGB of each pixel),
//       so that a change that alters what it shows is seen. Prints: checksum=<hex> size=<w>x<h>
#include "XDisplay.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRect>
#include <QThread>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int WaitStepMs = 100;
constexpr int ProbeReplyTimeoutMs = 2000;
// Inside Santa's mouth, where the talk's frames differ.
constexpr QPoint ProbePixel(295, 240);
constexpr std::uint64_t FnvOffset = 14695981039346656037ull;
constexpr std::uint64_t FnvPrime = 1099511628211ull;

unsigned long number(const char *text)
{
    return std::strtoul(text, nullptr, 0);
}

bool exists(const QString &path)
{
    return QFile::exists(path);
}

int freeDisplay(int first, int last)
{
    for (int n = first; n <= last; ++n)
        if (!exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) &&
            !exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
            return n;
    return -1;
}

// The pid in a display's lock file, or 0.
long lockOwner(int display)
{
    QFile lock(QStringLiteral("/tmp/.X%1-lock").arg(display));
    if (!lock.open(QIODevice::ReadOnly))
        return 0;
    return lock.readAll().trimmed().toLong();
}

// False once the process has ended, exited but not yet reaped (a zombie) included.
bool running(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    const qsizetype end = line.lastIndexOf(')'); // the command's name may hold anything
    return end >= 0 && line.size() > end + 2 && line[end + 2] != 'Z';
}

// Replaces this process with the command, so that the caller's child is the server itself
// (its pid to end, to kill, to wait for), after handing the wait to a grandchild that init
// reaps. The grandchild prints readyLine once ready() holds; nothing if the command ended
// first or waitMs passed.
int becomeWatched(const std::vector<std::string> &command, int waitMs, const std::function<bool()> &ready,
                  const std::string &readyLine)
{
    const pid_t server = getpid();
    const pid_t middle = fork();
    if (middle < 0)
        return 2;
    if (middle == 0) {
        if (fork() != 0)
            _exit(0);
        QElapsedTimer elapsed;
        elapsed.start();
        while (running(server) && elapsed.elapsed() < waitMs) {
            if (ready()) {
                std::printf("%s\n", readyLine.c_str());
                return 0;
            }
            QThread::msleep(WaitStepMs);
        }
        return 1;
    }
    waitpid(middle, nullptr, 0);
    dup2(STDERR_FILENO, STDOUT_FILENO); // stdout is the watcher's
    std::vector<char *> argv;
    for (const std::string &word : command)
        argv.push_back(const_cast<char *>(word.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    std::perror(argv[0]);
    _exit(127);
}

int becomeXvfb(int waitMs, int first, int last, const std::vector<std::string> &args)
{
    const int display = freeDisplay(first, last);
    if (display < 0) {
        std::fprintf(stderr, "no free X display in :%d..:%d\n", first, last);
        return 1;
    }
    const std::string name = ":" + std::to_string(display);
    std::vector<std::string> command{"Xvfb", name};
    command.insert(command.end(), args.begin(), args.end());
    const pid_t server = getpid();
    setenv("DISPLAY", name.c_str(), 1);
    return becomeWatched(
        command, waitMs, [&] { return XDisplay().isOpen() && lockOwner(display) == server; }, name);
}

int becomeOpenbox(int waitMs, const std::vector<std::string> &args)
{
    std::vector<std::string> command{"openbox"};
    command.insert(command.end(), args.begin(), args.end());
    return becomeWatched(
        command, waitMs, [] { return XDisplay().hasWindowManager(); }, "ready");
}

const char *stateName(XDisplay::State state)
{
    switch (state) {
    case XDisplay::State::Viewable:
        return "viewable";
    case XDisplay::State::Iconic:
        return "iconic";
    case XDisplay::State::Withdrawn:
        return "withdrawn";
    case XDisplay::State::Gone:
        break;
    }
    return "gone";
}

unsigned long windowInFile(const char *path)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.readLine().trimmed().toULong();
}

int pingLoop(const XDisplay &x, const char *windowFile, int intervalMs, int timeoutMs)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QElapsedTimer clock;
    clock.start();
    qint64 next = 0;
    for (;;) {
        next += intervalMs;
        if (const unsigned long window = windowInFile(windowFile)) {
            const qint64 stamp = QDateTime::currentMSecsSinceEpoch();
            const XDisplay::Ping ping = x.ping(window, timeoutMs);
            if (ping.answer == XDisplay::PingAnswer::Answered)
                std::printf("%lld %lu ok %.2f\n", static_cast<long long>(stamp), window, ping.ms);
            else
                std::printf("%lld %lu %s\n", static_cast<long long>(stamp), window,
                            ping.answer == XDisplay::PingAnswer::Lost ? "lost" : "gone");
        }
        const qint64 wait = next - clock.elapsed();
        if (wait > 0)
            QThread::msleep(static_cast<unsigned long>(wait));
        else
            next = clock.elapsed();
        x.hasWindowManager(); // a round trip: Xlib ends this process once the server is gone
    }
}

int pingProbe(const XDisplay &x, unsigned long window, int count, int intervalMs)
{
    const QRect sample(x.clientGeometry(window).topLeft() + ProbePixel, QSize(1, 1));
    std::vector<double> latenciesMs;
    std::set<QRgb> pixels;
    QElapsedTimer clock;
    clock.start();
    qint64 next = 0;
    for (int i = 0; i < count; ++i) {
        if (const qint64 wait = next - clock.elapsed(); wait > 0)
            QThread::msleep(static_cast<unsigned long>(wait));
        next += intervalMs;
        pixels.insert(x.grab(sample).pixel(0, 0));
        if (const std::optional<double> ms = x.pingMs(window, ProbeReplyTimeoutMs))
            latenciesMs.push_back(*ms);
    }
    std::sort(latenciesMs.begin(), latenciesMs.end());
    const double median = latenciesMs.empty() ? -1 : latenciesMs[latenciesMs.size() / 2];
    const double max = latenciesMs.empty() ? -1 : latenciesMs.back();
    std::printf("pings=%d lost=%d median_ms=%.2f max_ms=%.2f frames_seen=%zu\n", count,
                count - int(latenciesMs.size()), median, max, pixels.size());
    return 0;
}

int checksum(const XDisplay &x, const QString &title, int timeoutMs)
{
    const unsigned long window = x.findWindow(title, timeoutMs);
    if (!window)
        return 1;
    const QImage image = x.grab(x.clientGeometry(window));
    if (image.isNull())
        return 1;
    std::uint64_t hash = FnvOffset;
    for (int y = 0; y < image.height(); ++y)
        for (int px = 0; px < image.width(); ++px) {
            const QRgb pixel = image.pixel(px, y) & 0xffffffu;
            for (int byte = 0; byte < 3; ++byte)
                hash = (hash ^ ((pixel >> (8 * byte)) & 0xffu)) * FnvPrime;
        }
    std::printf("checksum=%016llx size=%dx%d\n", static_cast<unsigned long long>(hash), image.width(),
                image.height());
    return 0;
}

int usage(const char *program)
{
    std::fprintf(stderr,
                 "usage: %s xvfb WAIT_MS FIRST LAST [XVFB_ARGS...] | openbox WAIT_MS [OPENBOX_ARGS...]\n"
                 "       | find TITLE TIMEOUT_MS [PID] | state WINDOW | close WINDOW | wm-close WINDOW\n"
                 "       | ping WINDOW_FILE INTERVAL_MS TIMEOUT_MS | ping-probe WINDOW COUNT INTERVAL_MS\n"
                 "       | checksum TITLE [TIMEOUT_MS]\n",
                 program);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    const auto is = [&](const char *command, size_t least, size_t most) {
        return !args.empty() && args[0] == command && args.size() >= least + 1 && args.size() <= most + 1;
    };
    if (args.size() >= 4 && args[0] == "xvfb")
        return becomeXvfb(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                          {args.begin() + 4, args.end()});
    if (args.size() >= 2 && args[0] == "openbox")
        return becomeOpenbox(std::atoi(argv[2]), {args.begin() + 2, args.end()});

    const XDisplay x;
    if (!x.isOpen()) {
        std::fprintf(stderr, "cannot open display\n");
        return 2;
    }
    if (is("find", 2, 3)) {
        const unsigned long window = x.findWindow(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]),
                                                  argc > 4 ? std::atol(argv[4]) : 0);
        if (!window)
            return 1;
        std::printf("%lu\n", window);
        return 0;
    }
    if (is("state", 1, 1)) {
        const unsigned long window = number(argv[2]);
        const XDisplay::State state = x.state(window);
        const QPoint corner = state == XDisplay::State::Gone ? QPoint() : x.clientGeometry(window).topLeft();
        std::printf("%s %d %d\n", stateName(state), corner.x(), corner.y());
        return 0;
    }
    if (is("close", 1, 1)) {
        x.requestClose(number(argv[2]));
        return 0;
    }
    if (is("wm-close", 1, 1)) {
        x.requestCloseFromWindowManager(number(argv[2]));
        return 0;
    }
    if (is("ping", 3, 3))
        return pingLoop(x, argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    if (is("ping-probe", 3, 3))
        return pingProbe(x, number(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    if (is("checksum", 1, 2))
        return checksum(x, QString::fromLocal8Bit(argv[2]), argc > 3 ? std::atoi(argv[3]) : 10000);
    return usage(argv[0]);
}
