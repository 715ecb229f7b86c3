#pragma once

// A tick count and its rate, from one of three sources: the monotonic nanosecond
// clock, the millisecond count since system start, or a counter that the caller sets
// by hand (to drive a speed throttle in simulated time). Not thread-safe: its owner
// (a speed throttle) guards it.

#include <cstdint>

enum TTimeCounterMode : std::uint8_t {
    tcm_high_accuracy = 0, // monotonic clock, nanoseconds
    tcm_low_cpu_usage = 1, // milliseconds since system start, a 32-bit count that wraps
    tcm_simulation = 2,    // mSimulatedCounter at mSimulatedFrequency
};

class TTimeCounter {
public:
    // Starts on the high-resolution clock (on the millisecond count if the platform
    // cannot read it).
    TTimeCounter();
    TTimeCounter(const TTimeCounter&) = delete;
    TTimeCounter& operator=(const TTimeCounter&) = delete;
    virtual ~TTimeCounter() = default;

    TTimeCounterMode Mode() const { return mMode; }
    // tcm_high_accuracy takes effect only when the clock can be read; otherwise the
    // mode stays as it was. The other modes take effect at once.
    void SetMode(TTimeCounterMode ParaMode);

    // The current tick of the mode's source.
    std::int64_t Tick() const;
    // Stored only in tcm_simulation; ignored in the other modes.
    void SetTick(std::int64_t ParaTick);

    // Ticks per second of the mode's source (0 in tcm_simulation until set).
    std::int64_t Frequency() const;
    // Stored only in tcm_simulation; ignored in the other modes.
    void SetFrequency(std::int64_t ParaFrequency);

    static constexpr std::int64_t HighAccuracyFrequency = 1000000000;
    static constexpr std::int64_t LowCpuUsageFrequency = 1000;

protected:
    // Reads the high-resolution clock; false when the platform cannot. A seam for
    // tests of a platform without one.
    virtual bool ReadHighAccuracyCounter(std::int64_t& ParaTick) const;

private:
    TTimeCounterMode mMode = tcm_low_cpu_usage;
    std::int64_t mSimulatedCounter = 0;
    std::int64_t mSimulatedFrequency = 0;
};
