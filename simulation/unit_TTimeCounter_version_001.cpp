#include "simulation/unit_TTimeCounter_version_001.h"

#include <ctime>

namespace {

std::int64_t MillisecondsSinceBoot() {
    timespec now{};
    // CLOCK_BOOTTIME keeps counting through suspend, as a tick count since start does.
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0 && clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return 0;
    const auto milliseconds = static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                              static_cast<std::uint64_t>(now.tv_nsec) / 1000000u;
    // A 32-bit count widened without sign: it wraps to 0 after about 49.7 days.
    return static_cast<std::int64_t>(static_cast<std::uint32_t>(milliseconds));
}

} // namespace

TTimeCounter::TTimeCounter() {
    // The constructor cannot reach an override, so this uses the base clock; a counter
    // without a working clock stays on the millisecond count.
    SetMode(tcm_high_accuracy);
}

bool TTimeCounter::ReadHighAccuracyCounter(std::int64_t& ParaTick) const {
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return false;
    ParaTick = static_cast<std::int64_t>(now.tv_sec) * HighAccuracyFrequency + now.tv_nsec;
    return true;
}

void TTimeCounter::SetMode(TTimeCounterMode ParaMode) {
    if (ParaMode == tcm_high_accuracy) {
        std::int64_t probe = 0;
        if (!ReadHighAccuracyCounter(probe))
            return;
    }
    mMode = ParaMode;
}

std::int64_t TTimeCounter::Tick() const {
    switch (mMode) {
    case tcm_high_accuracy: {
        std::int64_t tick = 0;
        return ReadHighAccuracyCounter(tick) ? tick : 0;
    }
    case tcm_low_cpu_usage:
        return MillisecondsSinceBoot();
    case tcm_simulation:
        return mSimulatedCounter;
    }
    return 0;
}

void TTimeCounter::SetTick(std::int64_t ParaTick) {
    if (mMode == tcm_simulation)
        mSimulatedCounter = ParaTick;
}

std::int64_t TTimeCounter::Frequency() const {
    switch (mMode) {
    case tcm_high_accuracy:
        return HighAccuracyFrequency;
    case tcm_low_cpu_usage:
        return LowCpuUsageFrequency;
    case tcm_simulation:
        return mSimulatedFrequency;
    }
    return 0;
}

void TTimeCounter::SetFrequency(std::int64_t ParaFrequency) {
    if (mMode == tcm_simulation)
        mSimulatedFrequency = ParaFrequency;
}
