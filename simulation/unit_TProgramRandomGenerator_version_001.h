#pragma once

// The program-wide pseudo-random generator behind warrior placement. It is seeded
// once from the clock when first used, so placements differ from run to run; a
// program that must repeat a run exactly gives it a seed first. Draws are uniform and
// the same seed gives the same draws on every platform (no library distribution is
// involved). Safe to use from several threads.

#include <cstdint>

class TProgramRandomGenerator {
public:
    // The seed of the current sequence (the clock's, unless one was set).
    static std::uint64_t Seed();
    // Restarts the sequence from ParaSeed.
    static void SetSeed(std::uint64_t ParaSeed);

    // A uniformly distributed integer in 0..ParaBound-1, without modulo bias;
    // 0 when ParaBound is 0.
    static std::uint32_t Below(std::uint32_t ParaBound);
};
