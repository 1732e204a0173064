// SPDX-License-Identifier: GPL-3.0-or-later
#include "XDisplay.h"

#include <QElapsedTimer>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

Atom atom(Display *display, const char *name)
{
    return XInternAtom(display, name, False);
}

// A client message of 32-bit items about window, sent to the window itself or, with a mask,
// to whoever asked the root for such events: the window manager.
void sendMessage(Display *display, Window to, Window about, const char *type, long first, long mask,
                 long second = CurrentTime)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = about;
    event.xclient.message_type = atom(display, type);
    event.xclient.format = 32;
    event.xclient.data.l[0] = first;
    event.xclient.data.l[1] = second;
    XSendEvent(display, to, False, mask, &event);
}

// WM_NAME, or else _NET_WM_NAME, which some programs set alone (weston's output window).
QString windowName(Display *display, Window window)
{
    char *name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        const QString title = QString::fromLocal8Bit(name);
        XFree(name);
        return title;
    }
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char *data = nullptr;
    XGetWindowProperty(display, window, atom(display, "_NET_WM_NAME"), 0, 256, False,
                       atom(display, "UTF8_STRING"), &type, &format, &items, &remaining, &data);
    if (!data)
        return {};
    const QString title = QString::fromUtf8(reinterpret_cast<const char *>(data), int(items));
    XFree(data);
    return title;
}

XSizeHints sizeHints(Display *display, Window window)
{
    XSizeHints hints{};
    long supplied = 0;
    XGetWMNormalHints(display, window, &hints, &supplied);
    return hints;
}

// The pid a window's owner declares, or 0 if it declares none.
long windowPid(Display *display, Window window)
{
    Atom type = 0;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char *data = nullptr;
    XGetWindowProperty(display, window, atom(display, "_NET_WM_PID"), 0, 1, False, XA_CARDINAL, &type,
                       &format, &items, &remaining, &data);
    const long pid = (data && format == 32 && items == 1) ? *reinterpret_cast<const long *>(data) : 0;
    if (data)
        XFree(data);
    return pid;
}

// A window manager puts each top-level window into a frame of its own, so the search goes
// one level below the root's children too.
Window findViewable(Display *display, Window parent, const QString &title, long pid, int depth)
{
    Window root = 0, grandparent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &grandparent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, children[i], &attributes);
        if (attributes.map_state != IsViewable)
            continue;
        if (windowName(display, children[i]) == title && (pid == 0 || windowPid(display, children[i]) == pid))
            found = children[i];
        else if (depth > 0)
            found = findViewable(display, children[i], title, pid, depth - 1);
    }
    if (children)
        XFree(children);
    return found;
}

// Windows come and go while the test looks at them: a window of a program that has just
// ended can be gone between listing it and reading it. Xlib's own handler would end the
// test there; a request about a window that is gone answers nothing instead.
int ignoreGoneWindows(Display *, XErrorEvent *error)
{
    if (error->error_code == BadWindow)
        return 0;
    std::fprintf(stderr, "X error %d on request %d\n", error->error_code, error->request_code);
    std::abort();
}

} // namespace

XDisplay::XDisplay() : m_display(XOpenDisplay(nullptr))
{
    XSetErrorHandler(ignoreGoneWindows);
}

XDisplay::~XDisplay()
{
    if (m_display)
        XCloseDisplay(m_display);
}

QSize XDisplay::screenSize() const
{
    return {DisplayWidth(m_display, DefaultScreen(m_display)),
            DisplayHeight(m_display, DefaultScreen(m_display))};
}

unsigned long XDisplay::findWindow(const QString &title, int timeoutMs, long pid) const
{
    QElapsedTimer elapsed;
    elapsed.start();
    do {
        if (const Window found = findViewable(m_display, DefaultRootWindow(m_display), title, pid, 1))
            return found;
        QThread::msleep(20);
    } while (elapsed.elapsed() < timeoutMs);
    return 0;
}

