/*
 * Turns the parsed options into one TBattleSetup that every mode of the program shares.
 * PrepareBattleSetup runs first: it builds and checks the simulator settings, derives and checks
 * the assembler settings from them, then picks the placement seed and the fixed first-round
 * starts. CheckFirstRoundStarts can only run later, once the warriors are loaded, because it needs
 * their sizes. BattleJobs stands apart and only reads the options.
 */
#include "battle/battle_setup.h"

#include "simulation/unit_TProgramRandomGenerator_version_001.h"

#include <algorithm>
#include <thread>

namespace {

// The remainder in [0, ParaModulus), also for negative values: with a core of 8000, -3 % 8000
// gives -3, and adding 8000 gives 7997. ParaModulus must be positive. Callers pass the core size
// only after the settings check has passed.
std::int32_t ReduceModulo(std::int64_t ParaValue, std::int32_t ParaModulus) {
    std::int64_t remainder = ParaValue % ParaModulus;
    if (remainder < 0)
        remainder += ParaModulus;
    return static_cast<std::int32_t>(remainder);
}

// An option that was not given leaves the setting as it already was. The setter is passed as a
// pointer to a member so that one helper serves every numeric option.
void ApplyOptionalSetting(const std::optional<std::int32_t>& ParaValue,
                          void (TsimulatorSettings::*ParaSetter)(std::int32_t),
                          TsimulatorSettings& ParaSettings) {
    if (ParaValue)
        (ParaSettings.*ParaSetter)(*ParaValue);
}

} // namespace

// Checks run in order and stop at the first refusal: the settings' own check, then the sign of the
// minimum distance, then the warrior count. A duel needs two or more warriors, because it fights
// them in pairs. A battle of all the warriors must fit them all into one core.
bool BuildBattleSettings(const TBattleOptions& ParaOptions, std::int32_t ParaWarriorCount,
                         TsimulatorSettings& ParaSettings, std::string& ParaError) {
    // The core size first: it resets the P-space size, which may be given after it.
    ApplyOptionalSetting(ParaOptions.mCoreSize, &TsimulatorSettings::SetCoreSize, ParaSettings);
    ApplyOptionalSetting(ParaOptions.mPSpaceSize, &TsimulatorSettings::SetPSpaceSize, ParaSettings);
    ApplyOptionalSetting(ParaOptions.mMaxLength, &TsimulatorSettings::SetMaxWarriorSize,
                         ParaSettings);
    ApplyOptionalSetting(ParaOptions.mProcesses, &TsimulatorSettings::SetMaxProcesses,
                         ParaSettings);
    ApplyOptionalSetting(ParaOptions.mCycles, &TsimulatorSettings::SetMaxCycles, ParaSettings);
    ApplyOptionalSetting(ParaOptions.mRounds, &TsimulatorSettings::SetMaxRounds, ParaSettings);
    ApplyOptionalSetting(ParaOptions.mMinDistance, &TsimulatorSettings::SetMinDistance,
                         ParaSettings);
    // Battle type and scoring are always set, unlike the optional numbers above.
    ParaSettings.SetBattleType(ParaOptions.mDuel ? sbt_duel : sbt_multi);
    ParaSettings.SetScoringType(ParaOptions.mScoring);

    std::string faults;
    if (!ParaSettings.IsValid(&faults)) {
        ParaError = "The settings cannot run a battle:\n" + faults;
        return false;
    }
    if (ParaSettings.MinDistance() < 0) {
        ParaError = "The minimum distance cannot be negative.";
        return false;
    }
    if (ParaOptions.mDuel && ParaWarriorCount < 2) {
        ParaError = "A duel series needs at least two warriors.";
        return false;
    }
    if (!ParaOptions.mDuel && ParaWarriorCount > ParaSettings.MaxWarriorCount()) {
        ParaError = std::to_string(ParaWarriorCount) + " warriors do not fit one battle: at most " +
                    std::to_string(ParaSettings.MaxWarriorCount()) + " warriors of " +
                    std::to_string(ParaSettings.MaxWarriorSize()) + " cells fit a core of " +
                    std::to_string(ParaSettings.CoreSize()) + " cells.";
        return false;
    }
    return true;
}

// Copies the checked simulator settings, so that the assembler sees the same core, limits and
// warrior count as the battle.
TAssemblerSettings AssemblerSettingsFor(const TsimulatorSettings& ParaSettings,
                                        std::int32_t ParaWarriorCount) {
    TAssemblerSettings settings;
    settings.mCoreSize = ParaSettings.CoreSize();
    settings.mMaxProcesses = ParaSettings.MaxProcesses();
    settings.mMaxCycles = ParaSettings.MaxCycles();
    settings.mMaxLength = ParaSettings.MaxWarriorSize();
    settings.mMinDistance = ParaSettings.MinDistance();
    settings.mPSpaceSize = ParaSettings.PSpaceSize();
    settings.mRounds = ParaSettings.MaxRounds();
    settings.mWarriors = ParaWarriorCount;
    return settings;
}

