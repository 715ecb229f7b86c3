/*
 * Maps the predefined Redcode constant names to values taken from the settings, and checks a set
 * of settings before assembly. The name lookup is a chain of exact, case-sensitive comparisons.
 * The membership test reuses that chain with default settings, so the two functions always agree
 * on which names exist. The settings check tests fields in a fixed order and returns only the
 * first problem it finds.
 */
#include "assembler/assembler_settings.h"

#include "simulation/unit_TsimulatorSettings_version_001.h"

#include <string>

std::optional<std::int32_t> PredefinedRedcodeConstant(std::string_view ParaName,
                                                      const TAssemblerSettings& ParaSettings,
                                                      int ParaCurrentLine) {
    if (ParaName == "CORESIZE")
        return ParaSettings.mCoreSize;
    if (ParaName == "MAXPROCESSES")
        return ParaSettings.mMaxProcesses;
    if (ParaName == "MAXCYCLES")
        return ParaSettings.mMaxCycles;
    if (ParaName == "MAXLENGTH")
        return ParaSettings.mMaxLength;
    if (ParaName == "MINDISTANCE")
        return ParaSettings.mMinDistance;
    // Goes through PSpaceSize(), so a stored 0 reports one sixteenth of the core size, e.g. 500
    // for a core of 8000.
    if (ParaName == "PSPACESIZE")
        return ParaSettings.PSpaceSize();
    if (ParaName == "ROUNDS")
        return ParaSettings.mRounds;
    if (ParaName == "WARRIORS")
        return ParaSettings.mWarriors;
    if (ParaName == "VERSION")
        return RedcodeAssemblerVersion;
    // CURLINE is the one name whose value comes from the caller instead of the settings.
    if (ParaName == "CURLINE")
        return ParaCurrentLine;
    return std::nullopt;
}

bool IsPredefinedRedcodeConstant(std::string_view ParaName) {
    return PredefinedRedcodeConstant(ParaName, TAssemblerSettings{}, 0).has_value();
}

std::optional<std::string_view> CheckAssemblerSettings(const TAssemblerSettings& ParaSettings) {
    // The core cell holds numbers as signed 16-bit values and adds two of them.
    static const std::string core_size =
        "the core size must be 1 to " + std::to_string(TsimulatorSettings::MaximumCoreSize);
    if (ParaSettings.mCoreSize < 1 || ParaSettings.mCoreSize > TsimulatorSettings::MaximumCoreSize)
        return core_size;
    // Tested after the core size, so its upper bound is compared with a core size already known to
    // be valid.
    if (ParaSettings.mMaxLength < 1 || ParaSettings.mMaxLength > ParaSettings.mCoreSize)
        return "the maximum length must be 1 to the core size";
    if (ParaSettings.mMaxProcesses < 1)
        return "the processes per warrior must be 1 or more";
    if (ParaSettings.mMaxCycles < 1)
        return "the cycles per round must be 1 or more";
    if (ParaSettings.mRounds < 1)
        return "the rounds must be 1 or more";
    if (ParaSettings.mWarriors < 1)
        return "the warriors in a battle must be 1 or more";
    if (ParaSettings.mMinDistance < 0)
        return "the minimum distance must be 0 or more";
    // A stored 0 passes this test; PSpaceSize reads it as one sixteenth of the core size.
    if (ParaSettings.mPSpaceSize < 0)
        return "the P-space size must be 1 or more (0: one sixteenth of the core size)";
    return std::nullopt;
}
