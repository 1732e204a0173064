// SPDX-License-Identifier: GPL-3.0-or-later
// Santa's head: where each feature sits and how big it is, how the features combine into one
// distance field, and the colours of the materials. Coordinates are in model space.
#include "SantaModel.h"

#include "Noise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <span>

namespace Santa {
namespace {

// Each feature's bounding sphere leaves room for the bumps of its fur or velvet.

// Fur is lumpy on two scales: lumps from fbm and finer fluff. Only surfaces within reach are
// disturbed, as further out the bumps cannot matter.
struct Fur {
    double reach;
    double lumpDepth, lumpScale;
    double fluffDepth, fluffScale;
};

// ---- face ------------------------------------------------------------------------------------

// The features sit a little lower on the viewer's right: a slight tilt of the head, livelier
// than a mirror-image face.
constexpr Vec3 FaceCentre{298, 168, 0};
constexpr Vec3 FaceRadii{80, 92, 70};
// Holds the face with its cheeks, ears, nose and eyes.
constexpr Ball FaceBound{FaceCentre, 112};
constexpr Vec3 LeftCheek{258, 192, 42};
constexpr Vec3 RightCheek{342, 197, 42};
constexpr double CheekRadius = 30;
constexpr double CheekBlend = 14;
// The ears stand out at the sides, a little behind the face's middle.
constexpr Vec3 LeftEar{FaceCentre.x - 86, 170, -12};
constexpr Vec3 RightEar{FaceCentre.x + 86, 172, -12};
constexpr Vec3 EarRadii{11, 21, 13};
constexpr double EarBlend = 8;
// The blush is a soft spot on the front of each cheek.
constexpr Vec3 BlushOffset{0, 2, 26};
constexpr double BlushRadius = 15;

// ---- nose ------------------------------------------------------------------------------------

constexpr Vec3 NoseCentre{300, 186, 80};
constexpr double NoseRadius = 17;
// The nose is blended into the face this far beneath the skin: it grows out of the face with
// no crease, and its colour ends where it meets the skin.
constexpr double NoseRootDepth = 6;
constexpr double NoseBlend = 6;

// ---- eyes ------------------------------------------------------------------------------------

constexpr Vec3 LeftEye{264, 157, 57};
constexpr Vec3 RightEye{335, 162, 57};
constexpr double EyeRadius = 12;
constexpr double PupilRadius = 6.6;
constexpr double IrisRadius = 8.4;
// A glint of the window in each pupil, up and to the viewer's left.
constexpr double GlintOffset = 2.6;
constexpr double GlintRadius = 1.7;
// Upper lids cover the eyeball above this height over its centre: a relaxed, friendly look.
constexpr double LidLine = 7.0;
constexpr double LidThickness = 1.2;

// ---- brim ------------------------------------------------------------------------------------

// The fur brim is a torus around the head, tipped forward and rising to the viewer's right.
constexpr Vec3 BrimCentre{298, 103, -6};
constexpr double BrimRadius = 79;
constexpr double BrimThickness = 17;
constexpr double BrimRoll = radians(-6);
constexpr double BrimPitch = radians(12);
// The ring is a little shallower front to back than across, the tube flatter than round.
constexpr double BrimDepthSquash = 1.1;
constexpr double BrimTubeSquash = 1.15;
constexpr Ball BrimBound{BrimCentre, BrimRadius + BrimThickness + 8};

constexpr Fur BrimFur{6, 3.2, 0.16, 1.0, 0.45};

// ---- cap -------------------------------------------------------------------------------------

// The cap's spine: a soft cone over the crown that flops to the viewer's left and hangs down.
// The cap is balls swept along a curve through these; the first and last only steer its ends.
constexpr std::array<Ball, 9> CapSpine{{
    {{300, 110, -4}, 80},
    {{298, 95, -6}, 79},
    {{286, 57, -16}, 50},
    {{248, 38, -30}, 31},
    {{200, 49, -46}, 24},
    {{160, 82, -62}, 17},
    {{138, 140, -76}, 12},
    {{131, 190, -82}, 8},
    {{131, 200, -82}, 7},
}};
// The spine's points from this one on carry the tip's swing, the tip most of all.
constexpr std::size_t FirstSwinging = 3;
constexpr double SwingCurve = 1.3;
// The first segments make the crown over the head, the rest the floppy tip.
constexpr int CrownSegments = 6;
// Each segment of the cap has a bounding sphere of its own, this much larger than it; the
// whole cap's bound holds them all and the crown's rim.
constexpr double CapSegmentMargin = 4;
// The crown is cut off this far below the brim's plane so it cannot show below the brim.
constexpr double CrownCut = 4;
// The crown's rim fills the brim's ring all round, so no gap opens between them.
constexpr Vec3 CrownRimCentre{BrimCentre.x, BrimCentre.y - 6, BrimCentre.z};
constexpr Vec3 CrownRimRadii{BrimRadius, 26, BrimRadius * 0.95};
constexpr double CrownRimBlend = 12;
// Velvet has a faint, broad nap.
constexpr double VelvetReach = 4;
constexpr double VelvetDepth = 1.2;
constexpr double VelvetScale = 0.06;

// ---- pompom ----------------------------------------------------------------------------------

// Where the pompom hangs at the tip when the cap does not swing.
constexpr Vec3 PompomRest{131, 212, -82};
constexpr double PompomRadius = 13;
constexpr double PompomBoundRadius = PompomRadius + 6;
constexpr Fur PompomFur{6, 3.0, 0.22, 0.8, 0.6};

// ---- beard -----------------------------------------------------------------------------------

// Holds the beard with its sideburns.
constexpr Ball BeardBound{{296, 250, 20}, 145};
// The beard's bulk round the jaw, and its point hanging towards the chest.
constexpr Vec3 BeardCentre{296, 240, 14};
constexpr Vec3 BeardRadii{96, 74, 76};
constexpr Ball BeardPointTop{{295, 262, 24}, 76};
constexpr Ball BeardPointEnd{{288, 348, 58}, 12};
constexpr double BeardPointBlend = 20;
// Sideburns run down from under the brim into the beard, widening.
constexpr Ball LeftSideburnTop{{232, 146, 2}, 10};
constexpr Ball LeftSideburnEnd{{228, 230, 18}, 24};
constexpr Ball RightSideburnTop{{364, 148, 2}, 10};
constexpr Ball RightSideburnEnd{{366, 232, 18}, 24};
constexpr double SideburnBlend = 16;
// Beard hair hangs down, so its noise is stretched along y: coarse locks and fine strands.
constexpr double BeardReach = 6;
constexpr double LockDepth = 3.0;
constexpr Vec3 LockScale{0.22, 0.045, 0.22};
constexpr double StrandDepth = 1.6;
constexpr Vec3 StrandScale{0.5, 0.1, 0.5};
// The open mouth clears the beard a little wider than itself.
constexpr double MouthClearance = 2;

// ---- moustache and eyebrows ------------------------------------------------------------------

// Holds the moustache and the eyebrows.
constexpr Ball MoustacheBound{{300, 185, 70}, 95};
// Each half sweeps out from under the nose, fattens and ends in an upturned curl.
constexpr Ball MoustacheRoot{{298, 205, 96}, 12};
constexpr Ball LeftMoustache[] = {
    MoustacheRoot, {{264, 213, 90}, 15}, {{234, 225, 74}, 9}, {{221, 213, 62}, 5}};
constexpr Ball RightMoustache[] = {
    MoustacheRoot, {{332, 214, 90}, 15}, {{362, 227, 74}, 9}, {{375, 215, 62}, 5}};
// How softly each piece of a half joins the rest; the curls join more tightly.
constexpr double MoustacheBlends[] = {8, 8, 5};
// Bushy eyebrows under the brim, arched and thickest in the middle.
constexpr Ball Brows[][3] = {
    {{{246, 138, 57}, 5}, {{263, 133, 64}, 6.5}, {{281, 139, 66}, 5}}, // left
    {{{317, 140, 66}, 5}, {{335, 134, 64}, 6.5}, {{352, 139, 57}, 5}}, // right
};
// Moustache and brow hair lies sideways, so its noise is stretched along x.
constexpr double HairReach = 5;
constexpr double HairDepth = 2.0;
constexpr Vec3 HairScale{0.06, 0.35, 0.35};

// ---- lips and mouth --------------------------------------------------------------------------

constexpr double LipsZ = 101;
// Holds the lips however wide the mouth.
constexpr double LipsBoundMargin = 14;
// The lips recede this much at the corners.
constexpr double LipCornerSetback = 3;
// The lips' centres sit this share of their radius beyond the opening's edge.
constexpr double LipSeat = 0.8;

// The shapes of Mouth::Closed, Slit, Open and Round, in that order.
constexpr MouthShape MouthShapes[] = {
    {294, 232.5, 21, 3.6, 0, 0, 2, 3.0, 3.6},
    {295, 234.0, 30.5, 2.6, 2.5, 2.5, 2.2, 2.8, 3.0},
    {295, 235.5, 32.5, 1.2, 6.5, 5.6, 2.6, 2.8, 3.2},
    {295, 239.0, 28.5, 1.0, 6.9, 7.0, 3.4, 2.8, 3.4},
};

// The inside of the open mouth is a flat pocket behind the lips, following the smile partway
// and reaching in under the lips.
constexpr double PocketSetback = 2;
constexpr double PocketSmile = 0.6;
constexpr double PocketInset = 0.5;
constexpr double PocketOverlap = 2.5;
constexpr double PocketDepth = 4;

// ---- combining -------------------------------------------------------------------------------

// Keeps the shape at distance d if it is nearer than the best so far.
void take(Sample &best, double d, Material material)
{
    if (d < best.distance)
        best = {d, material};
}

// A group of shapes is skipped while its bounding sphere is further than the best so far.
bool near(const Sample &best, Vec3 p, Ball bound)
{
    return length(p - bound.centre) - bound.radius < best.distance;
}

double furred(double d, Vec3 p, const Fur &fur)
{
    if (d < fur.reach)
        d -= fur.lumpDepth * (fbm(p * fur.lumpScale) - 0.5) +
             fur.fluffDepth * (noise(p * fur.fluffScale) - 0.5);
    return d;
}

double maxRadius(Vec3 radii)
{
    return std::max({radii.x, radii.y, radii.z});
}

// A sphere holding all the balls: around the middle of their extent, reaching the furthest.
Ball enclosing(std::span<const Ball> balls)
{
    Vec3 lo{1e9, 1e9, 1e9}, hi{-1e9, -1e9, -1e9};
    for (const Ball &b : balls) {
        const Vec3 r{b.radius, b.radius, b.radius};
        const Vec3 bl = b.centre - r, bh = b.centre + r;
        lo = {std::min(lo.x, bl.x), std::min(lo.y, bl.y), std::min(lo.z, bl.z)};
        hi = {std::max(hi.x, bh.x), std::max(hi.y, bh.y), std::max(hi.z, bh.z)};
    }
    const Vec3 centre = (lo + hi) * 0.5;
    double radius = 0;
    for (const Ball &b : balls)
        radius = std::max(radius, length(b.centre - centre) + b.radius);
    return {centre, radius};
}

// p in the brim's frame, where the ring lies flat in x and z around the origin.
Vec3 brimSpace(Vec3 p)
{
    Vec3 q = p - BrimCentre;
    q = rotateZ(q, std::cos(BrimRoll), std::sin(BrimRoll));
    return rotateX(q, std::cos(BrimPitch), std::sin(BrimPitch));
}

// Face with round cheeks, ears and nose, and the eyes with their lids.
void addFace(Vec3 p, Sample &best)
{
    if (!near(best, p, FaceBound))
        return;
    double face = ellipsoid(p, FaceCentre, FaceRadii);
    face = smin(face, sphere(p, LeftCheek, CheekRadius), CheekBlend);
    face = smin(face, sphere(p, RightCheek, CheekRadius), CheekBlend);
    face = smin(face, ellipsoid(p, LeftEar, EarRadii), EarBlend);
    face = smin(face, ellipsoid(p, RightEar, EarRadii), EarBlend);
    take(best, face, Material::Skin);
    take(best, smin(sphere(p, NoseCentre, NoseRadius), face + NoseRootDepth, NoseBlend), Material::Nose);
    take(best, sphere(p, LeftEye, EyeRadius), Material::Eye);
    take(best, sphere(p, RightEye, EyeRadius), Material::Eye);
    for (const Vec3 &eye : {LeftEye, RightEye})
        take(best, std::max(sphere(p, eye, EyeRadius + LidThickness), p.y - (eye.y - LidLine)),
             Material::Skin);
}

void addBrim(Vec3 p, Sample &best)
{
    if (!near(best, p, BrimBound))
        return;
    const Vec3 q = brimSpace(p);
    const double ring = std::sqrt(q.x * q.x + q.z * q.z * BrimDepthSquash) - BrimRadius;
    const double d = std::sqrt(ring * ring + q.y * q.y * BrimTubeSquash) - BrimThickness;
    take(best, furred(d, p, BrimFur), Material::Fur);
}

// The moustache and the eyebrows, both of fur.
void addMoustache(Vec3 p, Sample &best)
{
    if (!near(best, p, MoustacheBound))
        return;
    double d = roundCone(p, LeftMoustache[0], LeftMoustache[1]);
    for (std::size_t i = 1; i < std::size(MoustacheBlends); ++i)
        d = smin(d, roundCone(p, LeftMoustache[i], LeftMoustache[i + 1]), MoustacheBlends[i]);
    for (std::size_t i = 0; i < std::size(MoustacheBlends); ++i)
        d = smin(d, roundCone(p, RightMoustache[i], RightMoustache[i + 1]), MoustacheBlends[i]);
    for (const auto &brow : Brows)
        for (std::size_t i = 0; i + 1 < std::size(brow); ++i)
            d = std::min(d, roundCone(p, brow[i], brow[i + 1]));
    if (d < HairReach)
        d -= HairDepth * (noise(mul(p, HairScale)) - 0.5);
    take(best, d, Material::Fur);
}

} // namespace

Model::Model(const Pose &pose)
{
    shapeCap(pose.tipSwing);
    shapeLips(pose.mouth);
}

void Model::shapeCap(Vec3 tipSwing)
{
    std::array<Ball, CapSpine.size()> swung = CapSpine;
    for (std::size_t i = FirstSwinging; i < swung.size(); ++i) {
        // From nothing at the last still point to all of the swing at the end.
        const double weight =
            std::pow((i - (FirstSwinging - 1.0)) / (swung.size() - double(FirstSwinging)), SwingCurve);
        swung[i].centre = swung[i].centre + tipSwing * weight;
    }
    // The curve runs through all but the end points, in size - 3 pieces.
    for (int i = 0; i <= CapSegments; ++i) {
        const double u = double(i) / CapSegments * (swung.size() - 3);
        const int k = std::min(int(u), int(swung.size()) - 4);
        const double t = u - k;
        const Vec3 c =
            catmullRom(swung[k].centre, swung[k + 1].centre, swung[k + 2].centre, swung[k + 3].centre, t);
        const double r = catmullRom({swung[k].radius, 0, 0}, {swung[k + 1].radius, 0, 0},
                                    {swung[k + 2].radius, 0, 0}, {swung[k + 3].radius, 0, 0}, t)
                             .x;
        m_cap[i] = {c, r};
    }
    for (int i = 0; i < CapSegments; ++i) {
        const Vec3 middle = (m_cap[i].centre + m_cap[i + 1].centre) * 0.5;
        m_capBounds[i] = {middle, length(m_cap[i + 1].centre - m_cap[i].centre) * 0.5 +
                                      std::max(m_cap[i].radius, m_cap[i + 1].radius) + CapSegmentMargin};
    }
    m_capBound = enclosing(m_capBounds);
    const Ball rim{CrownRimCentre, maxRadius(CrownRimRadii) + CapSegmentMargin};
    m_capBound = enclosing(std::array{m_capBound, rim});
    m_pompom = PompomRest + tipSwing;
}

void Model::shapeLips(Mouth mouth)
{
    m_shape = MouthShapes[int(mouth)];
    const MouthShape &m = m_shape;
    auto lift = [&m](double u) { return std::pow(1 - std::pow(std::abs(u), m.roundness), 0.5); };
    for (int i = 0; i <= LipSegments; ++i) {
        const double u = -1 + 2.0 * i / LipSegments;
        const double x = m.centreX + u * m.halfWidth;
        const double y = m.centreY + m.smile * (1 - u * u);
        // Thin at the corners, full in the middle, and a little further back at the corners.
        const double z = LipsZ - LipCornerSetback * u * u;
        const double full = 0.45 + 0.55 * std::sqrt(1 - u * u);
        m_upperLip[i] = {{x, y - (m.up + m.upperLip * LipSeat) * lift(u), z}, m.upperLip * full};
        m_lowerLip[i] = {{x, y + (m.down + m.lowerLip * LipSeat) * lift(u), z}, m.lowerLip * full};
    }
}

Sample Model::map(Vec3 p) const
{
    Sample best{1e9, Material::Skin};
    addFace(p, best);
    addBrim(p, best);
    addCap(p, best);
    addPompom(p, best);
    addBeard(p, best);
    addMoustache(p, best);
    addLips(p, best);
    return best;
}

void Model::addCap(Vec3 p, Sample &best) const
{
    if (!near(best, p, m_capBound))
        return;
    double crown = 1e9, tip = 1e9;
    for (int i = 0; i < CapSegments; ++i) {
        if (!near(best, p, m_capBounds[i]))
            continue;
        double &part = i < CrownSegments ? crown : tip;
        part = std::min(part, roundCone(p, m_cap[i], m_cap[i + 1]));
    }
    crown = smin(crown, ellipsoid(p, CrownRimCentre, CrownRimRadii), CrownRimBlend);
    double d = std::min(std::max(crown, brimSpace(p).y - CrownCut), tip);
    if (d < VelvetReach)
        d += VelvetDepth * (noise(p * VelvetScale) - 0.5);
    take(best, d, Material::Cap);
}

void Model::addPompom(Vec3 p, Sample &best) const
{
    if (!near(best, p, {m_pompom, PompomBoundRadius}))
        return;
    take(best, furred(sphere(p, m_pompom, PompomRadius), p, PompomFur), Material::Fur);
}

// The beard with its sideburns, opened where the mouth is.
void Model::addBeard(Vec3 p, Sample &best) const
{
    if (!near(best, p, BeardBound))
        return;
    double d = ellipsoid(p, BeardCentre, BeardRadii);
    d = smin(d, roundCone(p, BeardPointTop, BeardPointEnd), BeardPointBlend);
    d = smin(d, roundCone(p, LeftSideburnTop, LeftSideburnEnd), SideburnBlend);
    d = smin(d, roundCone(p, RightSideburnTop, RightSideburnEnd), SideburnBlend);
    if (d < BeardReach)
        d -= LockDepth * (noise(mul(p, LockScale)) - 0.5) + StrandDepth * (noise(mul(p, StrandScale)) - 0.5);
    if (mouthOpen())
        d = std::max(d, -mouthHole(p) - MouthClearance);
    take(best, d, Material::Beard);
}

// The lips, and the dark inside of the mouth between them when it is open.
void Model::addLips(Vec3 p, Sample &best) const
{
    if (!near(best, p, {{m_shape.centreX, m_shape.centreY, LipsZ}, m_shape.halfWidth + LipsBoundMargin}))
        return;
    double d = 1e9;
    for (int i = 0; i < LipSegments; ++i) {
        d = std::min(d, roundCone(p, m_upperLip[i], m_upperLip[i + 1]));
        d = std::min(d, roundCone(p, m_lowerLip[i], m_lowerLip[i + 1]));
    }
    take(best, d, Material::Lips);
    if (mouthOpen())
        take(best, mouthHole(p), Material::Mouth);
}

bool Model::mouthOpen() const
{
    return m_shape.up + m_shape.down > 0;
}

double Model::mouthHole(Vec3 p) const
{
    const MouthShape &m = m_shape;
    const double middle = m.centreY + m.smile * PocketSmile + (m.down - m.up) * 0.5;
    return ellipsoid(p, {m.centreX, middle, LipsZ - PocketSetback},
                     {m.halfWidth - PocketInset, (m.up + m.down) * 0.5 + PocketOverlap, PocketDepth});
}

Vec3 Model::normal(Vec3 p) const
{
    // Central differences at the corners of a tetrahedron: four samples instead of six.
    constexpr double h = 0.25;
    const Vec3 a{1, -1, -1}, b{-1, -1, 1}, c{-1, 1, -1}, d{1, 1, 1};
    return normalize(a * distance(p + a * h) + b * distance(p + b * h) + c * distance(p + c * h) +
                     d * distance(p + d * h));
}

bool Model::glint(Vec3 p) const
{
    const Vec3 centre = p.x < PivotX ? LeftEye : RightEye;
    const double dx = p.x - (centre.x - GlintOffset), dy = p.y - (centre.y - GlintOffset);
    return p.z > centre.z && dx * dx + dy * dy < GlintRadius * GlintRadius;
}

Vec3 Model::albedo(Vec3 p, Material material) const
{
    switch (material) {
    case Material::Skin: {
        const Vec3 skin{0.99, 0.80, 0.66};
        const Vec3 rosy{0.97, 0.55, 0.52};
        auto blush = [p](Vec3 c) {
            const Vec3 d = p - c;
            return std::exp(-dot(d, d) / (2 * BlushRadius * BlushRadius));
        };
        const double b = std::min(1.0, blush(LeftCheek + BlushOffset) + blush(RightCheek + BlushOffset));
        return mix(skin, rosy, 0.85 * b);
    }
    case Material::Nose:
        return {0.93, 0.50, 0.46};
    case Material::Eye: {
        const Vec3 centre = p.x < PivotX ? LeftEye : RightEye;
        const Vec3 q = p - centre;
        const double off = std::sqrt(q.x * q.x + q.y * q.y);
        if (q.z > 0 && off < PupilRadius)
            return {0.03, 0.03, 0.05};
        if (q.z > 0 && off < IrisRadius)
            return {0.42, 0.62, 0.86};
        return {0.97, 0.97, 0.96};
    }
    // Fur, beard and velvet vary a little in brightness, the beard along its strands.
    case Material::Fur:
        return Vec3{0.98, 0.97, 0.95} * (0.86 + 0.14 * noise(p * 0.5));
    case Material::Beard:
        return Vec3{0.97, 0.97, 0.96} * (0.84 + 0.16 * noise({p.x * 0.7, p.y * 0.08, p.z * 0.7}));
    case Material::Cap:
        return Vec3{0.80, 0.06, 0.09} * (0.92 + 0.08 * noise(p * 0.3));
    case Material::Lips:
        return {0.90, 0.46, 0.52};
    case Material::Mouth:
        return {0.0, 0.0, 0.0};
    }
    return {1, 0, 1};
}

} // namespace Santa
