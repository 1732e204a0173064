// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QMargins>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QStringList>

#include <optional>
#include <vector>

// The test's own connection to the X server the program runs on: finds its window, reads
// what the window system knows about it, takes screenshots and speaks the window manager's
// part (close requests, pings). The benchmarks use it through tests/e2e/XHelper.cpp.
class XDisplay
{
public:
    enum class State { Gone, Viewable, Iconic, Withdrawn }; // withdrawn: unmapped, not iconic
    enum class PingAnswer { Answered, Lost, Gone };         // gone: no longer viewable meanwhile
    struct Ping {
        PingAnswer answer;
        double ms; // from the request to the answer, if it came
    };

    XDisplay();
    ~XDisplay();
    XDisplay(const XDisplay &) = delete;
    XDisplay &operator=(const XDisplay &) = delete;

    bool isOpen() const { return m_display != nullptr; }
    QSize screenSize() const;

    // The mapped top-level window with this title (of that process, unless pid is 0), or 0
    // after timeoutMs.
    unsigned long findWindow(const QString &title, int timeoutMs, long pid = 0) const;
    State state(unsigned long window) const;

    QRect clientGeometry(unsigned long window) const;  // in screen coordinates
    QMargins frameExtents(unsigned long window) const; // as a window manager set them
    bool hasWindowManager() const;
    // The window the window manager has made the active one (_NET_ACTIVE_WINDOW), or 0.
    unsigned long activeWindow() const;
    QStringList wmClass(unsigned long window) const;
    QSize minimumSize(unsigned long window) const;
    QSize maximumSize(unsigned long window) const;

    QImage grab(const QRect &screenRect) const;

    // A close request as the close box sends it (WM_DELETE_WINDOW).
    void requestClose(unsigned long window) const;
    // A close request to the window manager (_NET_CLOSE_WINDOW, as a pager or `wmctrl -ic`
    // sends it), which passes it on as WM_DELETE_WINDOW.
    void requestCloseFromWindowManager(unsigned long window) const;
    // The window destroyed outright by this client, as `xdotool windowclose` does.
    void destroyWindow(unsigned long window) const;

    // A window of this client's own, as another program's window is to the window manager:
    // titled, asking for this place, taking the focus on a click; once it is shown. Gone with
    // destroyWindow().
    unsigned long openWindow(const QString &title, const QRect &geometry) const;

    // Sends _NET_WM_PING as a window manager does and waits for the answer the client
    // reflects to the root, at most timeoutMs.
    Ping ping(unsigned long window, int timeoutMs) const;
    // The time the answer took, if one came.
    std::optional<double> pingMs(unsigned long window, int timeoutMs) const;

private:
    std::vector<long> longs(unsigned long window, const char *property, unsigned long type, long count) const;

    struct _XDisplay *m_display = nullptr;
    mutable long m_pingId = 0; // echoed back; tells the answers apart
};

// openbox on the display, as every desktop has a window manager; it ends with the object.
class WindowManager
{
public:
    WindowManager() = default;
    ~WindowManager();
    WindowManager(const WindowManager &) = delete;
    WindowManager &operator=(const WindowManager &) = delete;

    // False where openbox is not installed.
    bool start();
    // Until openbox has taken the screen; false if it has not within 10 seconds.
    bool waitUntilReady(const XDisplay &x) const;

private:
    QProcess m_openbox;
};
