/*
 * Checks the three modes of TTimeCounter. A new counter reads a monotonic nanosecond clock with
 * frequency 1000000000. Low CPU usage counts milliseconds in a value that fits 32 unsigned bits.
 * Simulation returns the tick and frequency last set while in that mode. Switching to high
 * accuracy only succeeds when the clock can be read.
 */
#include "simulation/unit_TTimeCounter_version_001.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(TimeCounter, StartsOnTheMonotonicClock) {
    TTimeCounter counter;
    EXPECT_EQ(counter.Mode(), tcm_high_accuracy);
    EXPECT_EQ(counter.Frequency(), 1000000000);
    const std::int64_t first = counter.Tick();
    const std::int64_t second = counter.Tick();
    EXPECT_GT(first, 0);
    EXPECT_GE(second, first);
}

TEST(TimeCounter, MillisecondCountIsThirtyTwoBitsWide) {
    TTimeCounter counter;
    counter.SetMode(tcm_low_cpu_usage);
    EXPECT_EQ(counter.Mode(), tcm_low_cpu_usage);
    EXPECT_EQ(counter.Frequency(), 1000);
    const std::int64_t tick = counter.Tick();
    EXPECT_GE(tick, 0);
    EXPECT_LE(tick, 4294967295LL);
}

TEST(TimeCounter, SimulatedValuesAreWrittenOnlyInSimulation) {
    TTimeCounter counter;
    counter.SetTick(500);
    counter.SetFrequency(10);
    counter.SetMode(tcm_simulation);
    // Values set before simulation mode was entered are dropped, so simulation starts from tick 0
    // and frequency 0.
    EXPECT_EQ(counter.Tick(), 0);
    EXPECT_EQ(counter.Frequency(), 0);
    counter.SetTick(1234);
    counter.SetFrequency(1000);
    EXPECT_EQ(counter.Tick(), 1234);
    EXPECT_EQ(counter.Frequency(), 1000);
    counter.SetMode(tcm_high_accuracy);
    EXPECT_EQ(counter.Frequency(), 1000000000);
    counter.SetMode(tcm_simulation);
    // The simulated tick survives a trip through another mode.
    EXPECT_EQ(counter.Tick(), 1234);
}

// Its clock read always fails, so every switch to high accuracy is refused.
class CounterWithoutClock : public TTimeCounter {
protected:
    bool ReadHighAccuracyCounter(std::int64_t&) const override { return false; }
};

TEST(TimeCounter, HighAccuracyNeedsAWorkingClock) {
    CounterWithoutClock counter;
    counter.SetMode(tcm_low_cpu_usage);
    counter.SetMode(tcm_high_accuracy);
    EXPECT_EQ(counter.Mode(), tcm_low_cpu_usage);
    counter.SetMode(tcm_simulation);
    counter.SetMode(tcm_high_accuracy);
    EXPECT_EQ(counter.Mode(), tcm_simulation);
}

} // namespace
