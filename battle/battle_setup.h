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

// Every number of ParaOptions within its range (battle_number_options.h). False,
// with the refusal naming the option and its range, when one is not.
bool CheckNumberOptions(const TBattleOptions& ParaOptions, std::string& ParaError);

// The cells each warrior of a battle keeps to itself when it is placed: its maximum
// length, or the minimum distance when that is larger. So any two warriors start at
// least the minimum distance apart.
std::int32_t BattleSpacing(const TsimulatorSettings& ParaSettings);

// Whether battles of ParaWarriors warriors fit the core with that spacing. False,
// with the option to change and its range, when they do not.
bool CheckWarriorSpacing(const TsimulatorSettings& ParaSettings, std::int32_t ParaWarriors,
                         std::string& ParaError);

// The simulator settings the options ask for. False, with the fault in ParaError,
// when a number is out of its range, the battles do not fit the core, or the
// settings fail the simulator's check.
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

// The processors this process may run on (its affinity), at least 1.
std::int32_t ProcessorsAvailable();

// The number of simulators --jobs asks for: its value, or one per processor this
// process may run on; always within 1..MaxBattleJobs.
std::int32_t BattleJobs(const TBattleOptions& ParaOptions);
