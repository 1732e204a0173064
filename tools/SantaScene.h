// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Vec3.h"

#include <vector>

// Santa's head as signed-distance shapes, ray-marched and shaded into RGB frames. The head is
// built in SantaModel.h from Shapes.h and Noise.h; Renderer.cpp draws it.
namespace Santa {

// A frame's size at scale 1, in model pixels; at scale 2 each model pixel is 2 by 2 pixels.
constexpr int FrameWidth = 500;
constexpr int FrameHeight = 375;
constexpr Vec3 Backdrop{0, 131, 0};

enum class Mouth { Closed, Slit, Open, Round };

// One picture's pose: how far the head is turned about its vertical axis (negative turns the
// face towards the viewer's left), how the floppy cap tip swings with it, and the mouth.
struct Pose {
    double turnDegrees = 0;
    Vec3 tipSwing;
    Mouth mouth = Mouth::Closed;
};

struct Rect {
    int left, top, right, bottom; // inclusive
};

// A rendered picture in 0..255 colour units; coverage is the share of samples that hit Santa.
// colour is what the frames show, the backdrop mixed into Santa's edges; surface is Santa's
// own colour there, the mean of the samples that hit him, for pictures without a backdrop.
//
// Pixel centres sit at whole picture coordinates; picture coordinate p lies at model
// coordinate left + (p + 0.5) * step (top for y). A frame at a whole scale covers the model's
// 500 x 375 pixels, each model pixel scale by scale picture pixels.
struct Picture {
    explicit Picture(int scale = 1)
        : Picture(FrameWidth * scale, FrameHeight * scale, -0.5, -0.5, 1.0 / scale)
    {
    }
    Picture(int width, int height, double left, double top, double step)
        : width(width), height(height), left(left), top(top), step(step),
          colour(std::size_t(width) * height, Backdrop), surface(std::size_t(width) * height),
          coverage(std::size_t(width) * height, 0.0)
    {
    }

    int width, height;
    double left, top, step;
    std::vector<Vec3> colour, surface;
    std::vector<double> coverage;

    std::size_t index(int x, int y) const { return std::size_t(y) * width + x; }
    Rect whole() const { return {0, 0, width - 1, height - 1}; }
    // Exact for the frames' scales 1 and 2: every term is a small multiple of a power of two.
    double modelX(double x) const { return left + (x + 0.5) * step; }
    double modelY(double y) const { return top + (y + 0.5) * step; }
};

// Renders the pixels of region (in the picture's own pixels) into picture.
void render(const Pose &pose, Picture &picture, Rect region);
inline void render(const Pose &pose, Picture &picture)
{
    render(pose, picture, picture.whole());
}

} // namespace Santa
