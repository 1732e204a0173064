// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SantaScene.h"
#include "Shapes.h"
#include "Vec3.h"

#include <array>

// Santa's head as one distance field for a pose: the shapes of its features, what each is
// made of, and the colour of those materials.
//
// Model space is the picture's own: x right and y down in pixels, z towards the viewer. The
// camera is orthographic and looks along -z, so a feature placed at (x, y) in the model shows
// at pixel (x, y) in the rest pose.
namespace Santa {

// The head turns about this vertical axis (x, z); y does not matter for a turn.
constexpr double PivotX = 298;
constexpr double PivotZ = 0;

enum class Material { Skin, Nose, Eye, Fur, Beard, Cap, Lips, Mouth };

struct Sample {
    double distance;
    Material material;
};

// The mouth seen from the front: lips along the upper and lower edge of the opening between
// them, each edge lifted from a smile-curved centre line by up and down in the middle.
struct MouthShape {
    double centreX, centreY, halfWidth;
    double smile;              // how much lower the middle sits than the corners
    double up, down;           // half-gap above and below the centre line in the middle
    double roundness;          // 2 gives an ellipse, larger values a flatter opening
    double upperLip, lowerLip; // lip radii
};

class Model
{
public:
    explicit Model(const Pose &pose);

    // The nearest surface to p and its material.
    Sample map(Vec3 p) const;
    double distance(Vec3 p) const { return map(p).distance; }
    Vec3 normal(Vec3 p) const;

    // The eyes' catch light, painted so it shows even in the brim's shadow.
    bool glint(Vec3 p) const;

    // The colour of the surface at p, before lighting, in 0..1.
    Vec3 albedo(Vec3 p, Material material) const;

private:
    // Balls swept along the cap's curve, and along each lip.
    static constexpr int CapSegments = 18;
    static constexpr int LipSegments = 10;

    // Lay out the cap and pompom for the tip's swing, and the lips for the mouth.
    void shapeCap(Vec3 tipSwing);
    void shapeLips(Mouth mouth);

    // Each adds its feature to best where it is nearer.
    void addCap(Vec3 p, Sample &best) const;
    void addPompom(Vec3 p, Sample &best) const;
    void addBeard(Vec3 p, Sample &best) const;
    void addLips(Vec3 p, Sample &best) const;

    bool mouthOpen() const;
    double mouthHole(Vec3 p) const;

    std::array<Ball, CapSegments + 1> m_cap{};
    std::array<Ball, CapSegments> m_capBounds{};
    Ball m_capBound{}; // holds the whole cap, however the tip swings
    Vec3 m_pompom;
    MouthShape m_shape{};
    std::array<Ball, LipSegments + 1> m_upperLip{}, m_lowerLip{};
};

} // namespace Santa
