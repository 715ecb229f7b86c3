#include "battle/battle_work_simulator.h"

#include "authoring/redcode_warrior_packing.h"

namespace {

// Nothing meters a battle run from the command line: it runs as fast as it can.
void DisableThrottles(TSimulator& ParaSimulator) {
    for (TSpeedThrottle* throttle :
         {&ParaSimulator.ActionThrottle(), &ParaSimulator.WarriorThrottle(),
          &ParaSimulator.ProcessThrottle(), &ParaSimulator.CycleThrottle(),
          &ParaSimulator.RoundThrottle()})
        throttle->SetEnabled(false);
}

} // namespace

TBattleWorkSimulator::TBattleWorkSimulator(const TBattleSetup& ParaSetup)
    : mSetup(ParaSetup), mSettings(ParaSetup.mSettings),
      mPlacer(ParaSetup.mSettings.CoreSize(), BattleSpacing(ParaSetup.mSettings)),
      mSimulator(mSettings) {
    // Each work is one battle of its warriors, whatever the run's battle type.
    mSettings.SetBattleType(sbt_multi);
    mSimulator.SetCoreVisualizer(&mVisualizer);
    // Nobody watches or listens: only the results count.
    mSimulator.SetReporting(false);
    DisableThrottles(mSimulator);
}

TBattleWorkResult TBattleWorkSimulator::Fight(std::span<const TLoadedWarrior> ParaRoster,
                                              const TBattleWork& ParaWork,
                                              const std::atomic<bool>* ParaCancel) {
    if (ParaCancel != nullptr && ParaCancel->load())
        return {}; // no round fought: dropped
    const auto warriorCount = static_cast<std::int32_t>(ParaWork.mWarriors.size());
    mSettings.SetMaxRounds(ParaWork.mRounds);
    // The simulator wants a visualizer that holds the core and the warriors. Nothing
    // is drawn, so it gets no picture, which would be half a megabyte to clear.
    mVisualizer.SetCoreSize(mSettings.CoreSize());
    mVisualizer.SetWarriorCount(warriorCount);
    mVisualizer.Reset();

    TSimulatorBattle& battle = mSimulator.Battle();
    battle.Reset();
    for (const std::uint32_t index : ParaWork.mWarriors) {
        const TLoadedWarrior& warrior = ParaRoster[index];
        TSimulatorWarrior& fighter = *battle.AddWarrior(mSettings);
        PackRedcodeWarrior(warrior.mWarrior, fighter, mSettings.CoreSize());
        fighter.SetPSpacePin(warrior.mPin);
    }
    // Each round is placed as it starts, so a work of a million rounds holds the
    // starts of one.
    mSimulator.SetRoundPlacer([this, stream = ParaWork.mStream, firstRound = ParaWork.mFirstRound,
                               warriorCount](std::int32_t ParaRound) {
        return mPlacer.PlaceRound(mSetup.mSeed, stream, std::int64_t{firstRound} + ParaRound,
                                  warriorCount, mSetup.mFirstRoundStarts);
    });
    mSimulator.Start();
    WaitUnlessCancelled(ParaCancel);

    TBattleWorkResult result;
    result.mError = mSimulator.RefusalReason();
    result.mStatistics = mSimulator.SeriesStatistics();
    result.mPSpaceRead = mSimulator.PSpaceWasRead();
    for (std::int32_t i = 0; i < battle.WarriorCount(); ++i) {
        const TSimulatorWarrior& fought = *battle.GetWarrior(i);
        result.mWarriors.push_back({fought.Score(), fought.Wins(), fought.Ties()});
    }
    return result;
}

void TBattleWorkSimulator::WaitUnlessCancelled(const std::atomic<bool>* ParaCancel) {
    if (ParaCancel == nullptr) {
        mSimulator.WaitForDone();
        return;
    }
    // Looks at the cancel flag a few times a second, so that a long battle ends
    // soon after it is set.
    constexpr std::int32_t cancelPollMilliseconds = 50;
    while (!mSimulator.WaitForDone(cancelPollMilliseconds)) {
        if (ParaCancel->load()) {
            mSimulator.Stop();
            mSimulator.WaitForDone();
            return;
        }
    }
}
