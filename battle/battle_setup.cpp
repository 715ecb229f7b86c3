#include "battle/battle_setup.h"

#include "battle/battle_number_options.h"
#include "simulation/unit_TProgramRandomGenerator_version_001.h"

#include <algorithm>
#include <sched.h>
#include <thread>

namespace {

std::int32_t ReduceModulo(std::int64_t ParaValue, std::int32_t ParaModulus) {
    std::int64_t remainder = ParaValue % ParaModulus;
    if (remainder < 0)
        remainder += ParaModulus;
    return static_cast<std::int32_t>(remainder);
}

void ApplyOptionalSetting(const std::optional<std::int32_t>& ParaValue,
                          void (TsimulatorSettings::*ParaSetter)(std::int32_t),
                          TsimulatorSettings& ParaSettings) {
    if (ParaValue)
        (ParaSettings.*ParaSetter)(*ParaValue);
}

} // namespace

bool CheckNumberOptions(const TBattleOptions& ParaOptions, std::string& ParaError) {
    namespace rows = number_options;
    const std::pair<const TNumberOption&, std::optional<std::int64_t>> given[] = {
        {rows::Rounds, ParaOptions.mRounds},
        {rows::CoreSize, ParaOptions.mCoreSize},
        {rows::Cycles, ParaOptions.mCycles},
        {rows::Processes, ParaOptions.mProcesses},
        {rows::MaxLength, ParaOptions.mMaxLength},
        {rows::MinDistance, ParaOptions.mMinDistance},
        {rows::PSpaceSize, ParaOptions.mPSpaceSize},
        {rows::FixedPosition, ParaOptions.mFixedPosition},
        {rows::Jobs, ParaOptions.mJobs},
    };
    for (const auto& [row, value] : given) {
        if (!value)
            continue;
        if (const auto refusal = OutsideRange(row, *value)) {
            ParaError = *refusal + '.';
            return false;
        }
    }
    return true;
}

std::int32_t BattleSpacing(const TsimulatorSettings& ParaSettings) {
    return std::max(ParaSettings.MaxWarriorSize(), ParaSettings.MinDistance());
}

bool CheckWarriorSpacing(const TsimulatorSettings& ParaSettings, std::int32_t ParaWarriors,
                         std::string& ParaError) {
    const std::int32_t coreSize = ParaSettings.CoreSize();
    if (TsimulatorSettings::WarriorCapacity(coreSize, BattleSpacing(ParaSettings)) >= ParaWarriors)
        return true;
    const std::string battle = " for battles of " + std::to_string(ParaWarriors) +
                               " warriors in a core of " + std::to_string(coreSize) + " cells.";
    // Every warrior keeps `spacing` cells to itself and no two blocks touch: the
    // blocks of ParaWarriors warriors fit when 2 * spacing - 1 <= core / warriors.
    const std::int32_t most = (coreSize / ParaWarriors + 1) / 2;
    if (most < 1) {
        ParaError = "A core of " + std::to_string(coreSize) + " cells holds no battle of " +
                    std::to_string(ParaWarriors) + " warriors.";
    } else if (ParaSettings.MinDistance() > ParaSettings.MaxWarriorSize()) {
        ParaError =
            *OutsideRange(number_options::MinDistance, ParaSettings.MinDistance(), 0, most) +
            battle;
    } else if (ParaWarriors > 2) {
        ParaError = std::to_string(ParaWarriors) + " warriors do not fit one battle: at most " +
                    std::to_string(ParaSettings.MaxWarriorCount()) + " warriors of " +
                    std::to_string(ParaSettings.MaxWarriorSize()) + " cells fit a core of " +
                    std::to_string(coreSize) + " cells.";
    } else {
        ParaError =
            *OutsideRange(number_options::MaxLength, ParaSettings.MaxWarriorSize(), 1, most) +
            battle;
    }
    return false;
}

bool BuildBattleSettings(const TBattleOptions& ParaOptions, std::int32_t ParaWarriorCount,
                         TsimulatorSettings& ParaSettings, std::string& ParaError) {
    if (!CheckNumberOptions(ParaOptions, ParaError))
        return false;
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
    ParaSettings.SetBattleType(ParaOptions.mDuel ? sbt_duel : sbt_multi);
    ParaSettings.SetScoringType(ParaOptions.mScoring);

    if (ParaOptions.mDuel && ParaWarriorCount < 2) {
        ParaError = "A duel series needs at least two warriors.";
        return false;
    }
    const std::int32_t perBattle = ParaOptions.mDuel ? 2 : std::max(ParaWarriorCount, 1);
    if (!CheckWarriorSpacing(ParaSettings, perBattle, ParaError))
        return false;
    std::string faults;
    if (!ParaSettings.IsValid(&faults)) {
        ParaError = "The settings cannot run a battle:\n" + faults;
        return false;
    }
    return true;
}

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

std::uint64_t FreshBattleSeed() {
    const std::uint64_t high = TProgramRandomGenerator::Below(0xFFFFFFFFu);
    return (high << 32) | TProgramRandomGenerator::Below(0xFFFFFFFFu);
}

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
    const std::int32_t distance = std::min(position, coreSize - position);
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
    return !ParaSetup.mFixedPosition || CheckFixedPosition(ParaSetup.mSettings, ParaWarriors,
                                                           *ParaSetup.mFixedPosition, ParaError);
}

std::int32_t ProcessorsAvailable() {
    // The processors this process may run on: under a batch system or an MPI
    // launcher that binds it, fewer than the machine has.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        return CPU_COUNT(&allowed);
    return static_cast<std::int32_t>(std::max(std::thread::hardware_concurrency(), 1u));
}

std::int32_t BattleJobs(const TBattleOptions& ParaOptions) {
    const std::int32_t jobs = ParaOptions.mJobs ? *ParaOptions.mJobs : ProcessorsAvailable();
    return std::clamp(jobs, 1, MaxBattleJobs);
}
