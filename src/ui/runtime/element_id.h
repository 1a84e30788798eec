#pragma once
// The element id counter. Ids are never reused within a process; ids up to kLastNonElementId mean none.

namespace tvl {

inline constexpr int kElementIdSeedLow = 1111;
inline constexpr int kElementIdSeedHigh = 9999;

// A random value from kElementIdSeedLow to kElementIdSeedHigh, the generator seeded from the clock.
int RandomElementIdSeed();
void SeedElementIds(int seed);
// Increments the counter and returns it, so the first id after a seed is seed + 1.
int NextElementId();

}  // namespace tvl
