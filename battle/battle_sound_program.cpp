/*
 * Runs the --sound mode in a fixed order. The sound options are checked, the setup is prepared
 * from the options, and the warriors are loaded with the setup's assembler settings. Then the
 * first-round positions are computed exactly as a normal run would place them. Finally the battle
 * is rendered to the file. Every refusal goes to ParaErr and ends the run with BattleExitRefused
 * before any sound is written.
 */
#include "battle/battle_sound_program.h"

#include "battle/battle_number_options.h"
#include "battle/battle_placement.h"
#include "battle/battle_runner.h"
#include "battle/battle_setup.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

namespace rows = number_options;

// The sound options, each with its row of the table.
std::vector<std::pair<const TNumberOption&, std::optional<std::int32_t>>>
SoundNumbers(const TBattleOptions& ParaOptions) {
    // Each pair holds a reference to its table row, which OutsideRange checks the value against.
    // Values that are absent are skipped by the caller.
    return {
        {rows::SoundSpeed, ParaOptions.mSoundSpeed},
        {rows::SoundFrequency, ParaOptions.mSoundFrequency},
        {rows::MaxSounds, ParaOptions.mMaxSounds},
        {rows::Panorama, ParaOptions.mPanorama},
        {rows::SoundSeconds, ParaOptions.mSoundSeconds},
    };
}

// Where the warriors start in the first round of the one battle the same command
// line without --sound fights: placement stream 0, round 0.
bool FirstRoundStarts(const TBattleSetup& ParaSetup, std::int32_t ParaWarriors,
                      std::vector<std::int32_t>& ParaStarts, std::string& ParaError) {
    // Uses stream 0 and round 0 with the setup's seed and fixed starts, which is the same
    // placement a run without --sound would fight. An entry of -1 means the placer found no room
    // for that warrior.
    TBattlePlacer placer(ParaSetup.mSettings.CoreSize(), BattleSpacing(ParaSetup.mSettings));
    ParaStarts =
        placer.PlaceRound(ParaSetup.mSeed, 0, 0, ParaWarriors, ParaSetup.mFirstRoundStarts);
    if (std::find(ParaStarts.begin(), ParaStarts.end(), -1) == ParaStarts.end())
        return true;
    ParaError = "The warriors find no room in the core for their first round.";
    return false;
}

// Two decimals, so 59.996 prints as "60.00".
std::string FormatSeconds(double ParaSeconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", ParaSeconds);
    return text;
}

} // namespace

// Checks in order: the range of each given number, then sound numbers given without --sound, then
// an empty file name, then modes that fight more than one battle. The first fault found is
// returned.
std::optional<std::string> SoundOptionsFault(const TBattleOptions& ParaOptions) {
    bool anyGiven = false;
    for (const auto& [row, value] : SoundNumbers(ParaOptions)) {
        if (!value)
            continue;
        anyGiven = true;
        if (const auto refusal = OutsideRange(row, *value))
            return *refusal + '.';
    }
    if (anyGiven && !ParaOptions.mSoundFile)
        return "--speed, --frequency, --max-sounds, --panorama and --seconds go with --sound.";
    if (!ParaOptions.mSoundFile)
        return std::nullopt;
    if (ParaOptions.mSoundFile->empty())
        return "--sound: the name of the sound file is empty.";
    if (ParaOptions.mDuel || ParaOptions.mJson || ParaOptions.mCsv)
        return "--sound renders one battle of all the warriors: it does not go with --duel, "
               "--json or --csv.";
    return std::nullopt;
}

TBattleSoundOptions SoundRenderOptions(const TBattleOptions& ParaOptions) {
    TBattleSoundOptions options;
    options.mCyclesPerSecond = ParaOptions.mSoundSpeed.value_or(DefaultSoundSpeed);
    // When an option is absent, the frequency and the panorama keep the render's own defaults.
    options.mFrequency = ParaOptions.mSoundFrequency.value_or(options.mFrequency);
    options.mMaxSounds = ParaOptions.mMaxSounds.value_or(0); // every warrior
    options.mPanorama = ParaOptions.mPanorama.value_or(options.mPanorama);
    options.mMaxSeconds = ParaOptions.mSoundSeconds.value_or(DefaultSoundSeconds);
    return options;
}

int RunSoundProgram(const TBattleOptions& ParaOptions, std::ostream& ParaOut,
                    std::ostream& ParaErr) {
    if (const auto fault = SoundOptionsFault(ParaOptions)) {
        ParaErr << *fault << '\n';
        return BattleExitRefused;
    }
    // The number of warrior files sizes the setup before any warrior is loaded, because the
    // assembler settings depend on that count.
    const auto warriorCount = static_cast<std::int32_t>(ParaOptions.mWarriorFiles.size());
    TBattleSetup setup;
    std::string error;
    if (!PrepareBattleSetup(ParaOptions, warriorCount, setup, error)) {
        ParaErr << error << '\n';
        return BattleExitRefused;
    }
    std::vector<TLoadedWarrior> loaded;
    if (!LoadAllWarriors(ParaOptions, setup.mAssemblerSettings, loaded, ParaErr)) {
        ParaErr << "No sound is rendered.\n";
        return BattleExitRefused;
    }
    TBattleSoundOptions options = SoundRenderOptions(ParaOptions);
    // Runs after loading, since the -F check needs the warriors' sizes.
    if (!CheckFirstRoundStarts(setup, loaded, error) ||
        !FirstRoundStarts(setup, warriorCount, options.mPositions, error)) {
        ParaErr << error << '\n';
        return BattleExitRefused;
    }
    std::vector<TRedcodeWarrior> warriors;
    // Warriors and pins are pushed together, so index i of each list refers to the same warrior.
    for (const TLoadedWarrior& warrior : loaded) {
        warriors.push_back(warrior.mWarrior);
        options.mPins.push_back(warrior.mPin);
    }
    TBattleSoundResult result;
    if (!RenderBattleSound(setup.mSettings, warriors, options, *ParaOptions.mSoundFile, result,
                           error)) {
        ParaErr << error << '\n';
        return BattleExitRefused;
    }
    ParaOut << "Wrote " << result.mCycles << " cycles of the first round, "
            << FormatSeconds(result.mSeconds) << " s of sound.\n";
    return BattleExitSuccess;
}
