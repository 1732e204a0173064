#include "SantaScene.h"

#include <array>
#include <cstdint>
#include <functional>
#include <thread>

// Model space is the picture's own: x right and y down in pixels, z towards the viewer. The
// camera is orthographic and looks along -z, so a feature placed at (x, y) in the model shows
// at pixel (x, y) in the rest pose.
namespace Santa {
namespace {

constexpr double Pi = 3.14159265358979323846;

// The head turns about this vertical axis (x, z); y does not matter for a turn.
constexpr double PivotX = 298;
constexpr double PivotZ = 0;

constexpr double CameraZ = 400;
constexpr double FarZ = -300;
constexpr int MaxSteps = 200;
constexpr double HitEpsilon = 0.02;
// Fur displacement bends the distance field, so the marcher takes careful steps.
constexpr double StepScale = 0.7;

// Supersampling: pixels whose neighbourhood changes sharply get SuperGrid x SuperGrid samples.
constexpr int SuperGrid = 4;
constexpr double EdgeThreshold = 30;

constexpr double MinOcclusion = 0.3;

enum class Material { Skin, Nose, Eye, Fur, Beard, Cap, Lips, Mouth };

struct Sample {
    double distance;
    Material material;
};

// ---- noise -----------------------------------------------------------------------------------

std::uint32_t hash3(int x, int y, int z)
{
    std::uint32_t h = static_cast<std::uint32_t>(x) * 0x8da6b343u ^
                      static_cast<std::uint32_t>(y) * 0xd8163841u ^
                      static_cast<std::uint32_t>(z) * 0xcb1ab31fu;
    h ^= h >> 15;
    h *= 0x2c1b3c6du;
    h ^= h >> 12;
    h *= 0x297a2d39u;
    h ^= h >> 15;
    return h;
}

double lattice(int x, int y, int z)
{
    return (hash3(x, y, z) & 0xffffffu) / double(0xffffff);
}

// Smooth value noise in 0..1.
double noise(Vec3 p)
{
    const double fx = std::floor(p.x), fy = std::floor(p.y), fz = std::floor(p.z);
    const int ix = int(fx), iy = int(fy), iz = int(fz);
    auto fade = [](double t) { return t * t * t * (t * (t * 6 - 15) + 10); };
    const double u = fade(p.x - fx), v = fade(p.y - fy), w = fade(p.z - fz);
    auto lerp = [](double a, double b, double t) { return a + (b - a) * t; };
    const double x00 = lerp(lattice(ix, iy, iz), lattice(ix + 1, iy, iz), u);
    const double x10 = lerp(lattice(ix, iy + 1, iz), lattice(ix + 1, iy + 1, iz), u);
    const double x01 = lerp(lattice(ix, iy, iz + 1), lattice(ix + 1, iy, iz + 1), u);
    const double x11 = lerp(lattice(ix, iy + 1, iz + 1), lattice(ix + 1, iy + 1, iz + 1), u);
    return lerp(lerp(x00, x10, v), lerp(x01, x11, v), w);
}

double fbm(Vec3 p)
{
    return 0.6 * noise(p) + 0.3 * noise(p * 2.03 + Vec3{17.1, 3.7, 9.2}) +
           0.1 * noise(p * 4.1 + Vec3{5.3, 11.9, 2.4});
}

// ---- shapes ----------------------------------------------------------------------------------

double sphere(Vec3 p, Vec3 c, double r)
{
    return length(p - c) - r;
}

// Close to the true distance near the surface, which is all the marcher needs.
double ellipsoid(Vec3 p, Vec3 c, Vec3 r)
{
    const Vec3 q = p - c;
    const double k0 = length(Vec3{q.x / r.x, q.y / r.y, q.z / r.z});
    const double k1 = length(Vec3{q.x / (r.x * r.x), q.y / (r.y * r.y), q.z / (r.z * r.z)});
    return k1 > 0 ? k0 * (k0 - 1) / k1 : -std::min({r.x, r.y, r.z});
}

double sign(double v)
{
    return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0);
}

// A sphere of radius r1 at a swept into one of radius r2 at b.
double roundCone(Vec3 p, Vec3 a, Vec3 b, double r1, double r2)
{
    const Vec3 ba = b - a;
    const double l2 = dot(ba, ba);
    const double rr = r1 - r2;
    const double a2 = l2 - rr * rr;
    const double il2 = 1.0 / l2;
    const Vec3 pa = p - a;
    const double y = dot(pa, ba);
    const double z = y - l2;
    const Vec3 w = pa * l2 - ba * y;
    const double x2 = dot(w, w);
    const double y2 = y * y * l2;
    const double z2 = z * z * l2;
    const double k = sign(rr) * rr * rr * x2;
    if (sign(z) * a2 * z2 > k)
        return std::sqrt(x2 + z2) * il2 - r2;
    if (sign(y) * a2 * y2 < k)
        return std::sqrt(x2 + y2) * il2 - r1;
    return (std::sqrt(x2 * a2 * il2) + y * rr) * il2 - r1;
}

double smin(double a, double b, double k)
{
    const double h = std::max(k - std::abs(a - b), 0.0) / k;
    return std::min(a, b) - h * h * k * 0.25;
}

Vec3 rotateY(Vec3 p, double c, double s)
{
    return {c * p.x + s * p.z, p.y, -s * p.x + c * p.z};
}
Vec3 rotateZ(Vec3 p, double c, double s)
{
    return {c * p.x - s * p.y, s * p.x + c * p.y, p.z};
}
Vec3 rotateX(Vec3 p, double c, double s)
{
    return {p.x, c * p.y - s * p.z, s * p.y + c * p.z};
}

struct Ball {
    Vec3 centre;
    double radius;
};

Vec3 catmullRom(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, double t)
{
    const double t2 = t * t, t3 = t2 * t;
    return 0.5 * ((2 * p1) + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t2 +
                  (3 * p1 - p0 - 3 * p2 + p3) * t3);
}

// ---- Santa -----------------------------------------------------------------------------------

constexpr Vec3 FaceCentre{298, 168, 0};
constexpr Vec3 FaceRadii{80, 92, 70};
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
constexpr Vec3 NoseCentre{300, 186, 80};
constexpr double NoseRadius = 17;
constexpr Vec3 LeftCheek{258, 192, 42};
constexpr Vec3 RightCheek{342, 197, 42};
constexpr double CheekRadius = 30;

// The fur brim is a torus around the head, tipped forward and rising to the viewer's right.
constexpr Vec3 BrimCentre{298, 103, -6};
constexpr double BrimRadius = 79;
constexpr double BrimThickness = 17;
constexpr double BrimRoll = -6 * Pi / 180;
constexpr double BrimPitch = 12 * Pi / 180;

constexpr int TipSegments = 18;
// The first segments make the crown over the head, the rest the floppy tip.
constexpr int CrownSegments = 6;
constexpr Vec3 PompomRest{131, 212, -82};
constexpr double PompomRadius = 13;

// The mouth seen from the front: lips along the upper and lower edge of the opening between
// them, each edge lifted from a smile-curved centre line by up and down in the middle.
struct MouthShape {
    double centreX, centreY, halfWidth;
    double smile;              // how much lower the middle sits than the corners
    double up, down;           // half-gap above and below the centre line in the middle
    double roundness;          // 2 gives an ellipse, larger values a flatter opening
    double upperLip, lowerLip; // lip radii
};

constexpr double LipsZ = 101;
constexpr int LipSegments = 10;

// The shapes of Mouth::Closed, Slit, Open and Round, in that order.
constexpr MouthShape MouthShapes[] = {
    {294, 232.5, 21, 3.6, 0, 0, 2, 3.0, 3.6},
    {295, 234.0, 30.5, 2.6, 2.5, 2.5, 2.2, 2.8, 3.0},
    {295, 235.5, 32.5, 1.2, 6.5, 5.6, 2.6, 2.8, 3.2},
    {295, 239.0, 28.5, 1.0, 6.9, 7.0, 3.4, 2.8, 3.4},
};

class Model
{
public:
    explicit Model(const Pose &pose)
    {
        // The cap: a soft cone over the crown that flops to the viewer's left and hangs down.
        // The later control points carry the swing, the tip most of all.
        const std::array<Ball, 9> control{{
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
        std::array<Ball, 9> swung = control;
        for (std::size_t i = 3; i < swung.size(); ++i) {
            const double weight = std::pow((i - 2.0) / (swung.size() - 3.0), 1.3);
            swung[i].centre = swung[i].centre + pose.tipSwing * weight;
        }
        for (int i = 0; i <= TipSegments; ++i) {
            const double u = double(i) / TipSegments * (swung.size() - 3);
            const int k = std::min(int(u), int(swung.size()) - 4);
            const double t = u - k;
            const Vec3 c =
                catmullRom(swung[k].centre, swung[k + 1].centre, swung[k + 2].centre, swung[k + 3].centre, t);
            const double r = catmullRom({swung[k].radius, 0, 0}, {swung[k + 1].radius, 0, 0},
                                        {swung[k + 2].radius, 0, 0}, {swung[k + 3].radius, 0, 0}, t)
                                 .x;
            m_cap[i] = {c, r};
        }
        for (int i = 0; i < TipSegments; ++i) {
            const Vec3 middle = (m_cap[i].centre + m_cap[i + 1].centre) * 0.5;
            m_capBounds[i] = {middle, length(m_cap[i + 1].centre - m_cap[i].centre) * 0.5 +
                                          std::max(m_cap[i].radius, m_cap[i + 1].radius) + 4};
        }
        m_pompom = PompomRest + pose.tipSwing;
        m_capBound = {{220, 100, -40}, 150};

        m_shape = MouthShapes[int(pose.mouth)];
        const MouthShape &m = m_shape;
        auto lift = [&m](double u) { return std::pow(1 - std::pow(std::abs(u), m.roundness), 0.5); };
        for (int i = 0; i <= LipSegments; ++i) {
            const double u = -1 + 2.0 * i / LipSegments;
            const double x = m.centreX + u * m.halfWidth;
            const double y = m.centreY + m.smile * (1 - u * u);
            // Thin at the corners, full in the middle, and a little further back at the corners.
            const double z = LipsZ - 3 * u * u;
            const double full = 0.45 + 0.55 * std::sqrt(1 - u * u);
            m_upperLip[i] = {{x, y - (m.up + m.upperLip * 0.8) * lift(u), z}, m.upperLip * full};
            m_lowerLip[i] = {{x, y + (m.down + m.lowerLip * 0.8) * lift(u), z}, m.lowerLip * full};
        }
    }

    Sample map(Vec3 p) const
    {
        Sample best{1e9, Material::Skin};
        auto take = [&best](double d, Material m) {
            if (d < best.distance)
                best = {d, m};
        };

        // Each group of shapes is skipped while its bounding sphere is further than the best.
        auto near = [&best](Vec3 q, Vec3 c, double r) { return length(q - c) - r < best.distance; };

        // Face with round cheeks, ears and nose.
        if (near(p, FaceCentre, 112)) {
            double face = ellipsoid(p, FaceCentre, FaceRadii);
            face = smin(face, sphere(p, LeftCheek, CheekRadius), 14);
            face = smin(face, sphere(p, RightCheek, CheekRadius), 14);
            face = smin(face, ellipsoid(p, {FaceCentre.x - 86, 170, -12}, {11, 21, 13}), 8);
            face = smin(face, ellipsoid(p, {FaceCentre.x + 86, 172, -12}, {11, 21, 13}), 8);
            take(face, Material::Skin);
            take(smin(sphere(p, NoseCentre, NoseRadius), face + 6, 6), Material::Nose);
            take(sphere(p, LeftEye, EyeRadius), Material::Eye);
            take(sphere(p, RightEye, EyeRadius), Material::Eye);
            for (const Vec3 &eye : {LeftEye, RightEye})
                take(std::max(sphere(p, eye, EyeRadius + 1.2), p.y - (eye.y - LidLine)), Material::Skin);
        }

        // Brim.
        if (near(p, BrimCentre, BrimRadius + BrimThickness + 8)) {
            Vec3 q = p - BrimCentre;
            q = rotateZ(q, std::cos(BrimRoll), std::sin(BrimRoll));
            q = rotateX(q, std::cos(BrimPitch), std::sin(BrimPitch));
            const double ring = std::sqrt(q.x * q.x + q.z * q.z * 1.1) - BrimRadius;
            double d = std::sqrt(ring * ring + q.y * q.y * 1.15) - BrimThickness;
            if (d < 6)
                d -= 3.2 * (fbm(p * 0.16) - 0.5) + 1.0 * (noise(p * 0.45) - 0.5);
            take(d, Material::Fur);
        }

        // Cap and pompom.
        if (length(p - m_capBound.centre) - m_capBound.radius < best.distance) {
            double crown = 1e9, tip = 1e9;
            for (int i = 0; i < TipSegments; ++i) {
                if (!near(p, m_capBounds[i].centre, m_capBounds[i].radius))
                    continue;
                const double d =
                    roundCone(p, m_cap[i].centre, m_cap[i + 1].centre, m_cap[i].radius, m_cap[i + 1].radius);
                (i < CrownSegments ? crown : tip) = std::min(i < CrownSegments ? crown : tip, d);
            }
            // Keep the crown above the brim so it cannot show below it.
            Vec3 q = p - BrimCentre;
            q = rotateZ(q, std::cos(BrimRoll), std::sin(BrimRoll));
            q = rotateX(q, std::cos(BrimPitch), std::sin(BrimPitch));
            // The crown's rim fills the brim's ring all round, so no gap opens between them.
            crown = smin(crown,
                         ellipsoid(p, BrimCentre + Vec3{0, -6, 0}, {BrimRadius, 26, BrimRadius * 0.95}), 12);
            double d = std::min(std::max(crown, q.y - 4), tip);
            if (d < 4)
                d += 1.2 * (noise(p * 0.06) - 0.5);
            take(d, Material::Cap);
        }
        if (near(p, m_pompom, PompomRadius + 6)) {
            double d = sphere(p, m_pompom, PompomRadius);
            if (d < 6)
                d -= 3.0 * (fbm(p * 0.22) - 0.5) + 0.8 * (noise(p * 0.6) - 0.5);
            take(d, Material::Fur);
        }

        // Beard with sideburns, and the moustache.
        if (near(p, {296, 250, 20}, 145)) {
            double d = ellipsoid(p, {296, 240, 14}, {96, 74, 76});
            d = smin(d, roundCone(p, {295, 262, 24}, {288, 348, 58}, 76, 12), 20);
            d = smin(d, roundCone(p, {232, 146, 2}, {228, 230, 18}, 10, 24), 16);
            d = smin(d, roundCone(p, {364, 148, 2}, {366, 232, 18}, 10, 24), 16);
            if (d < 6)
                d -= 3.0 * (noise({p.x * 0.22, p.y * 0.045, p.z * 0.22}) - 0.5) +
                     1.6 * (noise({p.x * 0.5, p.y * 0.1, p.z * 0.5}) - 0.5);
            if (m_shape.up + m_shape.down > 0) // the open mouth makes room in the beard
                d = std::max(d, -mouthHole(p) - 2);
            take(d, Material::Beard);
        }
        if (near(p, {300, 185, 70}, 95)) {
            double d = roundCone(p, {298, 205, 96}, {264, 213, 90}, 12, 15);
            d = smin(d, roundCone(p, {264, 213, 90}, {234, 225, 74}, 15, 9), 8);
            d = smin(d, roundCone(p, {234, 225, 74}, {221, 213, 62}, 9, 5), 5);
            d = smin(d, roundCone(p, {298, 205, 96}, {332, 214, 90}, 12, 15), 8);
            d = smin(d, roundCone(p, {332, 214, 90}, {362, 227, 74}, 15, 9), 8);
            d = smin(d, roundCone(p, {362, 227, 74}, {375, 215, 62}, 9, 5), 5);
            // Bushy eyebrows under the brim.
            d = std::min(d, roundCone(p, {246, 138, 57}, {263, 133, 64}, 5, 6.5));
            d = std::min(d, roundCone(p, {263, 133, 64}, {281, 139, 66}, 6.5, 5));
            d = std::min(d, roundCone(p, {317, 140, 66}, {335, 134, 64}, 5, 6.5));
            d = std::min(d, roundCone(p, {335, 134, 64}, {352, 139, 57}, 6.5, 5));
            if (d < 5)
                d -= 2.0 * (noise({p.x * 0.06, p.y * 0.35, p.z * 0.35}) - 0.5);
            take(d, Material::Fur);
        }

        if (near(p, {m_shape.centreX, m_shape.centreY, LipsZ}, m_shape.halfWidth + 14)) {
            double d = 1e9;
            for (int i = 0; i < LipSegments; ++i) {
                d = std::min(d, roundCone(p, m_upperLip[i].centre, m_upperLip[i + 1].centre,
                                          m_upperLip[i].radius, m_upperLip[i + 1].radius));
                d = std::min(d, roundCone(p, m_lowerLip[i].centre, m_lowerLip[i + 1].centre,
                                          m_lowerLip[i].radius, m_lowerLip[i + 1].radius));
            }
            take(d, Material::Lips);
            if (m_shape.up + m_shape.down > 0)
                take(mouthHole(p), Material::Mouth);
        }
        return best;
    }

    double distance(Vec3 p) const { return map(p).distance; }

    Vec3 normal(Vec3 p) const
    {
        constexpr double h = 0.25;
        const Vec3 a{1, -1, -1}, b{-1, -1, 1}, c{-1, 1, -1}, d{1, 1, 1};
        return normalize(a * distance(p + a * h) + b * distance(p + b * h) + c * distance(p + c * h) +
                         d * distance(p + d * h));
    }

    // The eyes' catch light, painted so it shows even in the brim's shadow.
    bool glint(Vec3 p) const
    {
        const Vec3 centre = p.x < PivotX ? LeftEye : RightEye;
        const double dx = p.x - (centre.x - GlintOffset), dy = p.y - (centre.y - GlintOffset);
        return p.z > centre.z && dx * dx + dy * dy < GlintRadius * GlintRadius;
    }

    // The colour of the surface at p, before lighting, in 0..1.
    Vec3 albedo(Vec3 p, Material material) const
    {
        switch (material) {
        case Material::Skin: {
            const Vec3 skin{0.99, 0.80, 0.66};
            const Vec3 rosy{0.97, 0.55, 0.52};
            auto blush = [p](Vec3 c) {
                const Vec3 d = p - c;
                return std::exp(-dot(d, d) / (2 * 15.0 * 15.0));
            };
            const double b =
                std::min(1.0, blush(LeftCheek + Vec3{0, 2, 26}) + blush(RightCheek + Vec3{0, 2, 26}));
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

private:
    // The inside of the open mouth: a flat pocket behind the lips.
    double mouthHole(Vec3 p) const
    {
        const MouthShape &m = m_shape;
        const double middle = m.centreY + m.smile * 0.6 + (m.down - m.up) * 0.5;
        return ellipsoid(p, {m.centreX, middle, LipsZ - 2},
                         {m.halfWidth - 0.5, (m.up + m.down) * 0.5 + 2.5, 4});
    }

    std::array<Ball, TipSegments + 1> m_cap{};
    std::array<Ball, TipSegments> m_capBounds{};
    Ball m_capBound{};
    Vec3 m_pompom;
    MouthShape m_shape{};
    std::array<Ball, LipSegments + 1> m_upperLip{}, m_lowerLip{};
};

// ---- lighting --------------------------------------------------------------------------------

double toLinear(double c)
{
    return std::pow(c, 2.2);
}
double toDisplay(double c)
{
    return std::pow(clamp01(c), 1 / 2.2);
}

class Renderer
{
public:
    explicit Renderer(const Pose &pose) : m_model(pose)
    {
        const double a = pose.turnDegrees * Pi / 180;
        m_cos = std::cos(a);
        m_sin = std::sin(a);
        // Lights are fixed in the picture; the model turns under them.
        m_key = toModel(normalize({-0.5, -0.65, 0.75}));
        m_fill = toModel(normalize({0.75, -0.1, 0.55}));
        m_view = toModel({0, 0, 1});
    }

    // Colour in 0..255 and whether the ray hit Santa.
    std::pair<Vec3, bool> trace(double x, double y) const
    {
        const Vec3 origin = toModel(Vec3{x - PivotX, y, CameraZ - PivotZ}) + Vec3{PivotX, 0, PivotZ};
        const Vec3 direction = m_view * -1.0;
        double t = 0;
        const double tMax = CameraZ - FarZ;
        for (int i = 0; i < MaxSteps && t < tMax; ++i) {
            const Vec3 p = origin + direction * t;
            const double d = m_model.distance(p);
            if (d < HitEpsilon)
                return {shade(p), true};
            t += std::max(d * StepScale, HitEpsilon);
        }
        return {Backdrop, false};
    }

private:
    // The picture turns the model by the pose's angle; rays go the other way into the model.
    Vec3 toModel(Vec3 v) const { return rotateY(v, m_cos, -m_sin); }

    double occlusion(Vec3 p, Vec3 n) const
    {
        double shadowing = 0, weight = 1;
        for (int i = 1; i <= 5; ++i) {
            const double h = 3.0 * i;
            shadowing += weight * (h - m_model.distance(p + n * h));
            weight *= 0.7;
        }
        // Deep creases still get some bounced light.
        return std::max(MinOcclusion, clamp01(1 - shadowing / 22));
    }

    double softShadow(Vec3 p, Vec3 l) const
    {
        double result = 1, t = 1.5;
        for (int i = 0; i < 48 && t < 160; ++i) {
            const double d = m_model.distance(p + l * t);
            if (d < 0.01)
                return 0;
            result = std::min(result, 6 * d / t);
            t += std::clamp(d, 0.8, 12.0);
        }
        return clamp01(result);
    }

    Vec3 shade(Vec3 p) const
    {
        const Sample s = m_model.map(p);
        if (s.material == Material::Eye && m_model.glint(p))
            return {250, 250, 250};
        const Vec3 n = m_model.normal(p);
        const Vec3 base = m_model.albedo(p, s.material);
        const Vec3 albedo{toLinear(base.x), toLinear(base.y), toLinear(base.z)};

        double wrap = 0, shininess = 20, specular = 0.1;
        switch (s.material) {
        case Material::Fur:
        case Material::Beard:
            wrap = 0.45;
            shininess = 6;
            specular = 0.03;
            break;
        case Material::Cap:
            wrap = 0.2;
            shininess = 10;
            specular = 0.06;
            break;
        case Material::Eye:
            shininess = 120;
            specular = 0.9;
            break;
        case Material::Nose:
            shininess = 40;
            specular = 0.35;
            break;
        case Material::Mouth:
            specular = 0;
            break;
        case Material::Lips:
            shininess = 35;
            specular = 0.2;
            break;
        case Material::Skin:
            shininess = 18;
            specular = 0.1;
            break;
        }

        const double ao = occlusion(p + n * 0.05, n);
        const double shadow = softShadow(p + n * 0.3, m_key);
        const double key = clamp01((dot(n, m_key) + wrap) / (1 + wrap));
        const double fill = clamp01((dot(n, m_fill) + wrap) / (1 + wrap));
        const double sky = 0.5 + 0.5 * -n.y;
        const double ambient = (0.12 + 0.10 * sky) * ao;
        const double light = ambient + 1.0 * key * (0.35 + 0.65 * shadow) + 0.22 * fill * ao;
        const Vec3 h = normalize(m_key + m_view);
        const double spec = specular * std::pow(std::max(0.0, dot(n, h)), shininess) * shadow;
        Vec3 c = albedo * light + Vec3{spec, spec, spec};
        if (s.material == Material::Cap) {
            // Velvet catches light at grazing angles.
            const double rim = std::pow(1 - std::max(0.0, dot(n, m_view)), 3);
            c = c + Vec3{0.20, 0.03, 0.04} * (rim * ao);
        }
        return Vec3{toDisplay(c.x), toDisplay(c.y), toDisplay(c.z)} * 255.0;
    }

    Model m_model;
    double m_cos = 1, m_sin = 0;
    Vec3 m_key, m_fill, m_view;
};

double difference(Vec3 a, Vec3 b)
{
    return std::max({std::abs(a.x - b.x), std::abs(a.y - b.y), std::abs(a.z - b.z)});
}

// Runs row(y) for every y in first..last on all cores. Each row only writes its own pixels,
// so the result does not depend on which thread gets which row.
void forEachRow(int first, int last, const std::function<void(int)> &row)
{
    const int threads = int(std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([=, &row] {
            for (int y = first + t; y <= last; y += threads)
                row(y);
        });
    for (std::thread &worker : workers)
        worker.join();
}

} // namespace

void render(const Pose &pose, Picture &picture, Rect region)
{
    const Renderer renderer(pose);
    // First one ray per pixel, a margin around the region so edges can be judged.
    const int left = std::max(0, region.left - 1), top = std::max(0, region.top - 1);
    const int right = std::min(FrameWidth - 1, region.right + 1);
    const int bottom = std::min(FrameHeight - 1, region.bottom + 1);
    const int w = right - left + 1, h = bottom - top + 1;
    std::vector<Vec3> first(std::size_t(w) * h);
    std::vector<char> hit(std::size_t(w) * h);
    forEachRow(top, bottom, [&](int y) {
        for (int x = left; x <= right; ++x) {
            const auto [c, isHit] = renderer.trace(x, y);
            first[std::size_t(y - top) * w + (x - left)] = c;
            hit[std::size_t(y - top) * w + (x - left)] = isHit;
        }
    });

    forEachRow(region.top, region.bottom, [&](int y) {
        for (int x = region.left; x <= region.right; ++x) {
            const std::size_t i = std::size_t(y - top) * w + (x - left);
            bool edge = false;
            for (int dy = -1; dy <= 1 && !edge; ++dy)
                for (int dx = -1; dx <= 1 && !edge; ++dx) {
                    const int nx = x + dx - left, ny = y + dy - top;
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h)
                        continue;
                    const std::size_t j = std::size_t(ny) * w + nx;
                    edge = hit[j] != hit[i] || difference(first[j], first[i]) > EdgeThreshold;
                }
            Vec3 colour = first[i];
            double coverage = hit[i] ? 1 : 0;
            if (edge) {
                Vec3 sum;
                int hits = 0;
                for (int sy = 0; sy < SuperGrid; ++sy)
                    for (int sx = 0; sx < SuperGrid; ++sx) {
                        const auto [c, isHit] = renderer.trace(x - 0.5 + (sx + 0.5) / SuperGrid,
                                                               y - 0.5 + (sy + 0.5) / SuperGrid);
                        sum = sum + c;
                        hits += isHit;
                    }
                colour = sum * (1.0 / (SuperGrid * SuperGrid));
                coverage = double(hits) / (SuperGrid * SuperGrid);
            }
            const std::size_t o = std::size_t(y) * FrameWidth + x;
            picture.colour[o] = coverage > 0 ? colour : Backdrop;
            picture.coverage[o] = coverage;
        }
    });
}

} // namespace Santa
