#pragma once

#include "Vec3.h"

#include <vector>

// Santa's head as signed-distance shapes, ray-marched and shaded into RGB frames. The head is
// built in SantaModel.h from Shapes.h and Noise.h; Renderer.cpp draws it.
namespace Santa {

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

// A rendered frame in 0..255 colour units; coverage is the share of samples that hit Santa.
struct Picture {
    std::vector<Vec3> colour = std::vector<Vec3>(FrameWidth * FrameHeight, Backdrop);
    std::vector<double> coverage = std::vector<double>(FrameWidth * FrameHeight, 0.0);
};

// Renders the pixels of region (the whole frame by default) into picture.
void render(const Pose &pose, Picture &picture, Rect region = {0, 0, FrameWidth - 1, FrameHeight - 1});

} // namespace Santa
