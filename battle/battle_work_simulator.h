#pragma once

// A job's simulator: fights one work after another with every throttle disabled
// and nothing reported, exactly as the windows fight a battle otherwise. Kept from
// one work to the next: a new simulator per work would cost more than many a short
// work (its core, its warriors' signals, its thread).

#include "battle/battle_loading.h"
#include "battle/battle_placement.h"
#include "battle/battle_plan.h"
#include "battle/battle_setup.h"
#include "simulation/unit_Tsimulator_version_001.h"
#include "visualization/unit_TSimulatorCoreVisualizer_version_002.h"

#include <atomic>
#include <span>

class TBattleWorkSimulator {
public:
    explicit TBattleWorkSimulator(const TBattleSetup& ParaSetup);
    TBattleWorkSimulator(const TBattleWorkSimulator&) = delete;
    TBattleWorkSimulator& operator=(const TBattleWorkSimulator&) = delete;

    // Fights ParaWork with warriors of ParaRoster. ParaCancel, when set, stops the
    // battle at its next stop test (a few times a second at most later); the result
    // then holds fewer rounds than the work.
    TBattleWorkResult Fight(std::span<const TLoadedWarrior> ParaRoster, const TBattleWork& ParaWork,
                            const std::atomic<bool>* ParaCancel);

private:
    void WaitUnlessCancelled(const std::atomic<bool>* ParaCancel);

    const TBattleSetup& mSetup;
    TsimulatorSettings mSettings;
    TSimulatorCoreVisualizer mVisualizer;
    TBattlePlacer mPlacer;
    TSimulator mSimulator; // after the settings and the visualizer it uses
};
