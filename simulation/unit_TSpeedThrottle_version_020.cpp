#include "simulation/unit_TSpeedThrottle_version_020.h"

#include <chrono>
#include <cmath>
#include <limits>

// ------------------------------------------------------------- continue signal

void TSpeedThrottle::TContinueSignal::Signal() {
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mSet = true;
    }
    mCondition.notify_one();
}

bool TSpeedThrottle::TContinueSignal::WaitFor(std::int32_t ParaMilliseconds) {
    std::unique_lock<std::mutex> lock(mMutex);
    const bool signalled = mCondition.wait_for(lock, std::chrono::milliseconds(ParaMilliseconds),
                                               [this] { return mSet; });
    mSet = false;
    return signalled;
}

bool TSpeedThrottle::TContinueSignal::IsSet() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mSet;
}

// ------------------------------------------------------------------ throttle

TSpeedThrottle::TSpeedThrottle() {
    mFrequency = mTimeCounter.Frequency();
    mTick1 = mTimeCounter.Tick();
    mTick2 = mTick1;
}

TSpeedThrottle::~TSpeedThrottle() = default;

TTimeCounterMode TSpeedThrottle::TimeCounterMode() const {
    std::lock_guard<std::mutex> lock(mCriticalSection);
    return mTimeCounter.Mode();
}

void TSpeedThrottle::SetTimeCounterMode(TTimeCounterMode ParaMode) {
    std::lock_guard<std::mutex> lock(mCriticalSection);
    mTimeCounter.SetMode(ParaMode);
    mFrequency = mTimeCounter.Frequency();
    if (mEnabled)
        Recalculate();
}

void TSpeedThrottle::SetSimulatedTick(std::int64_t ParaTick) {
    std::lock_guard<std::mutex> lock(mCriticalSection);
    mTimeCounter.SetTick(ParaTick);
}

void TSpeedThrottle::SetSimulatedFrequency(std::int64_t ParaFrequency) {
    std::lock_guard<std::mutex> lock(mCriticalSection);
    if (mTimeCounter.Mode() != tcm_simulation)
        return;
    mTimeCounter.SetFrequency(ParaFrequency);
    mFrequency = mTimeCounter.Frequency();
    if (mEnabled)
        Recalculate();
}

double TSpeedThrottle::Speed() const {
    std::lock_guard<std::mutex> lock(mCriticalSection);
    return mSpeed;
}

void TSpeedThrottle::SetSpeed(double ParaValue) {
    {
        std::lock_guard<std::mutex> lock(mCriticalSection);
        if (ParaValue == mSpeed)
            return;
        mSpeed = ParaValue;
        if (mEnabled)
            Recalculate();
    }
    mContinueSignal.Signal();
}

double TSpeedThrottle::MaximumExtractionQuantity() const {
    std::lock_guard<std::mutex> lock(mCriticalSection);
    return mMaximumExtractionQuantity;
}

void TSpeedThrottle::SetMaximumExtractionQuantity(double ParaValue) {
    std::lock_guard<std::mutex> lock(mCriticalSection);
    mMaximumExtractionQuantity = ParaValue;
    if (mEnabled)
        Recalculate();
}

double TSpeedThrottle::MaximumWaitingTime() const {
    std::lock_guard<std::mutex> lock(mCriticalSection);
    return mMaximumWaitingTime;
}

void TSpeedThrottle::SetMaximumWaitingTime(double ParaValue) {
    {
        std::lock_guard<std::mutex> lock(mCriticalSection);
        mMaximumWaitingTime = ParaValue;
    }
    mContinueSignal.Signal();
}

bool TSpeedThrottle::Enabled() const {
    std::lock_guard<std::mutex> lock(mCriticalSection);
    return mEnabled;
}

void TSpeedThrottle::SetEnabled(bool ParaValue) {
    std::lock_guard<std::mutex> lock(mCriticalSection);
    if (ParaValue && !mEnabled)
        Recalculate();
    mEnabled = ParaValue;
    mEnabledFlag.store(ParaValue, std::memory_order_release);
    if (mChangeCounter != nullptr)
        mChangeCounter->fetch_add(1);
}

bool TSpeedThrottle::Paused() const {
    std::lock_guard<std::mutex> lock(mCriticalSection);
    return mPaused;
}

void TSpeedThrottle::SetPaused(bool ParaValue) {
    {
        std::lock_guard<std::mutex> lock(mCriticalSection);
        if (ParaValue == mPaused)
            return;
        if (ParaValue) {
            mBucket = 0.0;
            mGrant = g_none;
            mPaused = true;
            return;
        }
        RestartTicks();
        mPaused = false;
    }
    mContinueSignal.Signal();
}

double TSpeedThrottle::QuantityAvailable() {
    std::lock_guard<std::mutex> lock(mCriticalSection);
    if (!mEnabled)
        return mMaximumExtractionQuantity;
    if (mPaused)
        return 0.0;
    Refill();
    return mBucket;
}

