#include "battle/battle_executor.h"

#include "battle/battle_fighter_pool.h"
#include "battle/battle_plan_progress.h"

#include <algorithm>

TThreadBattleExecutor::TThreadBattleExecutor(std::int32_t ParaJobs)
    : mJobs(std::max(ParaJobs, 1)) {}

bool TThreadBattleExecutor::Execute(const TBattleSetup& ParaSetup,
                                    std::span<const TLoadedWarrior> ParaRoster,
                                    const TBattlePlan& ParaPlan, const TBattleResultSink& ParaSink,
                                    const std::atomic<bool>* ParaCancel) {
    const auto jobs = static_cast<std::size_t>(mJobs);
    TPlanProgress progress(ParaPlan, ParaSink, ParaCancel, jobs * BattleWindowPerJob);
    const auto take = [&]() -> std::optional<TNumberedWork> {
        if (const std::optional<std::size_t> index = progress.Take())
            return TNumberedWork{*index, ParaPlan.Work(*index)};
        return std::nullopt;
    };
    const auto finish = [&](std::size_t ParaIndex, std::optional<TBattleWorkResult> ParaResult) {
        progress.Finish(ParaIndex, std::move(ParaResult));
    };
    // The calling thread is one of the jobs.
    const std::size_t helpers = std::min(ParaPlan.Count(), jobs);
    TFighterPool pool(ParaSetup, ParaRoster, take, finish, ParaCancel,
                      static_cast<std::int32_t>(helpers > 0 ? helpers - 1 : 0));
    pool.FightWorks();
    pool.Join();
    return progress.AllHandedOn();
}

std::unique_ptr<TBattleExecutor> MakeBattleExecutor(std::int32_t ParaJobs) {
    return std::make_unique<TThreadBattleExecutor>(ParaJobs);
}
