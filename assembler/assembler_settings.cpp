#include "assembler/assembler_settings.h"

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
    if (ParaName == "PSPACESIZE")
        return ParaSettings.PSpaceSize();
    if (ParaName == "ROUNDS")
        return ParaSettings.mRounds;
    if (ParaName == "WARRIORS")
        return ParaSettings.mWarriors;
    if (ParaName == "VERSION")
        return RedcodeAssemblerVersion;
    if (ParaName == "CURLINE")
        return ParaCurrentLine;
    return std::nullopt;
}

std::optional<std::string_view> CheckAssemblerSettings(const TAssemblerSettings& ParaSettings) {
    // The core cell holds numbers as signed 16-bit values and adds two of them.
    if (ParaSettings.mCoreSize < 1 || ParaSettings.mCoreSize > 16384)
        return "core size must be 1 .. 16384";
    if (ParaSettings.mMaxLength < 1 || ParaSettings.mMaxLength > ParaSettings.mCoreSize)
        return "maximum length must be 1 .. core size";
    if (ParaSettings.mMaxProcesses < 1 || ParaSettings.mMaxCycles < 1 || ParaSettings.mRounds < 1 ||
        ParaSettings.mWarriors < 1 || ParaSettings.mMinDistance < 0 || ParaSettings.mPSpaceSize < 0)
        return "settings must be positive";
    return std::nullopt;
}