double TSpeedThrottle::Quantity() const {
    std::lock_guard<std::mutex> lock(mCriticalSection);
    return mBucket;
}

void TSpeedThrottle::SetQuantity(double ParaValue) {
    {
        std::lock_guard<std::mutex> lock(mCriticalSection);
        if (!mEnabled || mPaused)
            return;
        mBucket = ParaValue > mMaximumBucketSize ? mMaximumBucketSize : ParaValue;
        mGrant = g_none;
    }
    mContinueSignal.Signal();
}

double TSpeedThrottle::WaitingTimeAvailable(double ParaQuantity) {
    std::lock_guard<std::mutex> lock(mCriticalSection);
    return WaitingTimeAvailableLocked(ParaQuantity);
}

double TSpeedThrottle::WaitingTimeAvailableLocked(double ParaQuantity) {
    if (!mEnabled)
        return 0.0;
    if (mPaused)
        return mMaximumWaitingTime;
    if (ParaQuantity > mMaximumExtractionQuantity)
        return 0.0;
    Refill();
    const double deficit = ParaQuantity - mBucket;
    if (deficit <= 0.0)
        return 0.0;
    if (mSpeed <= 0.0)
        return mMaximumWaitingTime;
    const double seconds = deficit * mTimePerQuantity;
    return seconds > mMaximumWaitingTime ? mMaximumWaitingTime : seconds;
}

std::int32_t TSpeedThrottle::SleepIfWaitingTimeAvailable(double ParaQuantity) {
    const double seconds = WaitingTimeAvailable(ParaQuantity);
    // Whole milliseconds, rounded up so the consumer never wakes before the credit.
    const double milliseconds = std::ceil(seconds * 1000.0);
    if (!(milliseconds > 0.0))
        return 0;
    constexpr double longest = std::numeric_limits<std::int32_t>::max();
    const auto planned = static_cast<std::int32_t>(milliseconds < longest ? milliseconds : longest);
    mSleeps.fetch_add(1);
    mContinueSignal.WaitFor(planned);
    return planned;
}

void TSpeedThrottle::QuantityUsed(double ParaValue) {
    std::lock_guard<std::mutex> lock(mCriticalSection);
    if (!mEnabled)
        return;
    mBucket -= ParaValue;
    if (mBucket < 0.0)
        mBucket = 0.0;
}

void TSpeedThrottle::Grant(double ParaQuantity) {
    StartGrant(ParaQuantity > 0.0 ? ParaQuantity : 0.0, g_counted);
}

void TSpeedThrottle::GrantUntilReset() {
    StartGrant(std::numeric_limits<double>::max(), g_until_reset);
}

void TSpeedThrottle::StartGrant(double ParaBucket, TGrant ParaGrant) {
    {
        std::lock_guard<std::mutex> lock(mCriticalSection);
        if (!mEnabled || mPaused || mSpeed != 0.0)
            return;
        mBucket = ParaBucket;
        mGrant = ParaGrant;
    }
    mContinueSignal.Signal();
}

void TSpeedThrottle::EndOpenGrant() {
    std::lock_guard<std::mutex> lock(mCriticalSection);
    if (mGrant != g_until_reset)
        return;
    mBucket = 0.0;
    mGrant = g_none;
}

void TSpeedThrottle::Reset() {
    std::lock_guard<std::mutex> lock(mCriticalSection);
    RestartTicks();
    if (mGrant == g_counted)
        return;
    mBucket = 0.0;
    mGrant = g_none;
}

bool TSpeedThrottle::ContinueSignalled() const {
    return mContinueSignal.IsSet();
}

void TSpeedThrottle::Recalculate() {
    mBucket = 0.0;
    mGrant = g_none;
    mQuantityPerTime = mSpeed;
    if (mSpeed > 0.0)
        mTimePerQuantity = 1.0 / mSpeed;
    mMaximumBucketSize = mSpeed > mMaximumExtractionQuantity ? mSpeed : mMaximumExtractionQuantity;
    RestartTicks();
}

void TSpeedThrottle::Refill() {
    mTick2 = mTimeCounter.Tick();
    std::int64_t elapsedTicks = mTick2 - mTick1;
    // The millisecond count is 32 bits wide; a reading past its wrap is still later.
    if (elapsedTicks < 0 && mTimeCounter.Mode() == tcm_low_cpu_usage)
        elapsedTicks += std::int64_t{1} << 32;
    mTick1 = mTick2;
    // A zero rate (a simulated counter not yet given one) lets no credit flow.
    if (mFrequency <= 0)
        return;
    const double elapsedSeconds =
        static_cast<double>(elapsedTicks) / static_cast<double>(mFrequency);
    mBucket += elapsedSeconds * mQuantityPerTime;
    // A grant by hand may exceed the cap: nothing flows in beside it.
    if (mBucket > mMaximumBucketSize && mGrant == g_none)
        mBucket = mMaximumBucketSize;
}

void TSpeedThrottle::RestartTicks() {
    mTick1 = mTimeCounter.Tick();
    mTick2 = mTick1;
}
