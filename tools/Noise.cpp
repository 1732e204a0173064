// SPDX-License-Identifier: GPL-3.0-or-later
// Value noise: hashed lattice values blended with a quintic fade, and a few octaves of it.
#include "Noise.h"

#include <cmath>
#include <cstdint>

namespace Santa {
namespace {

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

// The value at a lattice point, in 0..1.
double lattice(int x, int y, int z)
{
    return (hash3(x, y, z) & 0xffffffu) / double(0xffffff);
}

} // namespace

double noise(Vec3 p)
{
    const double fx = std::floor(p.x), fy = std::floor(p.y), fz = std::floor(p.z);
    const int ix = int(fx), iy = int(fy), iz = int(fz);
    // Zero slope and curvature at the lattice points, so no creases show between cells.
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
    // Octaves are shifted against each other so their lattices do not line up.
    return 0.6 * noise(p) + 0.3 * noise(p * 2.03 + Vec3{17.1, 3.7, 9.2}) +
           0.1 * noise(p * 4.1 + Vec3{5.3, 11.9, 2.4});
}

} // namespace Santa
