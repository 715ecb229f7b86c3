#pragma once

// The one preparation step of every quorvane-battle mode: the options become the
// simulator settings (checked), what the assembler is told (checked), the seed of
// the placements and the fixed starts of the first round. What the battles of a run
// share comes from here, whichever mode plans them.

#include "assembler/assembler_settings.h"
#include "battle/battle_loading.h"
#include "battle/battle_options.h"
#include "simulation/unit_TsimulatorSettings_version_001.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TBattleSetup {
    TsimulatorSettings mSettings;
    TAssemblerSettings mAssemblerSettings;
    // Every placement of the run derives from it (see battle_placement.h).
    std::uint64_t mSeed = 0;
    // -F: the starts of the warriors of every battle's first round ({0, POS}).
    std::optional<std::int64_t> mFixedPosition;
    std::vector<std::int32_t> mFirstRoundStarts;
};

// The simulator settings the options ask for. False, with every fault in ParaError,
// when they fail the settings check or cannot hold ParaWarriorCount warriors.
bool BuildBattleSettings(const TBattleOptions& ParaOptions, std::int32_t ParaWarriorCount,
                         TsimulatorSettings& ParaSettings, std::string& ParaError);

// What the assembler is told about the battle: the same settings, so that ;assert
// and the predefined constants see the battle that will be fought.
TAssemblerSettings AssemblerSettingsFor(const TsimulatorSettings& ParaSettings,
                                        std::int32_t ParaWarriorCount);

// The seed of a run: --seed, else the fixed position (as the shared command line
// does), else a fresh one.
std::uint64_t BattleSeed(const TBattleOptions& ParaOptions, std::int32_t ParaCoreSize);

// A seed no earlier run of this process had, from the program-wide generator.
std::uint64_t FreshBattleSeed();

// Settings, assembler settings, seed and fixed starts for battles of
// ParaWarriorCount warriors. False, with the reason, when the settings are refused.
bool PrepareBattleSetup(const TBattleOptions& ParaOptions, std::int32_t ParaWarriorCount,
                        TBattleSetup& ParaSetup, std::string& ParaError);

// Refuses a fixed position that would put the second warrior closer to the first
// than the minimum distance (or onto its code). In a battle of more than two the
// others are placed at random, clear of both.
bool CheckFixedPosition(const TsimulatorSettings& ParaSettings,
                        const std::vector<TLoadedWarrior>& ParaWarriors, std::int64_t ParaPosition,
                        std::string& ParaError);

// The setup's fixed position (if any) against the warriors that will fight.
bool CheckFirstRoundStarts(const TBattleSetup& ParaSetup,
                           const std::vector<TLoadedWarrior>& ParaWarriors, std::string& ParaError);

// The number of simulators --jobs asks for: its value, or one per processor.
std::int32_t BattleJobs(const TBattleOptions& ParaOptions);
