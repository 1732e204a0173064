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

// A rendered frame in 0..255 colour units at a whole scale; coverage is the share of samples
// that hit Santa.
struct Picture {
    explicit Picture(int scale = 1)
        : scale(scale), width(FrameWidth * scale), height(FrameHeight * scale),
          colour(std::size_t(width) * height, Backdrop), coverage(std::size_t(width) * height, 0.0)
    {
    }

    int scale, width, height;
    std::vector<Vec3> colour;
    std::vector<double> coverage;

    std::size_t index(int x, int y) const { return std::size_t(y) * width + x; }
    Rect whole() const { return {0, 0, width - 1, height - 1}; }
};

// Renders the pixels of region (in the picture's own pixels) into picture.
void render(const Pose &pose, Picture &picture, Rect region);
inline void render(const Pose &pose, Picture &picture)
{
    render(pose, picture, picture.whole());
}

} // namespace Santa
