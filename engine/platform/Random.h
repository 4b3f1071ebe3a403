// Uniform random numbers for the engine and the game: one process-wide source, seeded
// from the system's entropy on first use, or with a fixed seed so that tests repeat.
//
// Both ranges are inclusive at both ends. Bounds given the wrong way round are swapped,
// so randomInt(6, 3) draws from 3..6. Safe from any thread (the source is locked).
#pragma once

#include <cstdint>

namespace vantor {

/// A float in [min, max], uniformly.
float randomFloat(float min, float max);
/// An int in [min, max], every value equally likely.
int randomInt(int min, int max);
/// Restarts the source with a fixed seed: the same seed gives the same draws.
void seedRandom(std::uint32_t seed);

} // namespace vantor
