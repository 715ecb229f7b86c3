#pragma once

// Who fights a plan. The runner's modes build a plan and hand it to an executor
// with a sink for the results; the executor decides where the works are fought
// (threads of this process today) and hands the results back in plan order, so the
// output is the same whichever executor ran it and however wide it was.

#include "battle/battle_loading.h"
#include "battle/battle_plan.h"
#include "battle/battle_setup.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

// Told each result in plan order, one at a time (never two at once, but from any
// thread). Returns false to end the run: no work starts after it.
using TBattleResultSink =
    std::function<bool(std::size_t ParaIndex, TBattleWorkResult&& ParaResult)>;

class TBattleExecutor {
public:
    virtual ~TBattleExecutor() = default;

    // Fights every work of ParaPlan, with warriors of ParaRoster and ParaSetup's
    // settings, seed and fixed starts, and hands each result to ParaSink in plan
    // order. True when every work was fought and handed on. Once ParaCancel (when
    // given) is set, no work starts, the works under way stop at their next stop
    // test and are dropped, and the works that had ended are still handed on in plan
    // order, with gaps where works were dropped.
    virtual bool Execute(const TBattleSetup& ParaSetup, std::span<const TLoadedWarrior> ParaRoster,
                         const TBattlePlan& ParaPlan, const TBattleResultSink& ParaSink,
                         const std::atomic<bool>* ParaCancel = nullptr) = 0;

    // How many works it fights at once: a plan cut into at least this many keeps
    // it busy.
    virtual std::int32_t Width() const = 0;
};

// Fights the works on ParaJobs threads of this process, each with a simulator of
// its own, taking the next work of the plan as it becomes free. At most a window of
// works beyond the oldest unfinished one is under way or waiting to be handed on,
// so a long plan runs in bounded memory.
class TThreadBattleExecutor final : public TBattleExecutor {
public:
    explicit TThreadBattleExecutor(std::int32_t ParaJobs);

    bool Execute(const TBattleSetup& ParaSetup, std::span<const TLoadedWarrior> ParaRoster,
                 const TBattlePlan& ParaPlan, const TBattleResultSink& ParaSink,
                 const std::atomic<bool>* ParaCancel = nullptr) override;
    std::int32_t Width() const override { return mJobs; }

private:
    std::int32_t mJobs;
};

// The executor quorvane-battle fights with: --jobs threads of this process.
std::unique_ptr<TBattleExecutor> MakeBattleExecutor(std::int32_t ParaJobs);
