#include "simulation/unit_TsimulatorBattle_version_001.h"

#include "simulation/unit_TsimulatorSettings_version_001.h"

#include <utility>

TSimulatorWarrior* TSimulatorBattle::GetWarrior(std::int32_t ParaIndex) const {
    return InRoster(ParaIndex) ? mWarrior[static_cast<std::size_t>(ParaIndex)].get() : nullptr;
}

std::unique_ptr<TSimulatorWarrior>
TSimulatorBattle::SetWarrior(std::int32_t ParaIndex,
                             std::unique_ptr<TSimulatorWarrior> ParaWarrior) {
    if (!InRoster(ParaIndex) || !ParaWarrior)
        return ParaWarrior;
    std::swap(mWarrior[static_cast<std::size_t>(ParaIndex)], ParaWarrior);
    return ParaWarrior;
}

void TSimulatorBattle::Reset() {
    mWarriorCount = 0;
}

TSimulatorWarrior* TSimulatorBattle::AddWarrior(const TsimulatorSettings& ParaSettings) {
    const auto slot = static_cast<std::size_t>(mWarriorCount);
    if (mWarrior.size() < slot + 1) {
        auto warrior = std::make_unique<TSimulatorWarrior>();
        warrior->ProcessQueue().SetMaxProcesses(ParaSettings.MaxProcesses());
        warrior->SetPSpaceSize(ParaSettings.PSpaceSize());
        // No audio signal: the simulator gives one to the warriors of a battle it
        // reports, as long as that battle's rounds, so that a run nobody listens to
        // holds no value per cycle.
        mWarrior.resize(slot + 1);
        mWarrior[slot] = std::move(warrior);
    }
    ++mWarriorCount;
    // A kept warrior may carry the PIN of the one it held before.
    mWarrior[slot]->SetPSpacePin(std::nullopt);
    return mWarrior[slot].get();
}

void TSimulatorBattle::DeleteWarrior(std::int32_t ParaIndex) {
    if (!InRoster(ParaIndex))
        return;
    mWarrior.erase(mWarrior.begin() + ParaIndex);
    --mWarriorCount;
    // Kept warriors beyond the roster go too.
    mWarrior.resize(static_cast<std::size_t>(mWarriorCount));
}

void TSimulatorBattle::ClearScores() {
    for (std::int32_t index = 0; index < mWarriorCount; ++index)
        mWarrior[static_cast<std::size_t>(index)]->ClearScores();
}
