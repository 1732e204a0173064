// SPDX-License-Identifier: GPL-3.0-or-later
// The pixels of a window on the screen as one number, so that a change that alters what the
// window shows is seen beside a change of its cost: FNV-1a over the RGB of every pixel.
//
// Usage: window_checksum TITLE [TIMEOUT_MS]   (on the display named by DISPLAY)
// Waits for a viewable top-level window of that title; prints: checksum=<hex> size=<w>x<h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

constexpr std::uint64_t FnvOffset = 14695981039346656037ull;
constexpr std::uint64_t FnvPrime = 1099511628211ull;

bool hasTitle(Display *display, Window window, const char *title)
{
    char *name = nullptr;
    const bool same = XFetchName(display, window, &name) && name && std::strcmp(name, title) == 0;
    if (name)
        XFree(name);
    return same;
}

Window findViewable(Display *display, const char *title)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
            hasTitle(display, children[i], title))
            found = children[i];
    }
    if (children)
        XFree(children);
    return found;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s TITLE [TIMEOUT_MS]\n", argv[0]);
        return 2;
    }
    const int timeoutMs = argc > 2 ? std::atoi(argv[2]) : 10000;
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    Window window = 0;
    for (int waited = 0; !window && waited < timeoutMs; waited += 50) {
        window = findViewable(display, argv[1]);
        if (!window)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    XWindowAttributes attributes;
    if (!window || !XGetWindowAttributes(display, window, &attributes))
        return 1;
    XImage *image = XGetImage(display, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                              AllPlanes, ZPixmap);
    if (!image)
        return 1;
    std::uint64_t hash = FnvOffset;
    for (int y = 0; y < image->height; ++y)
        for (int x = 0; x < image->width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y) & 0xffffff;
            for (int byte = 0; byte < 3; ++byte)
                hash = (hash ^ ((pixel >> (8 * byte)) & 0xff)) * FnvPrime;
        }
    std::printf("checksum=%016llx size=%dx%d\n", static_cast<unsigned long long>(hash), image->width,
                image->height);
    XDestroyImage(image);
    XCloseDisplay(display);
    return 0;
}