XDisplay::State XDisplay::state(unsigned long window) const
{
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(m_display, window, &attributes))
        return State::Gone;
    if (attributes.map_state == IsViewable)
        return State::Viewable;
    const std::vector<long> wmState = longs(window, "WM_STATE", atom(m_display, "WM_STATE"), 2);
    return (!wmState.empty() && wmState.front() == IconicState) ? State::Iconic : State::Withdrawn;
}

QRect XDisplay::clientGeometry(unsigned long window) const
{
    XWindowAttributes attributes{};
    XGetWindowAttributes(m_display, window, &attributes);
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

QMargins XDisplay::frameExtents(unsigned long window) const
{
    const std::vector<long> extents = longs(window, "_NET_FRAME_EXTENTS", XA_CARDINAL, 4);
    if (extents.size() != 4)
        return {};
    return QMargins(int(extents[0]), int(extents[2]), int(extents[1]), int(extents[3]));
}

bool XDisplay::hasWindowManager() const
{
    return longs(DefaultRootWindow(m_display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1).size() == 1;
}

unsigned long XDisplay::activeWindow() const
{
    const std::vector<long> active = longs(DefaultRootWindow(m_display), "_NET_ACTIVE_WINDOW", XA_WINDOW, 1);
    return active.size() == 1 ? static_cast<unsigned long>(active.front()) : 0;
}

// A property of 32-bit items, which Xlib hands out as longs.
std::vector<long> XDisplay::longs(unsigned long window, const char *property, unsigned long type,
                                  long count) const
{
    Atom actualType = 0;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char *data = nullptr;
    XGetWindowProperty(m_display, window, atom(m_display, property), 0, count, False, type, &actualType,
                       &format, &items, &remaining, &data);
    std::vector<long> values;
    if (data) {
        const auto *first = reinterpret_cast<const long *>(data);
        values.assign(first, first + items);
        XFree(data);
    }
    return values;
}

QStringList XDisplay::wmClass(unsigned long window) const
{
    XClassHint hint{};
    if (!XGetClassHint(m_display, window, &hint))
        return {};
    const QStringList names{QString::fromLocal8Bit(hint.res_name), QString::fromLocal8Bit(hint.res_class)};
    XFree(hint.res_name);
    XFree(hint.res_class);
    return names;
}

QSize XDisplay::minimumSize(unsigned long window) const
{
    const XSizeHints hints = sizeHints(m_display, window);
    return (hints.flags & PMinSize) ? QSize(hints.min_width, hints.min_height) : QSize();
}

QSize XDisplay::maximumSize(unsigned long window) const
{
    const XSizeHints hints = sizeHints(m_display, window);
    return (hints.flags & PMaxSize) ? QSize(hints.max_width, hints.max_height) : QSize();
}

QImage XDisplay::grab(const QRect &screenRect) const
{
    XImage *shot = XGetImage(m_display, DefaultRootWindow(m_display), screenRect.x(), screenRect.y(),
                             unsigned(screenRect.width()), unsigned(screenRect.height()), AllPlanes, ZPixmap);
    if (!shot)
        return {};
    QImage image(screenRect.size(), QImage::Format_RGB32);
    for (int y = 0; y < screenRect.height(); ++y)
        for (int x = 0; x < screenRect.width(); ++x)
            image.setPixel(x, y, 0xff000000u | (XGetPixel(shot, x, y) & 0xffffffu));
    XDestroyImage(shot);
    return image;
}

void XDisplay::requestClose(unsigned long window) const
{
    sendMessage(m_display, window, window, "WM_PROTOCOLS", long(atom(m_display, "WM_DELETE_WINDOW")),
                NoEventMask);
    XFlush(m_display);
}

void XDisplay::requestCloseFromWindowManager(unsigned long window) const
{
    // The second item says who asks: 2, a pager, as a person's click on a task bar's close.
    sendMessage(m_display, DefaultRootWindow(m_display), window, "_NET_CLOSE_WINDOW", CurrentTime,
                SubstructureRedirectMask | SubstructureNotifyMask, 2);
    XSync(m_display, False);
}

void XDisplay::destroyWindow(unsigned long window) const
{
    XDestroyWindow(m_display, window);
    XFlush(m_display);
}

unsigned long XDisplay::openWindow(const QString &title, const QRect &geometry) const
{
    const int screen = DefaultScreen(m_display);
    const Window window = XCreateSimpleWindow(
        m_display, DefaultRootWindow(m_display), geometry.x(), geometry.y(), unsigned(geometry.width()),
        unsigned(geometry.height()), 0, BlackPixel(m_display, screen), WhitePixel(m_display, screen));
    XStoreName(m_display, window, title.toLocal8Bit().constData());
    XSizeHints place{};
    place.flags = USPosition | USSize;
    place.x = geometry.x();
    place.y = geometry.y();
    place.width = geometry.width();
    place.height = geometry.height();
    XSetWMNormalHints(m_display, window, &place);
    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = NormalState;
    XSetWMHints(m_display, window, &hints);
    XMapWindow(m_display, window);
    XFlush(m_display);
    findWindow(title, 5000); // until the window manager has shown it, in its frame
    return window;
}

XDisplay::Ping XDisplay::ping(unsigned long window, int timeoutMs) const
{
    constexpr int StateCheckMs = 100; // a restarted program may get the same window id
    const Window root = DefaultRootWindow(m_display);
    const Atom protocols = atom(m_display, "WM_PROTOCOLS");
    const Atom pingAtom = atom(m_display, "_NET_WM_PING");
    const long id = ++m_pingId;
    // The client reflects the ping to the root with the notify and redirect masks. Either
    // notify mask catches it; the redirect mask would make this client a window manager.
    XSelectInput(m_display, root, StructureNotifyMask | SubstructureNotifyMask);
    XSync(m_display, False);

    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(pingAtom);
    event.xclient.data.l[1] = id; // the "timestamp"
    event.xclient.data.l[2] = long(window);
    QElapsedTimer elapsed;
    elapsed.start();
    XSendEvent(m_display, window, False, NoEventMask, &event);
    XFlush(m_display);

    Ping result{PingAnswer::Lost, 0};
    pollfd connection{ConnectionNumber(m_display), POLLIN, 0};
    qint64 nextCheckMs = StateCheckMs;
    while (result.answer == PingAnswer::Lost && elapsed.elapsed() < timeoutMs) {
        while (XPending(m_display)) {
            XEvent reply{};
            XNextEvent(m_display, &reply);
            if (reply.type == ClientMessage && reply.xclient.message_type == protocols &&
                Atom(reply.xclient.data.l[0]) == pingAtom && reply.xclient.data.l[1] == id) {
                result = {PingAnswer::Answered, double(elapsed.nsecsElapsed()) / 1e6};
                break;
            }
        }
        if (result.answer != PingAnswer::Lost)
            break;
        if (elapsed.elapsed() >= nextCheckMs) {
            if (state(window) != State::Viewable)
                result.answer = PingAnswer::Gone;
            nextCheckMs += StateCheckMs;
        }
        poll(&connection, 1, 1);
    }
    XSelectInput(m_display, root, NoEventMask);
    XSync(m_display, False);
    return result;
}

std::optional<double> XDisplay::pingMs(unsigned long window, int timeoutMs) const
{
    const Ping answer = ping(window, timeoutMs);
    if (answer.answer != PingAnswer::Answered)
        return std::nullopt;
    return answer.ms;
}

bool WindowManager::start()
{
    m_openbox.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    return m_openbox.waitForStarted();
}

bool WindowManager::waitUntilReady(const XDisplay &x) const
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!x.hasWindowManager()) {
        if (elapsed.hasExpired(10000))
            return false;
        QThread::msleep(20);
    }
    return true;
}

WindowManager::~WindowManager()
{
    m_openbox.terminate();
    m_openbox.waitForFinished();
}
