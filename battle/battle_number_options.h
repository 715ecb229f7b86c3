#pragma once

// The whole numbers quorvane-battle's command line takes, each with the range it may
// hold, in one table. A number outside its range, or one too long for any range, is
// refused with the option, the number and the range as the user types them
// ("-r 0: the rounds must be 1..2147483647"), never clamped or wrapped.
//
// The settings rows take their least and most from the engine's table of the
// settings' ranges (SettingsLimits), the one the settings dialog and the settings file
// follow, so the command line refuses what they refuse, in its own words.

#include "battle/step_optima.h"
#include "simulation/settings_limits.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

struct TNumberOption {
    std::string_view mOption; // as typed: "-r"
    std::string_view mWhat;   // what it counts, for the refusal: "rounds"
    std::int64_t mLeast = 0;
    std::int64_t mMost = 0;
};

// Simulators one process runs at once. Each is a thread with a simulator thread of
// its own: far more than any machine's processors, far fewer than a system's threads.
inline constexpr std::int32_t MaxBattleJobs = 1024;

namespace number_options {

inline constexpr std::int64_t Int32Most = std::numeric_limits<std::int32_t>::max();

// A settings option: ParaWhat in the command line's words, the range from the table.
constexpr TNumberOption SettingsOption(std::string_view ParaOption, std::string_view ParaWhat,
                                       TSettingsField ParaField) {
    return {ParaOption, ParaWhat, SettingsLimits[ParaField].mMinimum,
            SettingsLimits[ParaField].mMaximum};
}

inline constexpr TNumberOption Rounds = SettingsOption("-r", "rounds", sf_rounds);
inline constexpr TNumberOption CoreSize = SettingsOption("-s", "core size", sf_core_size);
inline constexpr TNumberOption Cycles = SettingsOption("-c", "cycles", sf_cycles);
inline constexpr TNumberOption Processes = SettingsOption("-p", "processes", sf_processes);
// The most of the maximum length and the minimum distance depends on the core
// size and the warriors of a battle as well: CheckWarriorSpacing refuses what does
// not fit.
inline constexpr TNumberOption MaxLength = SettingsOption("-l", "maximum length", sf_max_length);
inline constexpr TNumberOption MinDistance =
    SettingsOption("-d", "minimum distance", sf_min_distance);
inline constexpr TNumberOption PSpaceSize = SettingsOption("-S", "P-space size", sf_pspace_size);
// Any position, taken modulo the core size; only a number beyond 64 bits is refused.
inline constexpr TNumberOption FixedPosition{"-F", "position",
                                             std::numeric_limits<std::int64_t>::min(),
                                             std::numeric_limits<std::int64_t>::max()};
inline constexpr TNumberOption Jobs{"--jobs", "number of jobs", 1, MaxBattleJobs};
inline constexpr TNumberOption Top{"--top", "number of candidates printed", 1, Int32Most};
inline constexpr TNumberOption Budget{"--budget", "budget", 1, Int32Most};
inline constexpr TNumberOption Optima{"--optima", "core size", 2, MaxOptimaCoreSize};

// --sound: the ranges of the windows' speed edit and audio controls. A sound file
// is at most an hour long (635 MB of WAV).
inline constexpr TNumberOption SoundSpeed{"--speed", "speed in cycles per second", 1, 80000};
inline constexpr TNumberOption SoundFrequency{"--frequency", "frequency", 1, 1000};
inline constexpr TNumberOption MaxSounds{"--max-sounds", "most warriors heard at once", 1, 100};
inline constexpr TNumberOption Panorama{"--panorama", "panorama", 0, 100};
inline constexpr TNumberOption SoundSeconds{"--seconds", "length in seconds", 1, 3600};

} // namespace number_options

// "-r 0: the rounds must be 1..2147483647" when ParaValue lies outside the option's
// range; nothing when it lies inside.
std::optional<std::string> OutsideRange(const TNumberOption& ParaOption, std::int64_t ParaValue);

// The same for a range that depends on other settings (the longest warrior that
// fits the core): ParaLeast..ParaMost instead of the option's own.
std::optional<std::string> OutsideRange(const TNumberOption& ParaOption, std::int64_t ParaValue,
                                        std::int64_t ParaLeast, std::int64_t ParaMost);

// Reads ParaText as a whole number (an optional sign, then decimal digits only)
// within the option's range. False, with the refusal in ParaError, when it is not a
// whole number or lies outside the range, however many digits it has.
bool ReadNumberOption(const TNumberOption& ParaOption, std::string_view ParaText,
                      std::int64_t& ParaValue, std::string& ParaError);

// --seed: any whole number that 64 bits hold, 0..18446744073709551615.
bool ReadSeedOption(std::string_view ParaText, std::uint64_t& ParaSeed, std::string& ParaError);
