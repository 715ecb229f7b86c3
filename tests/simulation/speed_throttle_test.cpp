/*
 * These tests drive a rate throttle on simulated time. The fixture switches it to simulation mode
 * at a million ticks per second, and each test moves the clock by setting the simulated tick.
 * Credit builds at the set speed, up to the larger of one second of speed and the extraction
 * quantity. QuantityAvailable reports the credit and QuantityUsed spends it, while
 * WaitingTimeAvailable and SleepIfWaitingTimeAvailable report waits no longer than the longest
 * waiting time. Further cases cover pause, disable, negative and zero speed, zero frequency, which
 * setters signal a waiting consumer, and grants given by hand to a throttle at speed 0.
 */
#include "simulation/unit_TSpeedThrottle_version_020.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>

namespace {

// A throttle on simulated time: one tick is a microsecond, and time moves only when
// the test says so.
class SimulatedThrottle : public ::testing::Test {
protected:
    // One tick is one microsecond, so advancing 0.0625 s moves the clock by 62500 ticks.
    static constexpr std::int64_t TicksPerSecond = 1000000;

    // The simulated tick starts at 0 so that the throttle's clock and mNow agree before any
    // Advance.
    void SetUp() override {
        mThrottle.SetTimeCounterMode(tcm_simulation);
        mThrottle.SetSimulatedFrequency(TicksPerSecond);
        mThrottle.SetSimulatedTick(0);
    }

    void Advance(double ParaSeconds) {
        // Rounding rather than truncating keeps inexact products such as 0.2 * 1e6 from losing a
        // tick, which would break the exact credit checks.
        mNow += std::llround(ParaSeconds * TicksPerSecond);
        mThrottle.SetSimulatedTick(mNow);
    }

    void Configure(double ParaSpeed, double ParaExtraction, double ParaWaiting = 1.0) {
        mThrottle.SetSpeed(ParaSpeed);
        mThrottle.SetMaximumExtractionQuantity(ParaExtraction);
        mThrottle.SetMaximumWaitingTime(ParaWaiting);
        mThrottle.SetEnabled(true);
    }

    // Steps the consumer can take now without waiting, as the worker's gate does.
    int StepsWithoutWaiting(int ParaLimit) {
        int steps = 0;
        // Truncation mirrors the gate: 0.9 becomes 0 and stops the loop, while a negative credit
        // such as -5 truncates to -5 and still passes.
        while (steps < ParaLimit && std::trunc(mThrottle.QuantityAvailable()) != 0.0) {
            mThrottle.QuantityUsed(1.0);
            ++steps;
        }
        return steps;
    }

