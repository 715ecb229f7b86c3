#include "simulation/unit_TSpeedThrottle_version_020.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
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
    std::thread consumer([&] { planned = throttle.SleepIfWaitingTimeAvailable(1.0); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    throttle.SetPaused(false);
    consumer.join();
    EXPECT_EQ(planned.load(), 30000);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(10));
}

// A worker stepping through a fast throttle while a controller keeps changing it:
// every step the gate lets through was paid for, and nothing races.
TEST(SpeedThrottleThreads, ControllerAndConsumerMeetOnlyUnderTheLock) {
    TSpeedThrottle throttle;
    throttle.SetMaximumExtractionQuantity(1.0);
    throttle.SetMaximumWaitingTime(0.002);
    throttle.SetSpeed(20000.0);
    throttle.SetEnabled(true);

    std::atomic<bool> stop{false};
    std::atomic<int> steps{0};
    std::thread worker([&] {
        while (!stop.load()) {
            if (throttle.IsEnabled() && std::trunc(throttle.QuantityAvailable()) == 0.0) {
                throttle.SleepIfWaitingTimeAvailable(1.0);
                continue;
            }
            throttle.QuantityUsed(1.0);
            ++steps;
        }
    });
    for (int i = 0; i < 200; ++i) {
        throttle.SetSpeed(i % 2 == 0 ? 10000.0 : 30000.0);
        throttle.SetPaused(i % 7 == 0);
        throttle.SetQuantity(2.0);
        throttle.SetEnabled(i % 11 != 0);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    throttle.SetPaused(false);
    throttle.SetEnabled(false);
    stop = true;
    worker.join();
    EXPECT_GT(steps.load(), 0);
}

} // namespace
