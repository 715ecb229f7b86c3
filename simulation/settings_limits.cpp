/*
 * Provides lookups and checks for the simulator's numeric settings, keyed by TSettingsField.
 * SettingsLimit finds a field's entry in the SettingsLimits table, and the range check and range
 * message both build on it. A pair of switches reads and writes each field through the matching
 * TsimulatorSettings accessor, so a caller can treat every field alike. SettingsFitFaults checks
 * how the settings fit a list of warriors and returns readable messages rather than failing.
 */
#include "simulation/settings_limits.h"

#include <algorithm>

// Linear search; a field with no entry, such as sf_count, gets the table's first entry, so a
// reference is always returned.
const TSettingsLimit& SettingsLimit(TSettingsField ParaField) {
    const auto found = std::find_if(
        SettingsLimits.begin(), SettingsLimits.end(),
        [ParaField](const TSettingsLimit& ParaLimit) { return ParaLimit.mField == ParaField; });
    return found != SettingsLimits.end() ? *found : SettingsLimits.front();
}

// Both bounds are inclusive, and the 64-bit parameter lets a value beyond int32 be tested without
// narrowing it first.
bool InSettingsRange(TSettingsField ParaField, std::int64_t ParaValue) {
    const TSettingsLimit& limit = SettingsLimit(ParaField);
    return ParaValue >= limit.mMinimum && ParaValue <= limit.mMaximum;
}

// An empty ParaName falls back to the table's own name for the field.
std::string SettingsRangeText(TSettingsField ParaField, const std::string& ParaName) {
    const TSettingsLimit& limit = SettingsLimit(ParaField);
    return (ParaName.empty() ? std::string(limit.mName) : ParaName) + " must be between " +
           std::to_string(limit.mMinimum) + " and " + std::to_string(limit.mMaximum);
}

// sf_count, or any value without a case, reads as 0.
std::int32_t SettingsFieldValue(const TsimulatorSettings& ParaSettings, TSettingsField ParaField) {
    switch (ParaField) {
    case sf_rounds:
        return ParaSettings.MaxRounds();
    case sf_core_size:
        return ParaSettings.CoreSize();
    case sf_cycles:
        return ParaSettings.MaxCycles();
    case sf_processes:
        return ParaSettings.MaxProcesses();
    case sf_max_length:
        return ParaSettings.MaxWarriorSize();
    case sf_min_distance:
        return ParaSettings.MinDistance();
    case sf_pspace_size:
        return ParaSettings.PSpaceSize();
    case sf_count:
        break;
    }
    return 0;
}

void SetSettingsFieldValue(TsimulatorSettings& ParaSettings, TSettingsField ParaField,
                           std::int32_t ParaValue) {
    // sf_count, or any value without a case, leaves the settings unchanged.
    switch (ParaField) {
    case sf_rounds:
        ParaSettings.SetMaxRounds(ParaValue);
        break;
    case sf_core_size:
        ParaSettings.SetCoreSize(ParaValue);
        break;
    case sf_cycles:
        ParaSettings.SetMaxCycles(ParaValue);
        break;
    case sf_processes:
        ParaSettings.SetMaxProcesses(ParaValue);
        break;
    case sf_max_length:
        ParaSettings.SetMaxWarriorSize(ParaValue);
        break;
    case sf_min_distance:
        ParaSettings.SetMinDistance(ParaValue);
        break;
    case sf_pspace_size:
        ParaSettings.SetPSpaceSize(ParaValue);
        break;
    case sf_count:
        break;
    }
}

std::vector<std::string> SettingsFitFaults(const TsimulatorSettings& ParaSettings,
                                           const std::vector<TSettingsWarrior>& ParaWarriors) {
    std::vector<std::string> faults;
    const std::int32_t coreSize = ParaSettings.CoreSize();
    const std::int32_t maxLength = ParaSettings.MaxWarriorSize();
    // A P-space equal to the core size still fits.
    if (ParaSettings.PSpaceSize() > coreSize) {
        faults.push_back("The P-space size (" + std::to_string(ParaSettings.PSpaceSize()) +
                         ") is larger than the core size (" + std::to_string(coreSize) + ").");
    }
    for (std::size_t index = 0; index < ParaWarriors.size(); ++index) {
        const TSettingsWarrior& warrior = ParaWarriors[index];
        if (warrior.mLength > maxLength) {
            faults.push_back("Warrior " + std::to_string(index + 1) + " (" + warrior.mName +
                             ") has " + std::to_string(warrior.mLength) +
                             " instructions; the maximum warrior length is " +
                             std::to_string(maxLength) + ".");
        }
    }
    // Every warrior is given a block of its maximum length and a gap as long again,
    // less one cell; a duel needs two blocks whatever the list holds.
    const bool duel = ParaSettings.BattleType() == sbt_duel;
    const auto listed = static_cast<std::int32_t>(ParaWarriors.size());
    // Outside a duel an empty list still needs room for one warrior: 0 listed gives needed = 1.
    const std::int32_t needed = duel ? 2 : std::max(listed, 1);
    const std::int32_t room = TsimulatorSettings::WarriorCapacity(coreSize, maxLength);
    // A maximum length below 1 skips this check. The cell count is doubled in 64 bits so it cannot
    // overflow: a maximum length of 100 reports 199 cells per warrior.
    if (maxLength >= 1 && room < needed) {
        const std::string who =
            duel ? "a duel needs 2" : "the battle has " + std::to_string(needed);
        faults.push_back("A core of " + std::to_string(coreSize) + " cells has room for " +
                         std::to_string(room) + (room == 1 ? " warrior" : " warriors") +
                         " of a maximum warrior length of " + std::to_string(maxLength) +
                         " (each takes " + std::to_string(2 * std::int64_t{maxLength} - 1) +
                         " cells); " + who + ".");
    }
    // Empty when everything fits; otherwise P-space first, then each overlong warrior in list
    // order, then capacity.
    return faults;
}