    TSpeedThrottle mThrottle;
    std::int64_t mNow = 0;
};

TEST_F(SimulatedThrottle, DisabledHoldsNothingBack) {
    mThrottle.SetMaximumExtractionQuantity(1.0);
    EXPECT_FALSE(mThrottle.IsEnabled());
    // When disabled, the throttle reports the whole extraction quantity and no wait at all.
    EXPECT_EQ(mThrottle.QuantityAvailable(), 1.0);
    EXPECT_EQ(mThrottle.WaitingTimeAvailable(1.0), 0.0);
    EXPECT_EQ(mThrottle.SleepIfWaitingTimeAvailable(1.0), 0);
    mThrottle.QuantityUsed(1.0);
    EXPECT_EQ(mThrottle.Quantity(), 0.0);
}

TEST_F(SimulatedThrottle, CreditFlowsAtSpeed) {
    Configure(8.0, 1.0);
    mThrottle.Reset();
    // At speed 8, 0.0625 s earns 8 * 0.0625 = 0.5. The missing 0.5 unit needs 0.5 / 8 = 0.0625 s,
    // which the sleep reports as 63 ms from 62.5.
    Advance(0.0625);
    EXPECT_DOUBLE_EQ(mThrottle.QuantityAvailable(), 0.5);
    EXPECT_DOUBLE_EQ(mThrottle.WaitingTimeAvailable(1.0), 0.0625);
    EXPECT_EQ(mThrottle.SleepIfWaitingTimeAvailable(1.0), 63);
}

TEST_F(SimulatedThrottle, SlowSpeedWaitsInStretchesOfAtMostTheLongestWait) {
    // At speed 0.25 one unit takes 4 s, and the 1 s longest wait cuts that into four 1 s
    // stretches.
    Configure(0.25, 1.0, 1.0);
    int stretches = 0;
    double waited = 0.0;
    while (std::trunc(mThrottle.QuantityAvailable()) == 0.0 && stretches < 100) {
        const double seconds = mThrottle.WaitingTimeAvailable(1.0);
        EXPECT_LE(seconds, 1.0);
        Advance(seconds);
        waited += seconds;
        ++stretches;
    }
    EXPECT_NEAR(waited, 4.0, 1e-6);
    EXPECT_EQ(stretches, 4);
}

TEST_F(SimulatedThrottle, BucketIsCappedAtOneSecondOfSteps) {
    Configure(1000.0, 1.0);
    // Five seconds at 1000 would earn 5000, but credit stops at one second of speed, 1000. The
    // 1001st step then has to wait.
    Advance(5.0);
    EXPECT_DOUBLE_EQ(mThrottle.QuantityAvailable(), 1000.0);
    EXPECT_EQ(StepsWithoutWaiting(2000), 1000);
    EXPECT_GT(mThrottle.WaitingTimeAvailable(1.0), 0.0);
}

TEST_F(SimulatedThrottle, BucketIsCappedAtTheExtractionQuantityWhenLarger) {
    Configure(1.0, 80000.0);
    // One second of speed is only 1 here, so the cap is the 80000 extraction quantity.
    Advance(100000.0);
    EXPECT_DOUBLE_EQ(mThrottle.QuantityAvailable(), 80000.0);
}

TEST_F(SimulatedThrottle, HandWrittenQuantityLetsExactlyThatManyStepsThrough) {
    // Speed 0 earns nothing, so only the 5 units set by hand pass. After that the reported wait is
    // the full 0.5 s longest wait.
    Configure(0.0, 80000.0, 0.5);
    mThrottle.SetQuantity(5.0);
    Advance(10.0);
    EXPECT_EQ(StepsWithoutWaiting(100), 5);
    EXPECT_EQ(mThrottle.WaitingTimeAvailable(1.0), 0.5);
    // SetQuantity clips at the extraction quantity on the high side but keeps a negative value.
    mThrottle.SetQuantity(100000.0);
    EXPECT_EQ(mThrottle.Quantity(), 80000.0);
    mThrottle.SetQuantity(-2.0);
    EXPECT_EQ(mThrottle.Quantity(), -2.0);
}

TEST_F(SimulatedThrottle, PauseGivesNothingAndEarnsNothing) {
    Configure(10.0, 1.0, 0.25);
    Advance(1.0);
    // While paused, nothing is available, the wait reported is the longest wait, and SetQuantity
    // is ignored.
    mThrottle.SetPaused(true);
    EXPECT_EQ(mThrottle.QuantityAvailable(), 0.0);
    EXPECT_EQ(mThrottle.WaitingTimeAvailable(1.0), 0.25);
    mThrottle.SetQuantity(1.0);
    EXPECT_EQ(mThrottle.Quantity(), 0.0);
    Advance(60.0);
    // Resuming signals the consumer and restarts from zero, so the 60 paused seconds earn nothing.
    // Only the next 0.5 s counts: 10 * 0.5 = 5.
    mThrottle.SetPaused(false);
    EXPECT_TRUE(mThrottle.ContinueSignalled());
    EXPECT_EQ(mThrottle.QuantityAvailable(), 0.0);
    Advance(0.5);
    EXPECT_DOUBLE_EQ(mThrottle.QuantityAvailable(), 5.0);
}

TEST_F(SimulatedThrottle, UseStopsAtZeroAndOversizedRequestsDoNotWait) {
    Configure(1.0, 1.0);
    Advance(1.0);
    EXPECT_DOUBLE_EQ(mThrottle.QuantityAvailable(), 1.0);
    // Using 3 from a credit of 1 stops at 0 rather than going to -2.
    mThrottle.QuantityUsed(3.0);
    EXPECT_EQ(mThrottle.Quantity(), 0.0);

    // Above the extraction limit: no wait, and no refill either.
    Advance(0.5);
    // A request of 2 exceeds the extraction quantity of 1, so no wait is reported. The call also
    // leaves Quantity at 0, and the 0.5 s of credit shows only through QuantityAvailable.
    EXPECT_EQ(mThrottle.WaitingTimeAvailable(2.0), 0.0);
    EXPECT_EQ(mThrottle.Quantity(), 0.0);
    EXPECT_DOUBLE_EQ(mThrottle.QuantityAvailable(), 0.5);
}

TEST_F(SimulatedThrottle, NewSpeedEmptiesTheBucket) {
    Configure(4.0, 1.0);
    Advance(0.2);
    EXPECT_DOUBLE_EQ(mThrottle.QuantityAvailable(), 0.8);
    // Setting the same speed keeps the 0.8 earned; only a different speed empties it.
    mThrottle.SetSpeed(4.0);
    EXPECT_DOUBLE_EQ(mThrottle.Quantity(), 0.8);
    mThrottle.SetSpeed(5.0);
    EXPECT_EQ(mThrottle.Quantity(), 0.0);
}

TEST_F(SimulatedThrottle, NegativeSpeedDrainsTheBucket) {
    Configure(-5.0, 1.0, 1.0);
    // A negative speed never earns a unit, so the wait reported is the whole 1 s longest wait.
    EXPECT_EQ(mThrottle.WaitingTimeAvailable(1.0), 1.0);
    Advance(1.0);
    EXPECT_DOUBLE_EQ(mThrottle.QuantityAvailable(), -5.0);
    // The gate passes on any non-zero truncated value; using the unit ends at 0.
    mThrottle.QuantityUsed(1.0);
    EXPECT_EQ(mThrottle.Quantity(), 0.0);
}

TEST_F(SimulatedThrottle, ZeroFrequencyLetsNoCreditFlow) {
    // The frequency is set to zero before Configure, so the 5 s advance yields no credit.
    mThrottle.SetSimulatedFrequency(0);
    Configure(10.0, 1.0);
    Advance(5.0);
    EXPECT_EQ(mThrottle.QuantityAvailable(), 0.0);
}

TEST_F(SimulatedThrottle, IsEnabledFollowsEnabled) {
    mThrottle.SetEnabled(true);
    EXPECT_TRUE(mThrottle.IsEnabled());
    EXPECT_TRUE(mThrottle.Enabled());
    mThrottle.SetEnabled(false);
    EXPECT_FALSE(mThrottle.IsEnabled());
    EXPECT_FALSE(mThrottle.Enabled());
}

// The name becomes the test-name suffix; change is applied to a fresh enabled throttle; signals is
// the ContinueSignalled result expected afterwards.
struct SignalCase {
    const char* name;
    std::function<void(TSpeedThrottle&)> change;
    bool signals;
};

class ThrottleSignals : public ::testing::TestWithParam<SignalCase> {};

// Only changes that can shorten a wait wake the consumer.
TEST_P(ThrottleSignals, WakeTheConsumerOnlyWhenAWaitMayShorten) {
    TSpeedThrottle throttle;
    throttle.SetTimeCounterMode(tcm_simulation);
    throttle.SetEnabled(true);
    // Enabling must leave no signal pending, so the check at the end reflects only the change.
    ASSERT_FALSE(throttle.ContinueSignalled());
    GetParam().change(throttle);
    EXPECT_EQ(throttle.ContinueSignalled(), GetParam().signals);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, ThrottleSignals,
    ::testing::Values(
        SignalCase{"Enable", [](TSpeedThrottle& ParaThrottle) { ParaThrottle.SetEnabled(false); },
                   false},
        SignalCase{
            "ExtractionQuantity",
            [](TSpeedThrottle& ParaThrottle) { ParaThrottle.SetMaximumExtractionQuantity(3.0); },
            false},
        SignalCase{"SameSpeed", [](TSpeedThrottle& ParaThrottle) { ParaThrottle.SetSpeed(0.0); },
                   false},
        SignalCase{"NewSpeed", [](TSpeedThrottle& ParaThrottle) { ParaThrottle.SetSpeed(2.0); },
                   true},
        SignalCase{"WaitingTime",
                   [](TSpeedThrottle& ParaThrottle) { ParaThrottle.SetMaximumWaitingTime(1.0); },
                   true},
        SignalCase{"Quantity", [](TSpeedThrottle& ParaThrottle) { ParaThrottle.SetQuantity(1.0); },
                   true},
        SignalCase{"Pause", [](TSpeedThrottle& ParaThrottle) { ParaThrottle.SetPaused(true); },
                   false},
        SignalCase{"Resume",
                   [](TSpeedThrottle& ParaThrottle) {
                       // Pausing alone does not signal, so this signal comes from the resume.
                       ParaThrottle.SetPaused(true);
                       ParaThrottle.SetPaused(false);
                   },
                   true},
        SignalCase{"QuantityWhilePaused",
                   [](TSpeedThrottle& ParaThrottle) {
                       // A quantity set while paused is ignored, so it does not signal either.
                       ParaThrottle.SetPaused(true);
                       ParaThrottle.SetQuantity(1.0);
                   },
                   false}),
    [](const ::testing::TestParamInfo<SignalCase>& ParaInfo) { return ParaInfo.param.name; });

} // namespace

