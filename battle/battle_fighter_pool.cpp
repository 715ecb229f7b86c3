#include "battle/battle_fighter_pool.h"

#include "battle/battle_work_simulator.h"

#include <system_error>

TFighterPool::TFighterPool(const TBattleSetup& ParaSetup,
                           std::span<const TLoadedWarrior> ParaRoster, TTake ParaTake,
                           TFinish ParaFinish, const std::atomic<bool>* ParaCancel,
                           std::int32_t ParaThreads)
    : mSetup(ParaSetup), mRoster(ParaRoster), mTake(std::move(ParaTake)),
      mFinish(std::move(ParaFinish)), mCancel(ParaCancel) {
    for (std::int32_t i = 0; i < ParaThreads; ++i) {
        try {
            mThreads.emplace_back(&TFighterPool::FightWorks, this);
        } catch (const std::system_error&) {
            // The system gives no more threads: the ones it gave (and a caller that
            // fights too) fight every work, with the same results.
            break;
        }
    }
}

TFighterPool::~TFighterPool() {
    Join();
}

void TFighterPool::Join() {
    for (std::thread& thread : mThreads)
        if (thread.joinable())
            thread.join();
}

void TFighterPool::FightWorks() {
    std::optional<TBattleWorkSimulator> simulator;
    while (std::optional<TNumberedWork> taken = mTake()) {
        const TBattleWork& work = taken->second;
        if (!simulator)
            simulator.emplace(mSetup);
        TBattleWorkResult result = simulator->Fight(mRoster, work, mCancel);
        // A battle the cancel stopped has fewer rounds than its work: it is dropped.
        const bool whole = !result.mError.empty() || result.mStatistics.mRounds == work.mRounds;
        mFinish(taken->first, whole ? std::optional(std::move(result)) : std::nullopt);
    }
}
