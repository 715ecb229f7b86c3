#include "simulation/unit_TSpeedThrottle_version_020.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// A consumer asleep for a long planned wait is woken at once by a resume.
TEST(SpeedThrottleThreads, ResumeWakesASleepingConsumer) {
    TSpeedThrottle throttle;
    throttle.SetMaximumExtractionQuantity(1.0);
    throttle.SetMaximumWaitingTime(30.0);
    throttle.SetSpeed(1.0);
    throttle.SetEnabled(true);
    throttle.SetPaused(true);
    // Consume the signals the setup gave, so that the sleep below really waits.
    ASSERT_TRUE(throttle.ContinueSignalled());
    throttle.SetMaximumWaitingTime(0.001);
    throttle.SleepIfWaitingTimeAvailable(1.0);
    throttle.SetMaximumWaitingTime(30.0);
    throttle.SleepIfWaitingTimeAvailable(1.0); // returns at once: the signal above

    std::atomic<std::int32_t> planned{0};
    const auto start = Clock::now();
    const std::uint64_t sleeps = throttle.Sleeps();
    std::thread consumer([&] { planned = throttle.SleepIfWaitingTimeAvailable(1.0); });
    // Resumed once the consumer is asleep, not before.
    while (throttle.Sleeps() == sleeps)
        std::this_thread::yield();
    throttle.SetPaused(false);
    consumer.join();
    EXPECT_EQ(planned.load(), 30000);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
}

// A worker stepping through a throttle while a controller keeps changing it: every
// step the gate lets through was paid for, and nothing races. The throttle runs on
// simulated time, so what it can have given is known: the credit that flowed while
// the controller moved the clock and the quantities it set. A step may also be let
// through on credit that a change took away while the step was under way (a new speed,
// a pause, a quantity set, a restart) or by a throttle disabled while the step was
// under way; each change can do that to one step at most.
TEST(SpeedThrottleThreads, ControllerAndConsumerMeetOnlyUnderTheLock) {
    constexpr std::int64_t frequency = 1000000;
    constexpr std::int64_t ticksPerChange = 100;
    TSpeedThrottle throttle;
    throttle.SetTimeCounterMode(tcm_simulation);
    throttle.SetSimulatedFrequency(frequency);
    throttle.SetMaximumExtractionQuantity(1.0);
    throttle.SetMaximumWaitingTime(0.002);
    throttle.SetSpeed(20000.0);
    throttle.SetEnabled(true);

    std::atomic<bool> stop{false};
    std::atomic<std::int64_t> paidSteps{0};
    std::thread worker([&] {
        while (!stop.load()) {
            const bool metered = throttle.IsEnabled();
            if (metered && std::trunc(throttle.QuantityAvailable()) == 0.0) {
                throttle.SleepIfWaitingTimeAvailable(1.0);
                continue;
            }
            throttle.QuantityUsed(1.0);
            if (metered)
                ++paidSteps;
        }
    });
    double credit = 0.0;
    std::int64_t changes = 0;
    std::int64_t tick = 0;
    for (int i = 0; i < 200; ++i) {
        const double speed = i % 2 == 0 ? 10000.0 : 30000.0;
        throttle.SetSpeed(speed);
        throttle.SetPaused(i % 7 == 0);
        throttle.SetQuantity(2.0);
        throttle.SetEnabled(i % 11 != 0);
        changes += 4;
        credit += 2.0;
        tick += ticksPerChange;
        throttle.SetSimulatedTick(tick);
        credit += speed * static_cast<double>(ticksPerChange) / static_cast<double>(frequency);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    throttle.SetPaused(false);
    throttle.SetEnabled(false);
    stop = true;
    worker.join();
    EXPECT_GT(paidSteps.load(), 0);
    EXPECT_LE(static_cast<double>(paidSteps.load()), credit + static_cast<double>(changes));
}

} // namespace
