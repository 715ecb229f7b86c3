#pragma once

// The executor of the first process of an MPI run: the works of a plan go to every
// process as it becomes free, this one included (its own --jobs threads take them
// straight from the plan), and the results come back into one progress, handed on
// in plan order as the thread executor hands them on. A run's setup and roster go to
// the other processes once, before its first works; a plan with the same ones (the
// next stage of an optimisation) sends nothing again.
//
// A process that holds works and has sent nothing for a minute is taken as lost:
// the run ends with a message and exit status BattleExitLost.

#include "battle/battle_executor.h"
#include "battle/battle_mpi_link.h"

#include <cstdint>
#include <string>
#include <vector>

class TMpiBattleExecutor final : public TBattleExecutor {
public:
    // ParaJobs: this process's threads; ParaWorkerJobs and ParaWorkerHosts: those of
    // ranks 1, 2, ... and the machines they run on.
    TMpiBattleExecutor(TMpiLink& ParaLink, std::int32_t ParaJobs,
                       std::vector<std::int32_t> ParaWorkerJobs,
                       std::vector<std::string> ParaWorkerHosts);

    bool Execute(const TBattleSetup& ParaSetup, std::span<const TLoadedWarrior> ParaRoster,
                 const TBattlePlan& ParaPlan, const TBattleResultSink& ParaSink,
                 const std::atomic<bool>* ParaCancel = nullptr) override;
    std::int32_t Width() const override;

private:
    void SendRun(const TBattleSetup& ParaSetup, std::span<const TLoadedWarrior> ParaRoster);

    TMpiLink& mLink;
    std::int32_t mJobs;
    std::vector<std::int32_t> mWorkerJobs;
    std::vector<std::string> mWorkerHosts;
    TWireBytes mSentRun; // what the others fight with now
};
