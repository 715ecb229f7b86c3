#pragma once

// Meters how fast the simulator's worker may take steps of one kind (rounds, cycles,
// passes, warrior turns or executor actions). A token bucket in seconds: while
// enabled, credit flows in at Speed units per second up to a cap; the worker takes one
// unit per step and, short of a unit, sleeps for the time the missing credit needs,
// at most MaximumWaitingTime at a stretch, on an event that a change of speed,
// quantity or pause sets to wake it at once. A disabled throttle holds nothing back;
// a paused one gives nothing. With Speed 0 nothing flows in and a Quantity written by
// hand lets exactly that many steps through (stepping by hand).
//
// The consumer's side: before a step read QuantityAvailable and truncate it; if that
// is 0, SleepIfWaitingTimeAvailable(1.0) and read again; after the step QuantityUsed(1.0).
//
// Threads: every property and operation runs under the throttle's own lock, except the
// sleep itself, so a controller can change the throttle while the consumer sleeps.
// IsEnabled reads a copy of the enabled flag without the lock, for a cheap test in the
// worker's hot loop; a loop that watches several throttles can instead watch one
// change counter that each of them advances when switched (SetChangeCounter).

#include "simulation/unit_TTimeCounter_version_001.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class TSpeedThrottle {
public:
    TSpeedThrottle();
    TSpeedThrottle(const TSpeedThrottle&) = delete;
    TSpeedThrottle& operator=(const TSpeedThrottle&) = delete;
    ~TSpeedThrottle();

    // The time counter's mode. Writing takes the counter's frequency anew and, if
    // enabled, restarts from an empty bucket.
    TTimeCounterMode TimeCounterMode() const;
    void SetTimeCounterMode(TTimeCounterMode ParaMode);

    // Simulated time, for tests and for driving a throttle from a clock of one's own:
    // in tcm_simulation these write the counter's tick and frequency (elsewhere they are
    // ignored). A new frequency is taken like a mode change. While the frequency is 0
    // or less no credit flows in.
    void SetSimulatedTick(std::int64_t ParaTick);
    void SetSimulatedFrequency(std::int64_t ParaFrequency);

    // Units per second. A new value restarts an enabled throttle from an empty bucket
    // and signals the continue event; the current value changes nothing.
    double Speed() const;
    void SetSpeed(double ParaValue);

    // The largest request ever made to wait, what a disabled throttle reports as
    // available, and the least cap of the bucket.
    double MaximumExtractionQuantity() const;
    void SetMaximumExtractionQuantity(double ParaValue);

    // Longest single sleep, in seconds. Writing signals the continue event.
    double MaximumWaitingTime() const;
    void SetMaximumWaitingTime(double ParaValue);

    // Enabling restarts from an empty bucket; disabling freezes the bucket.
    bool Enabled() const;
    void SetEnabled(bool ParaValue);
    // The enabled flag read without the lock: cheap, and in step with SetEnabled.
    bool IsEnabled() const { return mEnabledFlag.load(std::memory_order_acquire); }
    // A counter (not owned) that SetEnabled advances after every change of the flag;
    // set once, before any other thread uses the throttle.
    void SetChangeCounter(std::atomic<std::uint32_t>* ParaCounter) { mChangeCounter = ParaCounter; }

    // Pausing empties the bucket; resuming restarts the clock (the pause earns no
    // credit) and signals the continue event.
    bool Paused() const;
    void SetPaused(bool ParaValue);

    // MaximumExtractionQuantity if disabled, 0 if paused, else the bucket after a refill.
    double QuantityAvailable();

    // The bucket as it stands, without a refill. Writing works only while enabled and
    // not paused: the bucket takes the value (lowered to the cap; a negative value is
    // kept) and the continue event is signalled.
    double Quantity() const;
    void SetQuantity(double ParaValue);

    // Seconds to wait before ParaQuantity units are there: 0 when disabled, when the
    // request is above MaximumExtractionQuantity or when the units are there;
    // MaximumWaitingTime when paused or when no credit flows; else the missing
    // credit's time, at most MaximumWaitingTime.
    double WaitingTimeAvailable(double ParaQuantity);

    // Waits on the continue event for ceiling(WaitingTimeAvailable * 1000) ms when that
    // is above 0, returning early when the event is signalled; returns the planned ms.
    std::int32_t SleepIfWaitingTimeAvailable(double ParaQuantity);
    // How many such waits have begun. A consumer waits only when it is short of units,
    // so a new wait tells a watcher that the consumer is held at its gate, without
    // looking at the clock. Any thread, no lock.
    std::uint64_t Sleeps() const { return mSleeps.load(); }

    // Takes ParaValue units out of an enabled throttle's bucket, stopping at 0.
    void QuantityUsed(double ParaValue);

    // Stepping by hand. Grant sets a throttle of speed 0 that is enabled and not
    // paused to let exactly ParaQuantity more units through, above the bucket's cap
    // if need be, and keeps that count across Reset: the simulator resets its
    // throttles at the start of every round or cycle, and N steps asked for must be N
    // steps wherever they end. GrantUntilReset lets units through until the next
    // Reset or EndOpenGrant instead: the rest of the round, cycle or battle. Both
    // signal the continue event; like SetQuantity they do nothing while disabled or
    // paused. A new speed, pause or enabling ends either grant.
    void Grant(double ParaQuantity);
    void GrantUntilReset();
    // Ends a grant from GrantUntilReset (emptying the bucket) and leaves everything
    // else as it is.
    void EndOpenGrant();

    // Empties the bucket and restarts the clock; a counted grant stays (see Grant).
    void Reset();

    // Whether a continue signal is set and not yet consumed by a sleep.
    bool ContinueSignalled() const;

private:
    // An auto-reset event: Signal sets it; a wait that sees it set clears it.
    class TContinueSignal {
    public:
        void Signal();
        // Waits at most ParaMilliseconds; true when woken by the signal.
        bool WaitFor(std::int32_t ParaMilliseconds);
        bool IsSet() const;

    private:
        mutable std::mutex mMutex;
        std::condition_variable mCondition;
        bool mSet = false;
    };

    // What the bucket holds while stepping by hand.
    enum TGrant { g_none, g_counted, g_until_reset };
    // Fills the bucket of an enabled, running throttle of speed 0 for a grant.
    void StartGrant(double ParaBucket, TGrant ParaGrant);

    // The following run with mCriticalSection held.
    void Recalculate();
    void Refill();
    void RestartTicks();
    double WaitingTimeAvailableLocked(double ParaQuantity);

    mutable std::mutex mCriticalSection;
    TTimeCounter mTimeCounter;
    std::int64_t mFrequency = 0;
    double mSpeed = 0.0;
    bool mEnabled = false;
    std::atomic<bool> mEnabledFlag{false};
    std::atomic<std::uint32_t>* mChangeCounter = nullptr;
    bool mPaused = false;
    TContinueSignal mContinueSignal;
    std::int64_t mTick1 = 0;
    std::int64_t mTick2 = 0;
    double mMaximumExtractionQuantity = 0.0;
    double mQuantityPerTime = 0.0;
    double mTimePerQuantity = 0.0;
    double mMaximumWaitingTime = 0.0;
    double mBucket = 0.0;
    double mMaximumBucketSize = 0.0;
    TGrant mGrant = g_none;
    std::atomic<std::uint64_t> mSleeps{0};
};
