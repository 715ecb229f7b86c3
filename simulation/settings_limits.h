#pragma once

// The ranges a user may give the numbers of a battle's settings, in one table that
// every front checks against: the settings dialog, the settings file reader and the
// command line. A value outside its range is refused with a message that names the
// setting and its range. Beyond the ranges, a few settings depend on each other (the
// P-space is no larger than the core, the warriors must fit into the core); those
// faults are found here too, so that every front refuses the same settings.

#include "simulation/unit_TsimulatorSettings_version_001.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The numbers a user sets, in the order a front lists them.
enum TSettingsField : std::uint8_t {
    sf_rounds,
    sf_core_size,
    sf_cycles,
    sf_processes,
    sf_max_length,
    sf_min_distance,
    sf_pspace_size,
    sf_count
};

struct TSettingsLimit {
    TSettingsField mField;
    // As a person reads it in a sentence: "core size".
    const char* mName;
    std::int32_t mMinimum;
    std::int32_t mMaximum;
};

// The table itself: change a range here and every front follows.
inline constexpr std::array<TSettingsLimit, sf_count> SettingsLimits = {{
    {sf_rounds, "rounds", 1, 1000000},
    {sf_core_size, "core size", 1, TsimulatorSettings::MaximumCoreSize},
    {sf_cycles, "cycles per round", 1, 2147483647},
    {sf_processes, "processes per warrior", 1, 1000000},
    {sf_max_length, "maximum warrior length", 1, TsimulatorSettings::MaximumCoreSize},
    {sf_min_distance, "minimum distance", 0, TsimulatorSettings::MaximumCoreSize},
    {sf_pspace_size, "P-space size", 1, TsimulatorSettings::MaximumCoreSize},
}};

const TSettingsLimit& SettingsLimit(TSettingsField ParaField);

// Whether ParaValue lies in the field's range; wide enough for any number typed.
bool InSettingsRange(TSettingsField ParaField, std::int64_t ParaValue);

// "core size must be between 1 and 16384", with ParaName in place of the field's own
// name when a front shows it differently (a dialog's label, an option).
std::string SettingsRangeText(TSettingsField ParaField, const std::string& ParaName = {});

// The field's value in ParaSettings, and the setter that writes it. Writing the core
// size also resets the P-space size (see TsimulatorSettings), so a front that writes
// several fields writes the core size before the P-space size.
std::int32_t SettingsFieldValue(const TsimulatorSettings& ParaSettings, TSettingsField ParaField);
void SetSettingsFieldValue(TsimulatorSettings& ParaSettings, TSettingsField ParaField,
                           std::int32_t ParaValue);

// A warrior that is to fight with the settings: its name for messages and its length.
struct TSettingsWarrior {
    std::string mName;
    std::int32_t mLength = 0;
};

// What makes settings whose every number is in range unfit to run these warriors:
// a P-space larger than the core, a warrior longer than the maximum length, more
// warriors (two for duels) than the core has room for at that length. One sentence
// per fault; empty when they fit.
std::vector<std::string> SettingsFitFaults(const TsimulatorSettings& ParaSettings,
                                           const std::vector<TSettingsWarrior>& ParaWarriors);
