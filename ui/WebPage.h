// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSize>

#include <algorithm>

class QWidget;

// The window on its web page (the web version only). The page gives Qt one screen, its canvas,
// which the page keeps centred and as large as the browser's viewport allows at the window's
// aspect. The window fills that screen, keeping its own logical size: Qt's scale factor for
// the screen is set to the canvas's size over the window's, so the layout, the pictures and
// every pointer and touch position stay the desktop's, while the window is drawn at the
// canvas's density (the browser's pixel ratio times that factor) from the double frames
// wherever it is above 1. A resize or a rotation of the page sets the factor anew.
namespace WebPage {

// Shows window, of the logical size given, on the page's canvas, and mirrors it for the
// browser's screen reader.
void show(QWidget &window, QSize logical);

// The scale factor at which a canvas of the given size, in CSS pixels, holds the logical size:
// Qt rounds the canvas's size over the factor to whole logical pixels, and these must come out
// as the logical size itself, or the window would miss a row of the canvas or lose one of its
// own. The canvas's width over the window's where that does (exactly 1 on a canvas of the
// window's size), else the middle of the factors that do, else the smaller ratio, with
// which the whole window still shows.
inline double fitFactor(QSize canvas, QSize logical)
{
    if (canvas.isEmpty() || logical.isEmpty())
        return 1;
    // Factors whose rounding gives n from length: length / (n + 1/2) < factor <= length / (n - 1/2).
    const auto above = [](int length, int n) { return length / (n + 0.5); };
    const auto upTo = [](int length, int n) { return length / (n - 0.5); };
    const double low =
        std::max(above(canvas.width(), logical.width()), above(canvas.height(), logical.height()));
    const double high =
        std::min(upTo(canvas.width(), logical.width()), upTo(canvas.height(), logical.height()));
    const double byWidth = double(canvas.width()) / logical.width();
    if (byWidth > low && byWidth <= high)
        return byWidth;
    if (low < high)
        return (low + high) / 2;
    return std::min(byWidth, double(canvas.height()) / logical.height());
}

} // namespace WebPage
