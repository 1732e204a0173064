// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cmath>

// Just enough vector arithmetic for the renderer; doubles everywhere keep results reproducible.
struct Vec3 {
    double x = 0, y = 0, z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(Vec3 a, Vec3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator*(Vec3 a, double s)
{
    return {a.x * s, a.y * s, a.z * s};
}
inline Vec3 operator*(double s, Vec3 a)
{
    return a * s;
}
inline Vec3 mul(Vec3 a, Vec3 b)
{
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
inline double dot(Vec3 a, Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline double length(Vec3 a)
{
    return std::sqrt(dot(a, a));
}
inline Vec3 normalize(Vec3 a)
{
    const double l = length(a);
    // A zero vector comes back unchanged instead of being divided by zero, so the result's length
    // is not always 1.
    return l > 0 ? a * (1.0 / l) : a;
}
// t is not clamped: 0.5 gives the midpoint, and values outside 0..1 extrapolate past a or b.
inline Vec3 mix(Vec3 a, Vec3 b, double t)
{
    return a + (b - a) * t;
}
inline double clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}
// The edges must differ, since their difference is the divisor. With e0 above e1 the ramp falls:
// edges 1 and 0 at v = 0.25 give t = 0.75, hence 0.84375.
inline double smoothstep(double e0, double e1, double v)
{
    const double t = clamp01((v - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}
