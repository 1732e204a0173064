// SPDX-License-Identifier: GPL-3.0-or-later
// The renderer behind Santa::render: an orthographic camera turned by the pose, ray marching
// into the model, lighting (key, fill, sky, occlusion, soft shadow) and anti-aliasing of the
// edges, rows shared between threads.
#include "SantaModel.h"
#include "SantaScene.h"
#include "Shapes.h"
#include "Vec3.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

namespace Santa {
namespace {

constexpr double CameraZ = 400;
constexpr double FarZ = -300;
constexpr int MaxSteps = 200;
constexpr double HitEpsilon = 0.02;
// Fur displacement bends the distance field, so the marcher takes careful steps.
constexpr double StepScale = 0.7;

// Supersampling: pixels whose neighbourhood changes sharply get SuperGrid x SuperGrid samples.
constexpr int SuperGrid = 4;
constexpr double EdgeThreshold = 30;

// Lights are fixed in the picture, as directions towards them: the key from the upper left
// and front, the fill from the right.
constexpr Vec3 KeyLight{-0.5, -0.65, 0.75};
constexpr Vec3 FillLight{0.75, -0.1, 0.55};

constexpr double Gamma = 2.2;

// Occlusion looks out along the normal in a few steps, nearer ones counting most; this much
// missing room means full occlusion.
constexpr int OcclusionSteps = 5;
constexpr double OcclusionSpacing = 3.0;
constexpr double OcclusionFalloff = 0.7;
constexpr double OcclusionRoom = 22;
constexpr double MinOcclusion = 0.3;

// Shadow rays march towards the key light; one that passes close by a surface is partly in
// shadow, the more so the harder the shadows.
constexpr double ShadowStart = 1.5;
constexpr int ShadowSteps = 48;
constexpr double ShadowReach = 160;
constexpr double ShadowHit = 0.01;
constexpr double ShadowHardness = 6;
constexpr double ShadowMinStep = 0.8;
constexpr double ShadowMaxStep = 12.0;

// Velvet catches light at grazing angles.
constexpr Vec3 VelvetSheen{0.20, 0.03, 0.04};
constexpr int SheenFocus = 3;

// Painted in over the lighting, in 0..255.
constexpr Vec3 GlintColour{250, 250, 250};

// How a material takes the light: wrap carries light past the shadow line, as on soft and
// fuzzy surfaces; shininess and specular make the highlight.
struct Finish {
    double wrap, shininess, specular;
};

Finish finish(Material material)
{
    switch (material) {
    case Material::Fur:
    case Material::Beard:
        return {0.45, 6, 0.03};
    case Material::Cap:
        return {0.2, 10, 0.06};
    case Material::Eye:
        return {0, 120, 0.9};
    case Material::Nose:
        return {0, 40, 0.35};
    case Material::Mouth:
        return {0, 20, 0};
    case Material::Lips:
        return {0, 35, 0.2};
    case Material::Skin:
        return {0, 18, 0.1};
    }
    return {0, 20, 0.1};
}

double toLinear(double c)
{
    return std::pow(c, Gamma);
}

double toDisplay(double c)
{
    return std::pow(clamp01(c), 1 / Gamma);
}

class Renderer
{
public:
    explicit Renderer(const Pose &pose) : m_model(pose)
    {
        const double a = radians(pose.turnDegrees);
        m_cos = std::cos(a);
        m_sin = std::sin(a);
        // The model turns under the lights.
        m_key = toModel(normalize(KeyLight));
        m_fill = toModel(normalize(FillLight));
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
        for (int i = 1; i <= OcclusionSteps; ++i) {
            const double h = OcclusionSpacing * i;
            shadowing += weight * (h - m_model.distance(p + n * h));
            weight *= OcclusionFalloff;
        }
        // Deep creases still get some bounced light.
        return std::max(MinOcclusion, clamp01(1 - shadowing / OcclusionRoom));
    }

    double softShadow(Vec3 p, Vec3 l) const
    {
        double result = 1, t = ShadowStart;
        for (int i = 0; i < ShadowSteps && t < ShadowReach; ++i) {
            const double d = m_model.distance(p + l * t);
            if (d < ShadowHit)
                return 0;
            result = std::min(result, ShadowHardness * d / t);
            t += std::clamp(d, ShadowMinStep, ShadowMaxStep);
        }
        return clamp01(result);
    }