// Two draws from the program-wide generator, put together as the high and low 32 bits of the seed.
std::uint64_t FreshBattleSeed() {
    const std::uint64_t high = TProgramRandomGenerator::Below(0xFFFFFFFFu);
    return (high << 32) | TProgramRandomGenerator::Below(0xFFFFFFFFu);
}

// --seed takes precedence. Otherwise the fixed position, reduced into the core, is the seed: -F
// -100 with a core of 8000 gives seed 7900.
std::uint64_t BattleSeed(const TBattleOptions& ParaOptions, std::int32_t ParaCoreSize) {
    if (ParaOptions.mSeed)
        return *ParaOptions.mSeed;
    if (ParaOptions.mFixedPosition)
        return static_cast<std::uint64_t>(ReduceModulo(*ParaOptions.mFixedPosition, ParaCoreSize));
    return FreshBattleSeed();
}

bool PrepareBattleSetup(const TBattleOptions& ParaOptions, std::int32_t ParaWarriorCount,
                        TBattleSetup& ParaSetup, std::string& ParaError) {
    if (!BuildBattleSettings(ParaOptions, ParaWarriorCount, ParaSetup.mSettings, ParaError))
        return false;
    ParaSetup.mAssemblerSettings = AssemblerSettingsFor(ParaSetup.mSettings, ParaWarriorCount);
    ParaSetup.mAssemblerSettings.mIcws88 = ParaOptions.mIcws88;
    if (const auto fault = CheckAssemblerSettings(ParaSetup.mAssemblerSettings)) {
        ParaError = "The settings cannot assemble a warrior: " + std::string(*fault);
        return false;
    }
    const std::int32_t coreSize = ParaSetup.mSettings.CoreSize();
    ParaSetup.mSeed = BattleSeed(ParaOptions, coreSize);
    ParaSetup.mFixedPosition = ParaOptions.mFixedPosition;
    // Cleared first, so that a reused setup keeps no starts from an earlier run when -F is absent.
    // With -F, the first warrior starts at 0 and the second at the reduced position.
    ParaSetup.mFirstRoundStarts.clear();
    if (ParaOptions.mFixedPosition)
        ParaSetup.mFirstRoundStarts = {0, ReduceModulo(*ParaOptions.mFixedPosition, coreSize)};
    return true;
}

bool CheckFixedPosition(const TsimulatorSettings& ParaSettings,
                        const std::vector<TLoadedWarrior>& ParaWarriors, std::int64_t ParaPosition,
                        std::string& ParaError) {
    const std::int32_t coreSize = ParaSettings.CoreSize();
    const std::int32_t position = ReduceModulo(ParaPosition, coreSize);
    // Neither warrior may reach into the other's cells, whichever of them a pair
    // puts first.
    std::int32_t longest = 0;
    for (const TLoadedWarrior& warrior : ParaWarriors)
        longest = std::max(longest, warrior.mWarrior.Size());
    // The distance goes the shorter way round the core: with a core of 8000, -F 7990 is only 10
    // cells from the first warrior. A position of 0 gives a distance of 0.
    const std::int32_t distance = std::min(position, coreSize - position);
    // The longest warrior sets the bound, so that it does not matter which warrior of a pair is
    // placed first.
    const std::int32_t required = std::max(ParaSettings.MinDistance(), longest);
    if (distance < required) {
        ParaError = "-F " + std::to_string(ParaPosition) + " puts the second warrior " +
                    std::to_string(distance) + " cells from the first; the minimum distance is " +
                    std::to_string(required) + ".";
        return false;
    }
    return true;
}

bool CheckFirstRoundStarts(const TBattleSetup& ParaSetup,
                           const std::vector<TLoadedWarrior>& ParaWarriors,
                           std::string& ParaError) {
    // With no fixed position there is nothing to check, and the result is true.
    return !ParaSetup.mFixedPosition || CheckFixedPosition(ParaSetup.mSettings, ParaWarriors,
                                                           *ParaSetup.mFixedPosition, ParaError);
}

// A --jobs of zero or less becomes 1. hardware_concurrency may report 0, so it is raised to 1 as
// well.
std::int32_t BattleJobs(const TBattleOptions& ParaOptions) {
    if (ParaOptions.mJobs)
        return std::max(*ParaOptions.mJobs, 1);
    return static_cast<std::int32_t>(std::max(std::thread::hardware_concurrency(), 1u));
}
