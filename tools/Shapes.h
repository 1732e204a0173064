// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Vec3.h"

#include <algorithm>
#include <cmath>

// Signed-distance primitives, the blends and turns that combine them, and the curve the cap
// follows. Distances are negative inside a shape. They are inline: the marcher calls them
// millions of times.
namespace Santa {

constexpr double Pi = 3.14159265358979323846;

constexpr double radians(double degrees)
{
    return degrees * Pi / 180;
}

struct Ball {
    Vec3 centre;
    double radius;
};

inline double sphere(Vec3 p, Vec3 c, double r)
{
    return length(p - c) - r;
}

// Close to the true distance near the surface, which is all the marcher needs.
inline double ellipsoid(Vec3 p, Vec3 c, Vec3 r)
{
    const Vec3 q = p - c;
    const double k0 = length(Vec3{q.x / r.x, q.y / r.y, q.z / r.z});
    const double k1 = length(Vec3{q.x / (r.x * r.x), q.y / (r.y * r.y), q.z / (r.z * r.z)});
    return k1 > 0 ? k0 * (k0 - 1) / k1 : -std::min({r.x, r.y, r.z});
}

// A sphere of radius r1 at a swept into one of radius r2 at b.
inline double roundCone(Vec3 p, Vec3 a, Vec3 b, double r1, double r2)
{
    auto sign = [](double v) { return v > 0 ? 1.0 : (v < 0 ? -1.0 : 0.0); };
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

// The same, from ball a to ball b.
inline double roundCone(Vec3 p, Ball a, Ball b)
{
    return roundCone(p, a.centre, b.centre, a.radius, b.radius);
}

// A union whose seam is rounded over about k.
inline double smin(double a, double b, double k)
{
    const double h = std::max(k - std::abs(a - b), 0.0) / k;
    return std::min(a, b) - h * h * k * 0.25;
}

// Turns about an axis, given the angle's cosine and sine.
inline Vec3 rotateX(Vec3 p, double c, double s)
{
    return {p.x, c * p.y - s * p.z, s * p.y + c * p.z};
}

inline Vec3 rotateY(Vec3 p, double c, double s)
{
    return {c * p.x + s * p.z, p.y, -s * p.x + c * p.z};
}

inline Vec3 rotateZ(Vec3 p, double c, double s)
{
    return {c * p.x - s * p.y, s * p.x + c * p.y, p.z};
}

// The point at t in 0..1 on the curve from p1 to p2 that runs smoothly on through p0 and p3.
inline Vec3 catmullRom(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, double t)
{
    const double t2 = t * t, t3 = t2 * t;
    return 0.5 * ((2 * p1) + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t2 +
                  (3 * p1 - p0 - 3 * p2 + p3) * t3);
}

} // namespace Santa
