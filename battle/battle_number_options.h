#pragma once

// The whole numbers quorvane-battle's command line takes, each with the range it may
// hold, in one table. A number outside its range, or one too long for any range, is
// refused with the option, the number and the range as the user types them
// ("-r 0: the rounds must be 1..2147483647"), never clamped or wrapped.
//
// The settings rows carry the limits the simulator checks today; where the engine
// keeps a table of its settings' limits, a row takes its least and most from there,
// and the refusal follows whatever the engine allows.

#include "battle/step_optima.h"
#include "simulation/unit_TsimulatorSettings_version_001.h"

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

inline constexpr TNumberOption Rounds{"-r", "rounds", 1, Int32Most};
inline constexpr TNumberOption CoreSize{"-s", "core size", 1, TsimulatorSettings::MaximumCoreSize};
inline constexpr TNumberOption Cycles{"-c", "cycles", 1, Int32Most};
inline constexpr TNumberOption Processes{"-p", "processes", 1, Int32Most};
// The most of the maximum length and the minimum distance depends on the core
// size and the warriors of a battle: CheckWarriorSpacing refuses what does not fit.
inline constexpr TNumberOption MaxLength{"-l", "maximum length", 1, Int32Most};
inline constexpr TNumberOption MinDistance{"-d", "minimum distance", 0, Int32Most};
inline constexpr TNumberOption PSpaceSize{"-S", "P-space size", 1, Int32Most};
// Any position, taken modulo the core size; only a number beyond 64 bits is refused.
inline constexpr TNumberOption FixedPosition{"-F", "position",
                                             std::numeric_limits<std::int64_t>::min(),
                                             std::numeric_limits<std::int64_t>::max()};
inline constexpr TNumberOption Jobs{"--jobs", "number of jobs", 1, MaxBattleJobs};
inline constexpr TNumberOption Top{"--top", "number of candidates printed", 1, Int32Most};
inline constexpr TNumberOption Budget{"--budget", "budget", 1, Int32Most};
inline constexpr TNumberOption Optima{"--optima", "core size", 2, MaxOptimaCoreSize};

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