    Vec3 shade(Vec3 p) const
    {
        const Sample s = m_model.map(p);
        if (s.material == Material::Eye && m_model.glint(p))
            return GlintColour;
        const Vec3 n = m_model.normal(p);
        const Vec3 base = m_model.albedo(p, s.material);
        const Vec3 albedo{toLinear(base.x), toLinear(base.y), toLinear(base.z)};
        const auto [wrap, shininess, specular] = finish(s.material);

        // Occlusion and shadow rays start just off the surface so it does not shade itself.
        const double ao = occlusion(p + n * 0.05, n);
        const double shadow = softShadow(p + n * 0.3, m_key);
        const double key = clamp01((dot(n, m_key) + wrap) / (1 + wrap));
        const double fill = clamp01((dot(n, m_fill) + wrap) / (1 + wrap));
        // Ambient light is a little brighter from above; the key light keeps some strength in
        // shadow so shadowed parts do not go flat.
        const double sky = 0.5 + 0.5 * -n.y;
        const double ambient = (0.12 + 0.10 * sky) * ao;
        const double light = ambient + 1.0 * key * (0.35 + 0.65 * shadow) + 0.22 * fill * ao;
        const Vec3 h = normalize(m_key + m_view);
        const double spec = specular * std::pow(std::max(0.0, dot(n, h)), shininess) * shadow;
        Vec3 c = albedo * light + Vec3{spec, spec, spec};
        if (s.material == Material::Cap) {
            const double rim = std::pow(1 - std::max(0.0, dot(n, m_view)), SheenFocus);
            c = c + VelvetSheen * (rim * ao);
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

// One ray through the centre of each pixel of area.
struct PixelRays {
    Rect area;
    std::vector<Vec3> colour;
    std::vector<char> hit;

    int width() const { return area.right - area.left + 1; }
    std::size_t index(int x, int y) const { return std::size_t(y - area.top) * width() + (x - area.left); }
    bool contains(int x, int y) const
    {
        return x >= area.left && y >= area.top && x <= area.right && y <= area.bottom;
    }
};

// The rays of region and a pixel's margin around it, so that each pixel's neighbours are known.
PixelRays traceWithMargin(const Renderer &renderer, Rect region, const Picture &picture)
{
    const Rect area{std::max(0, region.left - 1), std::max(0, region.top - 1),
                    std::min(picture.width - 1, region.right + 1),
                    std::min(picture.height - 1, region.bottom + 1)};
    const std::size_t count = std::size_t(area.right - area.left + 1) * (area.bottom - area.top + 1);
    PixelRays rays{area, std::vector<Vec3>(count), std::vector<char>(count)};
    forEachRow(area.top, area.bottom, [&](int y) {
        for (int x = area.left; x <= area.right; ++x) {
            const auto [c, isHit] = renderer.trace(picture.modelX(x), picture.modelY(y));
            rays.colour[rays.index(x, y)] = c;
            rays.hit[rays.index(x, y)] = isHit;
        }
    });
    return rays;
}

// Whether the pixel at (x, y) lies on an edge: of Santa, or of a sharp change of colour.
bool onEdge(const PixelRays &rays, int x, int y)
{
    const std::size_t i = rays.index(x, y);
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            if (!rays.contains(x + dx, y + dy))
                continue;
            const std::size_t j = rays.index(x + dx, y + dy);
            if (rays.hit[j] != rays.hit[i] || difference(rays.colour[j], rays.colour[i]) > EdgeThreshold)
                return true;
        }
    return false;
}

struct PixelSamples {
    Vec3 colour;  // the mean of all rays, the backdrop's colour where they missed
    Vec3 surface; // the mean of the rays that hit
    double coverage;
};

// A grid of rays over the pixel at (x, y).
PixelSamples supersample(const Renderer &renderer, const Picture &picture, int x, int y)
{
    // Summed separately, so that colour adds up in the same order as it always has and the
    // frames stay the same bit for bit.
    Vec3 sum, hitSum;
    int hits = 0;
    for (int sy = 0; sy < SuperGrid; ++sy)
        for (int sx = 0; sx < SuperGrid; ++sx) {
            const auto [c, isHit] = renderer.trace(picture.modelX(x - 0.5 + (sx + 0.5) / SuperGrid),
                                                   picture.modelY(y - 0.5 + (sy + 0.5) / SuperGrid));
            sum = sum + c;
            if (isHit)
                hitSum = hitSum + c;
            hits += isHit;
        }
    return {sum * (1.0 / (SuperGrid * SuperGrid)), hits ? hitSum * (1.0 / hits) : Vec3{},
            double(hits) / (SuperGrid * SuperGrid)};
}

} // namespace

void render(const Pose &pose, Picture &picture, Rect region)
{
    const Renderer renderer(pose);
    const PixelRays rays = traceWithMargin(renderer, region, picture);
    forEachRow(region.top, region.bottom, [&](int y) {
        for (int x = region.left; x <= region.right; ++x) {
            const std::size_t i = rays.index(x, y);
            const bool hit = rays.hit[i];
            PixelSamples samples{rays.colour[i], hit ? rays.colour[i] : Vec3{}, hit ? 1.0 : 0.0};
            if (onEdge(rays, x, y))
                samples = supersample(renderer, picture, x, y);
            const std::size_t o = picture.index(x, y);
            picture.colour[o] = samples.coverage > 0 ? samples.colour : Backdrop;
            picture.surface[o] = samples.surface;
            picture.coverage[o] = samples.coverage;
        }
    });
}

} // namespace Santa