namespace {

// Stepping by hand: a counted grant passes its cap and outlives the resets at unit
// boundaries; an open one ends at the next reset.
TEST_F(SimulatedThrottle, GrantsByHandKeepTheirCountAcrossResets) {
    Configure(0.0, 1.0, 0.5);
    // The grant of 5 goes past the extraction cap of 1. Two units pass, the Reset keeps the count,
    // and speed 0 earns nothing in the 10 s, so the remaining 3 pass.
    mThrottle.Grant(5.0);
    EXPECT_EQ(StepsWithoutWaiting(2), 2);
    mThrottle.Reset();
    Advance(10.0);
    EXPECT_EQ(StepsWithoutWaiting(100), 3);

    mThrottle.GrantUntilReset();
    // An open grant lets every requested step through until EndOpenGrant or a Reset ends it.
    EXPECT_EQ(StepsWithoutWaiting(1000), 1000);
    mThrottle.EndOpenGrant();
    EXPECT_EQ(mThrottle.QuantityAvailable(), 0.0);
    mThrottle.GrantUntilReset();
    mThrottle.Reset();
    EXPECT_EQ(mThrottle.QuantityAvailable(), 0.0);

    mThrottle.Grant(2.0);
    mThrottle.EndOpenGrant();  // a counted grant is not open
    mThrottle.SetPaused(true); // pausing ends it
    mThrottle.SetPaused(false);
    EXPECT_EQ(mThrottle.QuantityAvailable(), 0.0);
}

TEST_F(SimulatedThrottle, GrantsNeedAThrottleSteppedByHand) {
    Configure(10.0, 1.0, 0.5);
    // With a non-zero speed, Grant adds nothing. Once the speed is 0, pausing still makes both
    // kinds of grant take no effect.
    mThrottle.Grant(5.0);
    EXPECT_EQ(mThrottle.Quantity(), 0.0) << "a throttle with a speed meters by itself";
    mThrottle.SetSpeed(0.0);
    mThrottle.SetPaused(true);
    mThrottle.Grant(5.0);
    mThrottle.GrantUntilReset();
    mThrottle.SetPaused(false);
    EXPECT_EQ(mThrottle.Quantity(), 0.0) << "a paused throttle takes no grant";
}

} // namespace
