#pragma once

// Where one run of a plan stands, shared by everyone who fights its works (the jobs
// of this process, and the messages of other machines): the next work to hand out,
// and the results that ended before the oldest unfinished one, waiting to be handed
// on in plan order. At most a window of works beyond the oldest unfinished one is
// under way or waiting, so a long plan runs in bounded memory.

#include "battle/battle_executor.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>

class TPlanProgress {
public:
    TPlanProgress(const TBattlePlan& ParaPlan, const TBattleResultSink& ParaSink,
                  const std::atomic<bool>* ParaCancel, std::size_t ParaWindow);

    // The next work to fight; waits while the window is full. Nothing once no work is
    // left to hand out, the run was cancelled or the sink asked to end.
    std::optional<std::size_t> Take();
    // The same without waiting: nothing also while the window is full.
    std::optional<std::size_t> TryTake();

    // A work has ended: whole, or dropped (nothing) after a cancel. Hands on every
    // result that is next in plan order.
    void Finish(std::size_t ParaIndex, std::optional<TBattleWorkResult> ParaResult);

    // No work will be handed out any more: all were, or the run is to end early
    // (cancelled, or the sink asked to end). Works under way may still end.
    bool HandingOutEnded();
    // The run is to end early: works under way are better stopped.
    bool Stopping();
    // True when every work was handed on.
    bool AllHandedOn();

private:
    bool Cancelled() const { return mCancel != nullptr && mCancel->load(); }
    bool NothingToHandOut() const;

    const TBattlePlan& mPlan;
    const TBattleResultSink& mSink;
    const std::atomic<bool>* mCancel;
    const std::size_t mWindow;
    std::mutex mMutex;
    std::condition_variable mChanged;
    std::size_t mNext = 0;   // the next work to hand out
    std::size_t mOldest = 0; // the first work not yet handed on (or dropped)
    std::size_t mHandedOn = 0;
    bool mStopped = false;                                          // the sink asked to end
    std::map<std::size_t, std::optional<TBattleWorkResult>> mEnded; // waiting for mOldest
};
