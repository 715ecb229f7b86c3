#pragma once

// The battle settings a warrior is assembled for. The source can test them (;assert)
// and use them (CORESIZE, MAXLENGTH, ...); the core size also folds every number.

#include <cstdint>
#include <optional>
#include <string_view>

struct TAssemblerSettings {
    int mCoreSize = 8000;
    int mMaxProcesses = 8000;
    int mMaxCycles = 80000;
    int mMaxLength = 100;
    int mMinDistance = 100;
    int mPSpaceSize = 0; // 0: one sixteenth of the core size
    int mRounds = 100;
    int mWarriors = 2;
    bool mIcws88 = false; // accept only ICWS '88 Redcode (tollwick95 -8)

    int PSpaceSize() const { return mPSpaceSize > 0 ? mPSpaceSize : mCoreSize / 16; }
};

// The value this assembler reports for VERSION (as 0.9.6 reads 96).
inline constexpr int RedcodeAssemblerVersion = 96;

// The predefined constant ParaName (CORESIZE, MAXPROCESSES, MAXCYCLES, MAXLENGTH,
// MINDISTANCE, PSPACESIZE, ROUNDS, WARRIORS, VERSION, CURLINE), or nothing.
// ParaCurrentLine is the index of the instruction being assembled.
std::optional<std::int32_t> PredefinedRedcodeConstant(std::string_view ParaName,
                                                      const TAssemblerSettings& ParaSettings,
                                                      int ParaCurrentLine);

// Whether ParaName is one of the predefined constants, which no label, EQU or FOR
// counter may hide.
bool IsPredefinedRedcodeConstant(std::string_view ParaName);

// Why the settings cannot be used, or nothing when they can.
std::optional<std::string_view> CheckAssemblerSettings(const TAssemblerSettings& ParaSettings);
