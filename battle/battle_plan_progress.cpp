/*
 * Hands out work indices in order under one mutex. Results that end early wait in a map keyed by
 * index, and the sink gets them only once every earlier work has ended, so it sees plan order. The
 * window bounds mNext minus mOldest. Finish moves mOldest on and wakes the takers waiting for
 * room.
 */
#include "battle/battle_plan_progress.h"

#include <chrono>

namespace {

// How often a job waiting for the window looks at the cancel flag.
constexpr std::chrono::milliseconds CancelPoll{50};

} // namespace

TPlanProgress::TPlanProgress(const TBattlePlan& ParaPlan, const TBattleResultSink& ParaSink,
                             const std::atomic<bool>* ParaCancel, std::size_t ParaWindow)
    : mPlan(ParaPlan), mSink(ParaSink), mCancel(ParaCancel), mWindow(ParaWindow) {}

bool TPlanProgress::NothingToHandOut() const {
    return mStopped || Cancelled() || mNext >= mPlan.Count();
}

std::optional<std::size_t> TPlanProgress::Take() {
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
        if (NothingToHandOut())
            return std::nullopt;
        // Example: with a window of 4 and mOldest 3, works up to 6 are handed out and 7 waits
        // until work 3 ends.
        if (mNext < mOldest + mWindow)
            return mNext++;
        // The cancel flag is an atomic that notifies no one, so the wait wakes every CancelPoll to
        // look at it.
        mChanged.wait_for(lock, CancelPoll);
    }
}

std::optional<std::size_t> TPlanProgress::TryTake() {
    const std::lock_guard<std::mutex> lock(mMutex);
    if (NothingToHandOut() || mNext >= mOldest + mWindow)
        return std::nullopt;
    return mNext++;
}

void TPlanProgress::Finish(std::size_t ParaIndex, std::optional<TBattleWorkResult> ParaResult) {
    const std::lock_guard<std::mutex> lock(mMutex);
    mEnded.emplace(ParaIndex, std::move(ParaResult));
    // Only results in an unbroken run from mOldest are drained, so one unfinished work holds back
    // all those after it.
    while (!mEnded.empty() && mEnded.begin()->first == mOldest) {
        auto ended = mEnded.extract(mEnded.begin());
        ++mOldest;
        // Dropped works, and works that end after the sink stopped, still move mOldest on but are
        // not counted, so AllHandedOn then stays false.
        if (!ended.mapped() || mStopped)
            continue;
        if (mSink(ended.key(), std::move(*ended.mapped())))
            ++mHandedOn;
        else
            mStopped = true;
    }
    mChanged.notify_all();
}

bool TPlanProgress::HandingOutEnded() {
    const std::lock_guard<std::mutex> lock(mMutex);
    return NothingToHandOut();
}

bool TPlanProgress::Stopping() {
    const std::lock_guard<std::mutex> lock(mMutex);
    return mStopped || Cancelled();
}

bool TPlanProgress::AllHandedOn() {
    const std::lock_guard<std::mutex> lock(mMutex);
    return !mStopped && mHandedOn == mPlan.Count();
}
