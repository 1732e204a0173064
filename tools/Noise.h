// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Vec3.h"

// Value noise for the texture of fur, beard and velvet: the same numbers on every machine.
namespace Santa {

// Smooth value noise in 0..1, one lattice cell per unit.
double noise(Vec3 p);

// Three octaves of noise, mostly the coarsest, in 0..1.
double fbm(Vec3 p);

} // namespace Santa
