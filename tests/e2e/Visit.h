// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QStringList>

#include <functional>

class QProcess;
class QProcessEnvironment;
class XDisplay;

// What the end-to-end runs know of the window, in its client coordinates, and how they
// drive it: real X input (xdotool) at those places, screenshots of them.

inline constexpr QRgb Grey = qRgb(128, 128, 128);
inline constexpr QRgb Black = qRgb(0, 0, 0);
inline constexpr QRgb Silver = qRgb(192, 192, 192);
inline constexpr QRgb PictureGreen = qRgb(0, 131, 0);
inline constexpr QRgb Lime = qRgb(0, 255, 0);
inline const QRect Picture(0, 0, 500, 375);
inline const QRect Mouth(QPoint(264, 226), QPoint(326, 252));
inline const QRect Message(88, 408, 409, 33);
inline const QRect Loudspeaker(8, 408, 73, 33);
inline const QRect Countdown(248, 384, 42, 16);

struct StepButton {
    const char *name;
    QPoint centre;
    int left;
};
inline const StepButton Hallo{"Hallo", {45, 392}, 8};
inline const StepButton Malmal{"Mal mich!", {133, 392}, 96};
inline const StepButton Lassehen{"Las mal Sehen!", {341, 392}, 297};
inline const StepButton Bewegmich{"Beweg mich!", {445, 392}, 401};

// Pixels of the start: the picture, the grey around it, "Restzeit:", the countdown, the
// message line.
struct Pixel {
    QPoint at;
    QRgb colour;
};
inline const Pixel StartPixels[] = {
    {{500, 100}, Grey},
    {{501, 374}, Grey},
    {{250, 375}, Grey},
    {{5, 5}, PictureGreen},
    {{182, 399}, qRgb(0, 128, 0)},
    {{288, 385}, qRgb(255, 255, 0)},
    {{495, 440}, Black},
};

// Starts the program under test, BARTKRINGEL, in the given environment with its output
// passed on; run by BARTKRINGEL_RUNNER where that is set (Wine, for the Windows program).
void startProgram(QProcess &program, QProcessEnvironment environment);
void xdotool(const QStringList &arguments);
QRect differences(const QImage &a, const QImage &b);
bool anyPixel(const QImage &image, const QRect &area, QRgb colour);
// The pixels of shot from centre - reach * step to centre + reach * step, as text: 'X' for
// black, '.' for the background's own pixel there, '?' for anything else. Across a stroke
// of the 3-pixel pen, with step at right angles to it and reach 2, it reads ".XXX.".
QString profile(const QImage &shot, const QImage &background, const QPoint &centre, const QPoint &step,
                int reach);
// Until condition holds, looking every pollMs; false if it has not within timeoutMs.
bool waitUntil(const std::function<bool()> &condition, int timeoutMs, int pollMs = 50);

// The window's client area on the X screen, used as a child would.
class ClientArea
{
public:
    explicit ClientArea(const XDisplay &x) : m_x(x) {}

    QRect geometry() const { return m_geometry; } // in screen coordinates
    void setGeometry(const QRect &geometry) { m_geometry = geometry; }

    QImage screen() const;
    QPoint onScreen(const QPoint &client) const { return m_geometry.topLeft() + client; }
    void moveTo(const QPoint &client) const;
    void click(const QPoint &client) const;
    void click(const StepButton &button) const { click(button.centre); }
    void stroke(const QPoint &from, int toX) const; // left button held, along a row
    bool isRaised(const StepButton &button) const;

private:
    const XDisplay &m_x;
    QRect m_geometry;
};
