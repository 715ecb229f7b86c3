#pragma once

// Threads that fight works as a source hands them out, each thread with a simulator
// of its own, kept from one work to the next. The thread executor runs one for a
// plan; on a cluster, every process runs one beside the messages that bring the
// works and take the results away.

#include "battle/battle_loading.h"
#include "battle/battle_plan.h"
#include "battle/battle_setup.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <thread>
#include <utility>
#include <vector>

// A work handed out: its number in the plan and the work.
using TNumberedWork = std::pair<std::size_t, TBattleWork>;

class TFighterPool {
public:
    // The next work; may wait for one. Nothing when no more will come to this pool.
    using TTake = std::function<std::optional<TNumberedWork>()>;
    // A work has ended: its result, or nothing when a cancel stopped it before its
    // last round (its rounds so far are dropped). Called from the pool's threads.
    using TFinish =
        std::function<void(std::size_t ParaIndex, std::optional<TBattleWorkResult> ParaResult)>;

    // Starts ParaThreads threads (as many of them as the system gives) that fight
    // with ParaSetup and ParaRoster, which must outlive the pool.
    TFighterPool(const TBattleSetup& ParaSetup, std::span<const TLoadedWarrior> ParaRoster,
                 TTake ParaTake, TFinish ParaFinish, const std::atomic<bool>* ParaCancel,
                 std::int32_t ParaThreads);
    // Waits for the threads: they end once the source gives nothing more.
    ~TFighterPool();
    TFighterPool(const TFighterPool&) = delete;
    TFighterPool& operator=(const TFighterPool&) = delete;

    // The calling thread fights too, until the source gives nothing more.
    void FightWorks();
    void Join();
    // The threads the system gave.
    std::size_t Threads() const { return mThreads.size(); }

private:
    const TBattleSetup& mSetup;
    std::span<const TLoadedWarrior> mRoster;
    TTake mTake;
    TFinish mFinish;
    const std::atomic<bool>* mCancel;
    std::vector<std::thread> mThreads;
};
