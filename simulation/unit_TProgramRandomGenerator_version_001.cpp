#include "simulation/unit_TProgramRandomGenerator_version_001.h"

#include <chrono>
#include <mutex>
#include <random>

namespace {

struct TProgramRandomState {
    std::mutex mMutex;
    std::uint64_t mSeed;
    std::mt19937_64 mEngine;

    TProgramRandomState() : mSeed(ClockSeed()), mEngine(mSeed) {}

    static std::uint64_t ClockSeed() {
        const auto wall = std::chrono::system_clock::now().time_since_epoch().count();
        const auto steady = std::chrono::steady_clock::now().time_since_epoch().count();
        return static_cast<std::uint64_t>(wall) ^ (static_cast<std::uint64_t>(steady) << 17);
    }
};

TProgramRandomState& State() {
    static TProgramRandomState state;
    return state;
}

} // namespace

std::uint64_t TProgramRandomGenerator::Seed() {
    TProgramRandomState& state = State();
    std::lock_guard<std::mutex> lock(state.mMutex);
    return state.mSeed;
}

void TProgramRandomGenerator::SetSeed(std::uint64_t ParaSeed) {
    TProgramRandomState& state = State();
    std::lock_guard<std::mutex> lock(state.mMutex);
    state.mSeed = ParaSeed;
    state.mEngine.seed(ParaSeed);
}

std::uint32_t TProgramRandomGenerator::Below(std::uint32_t ParaBound) {
    if (ParaBound == 0)
        return 0;
    TProgramRandomState& state = State();
    std::lock_guard<std::mutex> lock(state.mMutex);
    // Reject the lowest 2^64 mod ParaBound values, so that every residue is hit by
    // exactly the same number of accepted values.
    const std::uint64_t bound = ParaBound;
    const std::uint64_t threshold = (0 - bound) % bound;
    std::uint64_t value = state.mEngine();
    while (value < threshold)
        value = state.mEngine();
    return static_cast<std::uint32_t>(value % bound);
}
